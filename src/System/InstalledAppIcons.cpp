/*
 * Chooses app locations and turns them into icons in two stages. pick() copies the snapshot and
 * the app's own identifier on the calling thread, then a worker runs paths(), where the running
 * apps are listed and files are checked. The icons are loaded on a later turn tied to the context.
 * paths() receives everything it needs as arguments, including the existence test.
 */
#include "System/InstalledAppIcons.h"

#include "Core/LaterTurn.h"
#include "Platform/Apps.h"
#include "System/SystemMonitor.h"

#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

const QStringList& InstalledAppIcons::fallbackPaths()
{
    static const QStringList paths{
        QStringLiteral("/Applications/Safari.app"),           QStringLiteral("/System/Applications/Mail.app"),
        QStringLiteral("/System/Applications/Photos.app"),    QStringLiteral("/System/Applications/Messages.app"),
        QStringLiteral("/System/Applications/Music.app"),     QStringLiteral("/System/Applications/Calendar.app"),
        QStringLiteral("/System/Applications/Notes.app"),
    };
    return paths;
}

QStringList InstalledAppIcons::paths(int count, const std::optional<SystemSnapshot>& snapshot,
                                     const std::vector<RunningApplication>& running, const std::optional<QString>& own,
                                     const std::function<bool(const QString&)>& exists)
{
    QStringList list;
    // The one gate for all three sources. The existence test comes last, so no file is looked up
    // once the list is full or for a path already in it.
    const auto add = [&](const QString& path) {
        if (list.size() < count && !path.isEmpty() && !list.contains(path) && exists(path))
            list.append(path);
    };

    std::vector<AppUsage> candidates;
    if (snapshot) {
        for (const AppUsage& app : snapshot->apps) {
            if (app.kind == AppUsage::Kind::app && app.bundleID != own)
                candidates.push_back(app);
        }
    }
    // Stable, so apps using equal memory keep the snapshot's order.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const AppUsage& a, const AppUsage& b) { return a.memory > b.memory; });
    for (const AppUsage& app : candidates) {
        if (app.runningApp)
            add(app.runningApp->bundlePath);
    }
    for (const RunningApplication& app : running) {
        // The test for a missing identifier must come before the last one, which dereferences it.
        if (app.activationPolicy != RunningApplication::ActivationPolicy::regular || !app.bundleID
            || app.bundleID == own || *app.bundleID == QLatin1String("com.apple.finder"))
            continue;
        add(app.bundlePath);
    }
    // Fills only the places left: with a count of 5 and two apps found, the first three of these
    // that exist and are not yet listed.
    for (const QString& path : fallbackPaths())
        add(path);
    return list;
}

void InstalledAppIcons::pick(int count, const SystemMonitor& monitor, Apps& apps, const QObject* context,
                             std::function<void(QList<QIcon>)> done)
{
    const std::optional<SystemSnapshot> snapshot = monitor.snapshot();
    const std::optional<QString> own = apps.ownBundleIdentifier();
    // `apps` is captured by reference and used again when the icons load, so it must outlive both
    // steps.
    const auto listing = QtConcurrent::run([&apps, count, snapshot, own] {
        return paths(count, snapshot, apps.runningApplications(), own,
                     [&apps](const QString& path) { return apps.fileExists(path); });
    });
    takeOnLaterTurn(listing, context, [&apps, done = std::move(done)](const QStringList& found) {
        QList<QIcon> icons;
        for (const QString& path : found)
            icons.append(apps.iconForFile(path));
        done(icons);
    });
}
