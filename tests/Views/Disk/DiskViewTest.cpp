/*
 * Drives the disk page as a user would: fake folder listings go through a scan into the store's
 * report, the page turns that into a hero and tiles, and clicks come back as a changed selection,
 * a cleaning run or another screen. Scans end later through the event loop, so a test waits for
 * isScanning to drop before it reads the report. Pictures are both saved and sampled for colours.
 * A new report replaces the tiles, so a tile pointer has to be looked up again after anything that
 * may have scanned.
 */
#include "TestPaths.h"
#include "Core/Format.h"
#include "Design/HeaderPill.h"
#include "Design/PillButton.h"
#include "Design/SectionTitle.h"
#include "Views/Disk/CategoryTile.h"
#include "Views/Disk/DiskColor.h"
#include "Design/CentredText.h"
#include "Views/Disk/DiskHero.h"
#include "Views/Disk/DiskOrbStage.h"
#include "Views/Disk/DiskScreensFixture.h"
#include "Views/Disk/DiskStage.h"
#include "Views/Disk/DiskView.h"
#include "Views/Disk/FreeableSection.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>

namespace {

using ID = CleanCategory::ID;

class DiskViewTest : public DiskScreensFixture {
protected:
    // Gives null when the section shows no tile for this category, for instance because it is
    // empty, so callers check the result before using it.
    CategoryTile* tile(DiskView& view, ID id)
    {
        for (CategoryTile* t : view.section()->tiles())
            if (t->category().id == id)
                return t;
        return nullptr;
    }
};

TEST_F(DiskViewTest, FirstVisitScansBehindTheScanningHeroThenShowsTheReport)
{
    fill();
    DiskView view(store, router, clock);
    EXPECT_FALSE(store.isScanning()); // made empty: nothing until shown
    // The scanning hero, drawn before the page is shown (the scan would soon replace it).
    ASSERT_TRUE(view.showsScanningHero());
    const QImage scanning = WidgetPictures::render(view, Theme::background, QSize(940, 700));
    QDir().mkpath(QStringLiteral(SORVEL_TEST_OUTPUT "/disk"));
    scanning.save(QStringLiteral(SORVEL_TEST_OUTPUT "/disk/disk-scanning.png"));
    auto* pill = view.scanningHero()->findChild<HeaderPill*>();
    ASSERT_TRUE(pill);
    EXPECT_EQ(pill->text(), "Analyse du disque…");
    QStringList texts;
    // The texts are compared in child order, so the headline has to come before the subtitle.
    for (auto* headline : view.scanningHero()->findChildren<CentredText*>())
        texts << headline->plainText();
    EXPECT_EQ(texts, QStringList({"Sorvel analyse votre disque",
                                  "Quelques secondes : Sorvel mesure ce qui peut être libéré. Rien n'est supprimé."}));
    auto* stage = view.scanningHero()->findChild<DiskStage*>();
    ASSERT_TRUE(stage);
    // There is no report to draw yet, so the ring has no arcs.
    EXPECT_EQ(stage->orb().segments, std::vector<OrbPainter::Segment>{});
    view.show();
    EXPECT_TRUE(store.isScanning());
    ASSERT_TRUE(waitUntil([this] { return !store.isScanning(); }));
    // The condition can't come true, so this simply runs the event loop for the whole 50 and its
    // result is ignored. It gives the page time to swap the scanning hero for the one with the
    // report.
    waitUntil([] { return false; }, 50);
    EXPECT_FALSE(view.showsScanningHero());
    ASSERT_TRUE(view.hero());
    EXPECT_TRUE(view.showsSection());
    EXPECT_EQ(view.hero()->mode(), DiskHero::Mode::toClean);
    EXPECT_EQ(view.hero()->volumePill()->text(), "Disque · " + Format::disk(500'000'000'000) + " au total");
    // The headline counts everything that can be freed, while the button and the trailing text
    // count the selection. The two amounts may differ.
    EXPECT_EQ(view.hero()->headline(), Format::disk(store.report()->freeable()) + " à libérer");
    EXPECT_EQ(view.hero()->cleanButton()->text(), "Libérer " + Format::disk(store.selectedTotal()));
    EXPECT_EQ(view.hero()->reassuranceText(), "Rien n'est supprimé sans votre accord · voir les fichiers");
    EXPECT_EQ(view.section()->trailingText(), "Sélection : " + Format::disk(store.selectedTotal()));

    const QImage hero = picture(view, QSize(940, 1000), "hero-toClean");
    EXPECT_EQ(hero.size(), QSize(940, 1000));
    // The ring: each category's arc in its colour, on the stage centred in the page.
    stage = view.hero()->stage();
    EXPECT_EQ(stage->scale(), 1);
    double from = 0;
    // Each arc begins where the previous one ended, so the start moves on even for arcs whose
    // colour is not sampled. Short arcs are skipped because their middle lies too close to their
    // ends: downloads hold 3.04 GB of 500 GB, about 0.6 %, which is drawn at 1.4 % and stays under
    // the 0.03 limit.
    for (const OrbPainter::Segment& segment : DiskOrbStage::segments(*store.report())) {
        const QPoint at = in(&view, stage, stage->toWidget(DiskStage::ringPoint(from + segment.fraction / 2)));
        if (segment.fraction > 0.03) {
            EXPECT_LE(WidgetPictures::distance(hero.pixelColor(at), segment.color), 12) << segment.id.toStdString();
        }
        from += segment.fraction;
    }
}

TEST_F(DiskViewTest, VisitsRescanOnlyWhenTheReportIsOldAndComingBackRescansARefusedFolder)
{
    fill();
    DiskView view(store, router, clock);
    view.resize(940, 800);
    view.show();
    ASSERT_TRUE(waitUntil([this] { return store.report() && !store.isScanning(); }));
    // A copy of the date, since the next scan replaces the report it comes from.
    const QDateTime first = store.report()->date;

    view.hide();
    // Showing the page is what counts as a visit, so each step hides it first. At an age of 599
    // the report is still fresh; one more makes 600, and the limit itself already counts as old.
    clock.advance(599);
    view.show();
    EXPECT_FALSE(store.isScanning());
    view.hide();
    clock.advance(1);
    view.show();
    EXPECT_TRUE(store.isScanning());
    ASSERT_TRUE(waitUntil([this] { return !store.isScanning(); }));
    EXPECT_GT(store.report()->date, first);

    // Back in the app with nothing refused: no scan.
    Q_EMIT qApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_FALSE(store.isScanning());

    // A refused folder: coming back scans even with a fresh report.
    files.placeListings[UserFiles::Place::downloads].denied = true;
    // The report is fresh, so the refusal has to be brought in by an explicit scan. The page knows
    // of it only through the accessDenied flag in the report.
    store.scan();
    ASSERT_TRUE(waitUntil([this] { return !store.isScanning(); }));
    ASSERT_TRUE(store.category(ID::downloads)->accessDenied);
    // Leaving the app also changes its state, but must not start a scan even with a refused
    // folder.
    Q_EMIT qApp->applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_FALSE(store.isScanning());
    view.appBecameActive();
    // The clock has not moved since the last report, so its age cannot explain this scan; the
    // refused folder does.
    EXPECT_TRUE(store.isScanning());
    ASSERT_TRUE(waitUntil([&] { return !store.isScanning(); }));
}

TEST_F(DiskViewTest, ComingBackBeforeAnyReportStartsNothing)
{
    DiskView view(store, router, clock);
    // The page was not shown and there is no report that could name a refused folder. The first
    // scan belongs to showing the page, not to coming back to the app.
    view.appBecameActive();
    EXPECT_FALSE(store.isScanning());
}

TEST_F(DiskViewTest, TilesFollowTheWidth)
{
    fill();
    // Scanning before the page is built gives it a fresh report, so showing it goes straight to
    // the tiles and starts no scan that could replace them.
    scanNow();
    DiskView view(store, router, clock);
    const std::tuple<int, const char*, bool> widths[] = {{940, "tiles-940-all", false}, {600, "tiles-600", false},
                                                        {340, "tiles-340", false}};
    for (const auto& [width, name, inlined] : widths) {
        const QImage image = picture(view, QSize(width, 1300), name);
        EXPECT_EQ(image.width(), width);
        const QList<CategoryTile*> tiles = view.section()->tiles();
        ASSERT_EQ(tiles.size(), 3);
        // Computed from the section's own width, which may be less than the page's. The count is
        // capped at the three tiles present: five may fit at 940, but three inline tiles would
        // need 1344, so they are stacked.
        const int perRow = FreeableSection::tilesPerRow(view.section()->width());
        EXPECT_EQ(tiles[0]->isInline(), FreeableSection::isInline(std::min(perRow, 3), view.section()->width())) << width;
        // Tiles of a row share its width and height.
        if (perRow >= 2) {
            EXPECT_EQ(tiles[0]->height(), tiles[1]->height()) << width;
            // One pixel of difference is allowed because a row's width does not always divide
            // evenly among its tiles.
            EXPECT_NEAR(tiles[0]->width(), tiles[1]->width(), 1) << width;
        } else {
            EXPECT_GT(tiles[1]->y(), tiles[0]->y()) << width;
        }
        EXPECT_LE(view.hero()->stage()->scale(), 1);
        (void)inlined;
    }
    // The last width of the loop is still in force, and it is below the 680 at which the stage
    // reaches full size. A stage 340 wide, for example, is drawn at 0.5.
    EXPECT_NEAR(view.hero()->stage()->scale(), view.hero()->stage()->width() / 680.0, 1e-9);
}

TEST_F(DiskViewTest, AnInlineTileGivesItsTitleTheFreeWidth)
{
    fill();
    scanNow();
    const std::optional<CleanCategory> caches = store.category(ID::caches);
    ASSERT_TRUE(caches);
    CategoryTile tile(store, router, *caches, true);
    // The narrowest width at which a tile is laid out inline, so the title has the least room it
    // will get.
    tile.resize(FreeableSection::inlineWidth, 90);
    tile.show();
    // The layout is applied through the event loop; without this the label's width would be read
    // before it is settled.
    QCoreApplication::processEvents();
    auto* title = tile.findChild<QLabel*>();
    ASSERT_TRUE(title);
    ASSERT_EQ(title->text(), caches->title);
    EXPECT_GE(title->width(), QFontMetrics(title->font()).horizontalAdvance(caches->title));
    EXPECT_LT(title->height(), 2 * QFontMetrics(title->font()).lineSpacing()) << "one line";
}

TEST_F(DiskViewTest, TilesSelectOpenAndUnlock)
{
    fill();
    // The refusal has to be in place before the scan, which copies it into the report. It also
    // replaces the downloads that fill() added with an empty list.
    files.placeListings[UserFiles::Place::downloads] = {{}, true};
    scanNow();
    DiskView view(store, router, clock);
    const QImage page = picture(view, QSize(940, 1100), "tiles-940");
    ASSERT_TRUE(view.showsSection());
    CategoryTile* refused = tile(view, ID::downloads);
    CategoryTile* caches = tile(view, ID::caches);
    CategoryTile* trashTile = tile(view, ID::trash);
    ASSERT_TRUE(refused && caches && trashTile);
    EXPECT_EQ(view.section()->tiles().size(), qsizetype(FreeableSection::visibleCategories(*store.report()).size()));
    EXPECT_FALSE(caches->isInline()); // three of five per row at 940 pt: stacked

    // The refused tile: lock, access note, no size, "Autoriser"; a click on it does nothing.
    EXPECT_TRUE(refused->isRefused());
    EXPECT_EQ(refused->noteText(), "Sorvel a besoin de l'accès complet au disque pour voir ce dossier.");
    EXPECT_TRUE(refused->sizeText().isEmpty());
    // A copy to compare with, since the click is expected to leave the selection as it was.
    const QSet<QString> before = store.selection();
    click(refused, QPoint(30, 30));
    EXPECT_EQ(store.selection(), before);
    click(refused->corner());
    // The tile's body ignores clicks, but its corner holds the button that opens the settings,
    // counted by the fake file access.
    EXPECT_EQ(files.settingsOpened, 1);

    // A click on the tile toggles the category; the fill follows.
    if (trashTile->checkState() != CheckBox::State::off)
        click(trashTile, QPoint(30, 30));
    // Whether a scan selects the Trash is not assumed: the click above is made only if needed, so
    // what follows starts from off.
    ASSERT_EQ(trashTile->checkState(), CheckBox::State::off);
    EXPECT_EQ(trashTile->sizeText(), Format::disk(20'000'000));
    const QImage empty = picture(view, QSize(940, 1100), "tiles-none-selected");
    // Showing the page may rescan the refused folder, and a new report brings new tiles.
    trashTile = tile(view, ID::trash);
    ASSERT_TRUE(trashTile);
    ASSERT_EQ(trashTile->checkState(), CheckBox::State::off);
    // A point 6 from the left edge at half height, where the tile's fill shows without text or
    // icon. The page keeps its size, so the same point serves for the selected picture too.
    const QPoint emptyPoint = in(&view, trashTile, QPointF(6, trashTile->height() / 2.0));
    // The fill is white laid over the page's background, at 0.42 when unselected and 0.9 when
    // selected. The tolerance of 8 absorbs rounding in the blending.
    EXPECT_LE(WidgetPictures::distance(empty.pixelColor(emptyPoint), WidgetPictures::over(Theme::white(), Theme::background, 0.42)), 8);
    click(trashTile, QPoint(30, 30));
    EXPECT_EQ(trashTile->checkState(), CheckBox::State::on);
    EXPECT_EQ(trashTile->accessibleDescription(), "sélectionné");
    const QImage all = picture(view, QSize(940, 1100), "tiles-all-selected");
    EXPECT_LE(WidgetPictures::distance(all.pixelColor(emptyPoint), WidgetPictures::over(Theme::white(), Theme::background, 0.9)), 8);
    trashTile = tile(view, ID::trash);
    ASSERT_TRUE(trashTile);

    // The chevron opens the review and leaves the selection alone.
    QWidget* chevron = trashTile->corner();
    EXPECT_EQ(chevron->accessibleName(), "Voir les fichiers de " + trashTile->category().title);
    click(chevron);
    EXPECT_EQ(router.screen(), Screen::diskCategory);
    EXPECT_EQ(store.openCategory(), ID::trash);
    // The press stops at the chevron; if it also reached the tile, the category would have been
    // unselected on the way to the review.
    EXPECT_EQ(trashTile->checkState(), CheckBox::State::on);
    // Just outside the chevron's circle, in its square corner: the tile takes the click.
    click(trashTile, chevron->geometry().topLeft() + QPoint(1, 1));
    // The chevron reacts within its circle and not its whole square. One pixel in from the
    // square's corner is outside that circle, so the click falls through and toggles the category.
    EXPECT_EQ(trashTile->checkState(), CheckBox::State::off);
    (void)page;
}

TEST_F(DiskViewTest, HeroStatesAndTheirActions)
{
    // Nothing worth cleaning: the last check and a rescan.
    item(UserFiles::Place::downloads, "/h/dl/petit.pdf", 1'000'000);
    // 1 MB is under the 50 MB that makes a cleaning worthwhile, and nothing is refused, so the
    // hero has nothing to offer but a rescan.
    scanNow();
    DiskView view(store, router, clock);
    picture(view, QSize(940, 900), "hero-nothingToClean");
    EXPECT_EQ(view.hero()->mode(), DiskHero::Mode::nothingToClean);
    EXPECT_FALSE(view.showsSection());
    EXPECT_EQ(view.hero()->headline(), "Votre disque est propre");
    EXPECT_EQ(view.hero()->lastCheckText(), "Dernière vérification : " + DiskHero::time(store.report()->date, clock.now()));
    EXPECT_TRUE(view.hero()->lastCheckText().startsWith("Dernière vérification : aujourd'hui à "));
    PillButton* rescan = view.hero()->rescanButton();
    ASSERT_TRUE(rescan->isVisible());
    EXPECT_EQ(rescan->text(), "Analyser à nouveau");
    click(rescan);
    EXPECT_TRUE(store.isScanning());
    EXPECT_EQ(rescan->text(), "Analyse…");
    // Disabled for as long as the scan lasts, so a second press has no effect.
    EXPECT_FALSE(rescan->isEnabled());
    ASSERT_TRUE(waitUntil([this] { return !store.isScanning(); }));

    // Something to free: the cleaning button starts the run and leaves for its screen.
    item(UserFiles::Place::downloads, "/h/dl/setup.dmg", 3'000'000'000);
    scanNow();
    EXPECT_EQ(view.hero()->mode(), DiskHero::Mode::toClean);
    EXPECT_TRUE(view.showsSection());
    PillButton* clean = view.hero()->cleanButton();
    ASSERT_TRUE(clean->isVisible());
    EXPECT_TRUE(clean->isEnabled());
    click(clean);
    click(clean); // a fast second press starts nothing more
    EXPECT_EQ(router.screen(), Screen::diskCleaning);
    ASSERT_TRUE(store.run());
    // Kept to compare at the end: had the second press started another run, the store would hold a
    // different one.
    CleaningRun* run = store.run();
    // The run moves forward on the fake timers, and the event loop then delivers what they set
    // off. Both are needed for the loop to end.
    while (!store.run()->isFinished())
        timers.advance(1), QCoreApplication::processEvents();
    EXPECT_EQ(store.run(), run);
    // The end of the run is not enough, as the hero turns to cleaned only once the freed amount is
    // known. The wait also covers the scan, so that the report is up to date.
    ASSERT_TRUE(waitUntil([this] { return !store.isScanning() && store.lastFreed(); }));

    // Cleaned with nothing left selected: home and the files.
    const QImage cleaned = picture(view, QSize(940, 900), "hero-cleaned");
    EXPECT_EQ(view.hero()->mode(), DiskHero::Mode::cleaned);
    EXPECT_EQ(view.hero()->headline(), "Votre disque s'allège");
    ASSERT_TRUE(view.hero()->homeButton()->isVisible());
    EXPECT_FALSE(view.hero()->cleanButton()->isVisible());
    // The constant is the width of the content alone; the padding is added on both sides.
    EXPECT_EQ(view.hero()->homeButton()->width(), DiskHero::buttonWidth + 2 * int(view.hero()->homeButton()->style().padding()));
    click(view.hero()->homeButton());
    EXPECT_EQ(router.screen(), Screen::home);
    EXPECT_TRUE(view.section()->title()->headline().plainText().startsWith("Ce que Sorvel peut encore"));

    // Cleaned with a new selection: the cleaning button again, disabled colour while nothing is selected.
    const CleanCategory downloads = *store.category(ID::downloads);
    // Toggling an empty category would select nothing and leave the home button in place.
    ASSERT_FALSE(downloads.items.empty());
    store.toggle(downloads);
    picture(view, QSize(940, 900), "hero-cleaned-selection");
    EXPECT_TRUE(view.hero()->cleanButton()->isVisible());
    EXPECT_FALSE(view.hero()->homeButton()->isVisible());
    store.toggle(downloads);
    // Checked right after the toggle, without running the event loop: the page follows the
    // selection at once.
    EXPECT_TRUE(view.hero()->homeButton()->isVisible());
}

TEST_F(DiskViewTest, RefusedOnlyHeroKeepsTheButtonOffUntilSomethingIsSelected)
{
    // 1 MB alone would give nothingToClean, so it is the refused folder that brings the cleaning
    // mode here.
    item(UserFiles::Place::caches, "/h/.cache/org.example.App", 1'000'000);
    files.placeListings[UserFiles::Place::downloads] = {{}, true};
    scanNow();
    DiskView view(store, router, clock);
    const QImage image = picture(view, QSize(940, 1000), "hero-refused");
    EXPECT_EQ(view.hero()->mode(), DiskHero::Mode::toClean);
    EXPECT_EQ(view.hero()->headline(), "Votre disque");
    PillButton* clean = view.hero()->cleanButton();
    ASSERT_TRUE(clean->isVisible());
    // The scan may or may not have selected the cache; the toggle is made only when something is
    // selected, so both cases end with an empty selection.
    if (store.selectedTotal() > 0)
        store.toggle(*store.category(ID::caches));
    EXPECT_EQ(store.selectedTotal(), 0);
    EXPECT_FALSE(clean->isEnabled());
    const QImage off = picture(view, QSize(940, 1000), "hero-refused-nothing-selected");
    // Halfway across but just 6 below the top edge, so the sample hits the button's fill and not
    // its label.
    const QPoint centre = in(&view, clean, QPointF(clean->width() / 2.0, 6));
    EXPECT_LE(WidgetPictures::distance(off.pixelColor(centre), Theme::srgb(0xA3A3AE)), 8);
    click(clean);
    // The click leaves no run and no change of screen, so an empty selection cannot lead to a
    // cleaning page with nothing to do.
    EXPECT_FALSE(store.run());
    EXPECT_NE(router.screen(), Screen::diskCleaning);
}

} // namespace
