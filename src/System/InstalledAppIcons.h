#pragma once

#include "Platform/RunningApplication.h"
#include "System/SystemSnapshot.h"

#include <QIcon>
#include <QList>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class Apps;
class QObject;
class SystemMonitor;

// Icons of the user's own apps for the first-run fan: the heaviest running apps first, then the other
// regular running apps, then a fixed list of common ones, each app once, only where it still exists.
class InstalledAppIcons {
public:
    InstalledAppIcons() = delete;

    [[nodiscard]] static const QStringList& fallbackPaths();

    // The ordered app locations, at most `count`.
    [[nodiscard]] static QStringList paths(int count, const std::optional<SystemSnapshot>& snapshot,
                                           const std::vector<RunningApplication>& running,
                                           const std::optional<QString>& own,
                                           const std::function<bool(const QString&)>& exists);

    // Lists the running apps on a worker, then loads at most `count` icons on the main thread and
    // hands them to `done` while `context` lives.
    static void pick(int count, const SystemMonitor& monitor, Apps& apps, const QObject* context,
                     std::function<void(QList<QIcon>)> done);
};
