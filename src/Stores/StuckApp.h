#pragma once

#include "Platform/RunningApplication.h"

#include <QDateTime>
#include <QIcon>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <optional>

// The app the stuck-app dialog offers to handle: one showing, with why it is shown.
struct StuckApp {
    enum class Reason { notResponding, unsavedWork };

    QUuid id = QUuid::createUuid(); // new for each showing
    Reason reason = Reason::notResponding;
    QString name;
    QIcon icon;
    std::optional<RunningApplication> app;
    QDateTime since;  // first seen unresponsive, else when the quit did not complete
    int64_t memory = 0; // bytes; only a handed-over app carries its figure
    std::optional<QDateTime> recheckAt; // while a wait chosen by the user runs
};
