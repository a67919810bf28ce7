/*
 * Extracts from a unit file's text the few settings that tell what it runs and when. One pass over
 * the lines joins continuations, tracks the current group and picks out keys by group and name;
 * startsAtLogin() then judges the collected targets.
 */
#include "Platform/Linux/Services/SystemdUnitText.h"

#include <QList>

SystemdUnitText SystemdUnitText::parse(const QByteArray& text)
{
    SystemdUnitText unit;
    QByteArray group;
    QByteArray pending;
    const QList<QByteArray> lines = text.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QByteArray line = lines[i];
        if (line.endsWith('\r'))
            line.chop(1);
        if (!pending.isEmpty())
            line = pending + line;
        pending.clear();
        const QByteArray trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith('#') || trimmed.startsWith(';'))
            continue;
        if (trimmed.endsWith('\\')) {
            // The space stands for the line break: "ExecStart=/bin/a \" followed by "-v" is read
            // as "ExecStart=/bin/a  -v".
            pending = trimmed.chopped(1) + ' ';
            continue;
        }
        if (trimmed.startsWith('[') && trimmed.endsWith(']')) {
            group = trimmed.mid(1, trimmed.size() - 2);
            continue;
        }
        const qsizetype equals = trimmed.indexOf('=');
        if (equals <= 0)
            continue;
        const QByteArray key = trimmed.left(equals).trimmed();
        const QString value = QString::fromUtf8(trimmed.mid(equals + 1).trimmed());
        if (group == "Install" && (key == "WantedBy" || key == "RequiredBy")) {
            // An empty value resets the list, including names gathered from the other key, so only
            // later assignments count.
            if (value.isEmpty())
                unit.wantedBy.clear();
            else
                unit.wantedBy += value.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        } else if (group == "Service" && key == "Restart") {
            unit.restart = value;
        } else if (group == "Service" && key == "ExecStart" && !unit.program && !value.isEmpty()) {
            // The first usable command wins. "-/usr/bin/foo --bar" is cut at the blank, then loses
            // its prefix, giving "/usr/bin/foo".
            QString program = value.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
            while (!program.isEmpty() && QStringLiteral("@-:+!").contains(program.front()))
                program.remove(0, 1);
            if (!program.isEmpty())
                unit.program = program;
        }
    }
    return unit;
}

bool SystemdUnitText::startsAtLogin() const
{
    // Whole names are compared, so a unit wanted only by "timers.target" gives false.
    return wantedBy.contains(QLatin1String("default.target")) || wantedBy.contains(QLatin1String("graphical-session.target"));
}
