#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <string>

// A driving client prints one finding per line, "KIND rest": the rests of one kind.
inline QStringList clientLines(const QString& output, const QString& kind)
{
    QStringList found;
    for (const QString& line : output.split('\n'))
        if (line.startsWith(kind + QLatin1Char(' ')))
            found << line.mid(kind.size() + 1);
    return found;
}

// What a failing check shows: all the client said, how it ended, and the end of its errors.
inline std::string clientLog(const QString& output, QProcess& client)
{
    return output.toStdString() + " exit " + std::to_string(client.exitCode()) + "\n"
        + client.readAllStandardError().right(4000).toStdString();
}
