/*
 * Checks the window shown when the system is too old for the app: its texts, where its buttons
 * lead and how it looks. The texts and settings targets are static functions of the versions, so
 * they are tested without a window. The actions go through two openers passed in by the caller,
 * here backed by a fake workspace that records what it was asked to open.
 */
#include "Views/Unsupported/UnsupportedView.h"

#include "Clicks.h"
#include "Design/PillButton.h"
#include "Design/Theme.h"
#include "FakeWorkspace.h"
#include "MotionSwitch.h"
#include "PixelProbe.h"
#include "Platform/OperatingSystemVersion.h"
#include "ShellPictures.h"
#include "WidgetPictures.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace {

// The workspace is captured by reference and must outlive the view. The returned results matter: a
// failed address is what makes the view open the pane's file.
UnsupportedView::Openers openersOf(FakeWorkspace& workspace)
{
    return {[&workspace](const QString& address) { return workspace.openAddress(address); },
            [&workspace](const QString& file) { return workspace.openFile(file); }};
}

// The path and address follow the current version alone and change between 12 and 13. The message
// gives just the major number of the minimum, so 13.5 reads as 13, and drops a minor of 0 and the
// patch from the current one. Version 28 has no name and stands as a bare number.
TEST(UnsupportedViewTest, TheTextsNameBothVersionsAndTheWayToUpdate)
{
    struct Case {
        OperatingSystemVersion current;
        OperatingSystemVersion minimum;
        QString message;
        QString path;
        QString address;
    };
    const QString older = QStringLiteral("Paramètres › Mise à jour de logiciels");
    const QString newer = QStringLiteral("Paramètres › Général › Mise à jour de logiciels");
    const QString oldAddress = QStringLiteral("x-apple.systempreferences:com.apple.preferences.softwareupdate");
    const QString newAddress =
        QStringLiteral("x-apple.systempreferences:com.apple.Software-Update-Settings.extension");
    const Case cases[] = {
        {{12, 7, 6}, {13, 0, 0},
         "Sorvel fonctionne avec la version 13 (Ventura) du système et plus récent. Votre ordinateur utilise la version 12.7 (Monterey) du système.", older,
         oldAddress},
        {{13, 0, 1}, {14, 0, 0},
         "Sorvel fonctionne avec la version 14 (Sonoma) du système et plus récent. Votre ordinateur utilise la version 13 (Ventura) du système.", newer,
         newAddress},
        {{12, 1, 0}, {13, 5, 0},
         "Sorvel fonctionne avec la version 13 (Ventura) du système et plus récent. Votre ordinateur utilise la version 12.1 (Monterey) du système.", older,
         oldAddress},
        {{27, 1, 0}, {28, 0, 0}, "Sorvel fonctionne avec la version 28 du système et plus récent. Votre ordinateur utilise la version 27.1 du système.",
         newer, newAddress},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        EXPECT_EQ(UnsupportedView::message(c.current, c.minimum), c.message);
        EXPECT_EQ(UnsupportedView::settingsPath(c.current), c.path);
        EXPECT_EQ(UnsupportedView::settingsAddress(c.current), c.address);
    }
}

TEST(UnsupportedViewTest, ReturnOpensTheSettingsForItsVersionThenThePane)
{
    MotionSwitch motion(false);
    FakeWorkspace workspace;
    int quits = 0;
    UnsupportedView view({12, 7, 6}, {13, 0, 0}, openersOf(workspace), [&] { ++quits; });
    view.resize(760, 600);
    view.show();
    Clicks::key(&view, Qt::Key_Return);
    EXPECT_EQ(workspace.addresses,
              QStringList{QStringLiteral("x-apple.systempreferences:com.apple.preferences.softwareupdate")});
    // The fake refuses addresses at first, so the view falls back to the pane's file after trying
    // the address.
    EXPECT_EQ(workspace.files, QStringList{UnsupportedView::paneFile}) << "the address did not open";
    EXPECT_EQ(quits, 0);

    workspace.opensAddresses = true;
    Clicks::click(view.openButton());
    // Still the one file from before: an address that opens must not also open the pane.
    EXPECT_EQ(workspace.files.size(), 1) << "the address opened: no pane";
    Clicks::click(view.quitButton());
    EXPECT_EQ(quits, 1);
}

TEST(UnsupportedViewTest, TheWindowIsPictured)
{
    MotionSwitch motion(false);
    FakeWorkspace workspace;
    UnsupportedView view({12, 7, 6}, {13, 0, 0}, openersOf(workspace), {});
    const QImage image = WidgetPictures::render(view, Theme::background, QSize(760, 600));
    ShellPictures::save(image, "window", "unsupported");
    EXPECT_EQ(view.quitButton()->height(), 52);
    EXPECT_EQ(view.openButton()->height(), 52);
    // QRect::right() is the last pixel inside, hence the final 1: 760 - 20 - 4 - 1 = 735.
    EXPECT_EQ(view.openButton()->geometry().right(), 760 - 20 - 4 - 1) << "at the trailing edge";
    EXPECT_EQ(view.pathLabel()->text(), QStringLiteral("Paramètres › Mise à jour de logiciels"));
    // The primary pill is the graphite one.
    const QRect open = view.openButton()->geometry();
    // Sampled near the pill's top left, where a dark fill shows.
    EXPECT_LT(PixelProbe::colorAt(image, QPointF(open.left() + 20, open.top() + 12)).lightness(), 90);
}

} // namespace
