/*
 * Keeps the facts behind the battery advice current and carries out the advice left ticked. Each
 * snapshot of a machine with a battery asks for a read of brightness and Low Power Mode on a
 * worker; its answer updates the facts and may lead to the low-battery notice. Applying fills a
 * queue that advances one step at a time: each action ends in one finishStep call, which stores
 * the result and starts the next. Successful writes raise a counter that makes overlapping reads
 * start over. Pauses are reversed through the pauser, other changes through the history.
 */
#include "Stores/BatteryAdvisor.h"

#include "Stores/AppActions.h"
#include "Stores/BackgroundPauser.h"
#include "Stores/HistoryStore.h"
#include "Stores/InboxStore.h"
#include "Stores/Poll.h"
#include "Stores/Stopwatch.h"
#include "Stores/Preferences.h"
#include "Core/Format.h"
#include "Core/LaterTurn.h"
#include "Platform/Apps.h"
#include "Platform/NotificationCenter.h"
#include "Platform/PowerSource.h"
#include "System/SystemMonitor.h"

#include <QPointer>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <memory>
#include <utility>

namespace {

// Joins several lambdas into one callable, so that std::visit picks the handler by the type of the
// action. An action type without a handler does not compile.
template <typename... Ts>
struct Cases : Ts... {
    using Ts::operator()...;
};
template <typename... Ts>
Cases(Ts...) -> Cases<Ts...>;

// Must match the ids pauseAdvice builds: undo recognizes a pause by this prefix and takes what
// follows as the task's name.
const QString pausePrefix = QStringLiteral("pause:");

// Gives the first battery item in the inbox's own order. checkLowBattery compares it before and
// after an add to learn whether a new item came in.
std::optional<QUuid> firstBatteryNotice(const InboxStore& inbox)
{
    for (const InboxItem& item : inbox.items()) {
        if (item.kind == InboxItem::Kind::battery)
            return item.id;
    }
    return std::nullopt;
}

// The defaults describe a step that failed: not ok, nothing in the history, nothing to reverse.
// The id stays empty until finishStep fills it in.
BatteryAdvisor::Result outcome(QString title, QString detail, bool ok = false, std::optional<QUuid> historyID = {},
                              std::optional<QString> undoLabel = {})
{
    BatteryAdvisor::Result result;
    result.title = std::move(title);
    result.detail = std::move(detail);
    result.ok = ok;
    result.historyID = historyID;
    result.undoLabel = std::move(undoLabel);
    return result;
}

HistoryEntry batteryEntry(const QDateTime& now, QString title, QString detail)
{
    HistoryEntry entry;
    entry.date = now;
    entry.kind = HistoryEntry::Kind::battery;
    entry.title = std::move(title);
    entry.detail = std::move(detail);
    return entry;
}

} // namespace

QThreadPool* BatteryAdvisor::workers() const
{
    return m_services.pool ? m_services.pool : QThreadPool::globalInstance();
}

bool BatteryAdvisor::isDemo(const QStringList& arguments)
{
    return arguments.contains(QStringLiteral("--battery-demo")) && arguments.contains(QStringLiteral("--snapshot"));
}

BatteryAdvisor::BatteryAdvisor(Services services, bool demo, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_demo(demo)
{
    // Asking the system whether Low Power Mode exists may wait on it: a worker answers once.
    PowerSource* power = &m_services.power;
    // The job captures the power source and not the advisor, so it can finish after the advisor is
    // gone; the power source itself must outlive the job.
    const auto probe = QtConcurrent::run(workers(), [power] { return power->lowPowerModeAvailable(); });
    takeOnLaterTurn(probe, this, [this](bool supported) {
        if (supported == m_lowPowerSupported)
            return;
        m_lowPowerSupported = supported;
        Q_EMIT lowPowerSupportedChanged();
    });

    SystemMonitor& monitor = m_services.monitor;
    connect(&monitor, &SystemMonitor::snapshotChanged, this, [this] {
        if (const auto& snapshot = m_services.monitor.snapshot())
            observe(*snapshot);
    });
    // A snapshot taken before the connection was made sends no signal here. Without this call the
    // facts would stay empty until the next one.
    if (const auto& snapshot = monitor.snapshot())
        observe(*snapshot);
}

// Passes the request on and changes no fact. A caller that gets true has to raise m_writesLanded
// and update m_lowPowerOn itself.
void BatteryAdvisor::setLowPowerMode(PowerSource& power, bool on, const QObject* context, std::function<void(bool)> done)
{
    takeOnLaterTurn(QtConcurrent::run([power = &power, on] { return power->setLowPowerMode(on); }), context,
                    std::move(done));
}

void BatteryAdvisor::restoreBrightness(double brightness, const QObject* context, std::function<void(bool)> done)
{
    // A recorded 0.02 is raised to 0.05 so the screen stays readable, and anything above 1 becomes
    // 1.
    const float value = float(std::clamp(brightness, 0.05, 1.0));
    PowerSource* power = &m_services.power;
    auto set = [power, value] {
        const std::optional<uint32_t> display = power->builtInDisplay();
        // Without a built-in display this is false, so the caller hears a failure.
        return display && power->setBrightness(*display, value);
    };
    QPointer<const QObject> alive(context);
    // The answer is tied to this advisor and not to the caller's context: the facts must follow
    // the display even if the caller has gone. The caller's life is tested separately, just before
    // done.
    takeOnLaterTurn(QtConcurrent::run(workers(), set), this, [this, value, alive, done = std::move(done)](bool worked) {
        // Counted even if the stored value already matches, since a read under way may have looked
        // at the display before this write.
        if (worked)
            ++m_writesLanded;
        if (worked && m_brightness != value) {
            m_brightness = value;
            Q_EMIT factsChanged();
        }
        if (alive && done)
            done(worked);
    });
}

void BatteryAdvisor::undo(const HistoryEntry::Undo::RestoreBrightness& change, const QObject* context, UndoAnswer answer)
{
    restoreBrightness(change.brightness, context, [answer = std::move(answer)](bool restored) {
        answer(Reversal::worked(restored, QStringLiteral("Luminosité rétablie"),
                                QStringLiteral("La luminosité n'a pas pu être rétablie")));
    });
}

void BatteryAdvisor::undo(const HistoryEntry::Undo::DisableLowPowerMode&, const QObject* context, UndoAnswer answer)
{
    disableLowPowerMode(context, [answer = std::move(answer)](bool off) {
        answer(Reversal::worked(off, QStringLiteral("Mode Économie d'énergie désactivé"),
                                QStringLiteral("Le mode Économie d'énergie est resté activé")));
    });
}

void BatteryAdvisor::disableLowPowerMode(const QObject* context, std::function<void(bool)> done)
{
    QPointer<const QObject> alive(context);
    // Here too the advisor is the context, so the stored state is corrected even when the one who
    // asked no longer exists.
    setLowPowerMode(m_services.power, false, this, [this, alive, done = std::move(done)](bool worked) {
        if (worked) {
            ++m_writesLanded;
            setLowPowerOn(false);
        }
        if (alive && done)
            done(worked);
    });
}

BatteryAdvice::Facts BatteryAdvisor::facts() const
{
    BatteryAdvice::Facts facts;
    facts.demo = m_demo;
    for (const auto& [name, pause] : m_services.pauser.pauses())
        facts.pausedTasks.insert(name);
    facts.brightness = m_brightness;
    facts.lowPowerSupported = m_lowPowerSupported;
    // A mode that could not be read counts as off, so the advice is still offered where the mode
    // is supported.
    facts.lowPowerOn = m_lowPowerOn.value_or(false);
    return facts;
}

std::vector<BatteryAdvice> BatteryAdvisor::advice(const SystemSnapshot& snapshot) const
{
    return BatteryAdvice::list(snapshot, facts());
}

void BatteryAdvisor::toggle(const QString& id)
{
    // QSet::remove tells whether the id was there: an unticked advice is ticked again by this call
    // alone, and a ticked one falls through to the insert.
    if (!m_deselected.remove(id))
        m_deselected.insert(id);
    Q_EMIT deselectedChanged();
}

void BatteryAdvisor::clearDeselected()
{
    if (m_deselected.isEmpty())
        return;
    m_deselected.clear();
    Q_EMIT deselectedChanged();
}

void BatteryAdvisor::observe(const SystemSnapshot& snapshot)
{
    // A machine without a battery never hears of any of this.
    if (!snapshot.battery)
        return;
    if (snapshot.battery->onBattery) {
        m_wasOnBattery = true;
    } else {
        // Only the passage from battery to mains lifts the pauses. The flag starts false, so a
        // first snapshot already on mains lifts nothing.
        if (m_wasOnBattery)
            liftPauses();
        m_wasOnBattery = false;
    }
    // The low-battery check counts the advice once the facts of this snapshot are in.
    readFacts();
}

void BatteryAdvisor::readFacts()
{
    // One read at a time; snapshots that come meanwhile ask for one more after it.
    if (m_readingFacts) {
        m_readAgain = true;
        return;
    }
    m_readingFacts = true;
    struct Read {
        std::optional<float> brightness;
        std::optional<bool> lowPowerOn;
    };
    PowerSource* power = &m_services.power;
    auto read = [power]() -> Read {
        Read facts;
        if (const auto display = power->builtInDisplay())
            facts.brightness = power->brightness(*display);
        facts.lowPowerOn = power->lowPowerModeEnabled();
        return facts;
    };
    // The count of writes is captured when the read starts, to be compared with the count when its
    // answer arrives.
    takeOnLaterTurn(QtConcurrent::run(workers(), read), this, [this, writes = m_writesLanded](Read read) {
        m_readingFacts = false;
        // Sorvel changed a fact while this read ran: what it read may be older than the change.
        if (writes != m_writesLanded) {
            // m_readingFacts was cleared first; otherwise this call would only set m_readAgain and
            // no read would start.
            readFacts();
            return;
        }
        // The comparison covers the empty case: a brightness that can no longer be read replaces
        // the old value and withdraws the dimming advice.
        if (read.brightness != m_brightness) {
            m_brightness = read.brightness;
            Q_EMIT factsChanged();
        }
        setLowPowerOn(read.lowPowerOn);
        // Three snapshots arriving during one read lead to one more read, not three. Returning
        // here leaves the low-battery check to the last of them.
        if (m_readAgain) {
            m_readAgain = false;
            readFacts();
            return;
        }
        // Uses the latest snapshot rather than the one that asked for the read, because the
        // machine may have been plugged in meanwhile.
        const auto& latest = m_services.monitor.snapshot();
        if (latest && latest->battery && latest->battery->onBattery)
            checkLowBattery(*latest);
    });
}

// The snapshot must have a battery, which readFacts checks before calling. A charge of exactly 20
// still leads to the notice.
void BatteryAdvisor::checkLowBattery(const SystemSnapshot& snapshot)
{
    if (snapshot.battery->percent > lowPercent)
        return;
    // Unticked advice counts too. With nothing to propose there is no notice at all, however low
    // the charge.
    const size_t n = advice(snapshot).size();
    if (n == 0)
        return;
    const QString body = QStringLiteral("Il reste ") + QString::number(snapshot.battery->percent)
        + QStringLiteral(" % de batterie. ")
        + (n == 1 ? QStringLiteral("Un conseil peut") : QString::number(n) + QStringLiteral(" conseils peuvent"))
        + QStringLiteral(" prolonger votre autonomie, en un clic.");

    // The inbox gets a cooldown of 21,600 seconds, six hours, with the item. The same first id
    // before and after means nothing new came in, so no desktop notification repeats the old one.
    const auto before = firstBatteryNotice(m_services.inbox);
    m_services.inbox.add(InboxItem::Kind::battery, noticeTitle, body, noticeCooldown);
    const auto after = firstBatteryNotice(m_services.inbox);
    // When the application is in front the inbox item is enough. A missing callback counts as not
    // in front.
    const bool inFront = m_services.appIsActive && m_services.appIsActive();
    if (!m_services.preferences.alertsEnabled() || !after || after == before || inFront || !m_services.notifications)
        return;
    QPointer<NotificationCenter> center(m_services.notifications);
    // The user may take a while to answer the authorization request, so the center is held weakly
    // and tested again before posting.
    takeOnLaterTurn(center->requestAuthorization(), this, [center, body](bool granted) {
        if (granted && center)
            center->post(notificationID, noticeTitle, body);
    });
}

void BatteryAdvisor::liftPauses()
{
    // Only a pause that still ends when this advisor asked: one the user undid and a later pause of
    // the same task (by hand or automatic) are not ours to end.
    const auto paused = std::exchange(m_pausedForBattery, {});
    for (const auto& [name, until] : paused) {
        // Looked up afresh for each name, since resuming the previous task may have changed the
        // pauser's map.
        const auto& pauses = m_services.pauser.pauses();
        const auto it = pauses.find(name);
        // The end time identifies the pause. If this advisor asked for 18:00 and the user later
        // paused the same task until 20:00, the times differ and the task stays paused.
        if (it != pauses.end() && it->second.until == until && !it->second.automatic)
            m_services.pauser.resume(name);
    }
}

// An empty value means the state could not be told, which is kept apart from off; moving between
// the two also emits the signal.
void BatteryAdvisor::setLowPowerOn(std::optional<bool> on)
{
    if (on == m_lowPowerOn)
        return;
    m_lowPowerOn = on;
    Q_EMIT factsChanged();
}

void BatteryAdvisor::setApplying(bool applying)
{
    if (m_isApplying == applying)
        return;
    m_isApplying = applying;
    Q_EMIT isApplyingChanged();
}

void BatteryAdvisor::applySelected()
{
    // A second run would overwrite the queue and position the first still uses. The demo's advice
    // is made up, so it is never applied.
    if (m_isApplying || m_demo)
        return;
    const auto& snapshot = m_services.monitor.snapshot();
    if (!snapshot)
        return;
    std::vector<BatteryAdvice> selected;
    // The list is built again from the current snapshot and facts, so advice that no longer holds
    // is dropped even if it was ticked on screen.
    for (BatteryAdvice& advice : advice(*snapshot)) {
        if (!m_deselected.contains(advice.id))
            selected.push_back(std::move(advice));
    }
    if (selected.empty())
        return;
    // Raised before the results are cleared, so listeners to resultsChanged already see a run in
    // progress.
    setApplying(true);
    m_results.clear();
    Q_EMIT resultsChanged();
    m_queue = std::move(selected);
    m_next = 0;
    performNext();
}

// Starts the step at m_next, or ends the run once the queue is used up. It does not loop: the next
// step waits for finishStep, which keeps password prompts and quits from overlapping.
void BatteryAdvisor::performNext()
{
    if (m_next >= m_queue.size()) {
        m_queue.clear();
        setApplying(false);
        // A sample begun after the last action, so that the screens show its effect.
        m_services.monitor.refresh(this, [] {});
        return;
    }
    // This refers into m_queue, which is cleared when the last step finishes. Handlers must not
    // use it after finishStep, and those that answer later capture copies.
    const BatteryAdvice& advice = m_queue[m_next];
    std::visit(Cases{
                   [&](const BatteryAdvice::QuitApp& c) { quit(advice, c.app); },
                   [&](const BatteryAdvice::PauseTask& c) { pause(advice, c.name); },
                   [&](const BatteryAdvice::DimScreen& c) { dim(c.from); },
                   [&](const BatteryAdvice::LowPowerMode&) { switchLowPowerMode(); },
               },
               advice.action);
}

void BatteryAdvisor::finishStep(Result result)
{
    // The id is read before m_next moves on, so the result carries the id of the advice just
    // applied; undo finds it by that.
    result.id = m_queue[m_next].id;
    m_results.push_back(std::move(result));
    Q_EMIT resultsChanged();
    // A step that answers at once runs the following one inside its own call, which is why
    // handlers return right after finishStep.
    ++m_next;
    performNext();
}

void BatteryAdvisor::quit(const BatteryAdvice& advice, const AppUsage& row)
{
    Apps& apps = m_services.actions.apps();
    // Gone before the request: Sorvel did not quit it, so nothing is claimed or journalled.
    if (!row.runningApp || apps.isTerminated(*row.runningApp)) {
        finishStep(outcome(advice.title, QStringLiteral("Déjà fermée")));
        return;
    }
    const RunningApplication app = *row.runningApp;
    const Stopwatch since(m_services.actions.clock());
    const QString notQuit = row.name + QStringLiteral(" n'a pas été quitté");

    // Captures the row and the application by value, because it runs from a later poll, when the
    // snapshot may have been replaced.
    auto succeed = [this, row, app] {
        const std::optional<QString> path = app.bundlePath.isEmpty() ? std::nullopt : std::optional(app.bundlePath);
        HistoryEntry entry = batteryEntry(m_services.actions.clock().now(),
                                          row.name + QStringLiteral(" quitté pour économiser la batterie"),
                                          Format::memory(row.memory) + QStringLiteral(" libérés"));
        // Without a bundle path there is nothing to reopen: the quit is still recorded, but
        // neither the entry nor the result offers an undo.
        if (path)
            entry.undo = HistoryEntry::Undo{HistoryEntry::Undo::ReopenApp{*path}};
        entry.memoryFreed = int64_t(row.memory);
        const QUuid id = m_services.history.record(std::move(entry));
        Result result = outcome(row.name + QStringLiteral(" quitté"), QStringLiteral("Vous pouvez le rouvrir quand vous voulez"), true, id);
        if (path)
            result.undoLabel = QStringLiteral("Rouvrir");
        finishStep(std::move(result));
    };

    // An accepted request does not mean the application has ended; it may still ask about unsaved
    // work. The poll below finds out.
    apps.terminate(app, this, [this, app, since, notQuit, succeed](bool accepted) {
        if (!accepted) {
            finishStep(outcome(notQuit, QStringLiteral("Le système a refusé")));
            return;
        }
        // Runs every 0.1 seconds; returning true asks for another check and false stops. Each path
        // that stops finishes the step exactly once, or the queue would stall or skip.
        Poll::start(m_services.actions.timers(), quitPoll, this, [this, app, since, notQuit, succeed] {
            const double elapsed = since.elapsed();
            const bool ended = m_services.actions.apps().isTerminated(app);
            // An application gone after 0.1 seconds is reported only once 0.4 have passed, so the
            // step does not flash by.
            if (ended && elapsed >= quitFloor) {
                succeed();
                return false;
            }
            // One still running at 4 seconds is reported as not quit and the queue moves on. If it
            // closes later, nothing is recorded.
            if (elapsed < quitLimit)
                return true;
            if (ended)
                succeed();
            else
                finishStep(outcome(notQuit, QStringLiteral("Il attend votre réponse (document à enregistrer ?)")));
            return false;
        });
    });
}

void BatteryAdvisor::pause(const BatteryAdvice& advice, const QString& name)
{
    Q_UNUSED(advice);
    // The pause lasts 14,400 seconds, four hours, unless plugging in ends it sooner. This exact
    // time is also what liftPauses later compares.
    const QDateTime until = m_services.actions.clock().now().addSecs(qint64(pauseLength));
    takeOnLaterTurn(m_services.pauser.pause(name, until, false), this,
                    [this, name, until](bool paused) { pauseAnswered(name, until, paused); });
}

void BatteryAdvisor::pauseAnswered(const QString& name, const QDateTime& until, bool paused)
{
    if (!paused) {
        finishStep(outcome(QStringLiteral("« ") + name + QStringLiteral(" » n'a pas pu être mise en pause"), QStringLiteral("Le système a refusé")));
        return;
    }
    // Recorded only once the pause holds, so a refused one leaves nothing to lift at plug-in.
    m_pausedForBattery[name] = until;
    finishStep(outcome(QStringLiteral("« ") + name + QStringLiteral(" » en pause"), QStringLiteral("Reprendra dès que l'ordinateur sera rebranché"), true, std::nullopt, QStringLiteral("Reprendre")));
}

// The starting brightness comes from the advice and is not read again; it is what the text shows
// and what undo restores.
void BatteryAdvisor::dim(float from)
{
    PowerSource* power = &m_services.power;
    auto set = [power] {
        const auto display = power->builtInDisplay();
        return display && power->setBrightness(*display, float(BatteryAdvice::target));
    };
    takeOnLaterTurn(QtConcurrent::run(workers(), set), this, [this, from](bool worked) {
        if (worked)
            ++m_writesLanded;
        // Updating the fact at once withdraws the dimming advice without waiting for the next
        // read.
        if (worked && m_brightness != float(BatteryAdvice::target)) {
            m_brightness = float(BatteryAdvice::target);
            Q_EMIT factsChanged();
        }
        if (!worked) {
            finishStep(outcome(QStringLiteral("Luminosité inchangée"), QStringLiteral("Le système n'a pas permis de la régler")));
            return;
        }
        // From 0.8, the texts show 80 and 50 percent while the undo keeps 0.8 itself, so rounding
        // for display does not affect what is restored.
        const QString was = Format::percent(double(from) * 100);
        const QString now = Format::percent(BatteryAdvice::target * 100);
        HistoryEntry entry = batteryEntry(m_services.actions.clock().now(), QStringLiteral("Luminosité baissée à ") + now,
                                          QStringLiteral("Elle était à ") + was);
        entry.undo = HistoryEntry::Undo{HistoryEntry::Undo::RestoreBrightness{double(from)}};
        const QUuid id = m_services.history.record(std::move(entry));
        finishStep(outcome(QStringLiteral("Luminosité baissée"), QStringLiteral("De ") + was + QStringLiteral(" à ") + now, true, id, QStringLiteral("Rétablir")));
    });
}

void BatteryAdvisor::switchLowPowerMode()
{
    setLowPowerMode(m_services.power, true, this, [this](bool worked) {
        // A failure leaves the stored state and the history untouched, so the advice can be
        // offered again.
        if (!worked) {
            finishStep(outcome(QStringLiteral("Mode Économie d'énergie non activé"), QStringLiteral("Le mot de passe n'a pas été donné")));
            return;
        }
        // On from now: a second application before the next read must not switch it on again.
        ++m_writesLanded;
        setLowPowerOn(true);
        HistoryEntry entry = batteryEntry(m_services.actions.clock().now(), QStringLiteral("Mode Économie d'énergie activé"),
                                          QStringLiteral("Sur batterie seulement"));
        entry.undo = HistoryEntry::Undo{HistoryEntry::Undo::DisableLowPowerMode{}};
        const QUuid id = m_services.history.record(std::move(entry));
        finishStep(outcome(QStringLiteral("Mode Économie d'énergie activé"), QStringLiteral("Le système l'appliquera chaque fois que l'ordinateur sera sur batterie"), true, id, QStringLiteral("Désactiver")));
    });
}

// The pointer leads into m_results and is good only until that vector is filled or cleared again.
BatteryAdvisor::Result* BatteryAdvisor::find(const QString& id)
{
    for (Result& result : m_results) {
        if (result.id == id)
            return &result;
    }
    return nullptr;
}

void BatteryAdvisor::undo(const QString& resultID)
{
    Result* result = find(resultID);
    // An undo waiting for its answer blocks a second one for the same result, as does one already
    // done.
    if (!result || result->undone || m_undoing.contains(resultID))
        return;

    // A pause has no history entry, so it is ended directly and marked undone at once. Erasing its
    // record keeps the next plug-in from considering it.
    if (resultID.startsWith(pausePrefix)) {
        const QString name = resultID.mid(pausePrefix.size());
        m_services.pauser.resume(name);
        m_pausedForBattery.erase(name);
        result->undone = true;
        Q_EMIT resultsChanged();
        return;
    }
    if (!result->historyID)
        return;
    // The result keeps only the entry's id, so the entry is searched for at the moment of the
    // undo.
    const HistoryEntry* entry = nullptr;
    for (const HistoryEntry& e : m_services.history.entries()) {
        if (e.id == *result->historyID)
            entry = &e;
    }
    // Gone from the journal (its age or its length): the result stays as it is.
    if (!entry || !entry->undo)
        return;

    // Inserted before the request, so that an answer given immediately finds the mark to remove.
    m_undoing.insert(resultID);
    QPointer<BatteryAdvisor> self(this);
    // Marked undone only once the journal's entry is: a refused password leaves the button.
    m_services.history.undo(*entry, nullptr, [self, resultID](bool undone, const QString& message) {
        if (!self)
            return;
        self->m_undoing.remove(resultID);
        // Searched again by id: a new run may have cleared the results while the answer was
        // pending, and the earlier pointer would no longer be valid.
        Result* result = self->find(resultID);
        if (!result)
            return;
        // A failure with a message replaces the detail and keeps the result reversible; one
        // without a message leaves the text as it was.
        if (undone)
            result->undone = true;
        else if (!message.isEmpty())
            result->detail = message; // what went wrong, in the result's place
        Q_EMIT self->resultsChanged();
    });
}
