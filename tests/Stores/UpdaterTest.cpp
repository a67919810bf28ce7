/*
 * Checks how the updater turns an update service's answers into its own status, settings and
 * signals. A factory passed to the constructor supplies the service; the tests keep a pointer to
 * the fake it makes, play an answer through it and read the updater. Check results are visible at
 * once, while the service's state needs a turn of the event loop.
 */
#include "Stores/Updater.h"

#include "FakeUpdateFramework.h"
#include "SignalCounter.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

// Hands the test the service the updater starts.
struct Start {
    // Not owned: the updater holds the service, so this is valid only while that updater lives,
    // and null until the factory has run.
    FakeUpdateFramework* made = nullptr;
    int calls = 0;
    std::function<std::unique_ptr<UpdateFramework>()> function()
    {
        // Captures this object by address, so it must be declared before the updater that receives
        // the factory.
        return [this] {
            ++calls;
            auto framework = std::make_unique<FakeUpdateFramework>();
            made = framework.get();
            return framework;
        };
    }
};

TEST(UpdaterTest, ResultsFollowTheChecksAndEqualResultsStillNotify)
{
    Start start;
    Updater updater({}, start.function());
    ASSERT_NE(updater.controller(), nullptr);
    EXPECT_TRUE(updater.automaticChecks()) << "the service's own setting";
    EXPECT_EQ(updater.status().kind, Updater::Status::Kind::unknown);
    SignalCounter statuses(&updater, &Updater::statusChanged);

    start.made->findNothing();
    EXPECT_EQ(updater.status().kind, Updater::Status::Kind::upToDate);
    start.made->find("2.1");
    EXPECT_EQ(updater.status(), (Updater::Status{Updater::Status::Kind::available, "2.1"}));
    start.made->find("2.1");
    // Three results, three signals: the second 2.1 equals the status already held and is announced
    // all the same, so a user who checks again gets an answer.
    EXPECT_EQ(statuses.count(), 3) << "the same result announced again";
    start.made->findNothing();
    EXPECT_EQ(updater.status().kind, Updater::Status::Kind::upToDate);
}

TEST(UpdaterTest, TheServicesStateArrivesOneTurnLater)
{
    Start start;
    Updater updater({}, start.function());
    EXPECT_FALSE(updater.lastCheck());
    start.made->setCheckable(true);
    const QDateTime when(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC);
    start.made->checked(when);
    // Both values are still the old ones here, because the updater takes over the service's state
    // from the event loop.
    EXPECT_FALSE(updater.canCheck());
    EXPECT_FALSE(updater.lastCheck());
    QCoreApplication::processEvents();
    EXPECT_TRUE(updater.canCheck());
    EXPECT_EQ(updater.lastCheck(), when);

    updater.setAutomaticChecks(false);
    EXPECT_FALSE(start.made->automatic);
    updater.checkNow();
    EXPECT_EQ(start.made->checks, 1);
}

TEST(UpdaterTest, PresentationModeStartsNoServiceAndChecksNothing)
{
    Start start;
    // The argument alone prevents the start: the factory is supplied but must not be called.
    Updater updater({"sorvel", "--snapshot"}, start.function());
    EXPECT_EQ(start.calls, 0);
    EXPECT_EQ(updater.controller(), nullptr);
    EXPECT_FALSE(updater.canCheck());
    EXPECT_FALSE(updater.automaticChecks());
    SignalCounter changes(&updater, &Updater::automaticChecksChanged);
    // Without a service the setting is kept by the updater itself and still notifies.
    updater.setAutomaticChecks(true);
    EXPECT_TRUE(updater.automaticChecks());
    EXPECT_EQ(changes.count(), 1);
    updater.checkNow(); // reaches nothing

    // A factory may return nothing, which leaves the updater in the same state as having no
    // service.
    Updater withoutService({}, [] { return std::unique_ptr<UpdateFramework>(); });
    EXPECT_EQ(withoutService.controller(), nullptr) << "the system has no such service";
}

} // namespace
