#pragma once

#include "Platform/TerminationSignals.h"

#include <csignal>
#include <iterator>

class QSocketNotifier;

// SIGINT, SIGTERM and SIGHUP (the terminal or the session gone) brought to the main thread through a
// pipe: the handler only writes a byte, and the read end wakes the event loop. While the object lives
// it owns the three signals' handlers (a signal found ignored stays ignored); its end gives back the
// handlers it found.
// Instances that overlap must end in the reverse order of their making.
class UnixTerminationSignals final : public TerminationSignals {
    Q_OBJECT

public:
    explicit UnixTerminationSignals(QObject* parent = nullptr);
    ~UnixTerminationSignals() override;

    // False when the pipe could not be made: the signals then keep the handlers they had.
    [[nodiscard]] bool isListening() const { return m_notifier != nullptr; }

private:
    void drain();

    static constexpr int handled[] = {SIGINT, SIGTERM, SIGHUP};

    int m_readFd = -1;
    int m_writeFd = -1;
    int m_previousWriteFd = -1;
    struct sigaction m_previous[std::size(handled)] = {};
    QSocketNotifier* m_notifier = nullptr;
};
