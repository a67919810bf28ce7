#include "FakeActivity.h"
#include "System/CameraWatcher.h"

#include <gtest/gtest.h>

namespace {

class CameraWatcherTest : public ::testing::Test {
protected:
    FakeActivity activity;
    CameraWatcher watcher{activity};
    std::vector<bool> changes;

    void SetUp() override
    {
        QObject::connect(&watcher, &CameraWatcher::isOnChanged, &watcher, [this](bool on) { changes.push_back(on); });
    }
};

TEST_F(CameraWatcherTest, ReportsACameraAlreadyRunningAtStart)
{
    activity.plug(1, true);
    activity.plug(2, false);
    watcher.start();
    EXPECT_TRUE(watcher.isOn());
    EXPECT_EQ(changes, std::vector<bool>{true});
    EXPECT_EQ(watcher.watched(), (std::set<uint32_t>{1, 2}));

    watcher.start();
    EXPECT_EQ(activity.watchCalls.size(), 2u) << "a second start adds no watch";
}

TEST_F(CameraWatcherTest, StaysOnUntilTheLastCameraStops)
{
    activity.plug(1, true);
    activity.plug(2, true);
    watcher.start();
    changes.clear();

    activity.setRunning(1, false);
    EXPECT_TRUE(watcher.isOn());
    EXPECT_TRUE(changes.empty());

    activity.setRunning(2, false);
    EXPECT_FALSE(watcher.isOn());
    EXPECT_EQ(changes, std::vector<bool>{false});
}

TEST_F(CameraWatcherTest, AnUnreadableCameraCountsAsStopped)
{
    activity.cameras[3] = std::nullopt;
    watcher.start();
    EXPECT_FALSE(watcher.isOn());
    EXPECT_TRUE(changes.empty());
}

TEST_F(CameraWatcherTest, WatchesACameraPluggedInLater)
{
    watcher.start();
    EXPECT_FALSE(watcher.isOn());

    activity.plug(4);
    EXPECT_EQ(watcher.watched(), std::set<uint32_t>{4});
    activity.setRunning(4, true);
    EXPECT_TRUE(watcher.isOn());
    EXPECT_EQ(changes, std::vector<bool>{true});
}

TEST_F(CameraWatcherTest, WatchesAgainACameraThatWentAwayAndCameBack)
{
    activity.plug(1);
    watcher.start();

    activity.unplug(1);
    EXPECT_TRUE(watcher.watched().empty());
    activity.plug(1);
    EXPECT_EQ(activity.watchCalls, (std::vector<uint32_t>{1, 1}));

    activity.setRunning(1, true);
    EXPECT_TRUE(watcher.isOn()) << "the camera's return must not leave it unwatched";
}

TEST_F(CameraWatcherTest, UnpluggingTheRunningCameraTurnsTheWatchOff)
{
    activity.plug(1, true);
    watcher.start();
    activity.unplug(1);
    EXPECT_FALSE(watcher.isOn());
    EXPECT_EQ(changes, (std::vector<bool>{true, false}));
}

} // namespace
