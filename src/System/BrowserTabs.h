#pragma once

#include "Platform/Scripting.h"

#include <QHash>
#include <QtGlobal>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// Talks to web browsers by script: which ones can be driven and in which dialect, their permission,
// their open tabs, closing chosen tabs, and a Chromium browser's memory-saver page. The scripts and
// the line format of their output are the wire format with the browsers. Every call blocks: workers.
class BrowserTabs {
public:
    enum class Kind { chromium, safari };
    using Permission = Scripting::Permission;

    struct Tab {
        qint64 window = 0; // 1-based, as the listing script counts windows
        qint64 index = 0;  // 1-based position in its window
        bool active = false;
        QString url;
        QString title;

        bool operator==(const Tab&) const = default;

        [[nodiscard]] QJsonObject toJson() const;
        [[nodiscard]] static std::optional<Tab> fromJson(const QJsonObject& object);
    };

    static constexpr double scriptLimit = 12; // seconds

    explicit BrowserTabs(Scripting& scripting);

    [[nodiscard]] static const QHash<QString, Kind>& supported();

    [[nodiscard]] Permission permission(const QString& bundleID, bool ask);
    [[nodiscard]] std::optional<std::vector<Tab>> list(const QString& bundleID);
    [[nodiscard]] std::optional<qint64> close(const QString& bundleID, const QStringList& urls);
    [[nodiscard]] bool openMemorySaver(const QString& bundleID);

    // The wire format, exposed for the tests.
    [[nodiscard]] static QString listingScript(const QString& bundleID, Kind kind);
    [[nodiscard]] static QString closingScript(const QString& bundleID, Kind kind, const QStringList& urls);
    [[nodiscard]] static QString memorySaverScript(const QString& bundleID);
    [[nodiscard]] static QString targetList(const QStringList& urls);
    [[nodiscard]] static std::optional<Tab> parseLine(const QString& line);
    [[nodiscard]] static std::vector<Tab> parseListing(const QString& output);
    // A decimal integer: an optional sign and digits, nothing else, within 64 bits.
    [[nodiscard]] static std::optional<qint64> parseInteger(const QString& text);

private:
    Scripting& m_scripting;
};
