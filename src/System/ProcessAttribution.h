#pragma once

#include "Platform/ProcessKey.h"
#include "Platform/RunningApplication.h"
#include "System/AppUsage.h"
#include "System/ProcessSample.h"

#include <QDateTime>
#include <QHash>
#include <QSet>

#include <functional>
#include <unordered_map>
#include <vector>

// Groups the processes of one sample into rows: one per running app of the user with every process
// that belongs to it, and one per background task or system item the platform names (ProcessSample::role).
// Processes that belong to none are dropped.
class ProcessAttribution {
public:
    struct Context {
        int32_t ownPID = 0;
        std::optional<QString> ownBundleID;
        std::vector<RunningApplication> runningApps; // in the order the system lists them
        // When each app last came to the front, by pid and start time.
        const std::unordered_map<ProcessKey, QDateTime, ProcessKey::Hash>* lastActive = nullptr;
        QDateTime startDate;
        std::function<bool(const QString& bundleID)> isProtected;
        std::function<QIcon(const RunningApplication&)> icon;
    };

    [[nodiscard]] static std::vector<AppUsage> attribute(const std::vector<ProcessSample>& samples,
                                                         uint64_t memoryTotal, const QDateTime& date,
                                                         const QSet<int32_t>& sleepPreventers,
                                                         const Context& context);

    [[nodiscard]] static const QSet<QString>& ignoredBundleIDs();
    [[nodiscard]] static const QHash<QString, QString>& systemApps();
};
