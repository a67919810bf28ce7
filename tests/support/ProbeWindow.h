#pragma once

#include "TestPaths.h"
#include "WaitUntil.h"

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

// Starts the test client, a program with one window, on a display (given by its environment), and
// waits until it has written its first line: its window's id, once mapped, and whatever else its
// arguments asked it to tell. That line, trimmed; empty when the client did not start, or ended or
// stayed silent first.
inline QByteArray startProbeWindow(QProcess& process, const QProcessEnvironment& display, const QStringList& arguments)
{
    process.setProcessEnvironment(display);
    process.start(QStringLiteral(SORVEL_TEST_CLIENT), arguments);
    if (!process.waitForStarted())
        return {};
    QByteArray line;
    waitUntil([&] {
        line += process.readAllStandardOutput();
        return line.contains('\n') || process.state() == QProcess::NotRunning;
    });
    const qsizetype end = line.indexOf('\n');
    return end < 0 ? QByteArray() : line.left(end).trimmed();
}
