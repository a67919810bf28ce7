#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

// One login item as the desktop lists it, with the one JSON form used wherever it is stored (the
// remembered switched-off items and the journal's startup items).
struct LoginItemInfo {
    QString name;
    QString path;
    bool hidden = false;

    bool operator==(const LoginItemInfo&) const = default;

    // {"name": string, "path": string, "hidden": boolean}; nothing else is written.
    [[nodiscard]] QJsonObject toJson() const;
    // All three members are required with their types; other members are ignored.
    [[nodiscard]] static std::optional<LoginItemInfo> fromJson(const QJsonValue& value);
};
