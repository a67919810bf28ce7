#pragma once

#include <QTemporaryDir>

#include <atomic>
#include <thread>

// The peer a refresh is weighed against: btop, when installed, on a pseudo-terminal of its own at the
// live page's one-second pace, its screen read and thrown away as a terminal would take it. Measured
// as the app is: processor time of its process over a window of wall time.
class BtopPeer {
public:
    explicit BtopPeer(int paceMs = 1000);
    ~BtopPeer();

    BtopPeer(const BtopPeer&) = delete;
    BtopPeer& operator=(const BtopPeer&) = delete;

    // Whether btop is installed and runs.
    [[nodiscard]] bool isRunning() const { return m_pid > 0; }
    [[nodiscard]] qint64 pid() const { return m_pid; }

private:
    QTemporaryDir m_config;
    int m_terminal = -1;
    qint64 m_pid = -1;
    std::atomic<bool> m_stop{false};
    std::thread m_reader;
};
