#pragma once

#include <QByteArray>
#include <QProcess>
#include <QSize>
#include <QStandardPaths>

// An X server of the test's own (Xvfb, with no window manager), for the length of one test: what the
// test does on it disturbs no other test, and it needs no display from the machine.
class PrivateXServer {
public:
    explicit PrivateXServer(QSize size = QSize(800, 600))
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty())
            return;
        // -displayfd writes the number of the display it found free, once it accepts connections.
        m_server.start(xvfb, {"-displayfd", "1", "-screen", "0",
                              QStringLiteral("%1x%2x24").arg(size.width()).arg(size.height()), "-nolisten", "tcp"});
        if (!m_server.waitForStarted(5000))
            return;
        QByteArray number;
        while (!number.contains('\n') && m_server.waitForReadyRead(10000))
            number += m_server.readAllStandardOutput();
        if (number.contains('\n'))
            m_display = ':' + number.trimmed();
    }
    ~PrivateXServer() { stop(m_server); }
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    // ":N"; empty when Xvfb could not be started.
    [[nodiscard]] const QByteArray& display() const { return m_display; }
    // The server's process, for a test that stops it for a while.
    [[nodiscard]] qint64 processId() const { return m_server.processId(); }

    // Ends a process started for the test: asked first, then made to.
    static void stop(QProcess& process)
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.terminate();
        if (!process.waitForFinished(3000)) {
            process.kill();
            process.waitForFinished(3000);
        }
    }

private:
    QProcess m_server;
    QByteArray m_display;
};
