/*
 * Checks the rules that turn an AppUsage and the page's Facts about it into what a row says: its
 * action, badge, note and two figures. No widget is involved; the functions take values and return
 * values. The tests are tables in which each line is one case, and SCOPED_TRACE puts the case's
 * name in a failure message. Many inputs satisfy several rules at once, so the tables fix the
 * order of precedence as well as the rules.
 */
#include "Views/Live/AppRowModel.h"

#include "LiveSamples.h"

#include <gtest/gtest.h>

using AppRowModel::Action;
using AppRowModel::Badge;
using AppRowModel::Facts;
using AppRowModel::SlowedBy;
using LiveSamples::app;
using LiveSamples::service;

namespace {

const QString nb = QStringLiteral("\u00A0");

// Starts from default Facts and lets the given lambda change them, so a table line spells out just
// the fields that matter to its case.
template <typename Change>
Facts facts(Change change)
{
    Facts f;
    change(f);
    return f;
}

// Processor 0 and memory 100 are kept far from the warm limits, leaving the idle time as the one
// thing that varies.
AppUsage idle(double seconds)
{
    AppUsage a = app(1, QStringLiteral("Notes"), 0, 100);
    a.idleFor = seconds;
    return a;
}

// Works on its own copy, so the app passed in keeps its runningApp and can serve other lines of
// the same table.
AppUsage withoutRunning(AppUsage a)
{
    a.runningApp.reset();
    return a;
}

AppUsage protectedApp()
{
    AppUsage a = app(1, QStringLiteral("Mail"), 0, 100);
    a.isProtected = true;
    return a;
}

} // namespace

TEST(AppRowModel, ActionTableFirstMatchWins)
{
    const AppUsage running = app(1, QStringLiteral("Safari"), 0, 100);
    const AppUsage task = service(2, QStringLiteral("Indexation des fichiers"), 5, 100);
    const AppUsage system = service(3, QStringLiteral("WindowServer"), 5, 100, AppUsage::Kind::system);
    struct Row {
        const char* trace;
        AppUsage app;
        Facts facts;
        Action expected;
    };
    // The order read from the table is closed, pausable, system kind, slowed, protected, primary,
    // running, none. The first line sets closed, primary and a throttle together, so the closed
    // chip can win by precedence alone. Pause and resume differ by whether pauseEnd is set.
    const Row rows[] = {
        {"1 closed beats everything", running, facts([](Facts& f) { f.closed = true; f.primary = true; f.throttle = SlowedBy::heat; }),
         Action::closedChip},
        {"2 pausable, not paused", task, facts([](Facts& f) { f.pausable = true; }), Action::pause},
        {"3 pausable, paused", task, facts([](Facts& f) { f.pausable = true; f.pauseEnd = QStringLiteral("14:05"); }), Action::resume},
        {"4 a task that is not pausable", task, {}, Action::systemChip},
        {"4 a le système item", system, {}, Action::systemChip},
        {"5 slowed, even protected", protectedApp(), facts([](Facts& f) { f.throttle = SlowedBy::slowdown; }), Action::restore},
        {"6 protected, even primary", protectedApp(), facts([](Facts& f) { f.primary = true; }), Action::protectedChip},
        {"7 primary", running, facts([](Facts& f) { f.primary = true; }), Action::solutions},
        {"8 running", running, {}, Action::quit},
        {"8 running while quitting", running, facts([](Facts& f) { f.quitting = true; }), Action::quit},
        {"9 no running application", withoutRunning(running), {}, Action::none},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.trace);
        EXPECT_EQ(AppRowModel::action(row.app, row.facts), row.expected);
    }
    // Quitting does not change the action, which stays quit in the table above; the flag changes
    // the text on the button.
    EXPECT_EQ(AppRowModel::actionText(Action::quit, true), QStringLiteral("Fermeture…"));
    EXPECT_EQ(AppRowModel::actionText(Action::quit, false), QStringLiteral("Quitter"));
    EXPECT_EQ(AppRowModel::actionHelp(Action::quit, QStringLiteral("Safari")),
              QStringLiteral("Quitte Safari normalement : l'app vous demandera d'enregistrer vos documents si besoin."));
    // A closed row offers nothing to press, so the chip has no help. The row's own help is empty
    // too when its flag is true.
    EXPECT_EQ(AppRowModel::actionHelp(Action::closedChip, QStringLiteral("Safari")), QString());
    EXPECT_EQ(AppRowModel::rowHelp(running, true), QString());
    EXPECT_EQ(AppRowModel::pauseRefusedText(), QStringLiteral("Le système n'a pas permis la mise en pause"));
    EXPECT_EQ(AppRowModel::rowHelp(running, false), QStringLiteral("Voir les solutions pour Safari"));
}

TEST(AppRowModel, BadgeAndNote)
{
    // The same hour of idleness as the plain case. The menu bar flag alone changes the note to the
    // one about having no window.
    AppUsage menu = idle(3600);
    menu.isMenuBarApp = true;
    AppUsage hidden = idle(7200);
    hidden.runningApp->isHidden = true;
    const AppUsage task = service(2, QStringLiteral("Indexation des fichiers"), 5, 100);
    struct Row {
        const char* trace;
        AppUsage app;
        Facts facts;
        Badge badge;
        QString note;
    };
    // The badge starts at exactly 3600 s. At 3599 s there is none and the note carries the time
    // instead, cut down to whole minutes: 3599 / 60 is 59.98, shown as 59. A throttle outranks
    // idleness for both badge and note, a tab note replaces the idle note but leaves the badge,
    // and closing removes the badge while a tab note stays.
    const Row rows[] = {
        {"idle exactly an hour", idle(3600), {}, Badge::unused, QStringLiteral("Ouverte en arrière-plan")},
        {"idle an hour in the menu bar", menu, {}, Badge::unused, QStringLiteral("Sans fenêtre")},
        {"idle and hidden", hidden, {}, Badge::unused, QStringLiteral("Masquée")},
        {"idle 3599 s: the status note", idle(3599), {}, Badge::none, QStringLiteral("Inutilisé depuis 59") + nb + "min"},
        {"slowed wins over idle", idle(9000), facts([](Facts& f) { f.throttle = SlowedBy::videoCall; }), Badge::throttle,
         QStringLiteral("Mis au ralenti pendant votre visio")},
        {"tab note before idle", idle(9000), facts([](Facts& f) { f.tabNote = QStringLiteral("12 onglets ouverts"); }), Badge::unused,
         QStringLiteral("12 onglets ouverts")},
        {"closed keeps the tab note", idle(9000), facts([](Facts& f) { f.closed = true; f.tabNote = QStringLiteral("1 onglet ouvert"); }),
         Badge::none, QStringLiteral("1 onglet ouvert")},
        {"closed and slowed: no slowed note", idle(10), facts([](Facts& f) { f.closed = true; f.throttle = SlowedBy::heat; }), Badge::none,
         QStringLiteral("Ouverte")},
        {"paused task", task, facts([](Facts& f) { f.pausable = true; f.pauseEnd = QStringLiteral("14:05"); }), Badge::none,
         QStringLiteral("En pause jusqu'à 14:05")},
        {"idle task: no badge", service(3, QStringLiteral("Tâche"), 0, 0), {}, Badge::none,
         QStringLiteral("Tâche de fond du système")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.trace);
        EXPECT_EQ(AppRowModel::badge(row.app, row.facts), row.badge);
        EXPECT_EQ(AppRowModel::note(row.app, row.facts), row.note);
    }
}

TEST(AppRowModel, FiguresRoundTheTextButCompareTheRawShare)
{
    using AppRowModel::Figure;
    struct Row {
        const char* trace;
        Figure actual;
        Figure expected;
    };
    // The text is rounded, the warm flag is not: 14.6 reads "15 %" but stays below 15. The
    // processor bar is full at 40 %, so 15 × 2.5 / 100 gives 0.375. The memory bar is full at
    // 2,684,354,560 bytes (2.5 GiB), so 1.5 GiB gives 0.6, and one byte less loses the flag with
    // the same text. Closing a row replaces the value by a dash and empties the bar, yet the
    // processor figure of 30 keeps its flag.
    const Row rows[] = {
        {"14.6 % shows 15 but stays soft", AppRowModel::processor(14.6, false),
         {QStringLiteral("15") + nb + "%", QStringLiteral("processeur"), 14.6 * 2.5 / 100, false}},
        {"15 % is warm", AppRowModel::processor(15, false),
         {QStringLiteral("15") + nb + "%", QStringLiteral("processeur"), 0.375, true}},
        {"closed processor", AppRowModel::processor(30, true), {QStringLiteral("—"), QStringLiteral("processeur"), 0, true}},
        {"1.5 GiB is warm", AppRowModel::memory(1'610'612'736, false),
         {QStringLiteral("1,5") + nb + "Go", QStringLiteral("mémoire"), 0.6, true}},
        {"one byte less is soft", AppRowModel::memory(1'610'612'735, false),
         {QStringLiteral("1,5") + nb + "Go", QStringLiteral("mémoire"), 1'610'612'735 / 2'684'354'560.0, false}},
        {"closed memory", AppRowModel::memory(10, true), {QStringLiteral("—"), QStringLiteral("mémoire"), 0, false}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.trace);
        EXPECT_EQ(row.actual.value, row.expected.value);
        EXPECT_EQ(row.actual.unit, row.expected.unit);
        // Compares within a few units in the last place, since the expected fractions are computed
        // in floating point as well.
        EXPECT_DOUBLE_EQ(row.actual.fraction, row.expected.fraction);
        EXPECT_EQ(row.actual.high, row.expected.high);
    }
}
