#pragma once

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>

// One notice of the inbox: a condition worth the user's attention later.
struct InboxItem {
    // The text of each kind is its name, in the stored notices and in the cool-down times.
    enum class Kind { slowdown, startup, disk, battery, health, heat };

    QUuid id = QUuid::createUuid();
    QDateTime date;
    Kind kind = Kind::slowdown;
    QString title;
    QString body;
    bool read = false;

    bool operator==(const InboxItem&) const = default;

    [[nodiscard]] static QString kindText(Kind kind);
    [[nodiscard]] static std::optional<Kind> kindFromText(const QString& text);
};
