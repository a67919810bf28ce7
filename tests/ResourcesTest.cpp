/*
 * Checks the desktop entry in the source tree twice: desktop-file-validate judges its form, then
 * QSettings reads it as an INI file to compare its Exec and Icon keys with the expected name.
 */
#include "TestPaths.h"
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

const QString entry = QStringLiteral(SORVEL_FIXTURES "/../../../resources/sorvel.desktop");

// The entry is the one the app names itself by ("sorvel"), and the desktop's own checker accepts it.
TEST(ResourcesTest, TheDesktopEntryIsValid)
{
    const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    ASSERT_FALSE(validator.isEmpty()) << "scripts/setup installs desktop-file-utils";
    QProcess check;
    check.start(validator, {entry});
    ASSERT_TRUE(check.waitForFinished(30000));
    EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardOutput().toStdString();
    // Warnings can come with an exit code of 0, so the output must be empty as well.
    EXPECT_TRUE(check.readAllStandardOutput().trimmed().isEmpty());

    QSettings desktop(entry, QSettings::IniFormat);
    desktop.beginGroup(QStringLiteral("Desktop Entry"));
    EXPECT_EQ(desktop.value(QStringLiteral("Exec")).toString(), QStringLiteral("sorvel"));
    EXPECT_EQ(desktop.value(QStringLiteral("Icon")).toString(), QStringLiteral("sorvel"));
}

} // namespace
