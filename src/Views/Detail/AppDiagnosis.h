#pragma once

#include "Stores/AppThrottler.h"
#include "Stores/BrowserTabsStore.h"
#include "System/AppUsage.h"
#include "System/SystemMonitor.h"
#include "Views/Detail/DetailContent.h"

#include <QDateTime>
#include <QSet>

#include <optional>
#include <vector>

// The solutions of one running app: how it weighs on the machine (memory, processor, idle time, how
// long it has been open, slowing, protection, a browser's background tabs), and from that the chips,
// the explanation, one recommended action, the other options and the figures.
namespace AppDiagnosis {

// The browsers whose wordings speak of tabs (whether their tabs can be read is another matter).
[[nodiscard]] const QSet<QString>& browsers();

enum class Recommendation { unprotect, quit, quitAndReopen, leaveOpen };

struct Inputs {
    AppUsage usage;
    uint64_t memoryTotal = 0;
    std::optional<AppThrottler::Reason> slowed;
    std::optional<BrowserTabsStore::Info> reading; // the tab reading of the app's bundle identifier
    qint64 backgroundTabs = 0;
    bool tabsBusy = false;
    std::optional<QString> tabNote;
    bool working = false;
    QDateTime now;
    std::vector<SystemMonitor::AppPoint> history;           // the app's own, oldest first
    std::vector<SystemMonitor::HistoryPoint> machineHistory; // the machine's, with the dates
};

struct Measures {
    double share = 0;
    bool memoryHeavy = false;
    bool processorHeavy = false;
    double idle = 0;
    bool longIdle = false;
    std::optional<double> openFor;
    bool longOpen = false;
    bool browser = false;
    bool tabCapable = false;
    std::optional<qint64> tabCount; // known only with a granted reading
};

[[nodiscard]] Measures measure(const Inputs& in);
[[nodiscard]] Recommendation recommend(const Measures& m, bool isProtected);
[[nodiscard]] DetailContent make(const Inputs& in);

// The page of an app that no longer runs; `image` is the installed app's icon, when found.
[[nodiscard]] DetailContent gone(const QString& name, const QString& originTitle, const QIcon& image);

} // namespace AppDiagnosis
