/*
 * Adds up what processes use per owner and turns the sums into rows, heaviest first. attribute()
 * indexes the accepted running apps by pid and by bundle path, passes over the samples once,
 * charging each to at most one app or background task, then builds and sorts the rows. The helpers
 * keep no state between calls. The context must stay alive and unchanged during the call, because
 * the candidates point into its app list. The owner lookup comes before the task lookup, so an
 * app's process never counts as a task.
 */
#include "System/ProcessAttribution.h"

#include "System/BackgroundTasks.h"

#include <QDir>

#include <algorithm>

namespace {

// Totals for one candidate app; pids and starts grow together, so entry i of both describes the
// same process.
struct AppSums {
    double cpu = 0;
    uint64_t memory = 0;
    double energy = 0;
    bool preventsSleep = false;
    std::vector<int32_t> pids;
    std::vector<uint64_t> starts;
};

// Totals for one task; order records when it was first met, since the hash holding these has no
// order of its own.
struct TaskSums {
    int32_t firstPID = 0;
    uint64_t firstStart = 0;
    double cpu = 0;
    uint64_t memory = 0;
    int order = 0;
};

bool isCandidate(const RunningApplication& app, const ProcessAttribution::Context& ctx)
{
    if (app.activationPolicy == RunningApplication::ActivationPolicy::prohibited || app.pid == ctx.ownPID)
        return false;
    if (app.bundleID == ctx.ownBundleID && (app.bundleID || !ctx.ownBundleID))
        return false;
    return !ProcessAttribution::ignoredBundleIDs().contains(app.bundleID.value_or(QString()));
}

// An auxiliary program anywhere inside an app bundle, even a nested one, belongs to the outermost app.
QString outermostBundle(const QString& path)
{
    const qsizetype at = path.indexOf(QLatin1String(".app/"));
    return at < 0 ? QString() : path.left(at) + QLatin1String(".app");
}

// Seconds since the app was last in front, and none for an active app. Without a recorded time,
// counting starts at the later of launch and ctx.startDate: launched at 9:00 with a start date of
// 10:00, it has been idle 300 seconds at 10:05.
std::optional<double> idleFor(const RunningApplication& app, const QDateTime& date,
                              const ProcessAttribution::Context& ctx)
{
    if (app.isActive)
        return std::nullopt;
    QDateTime reference;
    if (ctx.lastActive && ctx.lastActive->contains({app.pid, app.startTime}))
        reference = ctx.lastActive->at({app.pid, app.startTime});
    else
        reference = std::max(app.launchDate.value_or(ctx.startDate), ctx.startDate);
    return reference.msecsTo(date) / 1000.0;
}

// The table's wording comes first, then a general note for accessory apps under com.apple. Having
// a note is also what makes appRow() mark the row as system, which keeps it out of the quit
// suggestions, so a new table entry changes more than a text.
std::optional<QString> systemNote(const RunningApplication& app)
{
    if (app.bundleID) {
        const auto found = ProcessAttribution::systemApps().constFind(*app.bundleID);
        if (found != ProcessAttribution::systemApps().cend())
            return *found;
    }
    if (app.activationPolicy == RunningApplication::ActivationPolicy::accessory && app.bundleID
        && app.bundleID->startsWith(QLatin1String("com.apple.")))
        return QStringLiteral("Service du système");
    return std::nullopt;
}

// Tries three links in turn: the sample's own pid, the pid responsible for it, then the bundle its
// path lies in. A helper at /Applications/A.app/Contents/B.app/b with neither pid known is looked
// up as /Applications/A.app.
std::optional<qsizetype> findOwner(const ProcessSample& sample, const QHash<int32_t, qsizetype>& byPID,
                                   const QHash<QString, qsizetype>& byPath)
{
    if (const auto it = byPID.constFind(sample.pid); it != byPID.cend())
        return *it;
    if (const auto it = byPID.constFind(sample.responsiblePID); it != byPID.cend())
        return *it;
    const QString bundle = outermostBundle(sample.path);
    // Both sides of this lookup go through cleanPath, so a trailing or doubled slash does not hide
    // a match.
    if (const auto it = byPath.constFind(QDir::cleanPath(bundle)); !bundle.isEmpty() && it != byPath.cend())
        return *it;
    return std::nullopt;
}

} // namespace

const QSet<QString>& ProcessAttribution::ignoredBundleIDs()
{
    static const QSet<QString> ids = {QStringLiteral("com.apple.dock")};
    return ids;
}

const QHash<QString, QString>& ProcessAttribution::systemApps()
{
    static const QHash<QString, QString> notes = {
        {QStringLiteral("com.apple.finder"), QStringLiteral("Fenêtres et fichiers (système)")},
        {QStringLiteral("com.apple.controlcenter"), QStringLiteral("Centre de contrôle (système)")},
        {QStringLiteral("com.apple.notificationcenterui"), QStringLiteral("Notifications (système)")},
        {QStringLiteral("com.apple.Spotlight"), QStringLiteral("Recherche (système)")},
        {QStringLiteral("com.apple.systemuiserver"), QStringLiteral("Barre des menus (système)")},
        {QStringLiteral("com.apple.TextInputMenuAgent"), QStringLiteral("Saisie au clavier (système)")},
    };
    return notes;
}

namespace {

// The row of an app: its own facts and the sums of its processes.
AppUsage appRow(const RunningApplication& app, const AppSums& s, const QDateTime& date,
                const ProcessAttribution::Context& ctx)
{
    AppUsage row;
    row.id = app.pid;
    row.startTime = app.startTime;
    row.name = app.localizedName.value_or(QStringLiteral("Application"));
    row.bundleID = app.bundleID;
    if (ctx.icon)
        row.icon = ctx.icon(app);
    row.systemNote = systemNote(app);
    row.kind = row.systemNote ? AppUsage::Kind::system : AppUsage::Kind::app;
    row.isProtected = app.bundleID && ctx.isProtected && ctx.isProtected(*app.bundleID);
    row.cpu = std::min(s.cpu, 100.0);
    row.memory = s.memory;
    row.idleFor = idleFor(app, date, ctx);
    row.runningApp = app;
    row.isMenuBarApp = app.activationPolicy == RunningApplication::ActivationPolicy::accessory;
    row.energy = s.energy;
    row.preventsSleep = s.preventsSleep;
    row.pids = s.pids;
    row.starts = s.starts;
    return row;
}

// The row of a background task, named after it, on its first process.
AppUsage taskRow(const QString& name, const TaskSums& t)
{
    // Only the first process identifies the row; pids, starts and energy stay as AppUsage sets
    // them, even when several processes share the task.
    AppUsage row;
    row.id = t.firstPID;
    row.startTime = t.firstStart;
    row.name = name;
    row.kind = AppUsage::Kind::background;
    row.cpu = std::min(t.cpu, 100.0);
    row.memory = t.memory;
    row.systemNote = BackgroundTasks::notes().contains(name) ? std::optional(BackgroundTasks::notes().value(name))
                                                              : std::nullopt;
    return row;
}

} // namespace

std::vector<AppUsage> ProcessAttribution::attribute(const std::vector<ProcessSample>& samples, uint64_t memoryTotal,
                                                    const QDateTime& date, const QSet<int32_t>& sleepPreventers,
                                                    const Context& ctx)
{
    std::vector<const RunningApplication*> candidates;
    QHash<int32_t, qsizetype> byPID;
    QHash<QString, qsizetype> byPath;
    for (const RunningApplication& app : ctx.runningApps) {
        if (!isCandidate(app, ctx))
            continue;
        // Taken before the push, so it is the app's place in candidates and later in sums.
        const auto index = qsizetype(candidates.size());
        candidates.push_back(&app);
        byPID.insert(app.pid, index);
        // An app without a bundle path can own processes by pid only. When two apps share a path,
        // the later one in the list takes it.
        if (!app.bundlePath.isEmpty())
            byPath.insert(QDir::cleanPath(app.bundlePath), index);
    }

    std::vector<AppSums> sums(candidates.size());
    QHash<QString, TaskSums> tasks;
    for (const ProcessSample& sample : samples) {
        // Skipped before any lookup, so the app's own process is charged to no row.
        if (sample.pid == ctx.ownPID)
            continue;
        const std::optional<qsizetype> owner = findOwner(sample, byPID, byPath);
        if (owner) {
            AppSums& s = sums[size_t(*owner)];
            s.cpu += sample.cpu;
            s.memory += sample.memory;
            s.energy += sample.energy;
            s.pids.push_back(sample.pid);
            s.starts.push_back(sample.startTime);
            s.preventsSleep = s.preventsSleep || sleepPreventers.contains(sample.pid);
            continue;
        }
        // Only what the system says a process stands for names a task: a process of another
        // system that merely shares a daemon's name is not that daemon.
        if (!sample.standsFor)
            continue;
        const auto task = BackgroundTasks::names().constFind(*sample.standsFor);
        if (task == BackgroundTasks::names().cend())
            continue;
        auto it = tasks.find(*task);
        // The size is read before the insertion, so the first task gets order 0 and the next one
        // 1.
        if (it == tasks.end()) // the first process met names the task's row
            it = tasks.insert(*task, TaskSums{sample.pid, sample.startTime, 0, 0, int(tasks.size())});
        it->cpu += sample.cpu;
        it->memory += sample.memory;
    }

    std::vector<AppUsage> rows;
    rows.reserve(candidates.size() + size_t(tasks.size()));
    for (size_t i = 0; i < candidates.size(); ++i) {
        const AppSums& s = sums[i];
        if (s.pids.empty())
            continue;
        rows.push_back(appRow(*candidates[i], s, date, ctx));
    }

    // The hash gives its tasks in arbitrary order. Sorting by order brings back the order they
    // were met in, which the final stable sort keeps for rows of equal weight.
    std::vector<std::pair<QString, TaskSums>> taskRows(tasks.keyValueBegin(), tasks.keyValueEnd());
    std::sort(taskRows.begin(), taskRows.end(), [](const auto& a, const auto& b) { return a.second.order < b.second.order; });
    for (const auto& [name, t] : taskRows)
        rows.push_back(taskRow(name, t));

    // Rows weigh processor share plus memory share: 50 percent and 4 GB of 16 GB give 0.5 + 0.25 =
    // 0.75. A total of zero becomes 1 to avoid dividing by zero.
    const double total = memoryTotal == 0 ? 1 : double(memoryTotal);
    const auto weight = [total](const AppUsage& r) { return r.cpu / 100 + double(r.memory) / total; };
    std::stable_sort(rows.begin(), rows.end(),
                     [&](const AppUsage& a, const AppUsage& b) { return weight(a) > weight(b); });
    return rows;
}
