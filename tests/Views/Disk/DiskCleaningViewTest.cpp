/*
 * Follows a cleaning run on its page, from the notice shown when there is none to the finished,
 * stopped or partly done result. The store owns the run and the view only reflects it: tests start
 * it through the store, move the fixture's timers forward until it ends, and compare the view with
 * the run and the report. Leaving the page after a run clears it from the store, which brings the
 * notice back. A run needs a report, so the scan comes first, in the set-up.
 */
#include "Core/Format.h"
#include "Design/PillButton.h"
#include "Design/StatusChip.h"
#include "Views/Disk/DiskCleaningView.h"
#include "Views/Disk/DiskColor.h"
#include "Design/CentredText.h"
#include "Views/Disk/DiskScreensFixture.h"
#include "Views/Disk/DiskStage.h"
#include "Views/Disk/StepLine.h"

#include <QLabel>

namespace {

using ID = CleanCategory::ID;
using State = CleaningRun::Step::State;
const QChar nbsp(0x00A0);

// Gives each test a scanned disk with two categories to clean, hence runs of two steps: the caches
// with 120'000'000 bytes, then the downloads with 3'040'000'000.
class DiskCleaningViewTest : public DiskScreensFixture {
protected:
    void SetUp() override
    {
        DiskScreensFixture::SetUp();
        item(UserFiles::Place::caches, "/h/.cache/org.example.App", 120'000'000);
        item(UserFiles::Place::downloads, "/h/dl/setup.dmg", 3'000'000'000);
        item(UserFiles::Place::downloads, "/h/dl/rapport.pdf", 40'000'000);
        scanNow();
    }

    // Runs the timers until the run's state changes or it ends.
    void step()
    {
        // One call makes a single small advance, after which the caller looks at the run again.
        // The timers move only when told to; the wait that follows has a condition that never
        // holds, so it just lets the event loop turn for a moment.
        timers.advance(0.1);
        QCoreApplication::processEvents();
        waitUntil([] { return false; }, 5);
    }
};

TEST_F(DiskCleaningViewTest, WithoutARunShowsTheNoticeOnly)
{
    DiskCleaningView view(store, router);
    const QImage image = picture(view, QSize(940, 500), "run-none");
    EXPECT_TRUE(view.showsNotice());
    EXPECT_FALSE(view.stopButton());
    ASSERT_TRUE(view.noticeButton());
    EXPECT_EQ(view.noticeButton()->text(), "Voir l'espace disque");
    EXPECT_GE(view.noticeButton()->parentWidget()->height(), 300);
    // The router is put on this page first, so that the press is seen to leave it.
    router.setScreen(Screen::diskCleaning);
    click(view.noticeButton());
    EXPECT_EQ(router.screen(), Screen::disk);
}

TEST_F(DiskCleaningViewTest, FollowsARunToItsEndAndLetsGoOfIt)
{
    DiskCleaningView view(store, router);
    // No category is named, so the run covers both of those found by the scan.
    store.startCleaning(std::nullopt);
    ASSERT_TRUE(store.run());
    const QImage running = picture(view, QSize(940, 1000), "run-running");
    EXPECT_FALSE(view.showsNotice());
    EXPECT_EQ(view.pill()->text(), "Nettoyage en cours");
    EXPECT_EQ(view.pill()->state(), LightenStatusPill::State::running);
    EXPECT_EQ(view.title()->plainText(), "Sorvel fait le ménage…");
    EXPECT_EQ(view.subtitle()->plainText(), "Vous pouvez continuer à travailler pendant ce temps.");
    EXPECT_EQ(view.countText(), "0 sur 2");
    ASSERT_EQ(view.lines().size(), 2);
    EXPECT_EQ(view.lines()[0]->step().id(), ID::caches);
    // The running step shows its chip; each title keeps 12 to 16 pt from the icon and its dot.
    StepLine* first = view.lines()[0];
    ASSERT_EQ(first->step().state, State::running);
    ASSERT_TRUE(first->status());
    EXPECT_TRUE(first->status()->isVisible());
    EXPECT_EQ(first->statusText(), "En cours");
    for (StepLine* line : view.lines()) {
        const QLabel* title = line->findChild<QLabel*>();
        ASSERT_TRUE(title);
        // 18 is the margin before the icon and 44 the icon's width, so the icon ends at 62 and the
        // title must start between 74 and 78.
        EXPECT_GE(title->x() - (18 + 44), 12);
        EXPECT_LE(title->x() - (18 + 44), 16);
    }
    EXPECT_TRUE(view.stopButton()->isVisible());
    EXPECT_FALSE(view.closeButton()->isVisible());
    EXPECT_GE(view.stopButton()->width(), 120);
    // The pending step's dot in its category's colour, dimmed.
    StepLine* pending = view.lines()[1];
    EXPECT_EQ(pending->step().state, State::pending);
    // A step that has not begun shows what it is about to free: 3'000'000'000 + 40'000'000.
    EXPECT_EQ(pending->statusText(), Format::disk(3'040'000'000));
    const QPoint dot = in(&view, pending, QPointF(18 + 44 - 7 + 2, pending->height() / 2.0 + 22 - 7 + 2));
    const QColor dimmed = running.pixelColor(dot);
    // Bounded on both sides: near enough to be the category's colour, but not equal to it, since a
    // pending dot is dimmed.
    EXPECT_LE(WidgetPictures::distance(dimmed, diskColor(ID::downloads)), 70);
    EXPECT_GT(WidgetPictures::distance(dimmed, diskColor(ID::downloads)), 3);

    while (!store.run()->isFinished())
        step();
    // The end of the run starts a new scan. The free space in the subtitle and the chip is
    // compared with the store's report, so that report has to be settled first.
    ASSERT_TRUE(waitUntil([this] { return !store.isScanning(); }));
    const QImage done = picture(view, QSize(940, 1000), "run-finished");
    EXPECT_EQ(view.pill()->text(), "Nettoyage terminé");
    EXPECT_EQ(view.title()->plainText(), "Votre disque est allégé");
    EXPECT_EQ(view.subtitle()->plainText(), "Il reste maintenant " + Format::disk(store.report()->available) + " d'espace libre.");
    EXPECT_EQ(view.countText(), "2 sur 2");
    EXPECT_EQ(view.lines()[0]->statusText(), Format::disk(120'000'000) + " Fait");
    EXPECT_FALSE(view.stopButton()->isVisible());
    EXPECT_TRUE(view.closeButton()->isVisible());
    // 278 for the content, plus the style's padding on both sides.
    EXPECT_EQ(view.closeButton()->width(), 278 + 2 * int(view.closeButton()->style().padding()));
    std::vector<QString> chips;
    for (const DiskStage::Chip& chip : view.stage()->chips())
        chips.push_back(chip.text);
    EXPECT_EQ(chips, (std::vector<QString>{Format::disk(store.report()->available) + " libres",
                                           Format::disk(store.run()->freed()) + " libérés"}));
    EXPECT_EQ(view.stage()->accessibleName(), "100" + QString(nbsp) + "% terminé");

    router.setScreen(Screen::diskCleaning);
    click(view.historyButton());
    EXPECT_EQ(router.screen(), Screen::history);
    // Leaving through the history button also drops the run; the view, still alive, must return to
    // its notice without touching it.
    EXPECT_FALSE(store.run());
    EXPECT_TRUE(view.showsNotice());
}

TEST_F(DiskCleaningViewTest, StopIsPressedOnceAndEndsTheRunStopped)
{
    DiskCleaningView view(store, router);
    store.startCleaning(std::nullopt);
    view.resize(940, 1000);
    view.show();
    click(view.stopButton());
    // The request is recorded at once, but the run may need further steps before it counts as
    // finished.
    EXPECT_TRUE(store.run()->wasStopped());
    const QImage pending = picture(view, QSize(940, 1000), "run-stop-pending");
    // The run may already have ended by now, in which case there is no pending state to check.
    // Otherwise the button is off, to prevent a second press, and the pill still says that
    // cleaning goes on.
    if (!store.run()->isFinished()) {
        EXPECT_FALSE(view.stopButton()->isEnabled());
        EXPECT_EQ(view.pill()->text(), "Nettoyage en cours");
    }
    while (!store.run()->isFinished())
        step();
    picture(view, QSize(940, 1000), "run-stopped");
    EXPECT_EQ(view.pill()->text(), "Nettoyage arrêté");
    EXPECT_EQ(view.pill()->state(), LightenStatusPill::State::neutral);
    EXPECT_EQ(view.title()->plainText(), "Nettoyage arrêté");
    EXPECT_EQ(view.lines()[1]->statusText(), "Arrêté");
    // A stopped step counts as dealt with, so the tally reaches the full number even though the
    // second line reads "Arrêté".
    EXPECT_EQ(view.countText(), "2 sur 2");
    router.setScreen(Screen::diskCleaning);
    click(view.closeButton());
    EXPECT_EQ(router.screen(), Screen::disk);
    EXPECT_FALSE(store.run());
}

TEST_F(DiskCleaningViewTest, AStepWithFilesLeftShowsItsWarnChip)
{
    // Set before the run starts. With the disk image refused, the step can free at most the PDF's
    // 40'000'000 bytes out of 3'040'000'000, which makes it partial rather than done or failed.
    trash.refused.insert("/h/dl/setup.dmg");
    DiskCleaningView view(store, router);
    store.startCleaning(std::nullopt);
    view.resize(940, 1000);
    view.show();
    while (!store.run()->isFinished())
        step();
    const QImage image = picture(view, QSize(940, 1000), "run-partial");
    StepLine* downloads = view.lines()[1];
    ASSERT_EQ(downloads->step().state, State::partial);
    // The status widget differs by state; the cast gives null for another kind, and the checks
    // below need the chip itself.
    auto* chip = qobject_cast<StatusChip*>(downloads->status());
    ASSERT_TRUE(chip);
    EXPECT_LT(downloads->step().freed, downloads->step().size());
    EXPECT_EQ(chip->text(), Format::disk(downloads->step().freed) + " sur " + Format::disk(downloads->step().size()));
    EXPECT_EQ(chip->tone(), Tone::warn);
    EXPECT_EQ(chip->toolTip(), "Certains fichiers étaient utilisés ou protégés par le système : ils ont été laissés.");
}

} // namespace
