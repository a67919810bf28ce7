#pragma once

#include "Stores/DetailTarget.h"
#include "System/AppUsage.h"
#include "System/SystemMonitor.h"
#include "Views/Detail/DetailContent.h"

#include <optional>
#include <vector>

// A part of the system the app never touches: what it is, what the user can do about it, its recent
// processor use and a few figures. Offers no action.
namespace SystemItemModel {

// What the built-in table says of an item.
struct Info {
    QString explanation;
    std::vector<DetailContent::Advice> advice;

    bool operator==(const Info&) const = default;
};

// The entry chosen by the item's name: the file indexers, the sync services, the desktop, or any other.
[[nodiscard]] Info info(const QString& name);

struct Inputs {
    DetailTarget target;
    std::optional<AppUsage> usage;
    std::vector<SystemMonitor::AppPoint> history;
    std::vector<SystemMonitor::HistoryPoint> machineHistory;
};

[[nodiscard]] DetailContent make(const Inputs& in);

} // namespace SystemItemModel
