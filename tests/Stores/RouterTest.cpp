/*
 * Drives a Router through screen changes, detail subjects, dialogs and the settings tab, and
 * compares its state and signals with fixed expectations. The direction of a page change follows
 * from whether the old and the new screen are child screens, so the table of moves and the table
 * of child flags at the end describe the same rule from two sides. Setting a value that is already
 * in place must stay silent, which the tests verify by counting signals. Each test builds its own
 * Router, so none depends on the state another leaves.
 */
#include "Stores/Router.h"
#include "SignalCounter.h"
#include "System/AppUsage.h"

#include <gtest/gtest.h>

namespace {

// One step of navigation: the screen shown first, the screen set next, and the direction that
// second step must leave behind.
struct Move {
    Screen from;
    Screen to;
    PageDirection expected;
};

// Into a child screen: forward; out of one: back; otherwise lateral.
const Move moves[] = {
    {Screen::home, Screen::live, PageDirection::lateral},
    {Screen::home, Screen::diskCategory, PageDirection::forward},
    {Screen::diskCategory, Screen::diskCleaning, PageDirection::lateral},
    {Screen::diskCleaning, Screen::disk, PageDirection::back},
    {Screen::disk, Screen::diskCategory, PageDirection::forward},
    {Screen::home, Screen::lighten, PageDirection::forward},
    {Screen::lighten, Screen::lightenDone, PageDirection::lateral},
    {Screen::lightenDone, Screen::home, PageDirection::back},
    {Screen::live, Screen::appDetail, PageDirection::forward},
    {Screen::appDetail, Screen::live, PageDirection::back},
    {Screen::disk, Screen::uninstall, PageDirection::forward},
    {Screen::uninstall, Screen::diskCleaning, PageDirection::lateral},
    {Screen::settings, Screen::notifications, PageDirection::lateral},
    {Screen::battery, Screen::health, PageDirection::lateral},
    {Screen::startup, Screen::history, PageDirection::lateral},
};

// Gives a direction as text, so that a failed comparison prints "back" rather than a bare enum
// value.
const char* name(PageDirection d)
{
    switch (d) {
    case PageDirection::forward: return "forward";
    case PageDirection::back: return "back";
    case PageDirection::lateral: return "lateral";
    }
    // Reached only by a value outside the three enumerators; the function still returns a
    // printable string then.
    return "?";
}

TEST(Router, SetsTheDirectionOfEachPageChange)
{
    for (const Move& move : moves) {
        // The three disk screens share one title, so the numeric values are added to tell their
        // rows apart in a failure message.
        SCOPED_TRACE(screenTitle(move.from).toStdString() + " -> " + screenTitle(move.to).toStdString() + ", "
                     + std::to_string(int(move.from)) + " -> " + std::to_string(int(move.to)));
        Router router;
        router.setScreen(move.from);
        // The direction is in place when the new screen is announced.
        PageDirection heard = PageDirection::lateral;
        // Connected after the first setScreen, so what is heard belongs to the move under test and
        // not to its preparation.
        QObject::connect(&router, &Router::screenChanged, &router, [&] { heard = router.direction(); });
        router.setScreen(move.to);
        EXPECT_EQ(router.screen(), move.to);
        EXPECT_STREQ(name(router.direction()), name(move.expected));
        EXPECT_STREQ(name(heard), name(move.expected));
    }
}

TEST(Router, StaysPutWhenTheScreenIsAlreadyShown)
{
    Router router;
    SignalCounter changed(&router, &Router::screenChanged);
    // From home, diskCategory is entered (forward) and then left for disk (back). Each screen is
    // set twice; if the repeat were judged as a move, child to child or top to top, the direction
    // would fall to lateral.
    for (const auto& [screen, last] : {std::pair{Screen::diskCategory, PageDirection::forward},
                                       std::pair{Screen::disk, PageDirection::back}}) {
        router.setScreen(screen);
        router.setScreen(screen);
        EXPECT_STREQ(name(router.direction()), name(last));
    }
    // Four calls, two real changes.
    EXPECT_EQ(changed.count(), 2);
}

TEST(Router, StartsAtHome)
{
    Router router;
    EXPECT_EQ(router.screen(), Screen::home);
    EXPECT_EQ(router.direction(), PageDirection::lateral);
    EXPECT_FALSE(router.modal().has_value());
    EXPECT_FALSE(router.detail().has_value());
    EXPECT_EQ(router.settingsTab(), SettingsTab::general);
}

// Follows the detail subject through three openings: from a top screen, from the solutions screen
// itself, and from another child screen.
TEST(Router, OpensTheSolutionsScreenOfAnApp)
{
    Router router;
    router.setScreen(Screen::live);
    AppUsage safari;
    safari.name = QStringLiteral("Safari");
    safari.bundleID = QStringLiteral("com.apple.Safari");
    // Opening a detail both stores the subject and moves to appDetail; the second argument is kept
    // as the origin.
    router.openDetail(safari, Screen::live);

    EXPECT_EQ(router.screen(), Screen::appDetail);
    EXPECT_EQ(router.direction(), PageDirection::forward);
    EXPECT_EQ(router.detail(),
              (DetailTarget{QStringLiteral("com.apple.Safari"), QStringLiteral("Safari"), AppUsage::Kind::app,
                            Screen::live}));

    // A second subject from the solutions screen itself: new subject, direction unchanged.
    AppUsage task;
    // This subject has no bundle ID and is of kind system; its key becomes "task:" followed by the
    // name.
    task.name = QStringLiteral("Spotlight");
    task.kind = AppUsage::Kind::system;
    // Attached after the first opening, so the count covers the second one alone.
    SignalCounter detailChanged(&router, &Router::detailChanged);
    router.openDetail(task, Screen::appDetail);
    EXPECT_EQ(detailChanged.count(), 1);
    EXPECT_EQ(router.direction(), PageDirection::forward);
    EXPECT_EQ(router.detail()->key, QStringLiteral("task:Spotlight"));
    EXPECT_EQ(router.detail()->kind, AppUsage::Kind::system);
    EXPECT_EQ(router.detail()->origin, Screen::appDetail);

    // Coming from another child screen the move is lateral; leaving keeps the subject.
    router.setScreen(Screen::lightenDone);
    // Both screens are children, hence lateral, although the subject is the same task as before.
    router.openDetail(task, Screen::lightenDone);
    EXPECT_EQ(router.direction(), PageDirection::lateral);
    router.setScreen(Screen::home);
    EXPECT_TRUE(router.detail().has_value());
}

// A dialog and a settings tab are held by the router itself, so the tab outlives a visit to
// another screen.
TEST(Router, OpensAndClosesDialogsAndKeepsTheSettingsTab)
{
    Router router;
    SignalCounter modalChanged(&router, &Router::modalChanged);
    router.setModal(Modal::confirmPermanentDelete);
    router.setModal(Modal::confirmPermanentDelete);
    EXPECT_EQ(router.modal(), Modal::confirmPermanentDelete);
    router.setModal(std::nullopt);
    // One signal for opening and one for closing; the repeated opening adds none.
    EXPECT_EQ(modalChanged.count(), 2);

    router.setScreen(Screen::settings);
    router.setSettingsTab(SettingsTab::help);
    router.setScreen(Screen::home);
    router.setScreen(Screen::settings);
    EXPECT_EQ(router.settingsTab(), SettingsTab::help);
}

TEST(Screen, TitlesSymbolsAndChildScreens)
{
    struct Row {
        Screen screen;
        const char* title;
        const char* symbol;
        bool child;
    };
    // Rows stand in the order of allScreens, because row i is compared with allScreens[i].
    const Row rows[] = {
        {Screen::home, "Accueil", "house", false},
        {Screen::live, "En direct", "waveform.path.ecg", false},
        {Screen::disk, "Espace disque", "internaldrive", false},
        {Screen::diskCategory, "Espace disque", "internaldrive", true},
        {Screen::diskCleaning, "Espace disque", "internaldrive", true},
        {Screen::startup, "Démarrage", "power", false},
        {Screen::history, "Historique", "clock.arrow.circlepath", false},
        {Screen::settings, "Réglages", "slider.horizontal.3", false},
        {Screen::notifications, "Notifications", "bell", false},
        {Screen::lighten, "Alléger", "bolt", true},
        {Screen::lightenDone, "Allègement terminé", "checkmark", true},
        {Screen::appDetail, "Solutions", "lightbulb", true},
        {Screen::battery, "Batterie", "battery.100", false},
        {Screen::health, "Santé", "heart.text.square", false},
        {Screen::uninstall, "Désinstaller", "trash", true},
    };
    // Fatal on purpose: the loop indexes allScreens by the row count, and a shorter list would be
    // read past its end. A screen added to the list needs a row here too.
    ASSERT_EQ(std::size(rows), allScreens.size());
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.title);
        EXPECT_EQ(allScreens[i], row.screen) << "listed in order";
        EXPECT_EQ(screenTitle(row.screen), QString::fromUtf8(row.title));
        EXPECT_EQ(screenSymbol(row.screen), QString::fromUtf8(row.symbol));
        EXPECT_EQ(isChildScreen(row.screen), row.child);
    }
}

} // namespace
