/*
 * Runs btop on a pseudo-terminal with a settings folder of its own, while a thread empties the
 * terminal until the object goes. The constructor returns early if a step fails, leaving the pid
 * at -1 and no thread started, and the destructor checks each of these before undoing it.
 */
#include "BtopPeer.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <csignal>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

BtopPeer::BtopPeer(int paceMs)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("btop"));
    if (program.isEmpty() || !m_config.isValid())
        return;
    // Its own settings: the pace asked for, nothing else changed from its defaults.
    QDir(m_config.path()).mkpath(QStringLiteral("btop"));
    QFile settings(m_config.filePath(QStringLiteral("btop/btop.conf")));
    if (!settings.open(QIODevice::WriteOnly))
        return;
    settings.write(QByteArray("update_ms = ") + QByteArray::number(paceMs) + '\n');
    // Closing writes out the buffered line, so the file is complete before btop starts and reads
    // it.
    settings.close();

    const QByteArray path = QFile::encodeName(program);
    const QByteArray config = QFile::encodeName(m_config.path());
    // The size is fixed, so what btop lays out and draws does not depend on the terminal the
    // benchmark runs in.
    winsize size{};
    size.ws_row = 50;
    size.ws_col = 200;
    const pid_t pid = ::forkpty(&m_terminal, nullptr, nullptr, &size);
    if (pid < 0)
        return;
    if (pid == 0) {
        ::setenv("XDG_CONFIG_HOME", config.constData(), 1);
        ::setenv("TERM", "xterm-256color", 1);
        ::setenv("LANG", "C.UTF-8", 1);
        ::execl(path.constData(), "btop", "--utf-force", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    m_pid = pid;
    // A terminal that stops reading stops the program writing to it: its screen is taken as it comes.
    m_reader = std::thread([this] {
        char buffer[65536];
        pollfd poll{m_terminal, POLLIN, 0};
        while (!m_stop.load()) {
            // The 200 ms limit lets the loop look at the stop flag even when btop writes nothing.
            // A read of 0 or less means the terminal has ended.
            if (::poll(&poll, 1, 200) > 0 && ::read(m_terminal, buffer, sizeof buffer) <= 0)
                break;
        }
    });
}

BtopPeer::~BtopPeer()
{
    if (m_pid > 0) {
        ::kill(pid_t(m_pid), SIGKILL);
        ::waitpid(pid_t(m_pid), nullptr, 0);
    }
    // The thread is joined before the descriptor is closed, since it may still be polling or
    // reading it.
    m_stop = true;
    if (m_reader.joinable())
        m_reader.join();
    if (m_terminal >= 0)
        ::close(m_terminal);
}
