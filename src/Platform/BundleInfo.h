#pragma once

#include <QString>

#include <optional>

// The information values the program carries about itself (its minimum system, ...).
class BundleInfo {
public:
    virtual ~BundleInfo() = default;

    // The value under that key when it is a text; none when it is missing or of another type.
    [[nodiscard]] virtual std::optional<QString> string(const QString& key) const = 0;

    // This program's own values.
    [[nodiscard]] static const BundleInfo& main();
};
