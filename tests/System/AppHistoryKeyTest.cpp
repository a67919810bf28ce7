/*
 * An app is filed under its bundle identifier, and a background task, which has none, under its
 * name with the prefix task:, which keeps the two sorts of key apart.
 */
#include "System/AppHistoryKey.h"

#include <gtest/gtest.h>

namespace {

TEST(AppHistoryKey, BundleIdentifierOrTaskName)
{
    AppUsage app;
    app.name = QStringLiteral("Mail");
    app.bundleID = QStringLiteral("com.apple.mail");
    EXPECT_EQ(appHistoryKey(app), QStringLiteral("com.apple.mail"));

    AppUsage task;
    task.name = QStringLiteral("Sauvegarde Time Machine");
    task.kind = AppUsage::Kind::background;
    EXPECT_EQ(appHistoryKey(task), QStringLiteral("task:Sauvegarde Time Machine"));
}

} // namespace
