#pragma once

#include <QColor>
#include <QString>

#include <optional>

// The short texts tilted around the subject's icon: two on the left, the memory figure with its
// gradient dot and a coloured state on the right. Each may be absent.
struct StageChips {
    struct State {
        QString text;
        QColor fill;
        QColor ink;

        bool operator==(const State&) const = default;
    };

    std::optional<QString> leftTop;
    std::optional<QString> leftBottom;
    std::optional<QString> memory;
    bool memoryWarm = false;
    std::optional<State> state;

    bool operator==(const StageChips&) const = default;
};
