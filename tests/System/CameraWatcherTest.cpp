/*
 * Checks how CameraWatcher merges the state of several cameras into one on or off value. Each test
 * changes the cameras in FakeActivity, waits for the watcher's background look to end, then reads
 * isOn(), watched() and the recorded signals. Reading before settled() has returned could see the
 * state from before the change.
 */
#include "DrainWorkers.h"
#include "FakeActivity.h"
#include "System/CameraWatcher.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

namespace {

class CameraWatcherTest : public ::testing::Test {
protected:
    // Declared before the watcher, which is built on it: members are destroyed in reverse order,
    // so the watcher goes first.
    FakeActivity activity;
    CameraWatcher watcher{activity};
    // The values sent by isOnChanged, in order, so a repeated or missing signal shows as well as a
    // wrong one.
    std::vector<bool> changes;

    // The look at the cameras runs on the watcher's worker.
    bool settled() { return waitUntil([&] { return !watcher.isChecking(); }); }

    void SetUp() override
    {
        // Connected before any test calls start(), so the signal for a camera already running is
        // caught. With the watcher as context, a signal sent from another thread is queued to the
        // watcher's own thread.
        QObject::connect(&watcher, &CameraWatcher::isOnChanged, &watcher, [this](bool on) { changes.push_back(on); });
    }
    // The stores' jobs may still be using the fakes: they end first.
    void TearDown() override { drainWorkers(); }
};

TEST_F(CameraWatcherTest, ReportsACameraAlreadyRunningAtStart)
{
    activity.plug(1, true);
    ASSERT_TRUE(settled());
    activity.plug(2, false);
    ASSERT_TRUE(settled());
    watcher.start();
    ASSERT_TRUE(settled());
    EXPECT_TRUE(watcher.isOn());
    EXPECT_EQ(changes, std::vector<bool>{true});
    EXPECT_EQ(watcher.watched(), (std::set<uint32_t>{1, 2}));
    EXPECT_NE(activity.cameraCheckedOn, std::this_thread::get_id()) << "every process is looked through off this thread";
    EXPECT_NE(activity.camerasListedOn, std::this_thread::get_id()) << "so is the device folder";

    watcher.start();
    ASSERT_TRUE(settled());
    // Two cameras give two watch calls, and the count is still two after the second start().
    EXPECT_EQ(activity.watchCalls.size(), 2u) << "a second start adds no watch";
}

TEST_F(CameraWatcherTest, StaysOnUntilTheLastCameraStops)
{
    activity.plug(1, true);
    ASSERT_TRUE(settled());
    activity.plug(2, true);
    ASSERT_TRUE(settled());
    watcher.start();
    ASSERT_TRUE(settled());
    // Forgets the signal sent at start, so the empty list checked below means that stopping one of
    // the two cameras sent nothing.
    changes.clear();

    activity.setRunning(1, false);
    ASSERT_TRUE(settled());
    EXPECT_TRUE(watcher.isOn());
    EXPECT_TRUE(changes.empty());

    activity.setRunning(2, false);
    ASSERT_TRUE(settled());
    EXPECT_FALSE(watcher.isOn());
    EXPECT_EQ(changes, std::vector<bool>{false});
}

TEST_F(CameraWatcherTest, AnUnreadableCameraCountsAsStopped)
{
    // The empty optional stands for a camera whose running state can't be read; the camera itself
    // is still listed.
    activity.cameras[3] = std::nullopt;
    watcher.start();
    ASSERT_TRUE(settled());
    EXPECT_FALSE(watcher.isOn());
    EXPECT_TRUE(changes.empty());
}

TEST_F(CameraWatcherTest, WatchesACameraPluggedInLater)
{
    watcher.start();
    ASSERT_TRUE(settled());
    EXPECT_FALSE(watcher.isOn());

    activity.plug(4);
    ASSERT_TRUE(settled());
    EXPECT_EQ(watcher.watched(), std::set<uint32_t>{4});
    activity.setRunning(4, true);
    ASSERT_TRUE(settled());
    EXPECT_TRUE(watcher.isOn());
    EXPECT_EQ(changes, std::vector<bool>{true});
}

TEST_F(CameraWatcherTest, WatchesAgainACameraThatWentAwayAndCameBack)
{
    activity.plug(1);
    ASSERT_TRUE(settled());
    watcher.start();
    ASSERT_TRUE(settled());

    activity.unplug(1);
    ASSERT_TRUE(settled());
    EXPECT_TRUE(watcher.watched().empty());
    activity.plug(1);
    ASSERT_TRUE(settled());
    // The unplug has to drop the camera from the watched set, or its return under the same number
    // would look like one already watched. The second 1 is the new watch.
    EXPECT_EQ(activity.watchCalls, (std::vector<uint32_t>{1, 1}));

    activity.setRunning(1, true);
    ASSERT_TRUE(settled());
    EXPECT_TRUE(watcher.isOn()) << "the camera's return must not leave it unwatched";
}

TEST_F(CameraWatcherTest, UnpluggingTheRunningCameraTurnsTheWatchOff)
{
    activity.plug(1, true);
    ASSERT_TRUE(settled());
    watcher.start();
    ASSERT_TRUE(settled());
    // The camera goes away while still running, with no stop reported first: its removal alone has
    // to send false.
    activity.unplug(1);
    ASSERT_TRUE(settled());
    EXPECT_FALSE(watcher.isOn());
    EXPECT_EQ(changes, (std::vector<bool>{true, false}));
}

} // namespace
