#pragma once

#include "Platform/Linux/Windows/PingBook.h"

#include <QObject>

#include <xcb/xcb.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class Clock;
class QSocketNotifier;
class X11Connection;

// Keeps asking the X11 apps' windows to answer _NET_WM_PING, so that the question "has this app
// stopped responding?" is a lookup. Starts at the first question; main thread. A round of pings is
// sent when a question comes and the last round is older than the interval: the pings follow the
// pace of those who ask (the samples), and a program left alone is never woken for them.
//
// It never waits for the server: the connection is made on a worker, and a round sends its requests
// and reads each answer when the connection's socket has it. A server that stops answering leaves a
// round unfinished, and no other starts until it is: nothing piles up, and nothing is known hung.
class X11PingMonitor final : public QObject {
    Q_OBJECT

public:
    static constexpr uint64_t timeoutNs = 5'000'000'000; // an answer later than this means a hang
    static constexpr int intervalMs = 2000;

    // display: the X display to use; empty for the one the environment names.
    explicit X11PingMonitor(Clock& clock, QByteArray display = {}, QObject* parent = nullptr);
    ~X11PingMonitor() override;

    // Empty when there is no X server to ask, or while the connection to it is being made.
    [[nodiscard]] std::optional<bool> isUnresponsive(int32_t pid);

    // One round: asks for the app windows; once they are known, pings those whose last ping was
    // answered. Nothing when a round still waits for the server.
    void pingRound();

private:
    struct WindowFacts {
        int32_t pid = 0;
        bool pingable = false;
    };
    // A window the round asks about: its process, then its protocols.
    struct Asked {
        xcb_window_t window = 0;
        unsigned int pidRequest = 0;
        unsigned int protocolsRequest = 0;
        WindowFacts facts;
    };
    struct Round {
        uint64_t askedAt = 0;
        std::optional<unsigned int> listRequest; // the client list, until it is answered
        std::vector<xcb_window_t> windows;
        std::vector<Asked> asked;
        size_t answers = 0; // of the two questions per asked window, in the order they were sent
    };

    void startConnecting();
    void connected(std::shared_ptr<X11Connection> x);
    // Takes in the answers the connection holds and moves the round on as far as they allow.
    void readEvents();
    void takeEvent(const xcb_generic_event_t& event);
    // Each true when it took an answer.
    bool advanceRound();
    [[nodiscard]] bool takeClientList();
    bool takeFacts();
    void finishRound();
    void sendPing(uint32_t window, uint32_t serial);
    void disconnect();
    [[nodiscard]] uint64_t nowNs() const;

    Clock& m_clock;
    QByteArray m_display;
    bool m_tried = false;
    std::shared_ptr<X11Connection> m_x;
    QSocketNotifier* m_notifier = nullptr;
    std::optional<uint64_t> m_lastRoundNs;
    std::map<uint32_t, WindowFacts> m_facts;
    std::optional<Round> m_round;
    PingBook m_book{timeoutNs};
    uint32_t m_serial = 0;
};
