/*
 * Opens the disk screen on the shared fixture, waits for its scan, then checks where the uninstall
 * card sits and where its button leads.
 */
#include "Clicks.h"
#include "Design/PillButton.h"
#include "Views/Disk/DiskScreensFixture.h"
#include "Views/Disk/DiskView.h"
#include "Views/Disk/FreeableSection.h"
#include "Views/Uninstall/UninstallEntryCard.h"

namespace {

// The disk screen ends with the way into the uninstaller, below the hero and the section.
TEST_F(DiskScreensFixture, TheDiskScreenEndsWithTheUninstallCard)
{
    fill();
    DiskView view(store, router, clock);
    view.resize(940, 1400);
    view.show();
    ASSERT_TRUE(waitUntil([this] { return store.report() && !store.isScanning(); }));
    // The condition is false throughout, so this simply waits out its limit, and the result is
    // ignored on purpose.
    waitUntil([] { return false; }, 50);
    auto* card = view.findChild<UninstallEntryCard*>();
    ASSERT_TRUE(card);
    EXPECT_TRUE(card->isVisible());
    ASSERT_TRUE(view.section());
    // A section at y = 100 and 200 high ends on row 299, so the card must start at 300 or lower.
    EXPECT_GT(card->mapTo(&view, QPoint()).y(), view.section()->mapTo(&view, QPoint()).y() + view.section()->height() - 1);
    const QImage image = picture(view, QSize(940, 1400), "disk-with-uninstall-card");
    (void)image;
    Clicks::click(card->button());
    EXPECT_EQ(router.screen(), Screen::uninstall);
}

} // namespace
