/*
 * Holds the confirmation dialog for permanent deletion to its rules twice: the static title and
 * row functions on hand-built groups, then live dialogs over a disk store filled from fake files.
 * The fixture adds two Trash files, runs a scan and sets the confirmation modal on the router, so
 * a test starts where the dialog would be open. A test then sets the store's pending scope, builds
 * the dialog on the same store and router, and works its statement, buttons and keys. Results are
 * read from the router (modal and screen) and from the store (selection and run).
 */
#include "TestPaths.h"
#include "Stores/Router.h"
#include "Core/Format.h"
#include "Design/PillButton.h"
#include "Design/Theme.h"
#include "DiskRig.h"
#include "Views/Disk/PermanentDeleteDialog.h"
#include "WidgetPictures.h"

#include <QKeyEvent>

#include <gtest/gtest.h>

namespace {

using ID = CleanCategory::ID;
using Row = PermanentDeleteDialog::Row;

QImage picture(QWidget& view, const QString& name)
{
    view.show();
    // The condition is never true, so this only spends 50 ms letting the shown widget settle
    // before it is drawn.
    waitUntil([] { return false; }, 50);
    const QImage image = WidgetPictures::render(view, Theme::background, view.size());
    const QString folder = QStringLiteral(SORVEL_TEST_OUTPUT "/disk");
    QDir().mkpath(folder);
    image.save(folder + "/" + name + ".png");
    return image;
}

DiskStore::Permanent group(ID id, int items)
{
    // Item i weighs 100 + i, so sizes differ and sums reveal a lost item: 12 items give 12 × 100 +
    // (0 + 1 + … + 11) = 1266.
    DiskStore::Permanent g;
    g.category.id = id;
    for (int i = 0; i < items; ++i)
        g.items.push_back(CleanItem{QStringLiteral("/x/%1").arg(i), QStringLiteral("Sauvegarde de iPhone %1").arg(i), 100 + i,
                                    "Date inconnue", false, {}, {}, {}});
    return g;
}

TEST(PermanentDeleteRules, TitlesAndRows)
{
    // A lone group is named after its category, and backups also agree in number. Two groups, or
    // none, fall back to the general title.
    EXPECT_EQ(PermanentDeleteDialog::title({group(ID::trash, 12)}), "Vider la corbeille ?");
    EXPECT_EQ(PermanentDeleteDialog::title({group(ID::phoneBackups, 1)}), "Supprimer cette sauvegarde ?");
    EXPECT_EQ(PermanentDeleteDialog::title({group(ID::phoneBackups, 3)}), "Supprimer ces sauvegardes ?");
    EXPECT_EQ(PermanentDeleteDialog::title({group(ID::trash, 1), group(ID::phoneBackups, 1)}), "Supprimer définitivement ?");
    EXPECT_EQ(PermanentDeleteDialog::title({}), "Supprimer définitivement ?");

    EXPECT_EQ(PermanentDeleteDialog::rows({group(ID::trash, 12)}), std::vector<Row>({{"Corbeille", "12 éléments", 12 * 100 + 66}}));
    EXPECT_EQ(PermanentDeleteDialog::rows({group(ID::trash, 1)}), std::vector<Row>({{"Corbeille", "1 élément", 100}}));
    // The Trash is summed into one row while backups get a row each, so 2 + 2 items make 1 + 2 = 3
    // rows and mixed[2] is the second backup, of size 101.
    const std::vector<Row> mixed = PermanentDeleteDialog::rows({group(ID::trash, 2), group(ID::phoneBackups, 2)});
    ASSERT_EQ(mixed.size(), 3u);
    EXPECT_EQ(mixed[0].title, "Corbeille");
    EXPECT_EQ(mixed[2], (Row{"Sauvegarde de iPhone 1", "Date inconnue", 101}));
}

class PermanentDeleteDialogTest : public ::testing::Test, protected DiskRig {
protected:
    Router router;

    void SetUp() override
    {
        const auto add = [this](UserFiles::Place listing, const QString& path, int64_t size) {
            UserFiles::Entry e;
            e.path = path;
            e.allocated = size;
            e.isRegular = true;
            files.add(listing, e);
        };
        add(UserFiles::Place::trash, "/T/files/a", 2'000'000);
        add(UserFiles::Place::trash, "/T/files/b", 3'000'000);
        // Without a finished scan the store has no Trash items to select. A fatal failure in SetUp
        // also keeps the test body from running.
        ASSERT_TRUE(scanned());
        // Set here so that an empty modal later proves that the dialog closed it.
        router.setModal(Modal::confirmPermanentDelete);
    }
};

TEST_F(PermanentDeleteDialogTest, ListsWhatGoesAndAsksForTheStatementFirst)
{
    store.pendingScope = ID::trash;
    PermanentDeleteDialog trashDialog(store, router);
    const QImage trashPicture = picture(trashDialog, "dialog-trash");
    EXPECT_EQ(trashDialog.width(), 440);
    EXPECT_EQ(trashDialog.shownTitle(), "Vider la corbeille ?");
    EXPECT_EQ(trashDialog.shownRows(), std::vector<Row>({{"Corbeille", "2 éléments", 5'000'000}}));
    EXPECT_FALSE(trashDialog.deleteButton()->isEnabled());
    // The disabled primary pill is grey.
    const QPoint button = trashDialog.deleteButton()->geometry().center() + QPoint(0, 18);
    EXPECT_LE(WidgetPictures::distance(trashPicture.pixelColor(button), Theme::srgb(0xA3A3AE)), 6);

    // What remains is 2'000'000, so items[0] is the 3'000'000 file although it was added second.
    store.toggle(store.category(ID::trash)->items[0]);
    EXPECT_EQ(trashDialog.shownRows(), std::vector<Row>({{"Corbeille", "1 élément", 2'000'000}})); // follows the selection while open

    store.pendingScope.reset();
    PermanentDeleteDialog mixed(store, router);
    EXPECT_EQ(mixed.shownRows()[0].title, "Corbeille");
    // The statement is a toggle: one click unlocks the delete button, the second click below locks
    // it again.
    mixed.statement()->click();
    EXPECT_TRUE(mixed.isConfirmed());
    EXPECT_TRUE(mixed.deleteButton()->isEnabled());
    picture(mixed, "dialog-mixed-ticked");
    mixed.statement()->click();
    EXPECT_FALSE(mixed.deleteButton()->isEnabled());
}

TEST_F(PermanentDeleteDialogTest, CastsItsShadowOverWhatHostsIt)
{
    store.pendingScope = ID::trash;
    auto* dialog = new PermanentDeleteDialog(store, router);
    QWidget host;
    host.resize(640, 900);
    // Reparenting makes the dialog a child, so the move below is in host coordinates, host.show()
    // shows it too, and the host deletes it.
    dialog->setParent(&host); // as the dialog layer takes it
    dialog->move(100, 60);
    dialog->adjustSize();
    host.show();
    waitUntil([] { return false; }, 50);
    const QImage image = WidgetPictures::render(host, Theme::background, host.size());
    const QRect card = dialog->geometry();
    // Below the card, where the shadow falls 24 pt down, it is darker than the page; above it, hardly.
    const QColor below = image.pixelColor(card.center().x(), card.bottom() + 16);
    const QColor above = image.pixelColor(card.center().x(), card.top() - 4);
    // At least 9 levels of lightness darker than the page, so a faint trace of shadow would not
    // pass.
    EXPECT_LT(below.lightness() + 8, Theme::background.lightness());
    EXPECT_GT(above.lightness(), below.lightness());
}

TEST_F(PermanentDeleteDialogTest, CancelAndEscapeOnlyCloseConfirmRunsAndRoutes)
{
    store.pendingScope = ID::trash;
    const QSet<QString> selection = store.selection();
    PermanentDeleteDialog dialog(store, router);
    dialog.cancelButton()->click();
    EXPECT_EQ(router.modal(), std::nullopt);
    // Set again because Cancel has just cleared it; otherwise the check after Escape would pass
    // without the key doing anything.
    router.setModal(Modal::confirmPermanentDelete);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&dialog, &escape);
    EXPECT_EQ(router.modal(), std::nullopt);
    EXPECT_EQ(store.selection(), selection);
    EXPECT_EQ(store.run(), nullptr);

    router.setModal(Modal::confirmPermanentDelete);
    // The statement comes first: the delete button starts disabled, and a click on a disabled
    // button does nothing.
    dialog.statement()->click();
    dialog.deleteButton()->click();
    EXPECT_EQ(router.modal(), std::nullopt);
    EXPECT_EQ(router.screen(), Screen::diskCleaning);
    ASSERT_NE(store.run(), nullptr);
    ASSERT_EQ(store.run()->steps().size(), 1u);
    EXPECT_EQ(store.run()->steps()[0].id(), ID::trash);
}

TEST_F(PermanentDeleteDialogTest, AConfirmationThatStartsNothingStaysOffTheCleaningScreen)
{
    // The Trash emptied meanwhile: nothing in scope is selected when the confirmation comes.
    store.pendingScope = ID::trash;
    // A known starting screen, so that staying on it can be told from being sent to the cleaning
    // screen.
    router.setScreen(Screen::disk);
    PermanentDeleteDialog dialog(store, router);
    // The dialog is already open when the whole category is deselected. The assertion below makes
    // sure that nothing is left for the confirmation to run.
    store.toggle(*store.category(ID::trash));
    ASSERT_EQ(store.selectedCount(*store.category(ID::trash)), 0);
    dialog.statement()->click();
    dialog.deleteButton()->click();
    EXPECT_EQ(router.modal(), std::nullopt);
    EXPECT_EQ(router.screen(), Screen::disk);
    EXPECT_EQ(store.run(), nullptr);
}

} // namespace
