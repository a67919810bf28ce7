#include "Core/LaterTurn.h"
#include "Core/WorkerPool.h"

#include <QCoreApplication>
#include <QObject>
#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <stdexcept>

namespace {

void takeInPostedAnswers()
{
    (void)WorkerPool::waitForAll(QDeadlineTimer(QDeadlineTimer::Forever));
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents();
}

// Work that is over before its answer is awaited is still answered on a later turn, and what the
// taker makes of it is the returned future's result.
TEST(LaterTurnTest, AnAnswerAlreadyThereIsTakenOnALaterTurn)
{
    QObject context;
    QFuture<int> done = QtFuture::makeReadyFuture(20);
    std::optional<int> taken;
    const QFuture<QString> made = takeOnLaterTurn(done, &context, [&taken](int answer) {
        taken = answer;
        return QString::number(answer + 1);
    });
    EXPECT_FALSE(taken) << "taken inside the call that asked";
    takeInPostedAnswers();
    EXPECT_EQ(taken, 20);
    ASSERT_TRUE(made.isFinished());
    EXPECT_EQ(made.result(), QStringLiteral("21"));
}

// The context ended while the worker still ran: the worker finishes on its own and its answer goes
// nowhere.
TEST(LaterTurnTest, AnAnswerForAnEndedContextIsDropped)
{
    std::promise<void> gate;
    std::shared_future<void> opened = gate.get_future().share();
    WorkerPool pool(1);
    bool taken = false;
    auto context = std::make_unique<QObject>();
    const QFuture<int> work = QtConcurrent::run(pool.pool(), [opened] {
        opened.wait_for(std::chrono::seconds(30));
        return 1;
    });
    const QFuture<void> made = takeOnLaterTurn(work, context.get(), [&taken](int) { taken = true; });
    context.reset();
    gate.set_value();
    takeInPostedAnswers();
    EXPECT_FALSE(taken);
    EXPECT_TRUE(made.isCanceled());
}

// Work that threw: a taker of optionals hears of it as an empty answer, another taker not at all.
TEST(LaterTurnTest, FailedWorkIsAnEmptyAnswerOrNone)
{
    QObject context;
    const auto failing = [] {
        return QtConcurrent::run([]() -> int { throw std::runtime_error("gone"); });
    };
    std::optional<std::optional<int>> asOptional;
    bool plain = false;
    takeOnLaterTurn(failing(), &context, [&asOptional](std::optional<int> answer) { asOptional = answer; });
    takeOnLaterTurn(failing(), &context, [&plain](int) { plain = true; });
    takeInPostedAnswers();
    ASSERT_TRUE(asOptional);
    EXPECT_EQ(*asOptional, std::nullopt);
    EXPECT_FALSE(plain);
}

} // namespace
