#include "Platform/Linux/Machine/MainThreadTimers.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <gtest/gtest.h>

namespace {

// The real timers: a wait cancelled by its owner from inside its own firing must not fire again or crash.
TEST(MainThreadTimers, AWaitCanBeDroppedFromItsOwnCallback)
{
    MainThreadTimers timers;
    int fired = 0;
    std::unique_ptr<Timers::Pending> wait;
    wait = timers.after(0, [&] {
        ++fired;
        wait.reset();
    });
    auto cancelled = timers.after(0, [&] { fired += 100; });
    cancelled.reset();
    const QDeadlineTimer giveUp(10'000);
    while (fired == 0 && !giveUp.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(fired, 1);
}

} // namespace
