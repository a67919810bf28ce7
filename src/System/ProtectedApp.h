#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QString>

#include <optional>
#include <vector>

// An app no relief action may touch, as the settings keep it.
struct ProtectedApp {
    QString bundleID;
    QString name;
    std::optional<QString> path; // where the app was found

    bool operator==(const ProtectedApp&) const = default;

    // What a stored list holds: the entries that read, and the stored values that did not, so that
    // writing the list back never drops what another version of the app wrote.
    struct Decoded {
        std::vector<ProtectedApp> apps;
        QJsonArray unreadable;
    };
    // None when the data is not a JSON array at all.
    [[nodiscard]] static std::optional<Decoded> decodeList(const QByteArray& data);
    [[nodiscard]] static QByteArray encodeList(const std::vector<ProtectedApp>& apps,
                                               const QJsonArray& unreadable = {});
};
