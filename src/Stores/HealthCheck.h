#pragma once

#include <QString>

#include <optional>

// One finding of a health pass. A list holds at most one check of each kind, in kind order.
struct HealthCheck {
    // Declaration order is the order of the list.
    enum class Kind { disk, backup, restart, heat, cooling, battery, system, display, desktop };
    // Ordered by severity; only a failing disk is important.
    enum class Status { unknown = 0, ok = 1, tip = 2, warn = 3, important = 4 };
    enum class Action { openBackups, openSoftwareUpdate, openBatterySettings, batteryScreen, openDisplaySettings };

    Kind kind = Kind::disk;
    QString title;
    Status status = Status::unknown;
    QString headline;
    QString message;
    std::optional<Action> action;

    bool operator==(const HealthCheck&) const = default;

    // The kind's name, as the code names it ("disk", "backup", ...).
    [[nodiscard]] static QString kindText(Kind kind);
};
