#pragma once

#include <QHashFunctions>
#include <QString>

#include <cstdint>
#include <optional>

// One file or folder a category offers to free; identified by its path.
struct CleanItem {
    QString url; // the absolute path; the item's identity and the key of the selection
    QString name;
    int64_t size = 0; // allocated bytes
    QString detail;
    bool preselected = false;
    std::optional<QString> warning;
    std::optional<QString> badge;
    std::optional<QString> appPath; // the app whose cache this is; its icon is drawn

    [[nodiscard]] const QString& id() const { return url; }
    bool operator==(const CleanItem&) const = default;
};
