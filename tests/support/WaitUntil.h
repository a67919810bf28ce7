#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFuture>

#include <functional>

// Runs the event loop until the condition holds; false when it still does not after the deadline.
// The deadline only bounds a broken run: passing tests return as soon as the event arrives.
inline bool waitUntil(const std::function<bool()>& condition, int deadlineMs = 10000)
{
    QDeadlineTimer deadline(deadlineMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}


// The answer work gives on a later turn, the event loop run until it comes; false when it never does.
inline bool answered(QFuture<bool> answer, int deadlineMs = 10000)
{
    return waitUntil([&answer] { return answer.isFinished(); }, deadlineMs) && answer.resultCount() > 0
        && answer.result();
}
