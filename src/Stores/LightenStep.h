#pragma once

#include "Platform/RunningApplication.h"

#include <QIcon>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <optional>

// One app of a relief session, from the suggestion it was made of.
struct LightenStep {
    enum class State { pending, running, waiting, done, refused, reopened };

    static constexpr double idleThreshold = 1800; // seconds unused before the notes say so

    int32_t id = 0; // the app's process id
    QString name;
    QIcon icon;
    std::optional<QString> bundleURL; // where to reopen it from
    uint64_t memory = 0;
    std::optional<double> idleFor;
    std::optional<RunningApplication> app;
    State state = State::pending;
    std::optional<QUuid> historyID;

    // The relief screen's line under the app.
    [[nodiscard]] QString note() const;
    // The result screen's line, also the journal entry's detail.
    [[nodiscard]] QString resultNote() const;

private:
    [[nodiscard]] bool isIdle() const { return idleFor && *idleFor >= idleThreshold; }
};
