#pragma once

#include <QByteArray>
#include <QProcess>
#include <QStandardPaths>

// An X server of the test's own (Xvfb, with no window manager), for the length of one test: what the
// test does on it disturbs no other test, and it needs no display from the machine.
class PrivateXServer {
public:
    PrivateXServer()
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty())
            return;
        // -displayfd writes the number of the display it found free, once it accepts connections.
        m_server.start(xvfb, {"-displayfd", "1", "-screen", "0", "800x600x24", "-nolisten", "tcp"});
        if (!m_server.waitForStarted(5000))
            return;
        QByteArray number;
        while (!number.contains('\n') && m_server.waitForReadyRead(10000))
            number += m_server.readAllStandardOutput();
        if (number.contains('\n'))
            m_display = ':' + number.trimmed();
    }
    ~PrivateXServer()
    {
        if (m_server.state() == QProcess::NotRunning)
            return;
        m_server.terminate();
        if (!m_server.waitForFinished(3000)) {
            m_server.kill();
            m_server.waitForFinished(3000);
        }
    }
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    // ":N"; empty when Xvfb could not be started.
    [[nodiscard]] const QByteArray& display() const { return m_display; }

private:
    QProcess m_server;
    QByteArray m_display;
};
