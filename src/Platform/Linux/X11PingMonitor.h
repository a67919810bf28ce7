#pragma once

#include "Platform/Linux/PingBook.h"

#include <QObject>
#include <QTimer>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>

class Clock;
class QSocketNotifier;
class X11Connection;

// Keeps asking the X11 apps' windows to answer _NET_WM_PING, on a timer, so that the question
// "has this app stopped responding?" is a lookup. Starts at the first question; main thread.
class X11PingMonitor final : public QObject {
    Q_OBJECT

public:
    static constexpr uint64_t timeoutNs = 5'000'000'000; // an answer later than this means a hang
    static constexpr int intervalMs = 2000;

    // display: the X display to use; empty for the one the environment names.
    explicit X11PingMonitor(Clock& clock, QByteArray display = {}, QObject* parent = nullptr);
    ~X11PingMonitor() override;

    // Empty when there is no X server to ask.
    [[nodiscard]] std::optional<bool> isUnresponsive(int32_t pid);

    // One round: refresh the app windows and ping those whose last ping was answered.
    void pingRound();

private:
    struct WindowFacts {
        int32_t pid = 0;
        bool pingable = false;
    };
    [[nodiscard]] bool connectOnce();
    void sendPing(uint32_t window, uint32_t serial);
    void readEvents();
    void disconnect();
    [[nodiscard]] uint64_t nowNs() const;

    Clock& m_clock;
    QByteArray m_display;
    bool m_tried = false;
    std::unique_ptr<X11Connection> m_x;
    QSocketNotifier* m_notifier = nullptr;
    QTimer m_timer;
    std::map<uint32_t, WindowFacts> m_facts;
    PingBook m_book{timeoutNs};
    uint32_t m_serial = 0;
};
