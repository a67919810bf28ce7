#pragma once

#include <QDateTime>

#include <optional>

// The machine's backup tool, as far as its settings tell.
class BackupTool {
public:
    struct State {
        bool configured = false;
        std::optional<bool> automatic;
        std::optional<QDateTime> last; // none when not told or not believable

        bool operator==(const State&) const = default;
    };

    virtual ~BackupTool() = default;

    // None when the tool's settings cannot be read at all. May block: workers only.
    [[nodiscard]] virtual std::optional<State> read() = 0;
};
