#pragma once

#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

// A short message shown at the bottom of the main window, with an optional button.
struct Toast {
    QUuid id = QUuid::createUuid(); // each toast is its own, even with the same text
    QString text;
    std::optional<QString> actionLabel; // no button when none
    std::function<void()> action;       // what the button does; may be empty
    double duration = 4;                // seconds on show
};
