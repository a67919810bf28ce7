/*
 * Slows busy background apps and later gives them their speed back, keeping on disk what is needed
 * to undo it. Each snapshot passes through observe: slowed apps are followed first, then a trigger
 * is chosen, and apps busy twice in a row are probed for sound on another thread. Those left go
 * through throttle, prepared, slowRecorded and slowed, moving from m_pending to m_throttled, or on
 * to m_leftovers if they end while slowed. giveBack merges requests for the same app. The
 * asynchronous answers look their app up again by pid, because it may have left the maps
 * meanwhile.
 */
#include "Stores/AppThrottler.h"

#include "Stores/HistoryStore.h"
#include "Stores/StoredRecords.h"
#include "Stores/Preferences.h"
#include "Core/Format.h"
#include "Core/LaterTurn.h"
#include "Platform/Apps.h"
#include "Platform/Clock.h"
#include "Platform/Defaults.h"
#include "System/AudioActivity.h"
#include "System/SystemMonitor.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>

namespace {

// Closing tags for a slowing's journal entry, by how it ended. A give-back through the entry's
// undo uses none of them: it marks the entry undone instead.
const QString backTag = QStringLiteral("Rétabli");
const QString frontTag = QStringLiteral("Rétabli à votre retour");
const QString quitTag = QStringLiteral("App quittée");

// The end of the journal title, as in "<name> mis au ralenti pendant votre visio".
QString ending(AppThrottler::Reason reason)
{
    switch (reason) {
    case AppThrottler::Reason::slowdown:
        return QStringLiteral("le temps que l'ordinateur se libère");
    case AppThrottler::Reason::videoCall:
        return QStringLiteral("pendant votre visio");
    case AppThrottler::Reason::heat:
        return QStringLiteral("pour aider l'ordinateur à refroidir");
    }
    return {};
}

// Reads a stored reason by comparing it with what reasonText writes, so the spellings live in one
// place. A reason added to the enum must be added to this list too, or the records that carry it
// will not decode.
std::optional<AppThrottler::Reason> reasonFromText(const QString& text)
{
    for (auto reason : {AppThrottler::Reason::slowdown, AppThrottler::Reason::videoCall, AppThrottler::Reason::heat}) {
        if (AppThrottler::reasonText(reason) == text)
            return reason;
    }
    return std::nullopt;
}

// The processes of a row with their start times; the row's own process when it lists none.
std::vector<ProcessKey> processesOf(const AppUsage& app)
{
    std::vector<ProcessKey> keys;
    if (app.pids.empty()) {
        keys.push_back(app.identity());
        return keys;
    }
    // Pairs are made up to the shorter list: three pids with two start times give two keys. With
    // pids but no start times the result is empty, which throttle has to handle.
    for (size_t i = 0; i < app.pids.size() && i < app.starts.size(); ++i)
        keys.push_back({app.pids[i], app.starts[i]});
    return keys;
}

// A speed limit below 95 is enough by itself, whatever the thermal level; 95 is not hot, and a
// missing limit says nothing.
bool isHot(const SystemSnapshot& s)
{
    return (s.cpuSpeedLimit && *s.cpuSpeedLimit < 95) || s.thermal == ThermalLevel::serious
        || s.thermal == ThermalLevel::critical;
}

// Start times and shares run past what a JSON number holds exactly: they are written as text.
QJsonValue bigNumber(uint64_t value)
{
    return QString::number(value);
}

// A JSON value that is not text, a plain number included, reads as an empty string and gives
// nullopt, as does a number too large for 64 bits.
std::optional<uint64_t> readBigNumber(const QJsonValue& value)
{
    bool ok = false;
    const uint64_t n = value.toString().toULongLong(&ok);
    return ok ? std::optional<uint64_t>(n) : std::nullopt;
}

// Counts the answers of several asynchronous calls and reports once, whether all of them worked.
struct Tally {
    // Must be set before the first call goes out, since answers may come at once. Started at 0,
    // the first answer would take it to -1 and `finished` would never run, so callers with nothing
    // to wait for supply an answer themselves.
    int waiting = 0;
    bool allDone = true;
    std::function<void(bool)> finished;

    void answer(bool done)
    {
        allDone = allDone && done;
        if (--waiting == 0)
            finished(allDone);
    }
};

} // namespace

// These words are stored on disk, not shown: changing one makes lists saved earlier fail to
// decode.
QString AppThrottler::reasonText(Reason reason)
{
    switch (reason) {
    case Reason::slowdown:
        return QStringLiteral("slowdown");
    case Reason::videoCall:
        return QStringLiteral("videoCall");
    case Reason::heat:
        return QStringLiteral("heat");
    }
    return {};
}

AppThrottler::AppThrottler(const Services& services, bool isActive, QObject* parent)
    : QObject(parent)
    , m_services(services)
    , m_isActive(isActive)
    , m_call({services.camera, services.pauser, services.apps, services.callApps, services.clock, services.timers})
{
    // The call's end gives back what was slowed for it; anything else slowed during the call stays.
    connect(&m_call, &VideoCallMode::isOnChanged, this, [this] {
        Q_EMIT isVideoCallChanged();
        if (!m_call.isOn())
            restoreAll([](const Throttle& t) { return t.reason == Reason::videoCall; });
    });
    // Done before watch connects anything, so slowings left by an earlier run are given back
    // before this one can start its own.
    repairAfterCrash();
}

void AppThrottler::repairAfterCrash()
{
    if (const std::optional<QByteArray> data = m_services.defaults.dataValue(throttledKey)) {
        if (const auto stored = decode(*data)) {
            // Each slowing is given back only while its group still runs as recorded; the platform
            // checks that. A record without what undoes it is left alone.
            for (const Throttle& t : *stored) {
                for (const Slowing::Record& record : t.slowings)
                    m_services.slowing.giveBack(record, this, [](Slowing::Outcome) { });
            }
        }
    }
    // Removed whatever the decoding and the answers gave, so a stored list is tried at one launch
    // only.
    m_services.defaults.remove(throttledKey);
}

void AppThrottler::watch(SystemMonitor& monitor, Preferences& preferences)
{
    m_monitor = &monitor;
    m_preferences = &preferences;
    connect(&monitor, &SystemMonitor::snapshotChanged, this, [this] {
        if (m_monitor && m_monitor->snapshot())
            observe(*m_monitor->snapshot());
    });
    // Switching the preference off gives back what load and heat slowed. Slowings for a call stay,
    // because triggerOf does not consult this preference for them.
    connect(&preferences, &Preferences::autoThrottleAppsChanged, this, [this] {
        if (m_preferences && !m_preferences->autoThrottleApps())
            restoreAll([](const Throttle& t) { return t.reason != Reason::videoCall; });
    });
    connect(&preferences, &Preferences::protectedAppsChanged, this, [this] {
        if (!m_preferences)
            return;
        const Preferences& prefs = *m_preferences;
        // An app without a bundle ID cannot be matched to the protected list, so it is passed over
        // here.
        restoreAll([&prefs](const Throttle& t) { return t.bundleID && prefs.isProtected(t.bundleID); });
    });
    connect(&m_services.apps, &Apps::applicationActivated, this, [this](qint32 pid) { restore(pid, frontTag); });
    // The app in front can no longer be told: any slowed app may be the one in use, unseen.
    connect(&m_services.apps, &Apps::canTellFrontChanged, this, [this] {
        if (!m_services.apps.canTellFront())
            restoreAll();
    });
    if (m_isActive)
        m_call.watch(monitor, preferences);
}

void AppThrottler::observe(const SystemSnapshot& snapshot)
{
    // Comes before the activity test so that give-backs and their retries go on in an inactive
    // instance too. It also drops ended apps before their pids are looked up below.
    followSlowed(snapshot);
    if (!m_isActive || !m_preferences)
        return;
    // Keeps the date of the first hot snapshot in an unbroken run. A single cool one clears it,
    // and the 60 seconds asked for by triggerOf start over.
    if (isHot(snapshot)) {
        if (!m_heatSince)
            m_heatSince = snapshot.date;
    } else {
        m_heatSince.reset();
    }
    for (const AppUsage& app : snapshot.apps) {
        // Picks up processes the app started after it was slowed. The start time must match, or a
        // new app that took over the pid would be treated as the slowed one.
        const auto it = m_throttled.find(app.id);
        if (it != m_throttled.end() && it->second.start == app.startTime)
            addProcesses(app);
    }

    const std::optional<Trigger> trigger = triggerOf(snapshot);
    const QDateTime now = m_services.clock.now();
    // An app the user gave back stays exempt until `spareSeconds` have passed; the iterator comes
    // from erase because the map changes during the walk.
    for (auto it = m_spared.begin(); it != m_spared.end();) {
        if (it.value().secsTo(now) >= spareSeconds)
            it = m_spared.erase(it);
        else
            ++it;
    }
    // Called even without a trigger, because that is what clears the streaks.
    std::vector<AppUsage> chosen = candidates(snapshot, trigger);
    // One sound probe runs at a time. Snapshots that arrive meanwhile still count towards the
    // streaks but start no second choice.
    if (!trigger || chosen.empty() || m_choosing)
        return;
    chooseOutsideSound(std::move(chosen), *trigger);
}

void AppThrottler::followSlowed(const SystemSnapshot& snapshot)
{
    // The walk is over the snapshot and not over m_throttled, since forget and restore may erase
    // from the map. A start time of 0 on either side means it is unknown, and is not taken as
    // proof that the app has ended.
    for (const AppUsage& app : snapshot.apps) {
        const auto it = m_throttled.find(app.id);
        if (it == m_throttled.end())
            continue;
        // The pid names another process now: the slowed app has ended.
        if (it->second.start != 0 && app.startTime != 0 && it->second.start != app.startTime)
            forget(app.id);
        else if (app.runningApp && app.runningApp->isActive)
            restore(app.id, frontTag);
    }
    // Each snapshot thereby acts as the retry clock for give-backs that failed earlier.
    retryGiveBacks();
}

// The first match wins: a call, then heat, then load. A call needs no preference, the other two
// do. Heat first seen at 12:00:00 does not count at 12:00:59 and does at 12:01:00, by the dates of
// the snapshots.
std::optional<AppThrottler::Trigger> AppThrottler::triggerOf(const SystemSnapshot& snapshot)
{
    const bool automatic = m_preferences->autoThrottleApps();
    if (m_call.isOn())
        return Trigger{Reason::videoCall, 5, 5};
    if (automatic && m_heatSince && m_heatSince->secsTo(snapshot.date) >= 60)
        return Trigger{Reason::heat, 3, 10};
    if (automatic && snapshot.state == MachineState::loaded)
        return Trigger{Reason::slowdown, 3, 15};
    return std::nullopt;
}

std::vector<AppUsage> AppThrottler::candidates(const SystemSnapshot& snapshot, const std::optional<Trigger>& trigger)
{
    // Streaks are rebuilt from nothing each time, so an app that is quiet or not eligible in one
    // snapshot loses its count. Busy, busy, quiet, busy gives 1, 2, none, 1, and only the second
    // of these makes it a candidate; one short burst slows nothing.
    QHash<int32_t, int> streak;
    std::vector<AppUsage> found;
    if (trigger) {
        for (const AppUsage& app : snapshot.apps) {
            if (!isEligible(app) || app.cpu < trigger->threshold)
                continue;
            const int n = m_streak.value(app.id, 0) + 1;
            streak.insert(app.id, n);
            if (n >= 2)
                found.push_back(app);
        }
    }
    m_streak = streak;
    return found;
}

void AppThrottler::chooseOutsideSound(std::vector<AppUsage> candidates, const Trigger& trigger)
{
    m_choosing = true;
    // The probe holds its own copy of the sound activity, which names only the platform's sources.
    takeOnLaterTurn(QtConcurrent::run([audio = m_services.audio] { return audio.busyPIDs(); }), this,
        [this, candidates = std::move(candidates), limit = trigger.limit, reason = trigger.reason](QSet<int32_t> busy) mutable {
            m_choosing = false;
            if (reason == Reason::videoCall && !m_call.isOn())
                return; // the call ended while the probe ran
            // Sound from one process spares the whole app. The app's own id is tested apart
            // because `pids` can be empty.
            std::erase_if(candidates, [&](const AppUsage& app) {
                for (int32_t pid : app.pids) {
                    if (busy.contains(pid))
                        return true;
                }
                if (busy.contains(app.id))
                    return true;
                if (reason == Reason::videoCall && m_call.isInCall(app))
                    return true;
                // Things may have changed while the probe ran.
                return !isEligible(app);
            });
            choose(std::move(candidates), limit, reason);
        });
}

void AppThrottler::choose(std::vector<AppUsage> candidates, int limit, Reason reason)
{
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const AppUsage& a, const AppUsage& b) { return a.cpu > b.cpu; });
    // Apps slowed or on their way count against the limit whatever their reason. With a limit of
    // 3, one slowed and one pending leave room for 1. With five slowed the difference is -2, and
    // without the floor at 0 the cast to size_t would ask for an enormous resize.
    const int room = std::max(0, limit - int(m_throttled.size() + m_pending.size()));
    if (int(candidates.size()) > room)
        candidates.resize(size_t(room));
    for (const AppUsage& app : candidates)
        throttle(app, reason);
}

// The three lookups at the end keep an app from being slowed twice or soon after the user gave it
// back. An app without `runningApp` is refused, since nothing tells whether it is in front.
bool AppThrottler::isEligible(const AppUsage& app) const
{
    // While the app in front is unknown, any app may be the one in use: none is slowed.
    return m_services.apps.canTellFront() && app.kind == AppUsage::Kind::app && !app.isProtected && !app.isMenuBarApp && !app.preventsSleep
        && app.runningApp && !app.runningApp->isActive && !m_throttled.contains(app.id)
        && !m_pending.contains(app.id) && !m_spared.contains(app.id);
}

void AppThrottler::throttle(const AppUsage& app, Reason reason)
{
    // The entry must exist before the first prepare call, because the answers find their slowing
    // through it. It also makes isEligible refuse the app from here on.
    Pending& pending = m_pending[app.id];
    pending.app = app;
    pending.reason = reason;
    for (const ProcessKey& key : processesOf(app))
        pending.processes.push_back({key, std::nullopt});
    pending.waiting = int(pending.processes.size());
    // Happens when the row lists pids without start times: no answer would ever come to end the
    // pending entry, so it is dropped here.
    if (pending.waiting == 0) {
        m_pending.erase(app.id);
        return;
    }
    const int32_t id = app.id;
    // Answers may come at once and end the pending slowing: the loop works on a copy.
    std::vector<ProcessKey> keys;
    for (const auto& [key, record] : pending.processes)
        keys.push_back(key);
    // The index stays valid in the answers because `processes` keeps its size and order once
    // filled. An answer without a record still counts down; its process is simply left out later.
    for (size_t i = 0; i < keys.size(); ++i) {
        m_services.slowing.prepare(keys[i], this,
                                   [this, id, i](std::optional<Slowing::Record> record, Slowing::Outcome) {
                                       const auto it = m_pending.find(id);
                                       if (it == m_pending.end())
                                           return;
                                       it->second.processes[i].second = record;
                                       if (--it->second.waiting == 0)
                                           prepared(id);
                                   });
    }
}

void AppThrottler::prepared(int32_t id)
{
    Pending& pending = m_pending.at(id);
    std::vector<Slowing::Record> groups;
    // Processes that share a group give equal records, and a group must be slowed once only: four
    // processes in two groups lead to two calls.
    for (const auto& [key, record] : pending.processes) {
        if (record && std::find(groups.begin(), groups.end(), *record) == groups.end())
            groups.push_back(*record);
    }
    if (groups.empty()) {
        m_pending.erase(id); // nothing can be slowed: tried again at a later snapshot
        return;
    }
    // What undoes the slowing is on the disk before anything changes: a kill of the app between the
    // slowing and a write still on its way would leave a weight no launch gives back. A record that
    // can't be written slows nothing.
    save();
    // An empty answer counts as not written. The app stays in m_pending during the wait, which is
    // how save includes its records and how slowRecorded can tell that it was given up.
    takeOnLaterTurn(m_services.defaults.written(), this, [this, id, groups](std::optional<bool> onRecord) {
        slowRecorded(id, groups, onRecord.value_or(false));
    });
}

void AppThrottler::slowRecorded(int32_t id, const std::vector<Slowing::Record>& groups, bool onRecord)
{
    const auto found = m_pending.find(id);
    if (found == m_pending.end())
        return; // given up meanwhile (the app ended, a give-back of everything)
    if (!onRecord) {
        // Erasing first makes the save that follows leave this app's records out.
        m_pending.erase(found);
        save();
        return;
    }
    // The counter is used a second time, now for groups instead of processes, and again set before
    // the first call because answers may come at once.
    found->second.waiting = int(groups.size());
    for (const Slowing::Record& record : groups) {
        m_services.slowing.slow(record, this, [this, id, group = record.group](Slowing::Outcome outcome) {
            const auto it = m_pending.find(id);
            if (it == m_pending.end())
                return;
            // A group the platform could not put back counts as slowed: give-back, the crash repair
            // and the journal's undo must find it.
            if (outcome == Slowing::Outcome::done || outcome == Slowing::Outcome::leftSlowed)
                it->second.slowedGroups.insert(group);
            if (--it->second.waiting == 0)
                slowed(id);
        });
    }
}

void AppThrottler::slowed(int32_t id)
{
    // Copied before the erase, since `app` and the loop below still read from it.
    const Pending pending = m_pending.at(id);
    m_pending.erase(id);
    const AppUsage& app = pending.app;

    Throttle t;
    t.pid = app.id;
    t.start = app.startTime;
    t.bundleID = app.bundleID;
    t.name = app.name;
    t.reason = pending.reason;
    t.date = m_services.clock.now();
    // Keeps only processes whose group was slowed. `pids` and `starts` grow together so that the
    // same index names the same process, while a record shared by several processes is listed
    // once.
    for (const auto& [key, record] : pending.processes) {
        if (!record || !pending.slowedGroups.contains(record->group))
            continue;
        t.pids.push_back(key.pid);
        t.starts.push_back(key.start);
        if (std::find(t.slowings.begin(), t.slowings.end(), *record) == t.slowings.end())
            t.slowings.push_back(*record);
    }
    // No group was slowed. The save removes the records that prepared had written in advance.
    if (t.pids.empty()) {
        save();
        return;
    }

    // The journal is keyed by bundle ID, or by name without one, because the pid changes when the
    // app is started again. A slowing within `journalSeconds` of the last logged one gets no
    // entry, so its `historyID` stays empty and later steps have to accept that.
    const QString logKey = app.bundleID.value_or(app.name);
    const auto logged = m_lastLogged.find(logKey);
    if (logged == m_lastLogged.end() || logged.value().secsTo(t.date) >= journalSeconds) {
        m_lastLogged.insert(logKey, t.date);
        HistoryEntry entry;
        entry.kind = HistoryEntry::Kind::lighten;
        entry.date = t.date;
        entry.title = app.name + QStringLiteral(" mis au ralenti ") + ending(t.reason);
        entry.detail = QStringLiteral("Il utilisait ") + Format::decimal(std::round(app.cpu), 0) + Format::nbsp
            + QStringLiteral("% du processeur en arrière-plan · il retrouve sa vitesse dès que vous y revenez");
        entry.undo = HistoryEntry::Undo{HistoryEntry::Undo::RestoreSpeed{app.id, app.bundleID}};
        t.historyID = m_services.history.record(entry);
    }
    // Goes into the map before saving: the pending entry is already gone, so a save in between
    // would drop the only record of what undoes the slowing.
    m_throttled[t.pid] = t;
    save();
    Q_EMIT throttledChanged();
}

void AppThrottler::addProcesses(const AppUsage& app)
{
    // Nothing is added while a give-back is under way: it works on a copy of the records taken at
    // its start and would miss a group slowed now.
    const auto found = m_throttled.find(app.id);
    if (found == m_throttled.end() || m_givingBack.contains(app.id))
        return;
    for (const ProcessKey& key : processesOf(app)) {
        const Throttle& t = found->second;
        if (std::find(t.pids.begin(), t.pids.end(), key.pid) != t.pids.end())
            continue;
        const int32_t id = app.id;
        m_services.slowing.prepare(key, this, [this, id, key](std::optional<Slowing::Record> record, Slowing::Outcome) {
            // Looked up and tested again because two snapshots can ask about the same process
            // before the first answer comes, and the app may have been given back since.
            auto it = m_throttled.find(id);
            if (!record || it == m_throttled.end()
                || std::find(it->second.pids.begin(), it->second.pids.end(), key.pid) != it->second.pids.end())
                return;
            // The record joins the list before the group is slowed, so a give-back that starts in
            // between covers it.
            if (std::find(it->second.slowings.begin(), it->second.slowings.end(), *record) == it->second.slowings.end()) {
                it->second.slowings.push_back(*record);
                save();
            }
            m_services.slowing.slow(*record, this, [this, id, key](Slowing::Outcome outcome) {
                auto it = m_throttled.find(id);
                if ((outcome != Slowing::Outcome::done && outcome != Slowing::Outcome::leftSlowed) || it == m_throttled.end()
                    || std::find(it->second.pids.begin(), it->second.pids.end(), key.pid) != it->second.pids.end())
                    return;
                // A process is listed only once its group has been slowed; one that failed stays
                // unlisted and is tried again at a later snapshot.
                it->second.pids.push_back(key.pid);
                it->second.starts.push_back(key.start);
                save();
                Q_EMIT throttledChanged();
            });
        });
    }
}

// Asks the platform to undo every slowing of one app and reports once. It leaves m_throttled
// alone: erasing the app, closing its entry and saving are up to the callbacks. Requests made
// while one is under way join it and get the same answer, so no group is given back twice in
// parallel. An app that is not slowed answers true.
void AppThrottler::giveBack(int32_t pid, std::function<void(bool)> done)
{
    auto flight = m_givingBack.find(pid);
    if (flight != m_givingBack.end()) {
        flight->second.push_back(std::move(done));
        return;
    }
    const auto it = m_throttled.find(pid);
    if (it == m_throttled.end()) {
        done(true);
        return;
    }
    m_givingBack[pid].push_back(std::move(done));
    // Copied because the last answer can come inside the loop below, and its callback may erase
    // the throttle that owns the list.
    const std::vector<Slowing::Record> records = it->second.slowings;
    auto tally = std::make_shared<Tally>();
    tally->waiting = int(records.size());
    tally->finished = [this, pid](bool ok) {
        // The callbacks are moved out and the flight closed before any of them runs, so one that
        // calls giveBack again starts afresh instead of joining a finished request.
        auto callbacks = std::move(m_givingBack[pid]);
        m_givingBack.erase(pid);
        for (auto& callback : callbacks)
            callback(ok);
    };
    if (records.empty()) {
        tally->waiting = 1;
        tally->answer(true);
        return;
    }
    for (const Slowing::Record& record : records)
        m_services.slowing.giveBack(record, this,
                                    [tally](Slowing::Outcome outcome) { tally->answer(outcome != Slowing::Outcome::failed); });
}

void AppThrottler::restore(int32_t pid, const std::optional<QString>& tag)
{
    if (!m_throttled.contains(pid))
        return;
    giveBack(pid, [this, pid, tag](bool ok) {
        // When several requests shared one give-back, the first callback erases the throttle and
        // the others find nothing. The entry is thus finished once, with the tag of whichever came
        // first.
        const auto it = m_throttled.find(pid);
        if (it == m_throttled.end())
            return;
        if (!ok) {
            // The app is still slowed: the throttle and its entry stay, and the next snapshot tries again.
            m_retry[pid] = tag;
            return;
        }
        const std::optional<QUuid> historyID = it->second.historyID;
        m_throttled.erase(it);
        m_retry.erase(pid);
        if (tag)
            m_services.history.finish(historyID, *tag);
        save();
        Q_EMIT throttledChanged();
    });
}

void AppThrottler::restore(int32_t pid, const std::optional<QString>& bundleID, bool byUser, const QObject* context,
                           std::function<void(Restored)> done)
{
    // The bundle ID must match as well as the pid, so that an old journal entry does not act on
    // another app that now has that pid.
    const auto it = m_throttled.find(pid);
    if (it == m_throttled.end() || it->second.bundleID != bundleID) {
        done(Restored::none);
        return;
    }
    QPointer<const QObject> alive(context);
    giveBack(pid, [this, pid, byUser, alive, done = std::move(done)](bool ok) {
        const auto it = m_throttled.find(pid);
        Restored outcome = Restored::restored; // given back meanwhile by another way
        if (!ok) {
            outcome = Restored::failed;
        } else if (it != m_throttled.end()) {
            // Without this the app, likely still busy, could be slowed again two snapshots later,
            // against the user's wish.
            if (byUser)
                m_spared.insert(pid, m_services.clock.now());
            const std::optional<QUuid> historyID = it->second.historyID;
            m_throttled.erase(it);
            m_retry.erase(pid);
            m_services.history.markUndone(historyID);
            save();
            Q_EMIT throttledChanged();
        }
        // The maps, the journal and the disk are updated even when the caller has gone; only its
        // answer is dropped.
        if (alive)
            done(outcome);
    });
}

void AppThrottler::undo(const HistoryEntry::Undo::RestoreSpeed& change, const QObject* context, UndoAnswer answer)
{
    restore(change.pid, change.bundleID, true, context, [answer = std::move(answer)](Restored outcome) {
        // `none` is answered as a success: the app already runs at the speed the undo was meant to
        // bring back.
        switch (outcome) {
        case Restored::restored: answer({true, std::nullopt, QStringLiteral("L'app a retrouvé sa vitesse")}); break;
        case Restored::none: answer({true, std::nullopt, QStringLiteral("L'app a déjà retrouvé sa vitesse")}); break;
        case Restored::failed: answer({false, std::nullopt, QStringLiteral("L'app n'a pas pu retrouver sa vitesse")}); break;
        }
    });
}

// True means that a give-back was asked for, not that it worked; its outcome is dropped here.
bool AppThrottler::restore(int32_t pid, const std::optional<QString>& bundleID, bool byUser)
{
    const auto it = m_throttled.find(pid);
    if (it == m_throttled.end() || it->second.bundleID != bundleID)
        return false;
    restore(pid, bundleID, byUser, this, [](Restored) { });
    return true;
}

void AppThrottler::restoreAll(const std::function<bool(const Throttle&)>& matches, std::function<void()> answered)
{
    // The pids are gathered first because the callbacks erase from m_throttled, and may do so at
    // once.
    std::vector<int32_t> chosen;
    for (const auto& [pid, t] : m_throttled) {
        if (!matches || matches(t))
            chosen.push_back(pid);
    }
    auto tally = std::make_shared<Tally>();
    // The extra one is this method's own answer, given at its very end. With two apps the count
    // starts at 3; if both answer at once it stops at 1, so leftovers can still be added before
    // the last answer ends it. With nothing to give back, that last answer alone runs `answered`.
    tally->waiting = int(chosen.size()) + 1;
    tally->finished = [answered = std::move(answered)](bool) {
        if (answered)
            answered();
    };
    for (int32_t pid : chosen) {
        giveBack(pid, [this, pid, tally](bool ok) {
            const auto it = m_throttled.find(pid);
            if (it != m_throttled.end()) {
                if (ok) {
                    const std::optional<QUuid> historyID = it->second.historyID;
                    m_throttled.erase(it);
                    m_retry.erase(pid);
                    m_services.history.finish(historyID, backTag);
                    save();
                    Q_EMIT throttledChanged();
                } else {
                    m_retry[pid] = backTag;
                }
            }
            tally->answer(ok);
        });
    }
    // Leftovers are touched only without a filter, since their apps have ended and a filter
    // concerns slowed apps.
    if (!matches) {
        // Groups left by apps that ended are given back too.
        // An answer may come at once and drop its leftover: the loop works on a copy.
        std::vector<int> serials;
        for (const auto& [serial, leftover] : m_leftovers)
            serials.push_back(serial);
        tally->waiting += int(serials.size());
        for (int serial : serials)
            giveBackLeftover(serial, [tally](bool ok) { tally->answer(ok); });
    }
    tally->answer(true);
}

void AppThrottler::restoreAllBeforeQuit(std::function<void()> done)
{
    // The last answer or the bound, whichever comes first, ends the wait; the other finds it ended.
    auto once = std::make_shared<std::function<void()>>(std::move(done));
    const auto finish = [once] {
        // Emptying the shared function before calling it makes a second arrival find nothing, so
        // `done` runs once.
        if (const std::function<void()> end = std::exchange(*once, {}))
            end();
    };
    // The bound is set first, so the quit goes on after `quitBound` even if an answer never comes.
    m_quitBoundWork = m_services.timers.after(quitBound, finish);
    restoreAll({}, finish);
}

void AppThrottler::forget(int32_t pid)
{
    const auto it = m_throttled.find(pid);
    if (it == m_throttled.end())
        return;
    Throttle t = it->second;
    m_throttled.erase(it);
    m_retry.erase(pid);
    m_services.history.finish(t.historyID, quitTag);
    // The app's group may outlive its main process: it gets its share back all the same.
    const int serial = ++m_leftoverSerial;
    // Kept under a serial and not the pid, which another app may already be using. Without
    // slowings there is nothing to keep, so a leftover always has at least one record for its
    // tally to wait on.
    if (!t.slowings.empty())
        m_leftovers[serial] = t;
    // Saved with the leftover in place before its give-back starts, so a crash in between still
    // leaves the record for the next launch.
    save();
    Q_EMIT throttledChanged();
    if (m_leftovers.contains(serial))
        giveBackLeftover(serial, [](bool) { });
}

void AppThrottler::giveBackLeftover(int serial, std::function<void(bool)> done)
{
    const auto it = m_leftovers.find(serial);
    // A leftover that is no longer there has been given back, so the answer is true. One being
    // given back by another call answers false, as its result is not known yet; that is no sign of
    // failure.
    if (it == m_leftovers.end() || m_leftoversInFlight.contains(serial)) {
        done(it == m_leftovers.end());
        return;
    }
    m_leftoversInFlight.insert(serial);
    auto tally = std::make_shared<Tally>();
    tally->waiting = int(it->second.slowings.size());
    tally->finished = [this, serial, done = std::move(done)](bool ok) {
        m_leftoversInFlight.erase(serial);
        // On failure the leftover stays in the map and on disk, and the next snapshot tries again.
        if (ok) {
            m_leftovers.erase(serial);
            save();
        }
        done(ok);
    };
    const std::vector<Slowing::Record> records = it->second.slowings; // answers may drop the leftover
    for (const Slowing::Record& record : records)
        m_services.slowing.giveBack(record, this,
                                    [tally](Slowing::Outcome outcome) { tally->answer(outcome != Slowing::Outcome::failed); });
}

void AppThrottler::retryGiveBacks()
{
    // Works on a copy, since restore may erase from m_retry or write to it while the loop runs.
    const auto retry = m_retry;
    for (const auto& [pid, tag] : retry)
        restore(pid, tag);
    std::vector<int> serials;
    for (const auto& [serial, leftover] : m_leftovers)
        serials.push_back(serial);
    for (int serial : serials)
        giveBackLeftover(serial, [](bool) { });
}

// Writes the whole state each time, from m_throttled, m_pending and m_leftovers together, so a
// caller only has to update the maps first. With all three empty the key is removed.
void AppThrottler::save()
{
    if (!m_isActive)
        return;
    // Slowings on their way and groups of ended apps are kept too: a crash now must still give them back.
    std::map<int32_t, Throttle> all = m_throttled;
    for (const auto& [id, pending] : m_pending) {
        Throttle t;
        t.pid = id;
        t.start = pending.app.startTime;
        t.bundleID = pending.app.bundleID;
        t.name = pending.app.name;
        t.reason = pending.reason;
        t.date = m_services.clock.now();
        // A process not prepared yet has no record and is left out; an app without any record is
        // not written at all, as it has nothing to undo.
        for (const auto& [key, record] : pending.processes) {
            if (!record)
                continue;
            t.pids.push_back(key.pid);
            t.starts.push_back(key.start);
            if (std::find(t.slowings.begin(), t.slowings.end(), *record) == t.slowings.end())
                t.slowings.push_back(*record);
        }
        if (!t.slowings.empty())
            all.emplace(id, t);
    }
    QByteArray data;
    if (!all.empty() || !m_leftovers.empty()) {
        QJsonArray list = QJsonDocument::fromJson(encode(all)).array();
        std::map<int32_t, Throttle> ended;
        // The negated serial only keeps the map's keys distinct: encode ignores the key and writes
        // the throttle's own pid. Two leftovers that had the same pid are therefore both stored.
        for (const auto& [serial, leftover] : m_leftovers)
            ended.emplace(-serial, leftover);
        for (const QJsonValue& v : QJsonDocument::fromJson(encode(ended)).array())
            list.append(v);
        data = QJsonDocument(list).toJson(QJsonDocument::Compact);
    }
    if (data.isEmpty())
        m_services.defaults.remove(throttledKey);
    else
        m_services.defaults.setData(throttledKey, data);
}

QByteArray AppThrottler::encode(const std::map<int32_t, Throttle>& throttles)
{
    QJsonArray list;
    for (const auto& [key, t] : throttles) {
        // Optional fields that are unset are left out rather than written as null, because decode
        // takes a key that is present but unreadable as an error.
        QJsonObject o;
        o.insert(QLatin1String("pid"), t.pid);
        if (t.bundleID)
            o.insert(QLatin1String("bundleID"), *t.bundleID);
        o.insert(QLatin1String("name"), t.name);
        QJsonArray pids;
        for (int32_t pid : t.pids)
            pids.append(pid);
        o.insert(QLatin1String("pids"), pids);
        o.insert(QLatin1String("reason"), reasonText(t.reason));
        o.insert(QLatin1String("date"), StoredRecords::encodeDate(t.date));
        if (t.historyID)
            o.insert(QLatin1String("historyID"), StoredRecords::encodeID(*t.historyID));
        o.insert(QLatin1String("start"), bigNumber(t.start));
        QJsonArray starts;
        for (uint64_t start : t.starts)
            starts.append(bigNumber(start));
        o.insert(QLatin1String("starts"), starts);
        QJsonArray slowings;
        for (const Slowing::Record& r : t.slowings) {
            QJsonObject s{{"group", r.group}, {"run", r.run}};
            if (r.share)
                s.insert(QLatin1String("share"), bigNumber(*r.share));
            slowings.append(s);
        }
        o.insert(QLatin1String("slowings"), slowings);
        list.append(o);
    }
    return QJsonDocument(list).toJson(QJsonDocument::Compact);
}

// Strict about the basic fields and lenient about what was added to them. A missing name or an
// unknown reason in one entry rejects the whole list, while a bad start time or slowing weakens
// only its own entry.
std::optional<std::vector<AppThrottler::Throttle>> AppThrottler::decode(const QByteArray& data)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    std::vector<Throttle> list;
    for (const QJsonValue& value : document.array()) {
        if (!value.isObject())
            return std::nullopt;
        const QJsonObject o = value.toObject();
        Throttle t;
        const QJsonValue pid = o.value(QLatin1String("pid"));
        const auto reason = reasonFromText(o.value(QLatin1String("reason")).toString());
        const auto date = StoredRecords::decodeDate(o.value(QLatin1String("date")));
        if (!pid.isDouble() || !o.value(QLatin1String("name")).isString() || !o.value(QLatin1String("pids")).isArray()
            || !reason || !date)
            return std::nullopt;
        t.pid = int32_t(pid.toInteger());
        t.name = o.value(QLatin1String("name")).toString();
        t.reason = *reason;
        t.date = *date;
        for (const QJsonValue& p : o.value(QLatin1String("pids")).toArray()) {
            if (!p.isDouble())
                return std::nullopt;
            t.pids.push_back(int32_t(p.toInteger()));
        }
        if (o.contains(QLatin1String("bundleID"))) {
            if (!o.value(QLatin1String("bundleID")).isString())
                return std::nullopt;
            t.bundleID = o.value(QLatin1String("bundleID")).toString();
        }
        if (o.contains(QLatin1String("historyID"))) {
            t.historyID = StoredRecords::decodeID(o.value(QLatin1String("historyID")));
            if (!t.historyID)
                return std::nullopt;
        }
        // The extra keys: a throttle without them (or with ones that do not read) names nothing to
        // give back for sure, and is left alone.
        t.start = readBigNumber(o.value(QLatin1String("start"))).value_or(0);
        for (const QJsonValue& s : o.value(QLatin1String("starts")).toArray()) {
            if (const auto start = readBigNumber(s))
                t.starts.push_back(*start);
        }
        // The lists are matched by index, so a gap would pair pids with the wrong start times:
        // three pids with one unreadable start leave two, and all are dropped.
        if (t.starts.size() != t.pids.size())
            t.starts.clear();
        for (const QJsonValue& s : o.value(QLatin1String("slowings")).toArray()) {
            const QJsonObject r = s.toObject();
            const QString group = r.value(QLatin1String("group")).toString();
            const QString run = r.value(QLatin1String("run")).toString();
            // Both are required to tell which group was slowed and in which run; without either,
            // the slowing is skipped and the rest of the entry is kept.
            if (group.isEmpty() || run.isEmpty())
                continue;
            Slowing::Record record{group, run, std::nullopt};
            // No share at all is a valid record. A share that is there but cannot be read drops
            // the slowing, since passing it on as absent would give back something other than what
            // was recorded.
            if (r.contains(QLatin1String("share"))) {
                record.share = readBigNumber(r.value(QLatin1String("share")));
                if (!record.share)
                    continue;
            }
            t.slowings.push_back(record);
        }
        list.push_back(t);
    }
    return list;
}
