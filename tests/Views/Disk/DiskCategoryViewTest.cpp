/*
 * Checks the page that reviews one category of files found on the disk, first through its static
 * text and colour rules, then through a live view on a faked disk. The fixture supplies the store,
 * router, file and trash fakes; a scan fills the store's report, the open category selects a part
 * of it, and the view redraws itself from both. Clicks then travel back the other way, into the
 * selection, the trash, the router or a toast. Some work ends only after the event loop has run,
 * so tests wait before they look at rows, toasts or calls. The view may be created before or after
 * the scan, and one test relies on the first order.
 */
#include "Stores/ToastCenter.h"
#include "Core/Format.h"
#include "Design/PillButton.h"
#include "Views/Disk/DiskCategoryView.h"
#include "Views/Disk/DiskColor.h"
#include "Views/Disk/DiskScreensFixture.h"
#include "Views/Disk/FileBadge.h"
#include "Views/Disk/FileRow.h"
#include "ShadowChecks.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace {

using ID = CleanCategory::ID;

// These rules are static functions and need neither a store nor a window, which is why this test
// stands outside the fixture.
TEST(DiskViewRules, TitlesTextsToastsAndColours)
{
    // The title is cut at its last space: "Fichiers temporaires des apps" gives three words and
    // then "apps". A single word goes entirely into the second part and leaves the first empty.
    const std::pair<const char*, std::pair<QString, QString>> titles[] = {
        {"Anciens téléchargements", {"Anciens", "téléchargements"}},
        {"Fichiers temporaires des apps", {"Fichiers temporaires des", "apps"}},
        {"Corbeille", {"", "Corbeille"}},
        {"Anciennes sauvegardes d'iPhone", {"Anciennes sauvegardes", "d'iPhone"}}};
    for (const auto& [title, parts] : titles)
        EXPECT_EQ(DiskCategoryView::titleParts(QString::fromUtf8(title)), parts) << title;

    // Zero takes the singular in French, so "élément" gains its s only from 2 upwards.
    EXPECT_EQ(DiskCategoryView::selectionText(0, 0), "Sélection : " + Format::disk(0) + " · 0 élément");
    EXPECT_EQ(DiskCategoryView::selectionText(10, 1), "Sélection : " + Format::disk(10) + " · 1 élément");
    EXPECT_EQ(DiskCategoryView::selectionText(10, 2), "Sélection : " + Format::disk(10) + " · 2 éléments");
    // The second argument marks work in progress and wins over the kind of removal: the label is
    // the waiting text, not the one for the trash.
    EXPECT_EQ(DiskCategoryView::actionLabel(CleanCategory::Removal::moveToTrash, true), "Un instant…");
    EXPECT_EQ(DiskCategoryView::actionLabel(CleanCategory::Removal::deleteForever, false), "Supprimer définitivement");
    EXPECT_EQ(DiskCategoryView::removalNote(CleanCategory::Removal::deleteNow), "Ils seront recréés automatiquement si besoin.");

    // A single moved file, with its old path and its path in the trash. The same object is reused
    // below with only the count changed, so the wording is shown to follow the count and not the
    // length of that list.
    DiskStore::TrashResult one{1, 3'000'000, {{"/a", "/t/a"}}, std::nullopt};
    const Toast moved = DiskCategoryView::trashedToast(one);
    EXPECT_EQ(moved.text, "1 fichier mis à la corbeille · " + Format::disk(3'000'000));
    EXPECT_EQ(moved.actionLabel, "Restaurer");
    EXPECT_EQ(moved.duration, 8);
    one.count = 3;
    EXPECT_EQ(DiskCategoryView::trashedToast(one).text, "3 fichiers mis à la corbeille · " + Format::disk(3'000'000));
    // A count of zero is told as a failure, even though the size and the list are still filled in.
    // With nothing to restore, the toast has no button and lasts 4 rather than 8.
    one.count = 0;
    EXPECT_EQ(DiskCategoryView::trashedToast(one).text, "Les fichiers n'ont pas pu être déplacés");
    EXPECT_EQ(DiskCategoryView::trashedToast(one).duration, 4);
    EXPECT_FALSE(DiskCategoryView::trashedToast(one).actionLabel);
    EXPECT_EQ(DiskCategoryView::restoredToast(true, 1).text, "Le fichier est revenu à sa place");
    EXPECT_EQ(DiskCategoryView::restoredToast(true, 4).text, "Les 4 fichiers sont revenus à leur place");
    // On failure the count plays no part in the text.
    EXPECT_EQ(DiskCategoryView::restoredToast(false, 4).text, "Certains fichiers n'ont pas pu être restaurés");
    EXPECT_EQ(DiskCategoryView::restoredToast(true, 4).duration, 3);

    // A set keeps equal colours once, so a size of 6 takes six different ones.
    QSet<QRgb> colours;
    for (ID id : CleanCategory::allIDs)
        colours.insert(diskColor(id).rgb());
    EXPECT_EQ(colours.size(), 6);
    EXPECT_EQ(diskColor(ID::largeFiles), QColor(159, 216, 201));
    EXPECT_EQ(diskColor(ID::caches), Theme::gradientStart);

    // The extension is matched by case: "ZIP" gets its yellow pair while "zip" falls back to the
    // neutral pair, as an unlisted "DMG" does.
    const std::pair<const char*, FileBadge::Colors> badges[] = {
        {"ZIP", {QColor(0xF7, 0xEF, 0xB0), QColor(0x6B, 0x5A, 0x00)}}, {"DOCX", {Theme::warnSoft, Theme::warnInk}},
        {"XLSX", {Theme::blueSoft, Theme::blueInk}}, {"MKV", {Theme::violetSoft, Theme::violetInk}},
        {"HEIC", {Theme::okSoft, Theme::okInk}}, {"zip", {Theme::white(), Theme::inkTertiary}},
        {"DMG", {Theme::white(), Theme::inkTertiary}}};
    for (const auto& [badge, colors] : badges)
        EXPECT_EQ(FileBadge::colors(QString::fromLatin1(badge)), colors) << badge;
    // A file without a badge gets the same neutral pair as an unknown one.
    EXPECT_EQ(FileBadge::colors(std::nullopt), (FileBadge::Colors{Theme::white(), Theme::inkTertiary}));
    // One symbol is swapped for a folder; the other passes through unchanged.
    EXPECT_EQ(FileBadge::shownSymbol("arrow.down.circle"), "folder");
    EXPECT_EQ(FileBadge::shownSymbol("trash"), "trash");
}

// Adds toasts and one more film to the shared disk fixture. No scan is run here: each test starts
// its own, once it has arranged the files it wants, because a report only shows what was there
// when it was made.
class DiskCategoryViewTest : public DiskScreensFixture {
protected:
    // Built on the timers of the base class, which exist before this member does, so toasts run on
    // the same clock as the rest of the fixture.
    ToastCenter toasts{timers};

    void SetUp() override
    {
        DiskScreensFixture::SetUp();
        fill();
        // Brings the downloads to three files and 3'940'000'000 bytes: 3'000'000'000 for the disk
        // image, 900'000'000 here, and 40'000'000 for the PDF.
        item(UserFiles::Place::downloads, "/h/dl/vacances.mov", 900'000'000);
    }

    static void showAndWait(QWidget& view)
    {
        view.resize(940, 900);
        view.show();
        // The condition never holds, so this is a plain wait of fixed length. It leaves the event
        // loop time to lay the page out and make the first rows, which tests read right after.
        waitUntil([] { return false; }, 50);
    }
};

TEST_F(DiskCategoryViewTest, WaitsForTheReportThenReviewsTheCategory)
{
    // The category is opened before any report exists, which is what puts the page into its
    // waiting state.
    store.setOpenCategory(ID::downloads);
    DiskCategoryView view(store, router, toasts);
    const QImage waiting = picture(view, QSize(940, 500), "review-waiting");
    EXPECT_EQ(view.appearance(), DiskCategoryView::Appearance::waiting);
    EXPECT_TRUE(view.backButton());
    click(view.backButton());
    EXPECT_EQ(router.screen(), Screen::disk);

    // The same view is kept through the scan, so this also checks that it follows the store
    // without being rebuilt.
    scanNow();
    EXPECT_EQ(view.appearance(), DiskCategoryView::Appearance::review);
    // Rows are made once the new list is laid out in the page, an event after the report.
    ASSERT_TRUE(waitUntil([&] { return view.rows().size() == 3; })) << view.rows().size();
    EXPECT_EQ(view.rows()[0]->item().url, "/h/dl/setup.dmg"); // the scanner's order, largest first
    // Only the largest of the three files starts out selected, hence a count of 1 and its
    // 3'000'000'000 bytes.
    EXPECT_EQ(view.selectionLine(), DiskCategoryView::selectionText(3'000'000'000, 1));
    const QLabel* note = view.findChild<QLabel*>("note");
    ASSERT_TRUE(note);
    EXPECT_EQ(note->text(), "Fichiers de plus de 6 mois dans le dossier Téléchargements. · "
                                + Format::disk(3'940'000'000) + " au total");
    EXPECT_EQ(view.actionButton()->text(), "Mettre à la corbeille");
    const QImage list = picture(view, QSize(940, 900), "review-list");
    // The PDF's badge on its warm tint, the film's on violet.
    const FileRow* pdf = view.rows()[2]->item().url.endsWith("pdf") ? view.rows()[2] : view.rows()[1];
    // The header circle casts its shadow down: below it the glow is darker than as far above it.
    QWidget* header = nullptr;
    // The header is recognised by its size of 170 by 170 alone. If another child of that size were
    // added, the last one found would be taken.
    for (QWidget* child : view.findChildren<QWidget*>())
        if (child->size() == QSize(170, 170))
            header = child;
    ASSERT_TRUE(header);
    const QPoint circle = header->mapTo(&view, QPoint(85, 85));
    // Both probes lie 46 from the centre, 10 beyond a radius of 36. At equal distances the glow
    // behind should be alike, so the difference left is the shadow; it must be more than 6 steps
    // of lightness.
    EXPECT_LT(list.pixelColor(circle + QPoint(0, 36 + 10)).lightness() + 6, list.pixelColor(circle - QPoint(0, 36 + 10)).lightness());
    // Steps over the 12 pt gap after the check box and 6 pt into the badge, at mid-height, to read
    // its tint beside the lettering.
    const QPoint badgeCorner = pdf->mapTo(&view, QPoint(pdf->checkBoxGeometry().right() + 12 + 6, pdf->height() / 2));
    EXPECT_LE(WidgetPictures::distance(list.pixelColor(badgeCorner), Theme::warnSoft), 6);
    // The list's card and the action bar cast their shadows whole on the page.
    EXPECT_EQ(ShadowChecks::cutShadows(view).join('\n').toStdString(), "");

    store.setOpenCategory(ID::largeFiles); // in the report, with nothing in it
    // Empty and waiting are different states: here the category is in the report with no files,
    // whereas a category absent from the report, as below, is waited for.
    EXPECT_EQ(view.appearance(), DiskCategoryView::Appearance::empty);
    // A category that leaves the report turns the page back to waiting.
    store.setOpenCategory(ID::downloads);
    // Read when a scan runs, so it changes nothing until the next line makes a new report.
    store.skipProtectedFolders = true;
    scanNow();
    EXPECT_EQ(view.appearance(), DiskCategoryView::Appearance::waiting);
}

TEST_F(DiskCategoryViewTest, SelectAllRowsAndTheRevealButton)
{
    scanNow();
    store.setOpenCategory(ID::downloads);
    DiskCategoryView view(store, router, toasts);
    showAndWait(view);
    EXPECT_EQ(view.selectAllButton()->accessibleDescription(), "");
    // The first press completes the selection, as only part of it was chosen. The second finds
    // everything chosen and clears it. The button states the full selection in its accessible
    // description.
    click(view.selectAllButton());
    EXPECT_EQ(store.selectedItems(*store.category(ID::downloads)).size(), 3u);
    EXPECT_EQ(view.selectAllButton()->accessibleDescription(), "tout est sélectionné");
    EXPECT_EQ(view.selectionLine(), DiskCategoryView::selectionText(3'940'000'000, 3));
    click(view.selectAllButton());
    EXPECT_TRUE(store.selectedItems(*store.category(ID::downloads)).empty());
    EXPECT_FALSE(view.actionButton()->isEnabled());
    const QImage none = picture(view, QSize(940, 900), "review-none-selected");
    // 18 pt under the button's centre, clear of the label, so that the pixel shows the greyed
    // fill.
    const QPoint button = view.actionButton()->mapTo(&view, view.actionButton()->rect().center() + QPoint(0, 18));
    EXPECT_LE(WidgetPictures::distance(none.pixelColor(button), Theme::srgb(0xA3A3AE)), 6);

    FileRow* row = view.rows()[1];
    // All rows are unchecked at this point. The body of the row and its check box toggle the same
    // state, while the reveal button passes its file on and leaves the check alone.
    click(row, QPoint(row->width() / 2, row->height() / 2));
    EXPECT_TRUE(row->isChecked());
    click(row, row->checkBoxGeometry().center());
    EXPECT_FALSE(row->isChecked());
    click(row, row->revealButtonGeometry().center());
    EXPECT_FALSE(row->isChecked());
    EXPECT_EQ(files.revealed, QStringList({row->item().url}));
    // A disabled row must ignore the click that toggled it a moment ago.
    row->setRowEnabled(false);
    click(row, QPoint(row->width() / 2, row->height() / 2));
    EXPECT_FALSE(row->isChecked());
}

TEST_F(DiskCategoryViewTest, ABigCategoryMakesItsRowsAsTheyComeIntoView)
{
    constexpr int count = 3000;
    // Sizes run from 1'000 to 3'999 bytes, far below the three files already there. With the
    // largest first, these follow them and fill the end of the list.
    for (int i = 0; i < count; ++i)
        item(UserFiles::Place::downloads, QStringLiteral("/h/dl/lot-%1.zip").arg(i, 4, 10, QLatin1Char('0')), 1'000 + i);
    scanNow();
    store.setOpenCategory(ID::downloads);
    DiskCategoryView view(store, router, toasts);
    showAndWait(view);
    const qsizetype opened = view.rows().size();
    // Enough rows to fill the window but far from 3000: a view that made them all would fail the
    // upper bound.
    EXPECT_GE(opened, 5);
    EXPECT_LT(opened, 100);

    // Scrolled to the end: the last rows are made where the whole list puts them, and act on their own item.
    auto* area = view.findChild<QScrollArea*>();
    ASSERT_TRUE(area);
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    QCoreApplication::processEvents();
    const QList<FileRow*> rows = view.rows();
    // Rows made earlier may be kept after scrolling, so the bound allows for those plus another
    // windowful.
    EXPECT_LT(rows.size(), opened + 100);
    FileRow* last = rows.back();
    const CleanCategory downloads = *store.category(ID::downloads);
    EXPECT_EQ(last->item().url, downloads.items.back().url);
    const qsizetype index = qsizetype(downloads.items.size()) - 1;
    // Rows are set one unit apart, and none follows the last. For three rows of 56, the last
    // starts at 2 × 57 = 114 and the list is 3 × 57 - 1 = 170 high, which is 114 + 56. The list
    // thus has its full height although most rows do not exist.
    EXPECT_EQ(last->y(), index * (last->height() + 1));
    EXPECT_EQ(last->parentWidget()->height(), qsizetype(downloads.items.size()) * (last->height() + 1) - 1);
    // The right position in the list is not enough: the row must also lie wholly inside the
    // visible part once scrolled to the end.
    const QRect inViewport(last->mapTo(area->viewport(), QPoint(0, 0)), last->size());
    EXPECT_TRUE(area->viewport()->rect().contains(inViewport)) << inViewport.y();
    for (qsizetype i = 1; i < rows.size(); ++i)
        EXPECT_GT(rows[i]->y(), rows[i - 1]->y());
    // The starting state is read rather than assumed, as it depends on what the scan preselects.
    // The click must flip it both in the row and in the store, where selection goes by path.
    const bool before = last->isChecked();
    click(last, QPoint(last->width() / 2, last->height() / 2));
    EXPECT_NE(last->isChecked(), before);
    EXPECT_EQ(store.selection().contains(downloads.items.back().url), !before);
}

TEST_F(DiskCategoryViewTest, TrashingActsOnceAndRestoresOnce)
{
    scanNow();
    store.setOpenCategory(ID::downloads);
    DiskCategoryView view(store, router, toasts);
    showAndWait(view);
    // The work is still under way when the second press comes, and the button must not start it
    // again. The single trashed file further down is the proof.
    click(view.actionButton());
    click(view.actionButton()); // a fast second press
    EXPECT_TRUE(view.isWorking());
    EXPECT_EQ(view.actionButton()->text(), "Un instant…");
    EXPECT_FALSE(view.actionButton()->isEnabled());
    EXPECT_FALSE(view.selectAllButton()->isEnabled());
    const QImage working = picture(view, QSize(940, 900), "review-working");
    ASSERT_TRUE(waitUntil([&view] { return !view.isWorking(); }));
    EXPECT_EQ(trash.trashed().size(), 1u);
    ASSERT_TRUE(toasts.current());
    EXPECT_EQ(toasts.current()->text, "1 fichier mis à la corbeille · " + Format::disk(3'000'000'000));
    EXPECT_EQ(router.screen(), Screen::home); // the page stays where it is

    // Moving files sets off another scan. Restoring waits for it to end, so that the two do not
    // overlap in this test.
    ASSERT_TRUE(waitUntil([this] { return !store.isScanning(); }));
    toasts.runAction();
    toasts.runAction(); // "Restaurer" twice
    ASSERT_TRUE(waitUntil([this] { return toasts.current() && toasts.current()->text == "Le fichier est revenu à sa place"; }));
    // Leaves time for a second restore to show up; counting the calls at once could miss a late
    // one.
    waitUntil([] { return false; }, 100);
    EXPECT_EQ(trash.putBackCalls().size(), 1u);
    EXPECT_EQ(toasts.current()->text, "Le fichier est revenu à sa place");
}

TEST_F(DiskCategoryViewTest, DeletingRunsAtOnceAndDeletingForeverAsksFirst)
{
    scanNow();
    store.setOpenCategory(ID::caches);
    DiskCategoryView view(store, router, toasts);
    showAndWait(view);
    EXPECT_EQ(view.actionButton()->text(), "Supprimer");
    // Caches are removed without a question, so the press both starts a run and changes the
    // screen. The run has one step because it covers the open category only.
    click(view.actionButton());
    EXPECT_EQ(router.screen(), Screen::diskCleaning);
    ASSERT_TRUE(store.run());
    EXPECT_EQ(store.run()->steps().size(), 1u);

    // The same view moves to another category and must take its label and behaviour from there.
    store.setOpenCategory(ID::trash);
    EXPECT_EQ(view.actionButton()->text(), "Supprimer définitivement");
    click(view.actionButton());
    EXPECT_EQ(router.modal(), Modal::confirmPermanentDelete);
    EXPECT_EQ(store.pendingScope, ID::trash);
    // The caches run begun above may already have removed files, so the list need not be empty.
    // Only the path in the trash is ruled out.
    for (const FakeTrash::Call& call : trash.removed())
        EXPECT_NE(call.path, "/h/T/files/old.zip"); // nothing goes before the user confirms
}

TEST_F(DiskCategoryViewTest, AnEmptyCategoryShowsItsHeaderAndCard)
{
    // The listing is emptied before the scan, so the category still reaches the report, but
    // without files. The view must then leave out both buttons, while the note keeps its
    // description and gives a total of zero.
    files.placeListings[UserFiles::Place::downloads] = {};
    scanNow();
    store.setOpenCategory(ID::downloads);
    DiskCategoryView view(store, router, toasts);
    const QImage empty = picture(view, QSize(940, 600), "review-empty");
    EXPECT_EQ(view.appearance(), DiskCategoryView::Appearance::empty);
    EXPECT_FALSE(view.selectAllButton());
    EXPECT_FALSE(view.actionButton());
    EXPECT_EQ(view.findChild<QLabel*>("note")->text(),
              "Fichiers de plus de 6 mois dans le dossier Téléchargements. · " + Format::disk(0) + " au total");
}

} // namespace
