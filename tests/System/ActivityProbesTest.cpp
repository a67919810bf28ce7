/*
 * Checks three small probes that turn raw system tables into answers: which processes use audio,
 * which of the user's processes have given names, and whether a process hangs. Each reads one fake
 * that the test fills beforehand, and an empty or unavailable source gives an empty or false
 * answer.
 */
#include "FakeActivity.h"
#include "System/AudioActivity.h"
#include "System/HangDetector.h"
#include "System/ProcessFinder.h"

#include <gtest/gtest.h>

namespace {

TEST(AudioActivity, NamesPlayersRecordersAndProcessesKeptAwakeForThem)
{
    FakeActivity activity;
    activity.audio = {
        {10, true, false},  // plays
        {11, false, true},  // only records
        {12, false, false}, // connected, silent
        {0, true, true},    // running, but the system cannot tell whose
        {10, false, true},  // the same process twice
    };
    activity.beneficiaries = {40, 12};

    // Process 12 is silent and gets in only as a beneficiary; 10 appears twice and is kept once; 0
    // is dropped although it plays and records.
    EXPECT_EQ(AudioActivity(activity).busyPIDs(), (QSet<int32_t>{10, 11, 40, 12}));
}

TEST(AudioActivity, NothingRunningGivesNoProcess)
{
    FakeActivity activity;
    EXPECT_TRUE(AudioActivity(activity).busyPIDs().isEmpty());
}

TEST(ProcessFinder, FindsTheUsersProcessesByExactNameInListOrder)
{
    FakeActivity activity;
    activity.user = 501;
    activity.table = {
        {30, 501, "photoanalysisd", 3000},
        {31, 0, "photoanalysisd", 3100},   // another user's
        {32, 501, "PhotoAnalysisd", 3200}, // the case differs
        {33, 501, "photoanalysis", 3300},  // a prefix
        {34, 501, "mediaanalysisd", 3400},
        {0, 501, "mediaanalysisd", 1},     // not a process of its own
    };
    ProcessFinder finder(activity);

    // The result follows the table and not the order of the names asked for. Name, case and user
    // must all match, which leaves 30 and 34.
    const std::vector<ProcessFinder::Match> expected = {{30, 3000}, {34, 3400}};
    EXPECT_EQ(finder.pids({"photoanalysisd", "mediaanalysisd"}), expected);
    EXPECT_TRUE(finder.pids({}).empty());
    EXPECT_TRUE(finder.pids({"backupd"}).empty());
}

TEST(HangDetector, AnswersFalseWhenTheWindowServerCannotTell)
{
    FakeActivity activity;
    activity.hung = {77};
    HangDetector detector(activity);
    EXPECT_TRUE(detector.isUnresponsive(77));
    EXPECT_FALSE(detector.isUnresponsive(78));

    // Process 77 is still marked as hung, so the false answer comes from the missing window server
    // alone.
    activity.windowServer = false;
    EXPECT_FALSE(detector.isUnresponsive(77));
}

} // namespace
