/*
 * Drives a BatteryAdvisor through a BatteryRig of fakes, from battery samples to advice, notices,
 * applied results, journal entries and their undo. A test sets the preferences and power state,
 * calls make(), then sets a battery and samples; advice comes out of those samples, and
 * applySelected() turns the ticked part of it into results. A successful result carries the id of
 * a history entry, and undoing one marks the other. Reads and switches end on a thread pool and
 * quits on fake timers, so a test must settle, wait or advance the timers before it looks at an
 * outcome. The French texts are checked word for word.
 */
#include "Stores/BatteryAdvisor.h"

#include "BatteryRig.h"

#include "Stores/AppActions.h"
#include "Stores/BackgroundPauser.h"
#include "Stores/HistoryStore.h"
#include "Stores/InboxStore.h"
#include "Stores/ToastCenter.h"
#include "Core/Format.h"
#include "FakeNotificationCenter.h"
#include "FakePowerSource.h"
#include "FakeProcessControl.h"
#include "FakeTimers.h"
#include "FakeUndo.h"
#include "MemoryDefaults.h"
#include "MonitorRig.h"
#include "TempAppFiles.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <QThreadPool>

#include <algorithm>
#include <memory>

namespace {

// No-break space, named because it looks like a plain space inside a literal. The dimming texts
// below expect it between a number and its percent sign.
const QString nbsp = QString(QChar(0x00A0));

// Expected notice text, the same for the inbox item and the posted notification. The count comes
// with its verb because French agrees the two: "Un conseil peut" but "3 conseils peuvent".
QString body(int percent, const QString& count)
{
    // The first arg() fills %1 and the second %2. The percent sign after %1 has no digit behind
    // it, so arg() takes it for plain text and leaves it in place.
    return QStringLiteral("Il reste %1 % de batterie. %2 prolonger votre autonomie, en un clic.").arg(percent).arg(count);
}

// The limit is inclusive and needs the battery: 20 on battery gives a notice, 21 does not, and 5
// on mains gives none however low it is.
TEST(BatteryAdvisorNotice, OnlyOnBatteryAtTwentyPercentOrLess)
{
    struct Case {
        int percent;
        bool onBattery;
        bool notice;
    } cases[] = {{20, true, true}, {21, true, false}, {5, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percent);
        BatteryRig r;
        r.power.lowPowerMode = true;
        r.make();
        r.battery(c.percent, c.onBattery);
        ASSERT_TRUE(r.sample());
        ASSERT_TRUE(r.sample()); // the facts of the first sample are in by the second
        // The inbox item and the posted notification come together here, one of each or none; the
        // test below shows when they part.
        EXPECT_EQ(r.inbox.items().size(), c.notice ? 1u : 0u);
        EXPECT_EQ(r.notifications.posts.size(), c.notice ? 1u : 0u);
        if (c.notice) {
            EXPECT_EQ(r.inbox.items().front().kind, InboxItem::Kind::battery);
            EXPECT_EQ(r.inbox.items().front().title, QStringLiteral("Batterie faible"));
            EXPECT_EQ(r.notifications.posts.front().identifier, QStringLiteral("sorvel.battery"));
        }
    }
}

TEST(BatteryAdvisorNotice, BodyCountsTheAdvice)
{
    // One piece of advice is there with both switches off, and each switch adds one more: 1 for
    // the first case, 1 + 2 = 3 for the second. This checks both the singular and the plural
    // wording.
    struct Case {
        bool lowPower;
        bool editor;
        QString count;
    } cases[] = {{false, false, QStringLiteral("Un conseil peut")},
                 {true, true, QStringLiteral("3 conseils peuvent")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count.toStdString());
        BatteryRig r;
        r.power.lowPowerMode = c.lowPower;
        r.make();
        r.battery(12, true);
        if (c.editor)
            r.addIdleEditor({});
        ASSERT_TRUE(r.sample());
        ASSERT_TRUE(r.sample());
        ASSERT_EQ(r.inbox.items().size(), 1u);
        EXPECT_EQ(r.inbox.items().front().body, body(12, c.count));
        ASSERT_EQ(r.notifications.posts.size(), 1u);
        EXPECT_EQ(r.notifications.posts.front().body, body(12, c.count));
    }
}

TEST(BatteryAdvisorNotice, TwoLowSamplesGiveOneNoticeAndOnePost)
{
    BatteryRig r;
    r.make();
    r.battery(15, true);
    ASSERT_TRUE(r.sample());
    ASSERT_TRUE(r.sample());
    // Three seconds later the charge is still 15, so the third sample finds a notice already given
    // and must add neither an inbox item nor a post.
    r.clock.advance(3);
    ASSERT_TRUE(r.sample());
    EXPECT_EQ(r.inbox.items().size(), 1u);
    EXPECT_EQ(r.notifications.posts.size(), 1u);
}

TEST(BatteryAdvisorNotice, NoPostInFrontWithAlertsOffOrWithoutPermission)
{
    // Each round breaks one condition of a post and keeps the other two: 0 puts the app in front,
    // 1 turns the alerts off, 2 refuses the notification permission.
    for (int variant = 0; variant < 3; ++variant) {
        SCOPED_TRACE(variant);
        BatteryRig r;
        r.inFront = variant == 0;
        r.rig.preferences.setAlertsEnabled(variant != 1);
        r.notifications.grants = variant != 2;
        r.make();
        r.battery(10, true);
        ASSERT_TRUE(r.sample());
        ASSERT_TRUE(r.sample());
        // The inbox item depends on none of the three conditions. They hold back the system
        // notification alone, so the user still finds the advice in the app.
        EXPECT_EQ(r.inbox.items().size(), 1u);
        EXPECT_TRUE(r.notifications.posts.empty());
    }
}

TEST(BatteryAdvisorNotice, NoBatteryNoAdviceNoNotice)
{
    BatteryRig r;
    r.power.lowPowerMode = true;
    // Demo mode, which lists three pieces of advice when there is a battery, as a later test
    // shows. Without one it must give nothing either.
    r.make(true);
    r.noBattery();
    ASSERT_TRUE(r.rig.sample());
    EXPECT_TRUE(r.ids().empty());
    EXPECT_TRUE(r.inbox.items().empty());
}

// The quit of an app idle for an hour, on the quit timeline.
TEST(BatteryAdvisorApply, QuitTimeline)
{
    // How the editor takes the quit: it ends when asked, ends at 2.05 s, stays open, cannot be
    // asked because the system refuses, or had ended before the request.
    enum class Ends { atOnce, after2s, never, refused, alreadyGone };
    // The two times close in on the moment of the result. A prompt end has no result at 0.3 s and
    // one at 0.4 s, an end at 2.05 s is seen by 2.1 s, and an app that stays open is given up at
    // 4.0 s.
    struct Case {
        Ends ends;
        // A negative value means the result must be there as soon as applySelected() returns, with
        // no timer advanced.
        double beforeResult; // no result yet after this long
        double resultAt;     // the result is there after this long
        QString title;
        QString detail;
        bool ok;
    } cases[] = {
        {Ends::atOnce, 0.3, 0.4, QStringLiteral("Editor quitté"), QStringLiteral("Vous pouvez le rouvrir quand vous voulez"), true},
        {Ends::after2s, 2.0, 2.1, QStringLiteral("Editor quitté"), QStringLiteral("Vous pouvez le rouvrir quand vous voulez"), true},
        {Ends::never, 3.9, 4.0, QStringLiteral("Editor n'a pas été quitté"),
         QStringLiteral("Il attend votre réponse (document à enregistrer ?)"), false},
        {Ends::refused, -1, 0, QStringLiteral("Editor n'a pas été quitté"), QStringLiteral("Le système a refusé"), false},
        {Ends::alreadyGone, -1, 0, QStringLiteral("Quitter Editor"), QStringLiteral("Déjà fermée"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.detail.toStdString() + " " + std::to_string(c.resultAt));
        BatteryRig r;
        // With dimming and Low Power Mode left out, the editor's quit is the sole advice, so one
        // result and at most one journal entry are expected.
        r.onlyAdvice(false, false);
        r.make();
        r.addIdleEditor(QStringLiteral("/opt/Editor/editor.desktop"));
        // A charge of 50 is well above the limit of the notice. Advice does not wait for a low
        // battery.
        r.battery(50, true);
        ASSERT_TRUE(r.sample());
        ASSERT_EQ(r.ids(), std::vector<QString>{QStringLiteral("quit:org.example.Editor")});

        // Declared outside the if so that the handle of the planned end lives until the round is
        // over, past the advance that fires it.
        std::unique_ptr<Timers::Pending> ending;
        if (c.ends == Ends::atOnce)
            r.rig.apps.quitsWhenAsked.insert(editorPID);
        // 2.05 lies between the two moments looked at, 2.0 and 2.1: the app is still running at
        // the first and gone at the second.
        if (c.ends == Ends::after2s)
            ending = r.timers.after(2.05, [&] { r.rig.apps.end(editorPID); });
        if (c.ends == Ends::refused)
            r.rig.apps.refusing.insert(editorPID);
        // The editor ends after the sample that proposed its quit, so the advice is out of date
        // when applied. The result must say it was already closed and must not claim the quit.
        if (c.ends == Ends::alreadyGone)
            r.rig.apps.end(editorPID);

        r.advisor->applySelected();
        // Where a result is awaited the advisor must be busy. The cases with a negative time are
        // let through, since they may have finished inside the call.
        EXPECT_TRUE(r.advisor->isApplying() || c.beforeResult < 0);
        if (c.beforeResult >= 0) {
            r.timers.advance(c.beforeResult);
            EXPECT_TRUE(r.advisor->results().empty());
            // The second advance covers just the rest of the way: for the app that stays open, 3.9
            // and then 0.1 reach the 4.0 at which it is given up.
            r.timers.advance(c.resultAt - c.beforeResult);
        }
        ASSERT_EQ(r.advisor->results().size(), 1u);
        const BatteryAdvisor::Result& result = r.advisor->results().front();
        EXPECT_EQ(result.id, QStringLiteral("quit:org.example.Editor"));
        EXPECT_EQ(result.title, c.title);
        EXPECT_EQ(result.detail, c.detail);
        EXPECT_EQ(result.ok, c.ok);
        EXPECT_FALSE(r.advisor->isApplying());
        // The undo label, the journal entry and its id go with success. A quit that failed in
        // whatever way has none of the three.
        EXPECT_EQ(result.undoLabel, c.ok ? std::optional(QStringLiteral("Rouvrir")) : std::nullopt);
        EXPECT_EQ(r.history.entries().size(), c.ok ? 1u : 0u);
        EXPECT_EQ(result.historyID.has_value(), c.ok);
        if (c.ok) {
            const HistoryEntry& entry = r.history.entries().front();
            EXPECT_EQ(entry.id, *result.historyID);
            EXPECT_EQ(entry.kind, HistoryEntry::Kind::battery);
            EXPECT_EQ(entry.title, QStringLiteral("Editor quitté pour économiser la batterie"));
            // The same amount appears twice in the entry, as text through Format::memory and as a
            // plain number of bytes in memoryFreed.
            EXPECT_EQ(entry.detail, Format::memory(500'000'000) + QStringLiteral(" libérés"));
            EXPECT_EQ(entry.memoryFreed, 500'000'000);
            // The undo keeps the desktop file the editor was added with, since the app is no
            // longer running when it has to be reopened.
            EXPECT_EQ(entry.undo, HistoryEntry::Undo{HistoryEntry::Undo::ReopenApp{QStringLiteral("/opt/Editor/editor.desktop")}});
            EXPECT_FALSE(entry.undone);
            EXPECT_EQ(entry.date, r.clock.now());
        }
    }
}

TEST(BatteryAdvisorApply, AQuitWithoutBundleLocationOffersNoUndo)
{
    BatteryRig r;
    r.onlyAdvice(false, false);
    r.make();
    // An empty location leaves nothing to reopen. The quit still succeeds and is still journaled,
    // but neither the result nor the entry may offer an undo.
    r.addIdleEditor({});
    r.battery(50, true);
    ASSERT_TRUE(r.sample());
    r.rig.apps.quitsWhenAsked.insert(editorPID);
    r.advisor->applySelected();
    // Half a second is past the 0.4 s by which the result of a prompt quit is there.
    r.timers.advance(0.5);
    ASSERT_EQ(r.advisor->results().size(), 1u);
    EXPECT_TRUE(r.advisor->results().front().ok);
    EXPECT_FALSE(r.advisor->results().front().undoLabel);
    ASSERT_EQ(r.history.entries().size(), 1u);
    EXPECT_FALSE(r.history.entries().front().undo);
}

// Dimming and Low Power Mode, set or refused, one failing does not stop the next.
TEST(BatteryAdvisorApply, DimAndLowPowerMode)
{
    for (bool refuse : {false, true}) {
        SCOPED_TRACE(refuse);
        BatteryRig r;
        r.onlyAdvice(true, true);
        r.make();
        r.battery(50, true);
        ASSERT_TRUE(r.sample());
        // The results keep the order of the advice, which is why index 0 is read as the dimming
        // and index 1 as Low Power Mode below.
        ASSERT_EQ(r.ids(), (std::vector<QString>{QStringLiteral("dim"), QStringLiteral("lowpower")}));
        // Set after the sample, so both rounds start from the same two pieces of advice and differ
        // only in how applying them ends.
        r.power.refuseChanges = refuse;
        r.advisor->applySelected();
        r.settle();
        ASSERT_EQ(r.advisor->results().size(), 2u);
        const auto& dim = r.advisor->results()[0];
        const auto& low = r.advisor->results()[1];
        EXPECT_EQ(dim.id, QStringLiteral("dim"));
        EXPECT_EQ(low.id, QStringLiteral("lowpower"));
        // The count is 1 in the refused round too: it counts requests, and the one for Low Power
        // Mode is made although the dimming before it failed.
        EXPECT_EQ(r.power.lowPowerModeSets.load(), 1);
        if (refuse) {
            EXPECT_EQ(dim.title, QStringLiteral("Luminosité inchangée"));
            EXPECT_EQ(dim.detail, QStringLiteral("Le système n'a pas permis de la régler"));
            EXPECT_EQ(low.title, QStringLiteral("Mode Économie d'énergie non activé"));
            EXPECT_EQ(low.detail, QStringLiteral("Le mot de passe n'a pas été donné"));
            EXPECT_FALSE(dim.ok || low.ok || dim.undoLabel || low.undoLabel);
            EXPECT_TRUE(r.history.entries().empty());
            continue;
        }
        EXPECT_EQ(r.power.level, 0.5f);
        EXPECT_EQ(r.power.lowPowerModeOn, true);
        EXPECT_EQ(dim.title, QStringLiteral("Luminosité baissée"));
        // Levels are fractions of 1 and are shown as whole percents: 0.8 reads as 80 and 0.5 as
        // 50.
        EXPECT_EQ(dim.detail, QStringLiteral("De 80") + nbsp + QStringLiteral("% à 50") + nbsp + QStringLiteral("%"));
        EXPECT_EQ(dim.undoLabel, QStringLiteral("Rétablir"));
        EXPECT_EQ(low.title, QStringLiteral("Mode Économie d'énergie activé"));
        EXPECT_EQ(low.detail, QStringLiteral("Le système l'appliquera chaque fois que l'ordinateur sera sur batterie"));
        EXPECT_EQ(low.undoLabel, QStringLiteral("Désactiver"));
        ASSERT_EQ(r.history.entries().size(), 2u);
        // The journal has its newest entry first. The dimming was applied before Low Power Mode,
        // so it comes second here.
        const HistoryEntry& lowEntry = r.history.entries()[0];
        const HistoryEntry& dimEntry = r.history.entries()[1];
        EXPECT_EQ(dimEntry.id, dim.historyID);
        EXPECT_EQ(dimEntry.title, QStringLiteral("Luminosité baissée à 50") + nbsp + QStringLiteral("%"));
        EXPECT_EQ(dimEntry.detail, QStringLiteral("Elle était à 80") + nbsp + QStringLiteral("%"));
        // The level to restore was read as a float and widened. double(0.8f) differs slightly from
        // the double 0.8, so a plain 0.8 would not compare equal.
        EXPECT_EQ(dimEntry.undo, HistoryEntry::Undo{HistoryEntry::Undo::RestoreBrightness{double(0.8f)}});
        EXPECT_EQ(dimEntry.kind, HistoryEntry::Kind::battery);
        EXPECT_EQ(lowEntry.id, low.historyID);
        EXPECT_EQ(lowEntry.title, QStringLiteral("Mode Économie d'énergie activé"));
        EXPECT_EQ(lowEntry.detail, QStringLiteral("Sur batterie seulement"));
        EXPECT_EQ(lowEntry.undo, HistoryEntry::Undo{HistoryEntry::Undo::DisableLowPowerMode{}});
        EXPECT_EQ(lowEntry.memoryFreed, 0);
    }
}

TEST(BatteryAdvisorApply, NothingTickedDemoAndASecondCallChangeNothing)
{
    BatteryRig r;
    r.onlyAdvice(true, true);
    r.make();
    r.battery(50, true);
    ASSERT_TRUE(r.sample());
    // A refused change leaves the brightness and the mode as they were, so both pieces of advice
    // are still there to untick after the first application.
    r.power.refuseChanges = true;
    r.advisor->applySelected();
    r.advisor->applySelected(); // while applying
    r.settle();
    // Two results and not four: the call made while the first one was running started nothing.
    ASSERT_EQ(r.advisor->results().size(), 2u);

    // toggle() moves an id in and out of the deselected set. With both ids in it there is nothing
    // to apply; toggling "dim" once more takes it out and leaves "lowpower" alone.
    r.advisor->toggle(QStringLiteral("dim"));
    r.advisor->toggle(QStringLiteral("lowpower"));
    r.advisor->applySelected();
    EXPECT_FALSE(r.advisor->isApplying());
    EXPECT_EQ(r.advisor->results().size(), 2u); // the previous results stay
    r.advisor->toggle(QStringLiteral("dim"));
    EXPECT_EQ(r.advisor->deselected(), QSet<QString>{QStringLiteral("lowpower")});
    r.advisor->clearDeselected();
    EXPECT_TRUE(r.advisor->deselected().isEmpty());

    BatteryRig demo;
    demo.make(true);
    demo.battery(50, true);
    ASSERT_TRUE(demo.sample());
    EXPECT_EQ(demo.ids().size(), 3u);
    // In demo mode the advice is for show: applying it gives no result, and no request reaches the
    // power source.
    demo.advisor->applySelected();
    EXPECT_FALSE(demo.advisor->isApplying());
    EXPECT_TRUE(demo.advisor->results().empty());
    EXPECT_EQ(demo.power.lowPowerModeSets.load(), 0);
}

TEST(BatteryAdvisorUndo, ReversedOnlyWhenTheJournalEntryIs)
{
    using Undo = HistoryEntry::Undo;
    BatteryRig r;
    // The features hold their answers; each says its own failure.
    FakeUndo<Undo::ReopenApp> reopen;
    FakeUndo<Undo::RestoreBrightness> dim;
    FakeUndo<Undo::DisableLowPowerMode> lowPower;
    // A holding handler keeps the request until answerHeld(), which lets the test see what happens
    // while an undo is in flight.
    reopen.hold = dim.hold = lowPower.hold = true;
    r.history.setUndoHandler(reopen);
    r.history.setUndoHandler(dim);
    r.history.setUndoHandler(lowPower);
    // Summed over the three handlers, so a value of 1 also proves that a request did not reach a
    // second handler.
    auto held = [&] { return reopen.held.size() + dim.held.size() + lowPower.held.size(); };
    // Answers the request that is waiting, looking at the handlers in turn. The last branch takes
    // its turn without a check, so a request must be held when this is called; the assertions on
    // held() before each call see to that.
    auto answer = [&](bool worked) {
        if (!reopen.held.empty())
            reopen.answerHeld(worked, {}, QStringLiteral("Pas rouverte"));
        else if (!dim.held.empty())
            dim.answerHeld(worked, {}, QStringLiteral("Luminosité refusée"));
        else
            lowPower.answerHeld(worked, {}, QStringLiteral("Économie refusée"));
    };
    r.onlyAdvice(true, true);
    r.make();
    r.addIdleEditor(QStringLiteral("/opt/Editor/editor.desktop"));
    r.rig.apps.quitsWhenAsked.insert(editorPID);
    r.battery(50, true);
    ASSERT_TRUE(r.sample());
    r.advisor->applySelected();
    // Two kinds of wait are needed: the quit ends on the fake timers, while dimming and Low Power
    // Mode end with settle(), as in the test of those two.
    r.timers.advance(0.5);
    r.settle();
    ASSERT_EQ(r.advisor->results().size(), 3u);

    // The order must be that of the results, since one index picks both the case and the result to
    // compare.
    struct Case {
        QString id;
        QString failure;
    } cases[] = {{QStringLiteral("quit:org.example.Editor"), QStringLiteral("Pas rouverte")},
                 {QStringLiteral("dim"), QStringLiteral("Luminosité refusée")},
                 {QStringLiteral("lowpower"), QStringLiteral("Économie refusée")}};
    for (size_t i = 0; i < 3; ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.id.toStdString());
        // Both lambdas look the value up again at each call and return a copy, so an assertion
        // sees the state after the latest answer and not an earlier one.
        auto result = [&] { return r.advisor->results()[i]; };
        auto entry = [&] {
            for (const HistoryEntry& e : r.history.entries())
                if (e.id == result().historyID)
                    return e;
            return HistoryEntry{};
        };
        r.advisor->undo(c.id);
        r.advisor->undo(c.id); // in flight: nothing more
        ASSERT_EQ(held(), 1u);
        answer(false);
        // A failed undo changes nothing but the detail, which now gives the failure. The label
        // stays, so the same undo can be asked again, as the next step does.
        EXPECT_FALSE(result().undone);
        EXPECT_EQ(result().detail, c.failure) << "what the journal was told";
        EXPECT_TRUE(result().undoLabel);
        EXPECT_FALSE(entry().undone);

        r.advisor->undo(c.id);
        ASSERT_EQ(held(), 1u);
        answer(true);
        EXPECT_TRUE(result().undone);
        EXPECT_TRUE(entry().undone);
        // Once the result is undone, a further undo must stop at the advisor: no handler gets a
        // request.
        r.advisor->undo(c.id);
        EXPECT_EQ(held(), 0u);
    }
}

TEST(BatteryAdvisorUndo, TheJournalsReversalsSayWhatTheSystemDid)
{
    using Undo = HistoryEntry::Undo;
    BatteryRig r;
    r.power.lowPowerMode = true;
    r.make();
    // Here the advisor itself answers the journal, so an undo goes all the way to the power source
    // and the toast tells what came of it.
    r.history.setUndoHandler(*r.advisor);
    ToastCenter toasts{r.timers};
    const struct {
        const char* name;
        Undo undo;
        bool refused;
        const char* toast;
    } rows[] = {
        {"brightness", Undo{Undo::RestoreBrightness{0.6}}, false, "Luminosité rétablie"},
        {"brightness refused", Undo{Undo::RestoreBrightness{0.6}}, true, "La luminosité n'a pas pu être rétablie"},
        {"low power", Undo{Undo::DisableLowPowerMode{}}, false, "Mode Économie d'énergie désactivé"},
        {"low power refused", Undo{Undo::DisableLowPowerMode{}}, true, "Le mode Économie d'énergie est resté activé"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        r.power.refuseChanges = row.refused;
        // Each row starts from the same state. 0.2 differs from the 0.6 to restore and the mode is
        // on, so a refused undo shows as a value that did not move.
        r.power.level = 0.2f;
        r.power.lowPowerModeOn = true;
        HistoryEntry e;
        e.date = r.clock.now();
        e.kind = HistoryEntry::Kind::battery;
        e.undo = row.undo;
        const QUuid id = r.history.record(e);
        // The entry just recorded is at the front. Its id is kept apart because the reversal ends
        // later, and the wait below asks for that id.
        r.history.undo(r.history.entries().front(), &toasts);
        ASSERT_TRUE(waitUntil([&] { return !r.history.isUndoing(id); }));
        EXPECT_EQ(toasts.current()->text, row.toast);
        EXPECT_EQ(r.history.entries().front().undone, !row.refused);
        // The kind of undo decides what to look at. The level is 0.6 when restored and 0.2 when
        // refused; the mode is still on exactly when switching it off was refused.
        if (std::holds_alternative<Undo::RestoreBrightness>(row.undo.value)) {
            EXPECT_EQ(r.power.level, row.refused ? 0.2f : 0.6f);
        } else {
            EXPECT_EQ(r.power.lowPowerModeOn, row.refused);
        }
    }
}

// Pauses asked "until plugged in" end at the first mains sample after a battery one, and only those.
TEST(BatteryAdvisorPause, LiftedAtPlugIn)
{
    const QString photo = QStringLiteral("Indexation des fichiers");
    // Three ways from the pause to mains power: directly, with a sample without a battery in
    // between, and with the pause replaced by a later one of the same task.
    enum class Then { plugIn, noBatteryThenPlugIn, undoneThenPausedAgain };
    for (Then then : {Then::plugIn, Then::noBatteryThenPlugIn, Then::undoneThenPausedAgain}) {
        SCOPED_TRACE(int(then));
        BatteryRig r;
        r.onlyAdvice(false, false);
        r.make();
        r.addPhotoTask(12);
        r.battery(50, true);
        ASSERT_TRUE(r.sample());
        ASSERT_EQ(r.ids(), std::vector<QString>{QStringLiteral("pause:Indexation des fichiers")});
        EXPECT_TRUE(r.advice().front().strong);
        r.showPauserThePhotoTask();
        r.advisor->applySelected();
        r.settle();
        ASSERT_EQ(r.advisor->results().size(), 1u);
        EXPECT_EQ(r.advisor->results()[0].title, QStringLiteral("« Indexation des fichiers » en pause"));
        ASSERT_EQ(r.pauser.pauses().count(photo), 1u);
        // The end is read back from the pauser and then checked against the clock: 14'400 s, or
        // four hours, so the pause has an end even if the computer is not plugged in.
        const QDateTime until = r.pauser.pauses().at(photo).until;
        EXPECT_EQ(r.advisor->pausedForBattery(), (std::map<QString, QDateTime>{{photo, until}}));
        EXPECT_EQ(until, r.clock.now().addSecs(14'400));
        ASSERT_EQ(r.history.entries().size(), 1u);
        const QUuid pauseEntry = r.history.entries().front().id;
        EXPECT_TRUE(r.ids().empty()) << "a paused task is not proposed again";

        if (then == Then::noBatteryThenPlugIn) {
            r.noBattery();
            ASSERT_TRUE(r.rig.sample());
            EXPECT_EQ(r.pauser.pauses().count(photo), 1u) << "a sample without a battery lifts nothing";
        }
        if (then == Then::undoneThenPausedAgain) {
            // Undone from the history screen (the journal's undo resumes it through the pauser),
            // then paused again by hand for an hour.
            r.pauser.resume(photo);
            r.showPauserThePhotoTask();
            // The hand pause ends at 60 + 3600 = 3660 s from the start and the advisor's at 14'400
            // s. The two share a name but not an end time.
            r.clock.advance(60);
            ASSERT_TRUE(answered(r.pauser.pause(photo, r.clock.now().addSecs(3600), false)));
        }
        // Resumes are counted before the plug-in and subtracted after it. In the third round the
        // resume by hand is already among the calls and would otherwise be taken for one of the
        // advisor's.
        const size_t resumes = std::count_if(r.processes.calls.begin(), r.processes.calls.end(),
                                             [](const auto& c) { return c.first == FakeProcessControl::Call::resume; });
        r.battery(50, false);
        ASSERT_TRUE(r.sample());
        // The list is emptied at plug-in in all three rounds, even when the pause it named had
        // already been replaced.
        EXPECT_TRUE(r.advisor->pausedForBattery().empty());
        const size_t resumedNow = std::count_if(r.processes.calls.begin(), r.processes.calls.end(),
                                                [](const auto& c) { return c.first == FakeProcessControl::Call::resume; })
            - resumes;
        if (then == Then::undoneThenPausedAgain) {
            EXPECT_EQ(r.pauser.pauses().count(photo), 1u) << "a later pause of the same task is not ours to end";
            EXPECT_EQ(resumedNow, 0u);
            continue;
        }
        EXPECT_EQ(r.pauser.pauses().count(photo), 0u);
        EXPECT_EQ(resumedNow, 1u);
        EXPECT_EQ(r.processes.processes.at({photoProcess.pid, photoProcess.start}), FakeProcessControl::State::running);
        // The entry is looked up by its id. Ending the pause at plug-in must also mark it undone,
        // or the journal would show a pause that is over as still in force.
        const auto entry = std::find_if(r.history.entries().begin(), r.history.entries().end(),
                                        [&](const HistoryEntry& e) { return e.id == pauseEntry; });
        ASSERT_NE(entry, r.history.entries().end());
        EXPECT_TRUE(entry->undone);
    }
}

TEST(BatteryAdvisorPause, AStartOnMainsAndAResultUndoneLiftNothing)
{
    const QString photo = QStringLiteral("Indexation des fichiers");
    BatteryRig r;
    r.onlyAdvice(false, false);
    r.make();
    r.addPhotoTask(5);
    // The first sample is on mains and so is the next one. Without a battery sample between them
    // there is no plug-in, and the hand pause stays.
    r.battery(80, false);
    ASSERT_TRUE(r.sample());
    r.showPauserThePhotoTask();
    // Paused by hand before Sorvel ever saw the battery: plugging in is not its end.
    ASSERT_TRUE(answered(r.pauser.pause(photo, r.clock.now().addSecs(600), false)));
    ASSERT_TRUE(r.sample());
    EXPECT_EQ(r.pauser.pauses().count(photo), 1u);
    // Ends the hand pause, so that the task can be proposed again once the battery is in use.
    r.pauser.resume(photo);

    r.battery(80, true);
    ASSERT_TRUE(r.sample());
    r.showPauserThePhotoTask();
    r.advisor->applySelected();
    r.settle();
    ASSERT_EQ(r.pauser.pauses().count(photo), 1u);
    // Asked of the advisor and not of the journal. The undo must also drop the task from
    // pausedForBattery(), so that a later plug-in finds nothing to end.
    r.advisor->undo(QStringLiteral("pause:Indexation des fichiers"));
    r.advisor->undo(QStringLiteral("pause:Indexation des fichiers"));
    EXPECT_TRUE(r.advisor->results()[0].undone);
    EXPECT_EQ(r.pauser.pauses().count(photo), 0u);
    EXPECT_TRUE(r.advisor->pausedForBattery().empty());
    const auto resumes = std::count_if(r.processes.calls.begin(), r.processes.calls.end(),
                                       [](const auto& c) { return c.first == FakeProcessControl::Call::resume; });
    EXPECT_EQ(resumes, 2) << "the hand pause's end, then the undo: the second undo does nothing";
}

// The system's profile is read with the brightness after each battery sample: Low Power Mode already
// on is not proposed, and once Sorvel switched it on a second application does not switch it again.
TEST(BatteryAdvisorApply, LowPowerModeFollowsTheSystemAndIsSwitchedOnce)
{
    BatteryRig r;
    r.onlyAdvice(false, true);
    r.power.lowPowerModeOn = true;
    r.make();
    r.battery(50, true);
    ASSERT_TRUE(r.sample());
    // The mode is read apart from the battery, so its value may arrive after sample() has
    // returned. The test waits for the flag before it looks at the advice.
    ASSERT_TRUE(waitUntil([&] { return r.advisor->isLowPowerModeEnabled(); }));
    EXPECT_TRUE(r.ids().empty());

    // Changed in the system without telling the advisor, which learns of it through the read that
    // follows the next sample.
    r.power.lowPowerModeOn = false;
    ASSERT_TRUE(r.sample());
    ASSERT_TRUE(waitUntil([&] { return !r.advisor->isLowPowerModeEnabled(); }));
    EXPECT_EQ(r.ids(), std::vector<QString>{QStringLiteral("lowpower")});
    r.advisor->applySelected();
    r.settle();
    EXPECT_TRUE(r.advisor->isLowPowerModeEnabled());
    EXPECT_TRUE(r.ids().empty());
    // Nothing is proposed any more, so this application has nothing to do: one set request and one
    // journal entry remain, not two.
    r.advisor->applySelected();
    r.settle();
    EXPECT_EQ(r.power.lowPowerModeSets.load(), 1);
    EXPECT_EQ(r.history.entries().size(), 1u);

    // The system unreadable (no daemon): not on, as far as anyone can tell.
    r.power.lowPowerModeOn.reset();
    ASSERT_TRUE(r.sample());
    ASSERT_TRUE(waitUntil([&] { return !r.advisor->isLowPowerModeEnabled(); }));
}

// The journal's reversals go through the advisor, which then knows the new state.
TEST(BatteryAdvisorUndo, JournalReversalsUpdateTheFacts)
{
    BatteryRig r;
    r.onlyAdvice(true, true);
    r.make();
    r.battery(50, true);
    ASSERT_TRUE(r.sample());
    r.advisor->applySelected();
    r.settle();
    EXPECT_TRUE(r.ids().empty()) << "dimmed and switched: nothing left to propose";
    // The refusal comes first because it leaves the screen dimmed and the mode on, which the
    // second round then reverses. The other order would leave nothing to refuse.
    for (bool refuse : {true, false}) {
        SCOPED_TRACE(refuse);
        r.power.refuseChanges = refuse;
        std::optional<bool> brightness, lowPower;
        // The callbacks write to locals of this round, so both answers must be in before it ends.
        // Declared after those locals, the context is also destroyed before them.
        QObject context;
        r.advisor->restoreBrightness(0.8, &context, [&](bool worked) { brightness = worked; });
        r.advisor->disableLowPowerMode(&context, [&](bool worked) { lowPower = worked; });
        ASSERT_TRUE(waitUntil([&] { return brightness && lowPower; }));
        EXPECT_EQ(*brightness, !refuse);
        EXPECT_EQ(*lowPower, !refuse);
        EXPECT_EQ(r.advisor->isLowPowerModeEnabled(), refuse);
        // A refusal keeps the 0.5 of the dimming, and a success shows the restored 0.8. The facts
        // follow the outcome without a new sample.
        EXPECT_EQ(r.advisor->facts().brightness, refuse ? 0.5f : 0.8f);
    }
    // With the brightness back up and the mode off, the same two pieces of advice are proposed
    // again.
    EXPECT_EQ(r.ids(), (std::vector<QString>{QStringLiteral("dim"), QStringLiteral("lowpower")}));
}

// A read of the system that began before Sorvel switched Low Power Mode off and lands after it
// carries the old state: the switch holds.
TEST(BatteryAdvisorUndo, AReadOlderThanTheSwitchDoesNotRevertIt)
{
    BatteryRig r;
    r.pool.setMaxThreadCount(4); // the held read and the switch run side by side
    r.onlyAdvice(false, true);
    r.power.lowPowerModeOn = true;
    r.make();
    r.battery(50, true);
    ASSERT_TRUE(r.sample());
    ASSERT_TRUE(waitUntil([&] { return r.advisor->isLowPowerModeEnabled(); }));

    // Two semaphores fix the order. readHeld says that the read has begun and is stopped; readGo
    // lets it finish. Waiting for the first before switching is what makes this read older than
    // the switch.
    r.power.holdNextRead = true;
    ASSERT_TRUE(r.rig.sample());
    ASSERT_TRUE(r.power.readHeld.tryAcquire(1, 10000));
    std::optional<bool> switched;
    QObject context;
    r.advisor->disableLowPowerMode(&context, [&](bool worked) { switched = worked; });
    ASSERT_TRUE(waitUntil([&] { return switched.has_value(); }));
    ASSERT_TRUE(*switched);
    r.power.readGo.release();
    for (int round = 0; round < 3; ++round) { // the stale read lands, and the read it asks for after it
        // waitForDone() ends the running jobs and sendPostedEvents() delivers what they sent to
        // this thread. A delivery may start another read, so a single round would not be enough.
        r.pool.waitForDone();
        QCoreApplication::sendPostedEvents();
    }
    // If the old read had won, the mode would show as on again and "lowpower" would be missing
    // from the advice.
    EXPECT_FALSE(r.advisor->isLowPowerModeEnabled());
    EXPECT_EQ(r.ids(), std::vector<QString>{QStringLiteral("lowpower")});
}

TEST(BatteryAdvisorTest, DemoNeedsBothSwitches)
{
    // The demo switch counts only together with the snapshot one, so neither of them alone puts
    // the advisor in demo mode.
    EXPECT_TRUE(BatteryAdvisor::isDemo({"sorvel", "--snapshot", "--battery-demo"}));
    EXPECT_FALSE(BatteryAdvisor::isDemo({"sorvel", "--battery-demo"}));
    EXPECT_FALSE(BatteryAdvisor::isDemo({"sorvel", "--snapshot"}));
}

} // namespace
