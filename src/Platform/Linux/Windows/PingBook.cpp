/*
 * Keeps the record from which a process is judged to have stopped answering; it sends nothing
 * itself. The caller refreshes the window list, pings the windows that are due, and reports sends,
 * answers and server replies back here.
 */
#include "Platform/Linux/Windows/PingBook.h"

#include <algorithm>

PingBook::PingBook(uint64_t timeoutNs)
    : m_timeoutNs(timeoutNs)
{
}

void PingBook::setWindows(const std::map<uint32_t, int32_t>& pidByWindow)
{
    std::map<uint32_t, Window> next;
    for (const auto& [window, pid] : pidByWindow) {
        Window w{pid, std::nullopt};
        const auto old = m_windows.find(window);
        if (old != m_windows.end() && old->second.pid == pid)
            w.pending = old->second.pending;
        next.emplace(window, w);
    }
    m_windows = std::move(next);
}

std::vector<uint32_t> PingBook::due() const
{
    std::vector<uint32_t> windows;
    for (const auto& [window, w] : m_windows) {
        if (!w.pending)
            windows.push_back(window);
    }
    return windows;
}

void PingBook::sent(uint32_t window, uint32_t serial, uint64_t now)
{
    const auto it = m_windows.find(window);
    if (it != m_windows.end())
        it->second.pending = Pending{serial, now};
}

void PingBook::answered(uint32_t window, uint32_t serial)
{
    const auto it = m_windows.find(window);
    if (it != m_windows.end() && it->second.pending && it->second.pending->serial == serial)
        it->second.pending.reset();
}

void PingBook::heard(uint64_t askedAt)
{
    // Replies may be reported out of order; the latest request time stays.
    m_heard = std::max(m_heard, askedAt);
}

bool PingBook::isUnresponsive(int32_t pid) const
{
    for (const auto& [window, w] : m_windows) {
        // With a timeout of 5 s, a ping sent at 10 s is late once a request made after 15 s was
        // answered. The first comparison keeps the unsigned subtraction from wrapping when the
        // ping is newer than that request.
        if (w.pid == pid && w.pending && m_heard >= w.pending->sentAt && m_heard - w.pending->sentAt > m_timeoutNs)
            return true;
    }
    return false;
}
