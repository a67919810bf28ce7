#include "ClientLines.h"
#include "TestPaths.h"
#include "PrivateBus.h"
#include "PrivateDesktop.h"
#include "SessionEnvironment.h"
#include "WaitUntil.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The surfaces client on a desktop of the test's own with a tray, with or without a compositing
// manager: every surface it looks at must show content in the server's own pixels, its texts must
// not overlap, and the tray panel must keep holding its whole card when its content changes.
class SurfacesEndToEndTest : public ::testing::TestWithParam<bool> {
protected:
    PrivateDesktop desktop{QSize(1600, 1000), true, GetParam()};
    PrivateBus session;
    QTemporaryDir home;
    QProcess client;
    QString output;

    ~SurfacesEndToEndTest() override { PrivateXServer::stop(client); }

    std::string log() { return clientLog(output, client); }
    QStringList lines(const QString& kind) const { return clientLines(output, kind); }
};

TEST_P(SurfacesEndToEndTest, EverySurfaceIsDrawnWholeAndKeepsItsLayout)
{
    ASSERT_TRUE(desktop.isReady()) << desktop.failure().toStdString();
    ASSERT_FALSE(session.address().isEmpty()) << "dbus-daemon could not be started";
    client.setProcessEnvironment(sessionEnvironment(desktop, session.address(), home));
    const QString shots = QStringLiteral(SORVEL_TEST_OUTPUT "/surfaces/")
        + (GetParam() ? QStringLiteral("compositor") : QStringLiteral("plain"));
    client.start(QStringLiteral(SORVEL_SURFACES_CLIENT), {shots});
    ASSERT_TRUE(client.waitForStarted());
    waitUntil([&] {
        output += QString::fromUtf8(client.readAllStandardOutput());
        return client.state() == QProcess::NotRunning;
    }, 240000);
    output += QString::fromUtf8(client.readAllStandardOutput());
    ASSERT_TRUE(output.contains(QStringLiteral("\nDONE\n"))) << log();

    EXPECT_EQ(lines("COMPOSITOR"), QStringList{GetParam() ? "yes" : "no"}) << "the panel's look follows the desktop";

    // Each surface looked at, and none of them black or one flat colour.
    const QStringList surfaces = lines("SURFACE");
    for (const char* name : {"panel-notices", "panel-after-link", "panel-reopened", "tooltip", "page-home",
                             "page-battery", "page-health", "settings-help", "onboarding-again", "save-dialog"})
        EXPECT_TRUE(surfaces.contains(QString::fromLatin1(name) + QStringLiteral(" ok"))) << name << "\n" << log();
    EXPECT_TRUE(surfaces.filter(QStringLiteral(" FAULT ")).isEmpty()) << log();
    EXPECT_TRUE(lines("TEXT").isEmpty()) << log();
    EXPECT_TRUE(lines("SHADOW").isEmpty()) << log();

    // The panel holds its whole card whatever it shows, and the state reached from the notices is
    // as tall as the state opened directly, when both show the same rows.
    const QRegularExpression panelLine(QStringLiteral("^(\\S+) (\\d+) (\\d+) (fits|cut)$"));
    std::map<QString, std::pair<int, int>> panels;
    for (const QString& line : lines("PANEL")) {
        const QRegularExpressionMatch m = panelLine.match(line);
        ASSERT_TRUE(m.hasMatch()) << line.toStdString();
        EXPECT_EQ(m.captured(4), QStringLiteral("fits")) << line.toStdString();
        panels[m.captured(1)] = {m.captured(2).toInt(), m.captured(3).toInt()};
    }
    ASSERT_EQ(panels.size(), 3u) << log();
    EXPECT_GT(panels["after-link"].first, 300) << "the meters, the button and the links are all there";
    if (panels["after-link"].second == panels["reopened"].second) {
        EXPECT_EQ(panels["after-link"].first, panels["reopened"].first) << log();
    }
}

INSTANTIATE_TEST_SUITE_P(Desktops, SurfacesEndToEndTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "WithCompositor" : "WithoutCompositor"; });

} // namespace
