#pragma once

#include <QString>

#include <optional>

// Tells which of the known video-call and capture apps an installed app is, by the identifier the
// app tables of the program use for it (the system's own identifiers are not the same everywhere).
class CallApps {
public:
    virtual ~CallApps() = default;

    // The table identifier this app stands for; none when it is not a known call app.
    [[nodiscard]] virtual std::optional<QString> tableIdentifier(const QString& bundleID) const = 0;
};
