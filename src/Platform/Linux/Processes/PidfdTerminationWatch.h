#pragma once

#include "Platform/ProcessKey.h"

#include <QObject>

#include <unordered_map>

class ProcessControl;
class QSocketNotifier;

// Tells when followed processes end: a pidfd per process, readable once it has exited, under a socket
// notifier of the main thread. A process that already ended (or whose pid names another process by
// the time its fd is open) is announced at the next turn of the event loop.
class PidfdTerminationWatch final : public QObject {
    Q_OBJECT

public:
    explicit PidfdTerminationWatch(ProcessControl& control, QObject* parent = nullptr);
    ~PidfdTerminationWatch() override;

    // Following a process already followed does nothing.
    void follow(const ProcessKey& process);

Q_SIGNALS:
    void terminated(qint32 pid);

private:
    void ended(const ProcessKey& process);

    ProcessControl& m_control;
    std::unordered_map<ProcessKey, QSocketNotifier*, ProcessKey::Hash> m_followed;
};
