/*
 * Stops the processes of a listed task with a signal and lets them run again on request, on undo
 * or once the pause's end time has passed. Snapshots come in through observe(), which keeps the
 * latest one and may start automatic pauses; pause() takes its processes from that snapshot, so
 * one must have arrived first. A pause waits in m_planned until its record is written, then
 * stopPlanned() stops the processes and moves it to m_pauses. save() stores both maps as one
 * record, and so must follow each change to either. A timer that restarts itself while pauses
 * remain ends the expired ones.
 */
#include "Stores/BackgroundPauser.h"

#include "Stores/HistoryStore.h"
#include "Core/LaterTurn.h"
#include "Stores/StoredRecords.h"
#include "Stores/Preferences.h"
#include "Platform/Clock.h"
#include "Platform/Defaults.h"
#include "Platform/ProcessControl.h"
#include "System/SystemMonitor.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QTimeZone>

namespace {

// One sign is enough. A missing speed limit counts as no stress, and the bound is strict: 94 is
// stress, 95 is not.
bool underStress(const SystemSnapshot& s)
{
    return s.state == MachineState::loaded || (s.cpuSpeedLimit && *s.cpuSpeedLimit < 95)
        || s.thermal == ThermalLevel::serious || s.thermal == ThermalLevel::critical;
}

// All or nothing: one element that is not a whole number rejects the list. For 12.5, toInteger()
// falls back to 0, which differs from 12.5, so the comparison fails. An empty array gives an empty
// list, not a failure.
std::optional<std::vector<int64_t>> integers(const QJsonValue& value)
{
    if (!value.isArray())
        return std::nullopt;
    std::vector<int64_t> list;
    for (const QJsonValue& v : value.toArray()) {
        if (!v.isDouble() || v.toDouble() != double(v.toInteger()))
            return std::nullopt;
        list.push_back(v.toInteger());
    }
    return list;
}

// Reads the decimal text that encode() writes. An element stored as a JSON number is rejected too,
// because toString() gives an empty string for it and the conversion then fails.
std::optional<std::vector<uint64_t>> startTimes(const QJsonValue& value)
{
    if (!value.isArray())
        return std::nullopt;
    std::vector<uint64_t> list;
    for (const QJsonValue& v : value.toArray()) {
        bool ok = false;
        const uint64_t start = v.toString().toULongLong(&ok);
        if (!ok)
            return std::nullopt;
        list.push_back(start);
    }
    return list;
}

} // namespace

// The keys are what the rest of the class works with: they are compared with the row names of a
// snapshot and serve as task names in the maps and in the stored record. Changing a key therefore
// changes which rows match.
const QMap<QString, QStringList>& BackgroundPauser::pausable()
{
    static const QMap<QString, QStringList> tasks{
        {QStringLiteral("Indexation des fichiers"), {QStringLiteral("tracker-miner-fs-3"), QStringLiteral("localsearch-3")}},
        {QStringLiteral("Indexation des fichiers de KDE"), {QStringLiteral("baloo_file")}},
    };
    return tasks;
}

BackgroundPauser::BackgroundPauser(Defaults& defaults, HistoryStore& history, ProcessControl& processes,
                                   const Clock& clock, Timers& timers, bool isActive, QObject* parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_history(history)
    , m_processes(processes)
    , m_clock(clock)
    , m_timers(timers)
    , m_isActive(isActive)
{
    repairAfterCrash();
}

void BackgroundPauser::repairAfterCrash()
{
    if (const std::optional<QByteArray> data = m_defaults.dataValue(pausesKey)) {
        if (const auto stored = decode(*data)) {
            for (const auto& [task, pause] : *stored) {
                // Only a process that is still the one stopped gets the continue signal: its pid may
                // name another process by now.
                for (size_t i = 0; i < pause.pids.size() && i < pause.starts.size(); ++i)
                    (void)m_processes.resume({pause.pids[i], pause.starts[i]});
            }
        }
    }
    // Removed only after the continue signals, so that an end of the app in the middle of the loop
    // leaves the record for another launch. A record that does not decode is removed as well.
    m_defaults.remove(pausesKey);
}

QFuture<bool> BackgroundPauser::pause(const QString& task, const QDateTime& until, bool automatic)
{
    // A task in m_planned is refused too: a second request made while the record is being written
    // would otherwise replace the first plan.
    if (!pausable().contains(task) || m_pauses.contains(task) || m_planned.contains(task) || !m_latest)
        return QtFuture::makeReadyFuture(false);
    Pause planned{task, {}, until, automatic, {}};
    for (const AppUsage& row : m_latest->apps) {
        if (row.kind != AppUsage::Kind::background || row.name != task)
            continue;
        // Pids and start times are added in pairs, which keeps the two lists aligned by index; a
        // pid without a start time is left out. Several rows with the same name add up to one
        // pause.
        for (size_t i = 0; i < row.pids.size() && i < row.starts.size(); ++i) {
            planned.pids.push_back(row.pids[i]);
            planned.starts.push_back(row.starts[i]);
        }
    }
    if (planned.pids.empty())
        return QtFuture::makeReadyFuture(false);
    // The processes about to be stopped are on the disk first, so that no end of the app (a kill, a
    // power cut) leaves one stopped that no launch continues; a record that can't be written stops
    // nothing.
    m_planned[task] = planned;
    save();
    // No answer about the write counts as a failed write, so nothing is stopped.
    return takeOnLaterTurn(m_defaults.written(), this, [this, task](std::optional<bool> onRecord) {
        return stopPlanned(task, onRecord.value_or(false));
    });
}

// Second half of pause(), run once the write has been answered. The plan leaves m_planned whatever
// the outcome, which lets the task be paused again after a failure.
bool BackgroundPauser::stopPlanned(const QString& task, bool onRecord)
{
    const auto plan = m_planned.find(task);
    if (plan == m_planned.end())
        return false;
    const Pause planned = plan->second;
    m_planned.erase(plan);
    if (!onRecord) {
        save();
        return false;
    }
    const QDateTime until = planned.until;
    const bool automatic = planned.automatic;
    Pause made{task, {}, until, automatic, {}};
    // Keeps just the processes that did stop. If two of three planned ones stop, the pause holds
    // two, and the save() below narrows the record to them.
    for (size_t i = 0; i < planned.pids.size(); ++i) {
        if (m_processes.stop({planned.pids[i], planned.starts[i]})) {
            made.pids.push_back(planned.pids[i]);
            made.starts.push_back(planned.starts[i]);
        }
    }
    if (made.pids.empty()) {
        save();
        return false;
    }
    m_pauses[task] = made;
    save();
    startTimer();

    HistoryEntry entry;
    entry.kind = HistoryEntry::Kind::lighten;
    entry.date = m_clock.now();
    entry.title = task + (automatic ? QStringLiteral(" mise en pause automatiquement") : QStringLiteral(" mise en pause"));
    entry.detail = QStringLiteral("Reprendra à ") + time(until);
    entry.undo = HistoryEntry::Undo{HistoryEntry::Undo::ResumeTask{task}};
    m_historyIDs[task] = m_history.record(entry);
    Q_EMIT pausesChanged();
    return true;
}

void BackgroundPauser::resume(const QString& task)
{
    const auto it = m_pauses.find(task);
    if (it == m_pauses.end())
        return;
    const Pause pause = it->second;
    m_pauses.erase(it);
    // Continue signals go out before the record is rewritten. In the other order, a crash between
    // the two steps would leave a stopped process that no record names.
    for (size_t i = 0; i < pause.pids.size() && i < pause.starts.size(); ++i)
        (void)m_processes.resume({pause.pids[i], pause.starts[i]});
    save();
    const auto id = m_historyIDs.find(task);
    if (id != m_historyIDs.end()) {
        const QUuid entry = id->second;
        m_historyIDs.erase(id);
        m_history.markUndone(entry);
    }
    Q_EMIT pausesChanged();
}

// Answers before returning, and with success even when the task is no longer paused, since
// resume() then does nothing.
void BackgroundPauser::undo(const HistoryEntry::Undo::ResumeTask& change, const QObject*, UndoAnswer answer)
{
    resume(change.name);
    answer({true, std::nullopt, change.name + QStringLiteral(" a repris")});
}

void BackgroundPauser::resumeAll()
{
    // Names are copied first because resume() erases from m_pauses, which would invalidate the
    // iterator of a loop over it.
    QStringList tasks;
    for (const auto& [task, pause] : m_pauses)
        tasks << task;
    for (const QString& task : tasks)
        resume(task);
}

void BackgroundPauser::watch(SystemMonitor& monitor, Preferences& preferences)
{
    m_preferences = &preferences;
    // Takes the snapshot already there, so that pause() can work before the next change is
    // signalled.
    if (monitor.snapshot())
        m_latest = monitor.snapshot();
    connect(&monitor, &SystemMonitor::snapshotChanged, this, [this, watched = QPointer<SystemMonitor>(&monitor)] {
        if (watched && watched->snapshot())
            observe(*watched->snapshot());
    });
}

void BackgroundPauser::observe(const SystemSnapshot& snapshot)
{
    // Kept before the checks below, because pauses asked for by hand need it even when automatic
    // ones are off.
    m_latest = snapshot;
    if (!m_isActive || !m_preferences || !m_preferences->autoPauseBackgroundTasks() || !underStress(snapshot))
        return;
    for (const AppUsage& row : snapshot.apps) {
        // The threshold applies to a single row and includes its bound: a row at 10 starts a
        // pause, one at 9.9 does not. A task still in m_planned passes this test but is refused by
        // pause().
        if (row.kind == AppUsage::Kind::background && pausable().contains(row.name) && row.cpu >= automaticThreshold
            && !m_pauses.contains(row.name))
            (void)pause(row.name, m_clock.now().addSecs(qint64(automaticPause)), true);
    }
}

std::optional<QDateTime> BackgroundPauser::tonight(const QDateTime& now)
{
    const QDateTime local = now.toLocalTime();
    QDateTime at(local.date(), QTime(22, 0), QTimeZone::systemTimeZone());
    if (!at.isValid())
        return std::nullopt;
    // At 20:59, 3660 seconds remain and 22:00 is returned; at 21:00 exactly 3600 remain and there
    // is no answer. After 22:00 the difference is negative, which gives none as well.
    if (now.secsTo(at) <= 3600)
        return std::nullopt;
    return at;
}

QString BackgroundPauser::time(const QDateTime& date)
{
    return QLocale(QStringLiteral("fr_FR")).toString(date.toLocalTime(), QStringLiteral("HH:mm"));
}

void BackgroundPauser::save()
{
    // The pauses planned and not yet made are kept with those made.
    std::map<QString, Pause> all = m_planned;
    for (const auto& [task, pause] : m_pauses)
        all[task] = pause;
    if (all.empty())
        m_defaults.remove(pausesKey);
    else
        m_defaults.setData(pausesKey, encode(all));
}

void BackgroundPauser::startTimer()
{
    if (m_timer)
        return;
    m_timer = m_timers.after(expiryInterval, [this] {
        // Cleared before the check, or the startTimer() call at the end of resumeExpired() would
        // see a timer still set and return, and no later expiry would be noticed.
        m_timer.reset();
        resumeExpired();
    });
}

// A pause can outlast its end time by up to about one interval: one ending at 22:00:05, with
// checks at 22:00:00 and 22:00:30, ends at the second.
void BackgroundPauser::resumeExpired()
{
    const QDateTime now = m_clock.now();
    QStringList due;
    for (const auto& [task, pause] : m_pauses) {
        if (pause.until <= now)
            due << task;
    }
    for (const QString& task : due)
        resume(task);
    // The expiry check runs every 30 s for as long as a pause is left.
    if (!m_pauses.empty())
        startTimer();
}

QByteArray BackgroundPauser::encode(const std::map<QString, Pause>& pauses)
{
    QJsonObject object;
    for (const auto& [task, pause] : pauses) {
        QJsonArray pids;
        for (int32_t pid : pause.pids)
            pids.append(pid);
        // Start times run past what a JSON number holds exactly: they are written as text.
        QJsonArray starts;
        for (uint64_t start : pause.starts)
            starts.append(QString::number(start));
        object.insert(task, QJsonObject{{"task", pause.task},
                                        {"pids", pids},
                                        {"until", StoredRecords::encodeDate(pause.until)},
                                        {"automatic", pause.automatic},
                                        {"starts", starts}});
    }
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// One malformed entry rejects the whole record, except for faulty start times, which leave that
// pause with an empty list. The loop in repairAfterCrash() is bounded by both lists, so it then
// sends no signal for that pause.
std::optional<std::map<QString, BackgroundPauser::Pause>> BackgroundPauser::decode(const QByteArray& data)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    std::map<QString, Pause> pauses;
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.value().isObject())
            return std::nullopt;
        const QJsonObject o = it.value().toObject();
        const auto pids = integers(o.value(QLatin1String("pids")));
        const auto until = StoredRecords::decodeDate(o.value(QLatin1String("until")));
        if (!o.value(QLatin1String("task")).isString() || !pids || !until || !o.value(QLatin1String("automatic")).isBool())
            return std::nullopt;
        Pause pause;
        pause.task = o.value(QLatin1String("task")).toString();
        for (int64_t pid : *pids)
            pause.pids.push_back(int32_t(pid));
        pause.until = *until;
        pause.automatic = o.value(QLatin1String("automatic")).toBool();
        // A record without the start times (or with another count) names no process for sure: it is
        // read, but none of its processes is acted on.
        if (const auto starts = startTimes(o.value(QLatin1String("starts"))); starts && starts->size() == pids->size())
            pause.starts = *starts;
        pauses[it.key()] = pause;
    }
    return pauses;
}
