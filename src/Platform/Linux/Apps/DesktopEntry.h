#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

// A freedesktop desktop entry file: groups of Key=Value lines, with localized keys (Name[fr]) and
// the format's escapes. Malformed lines are skipped rather than failing the whole file, as the
// desktops that read these files do.
class DesktopEntry {
public:
    static constexpr QLatin1StringView mainGroup{"Desktop Entry"};

    [[nodiscard]] static DesktopEntry parse(const QByteArray& text);
    // Empty when the file cannot be read.
    [[nodiscard]] static std::optional<DesktopEntry> read(const QString& path);

    [[nodiscard]] bool hasGroup(const QString& group) const { return m_groups.contains(group); }
    // A string value with its escapes (\s \n \t \r \\) resolved; empty when the key is absent.
    [[nodiscard]] std::optional<QString> value(const QString& key, const QString& group = mainGroup) const;
    // The value for the locale ("fr_FR.UTF-8@euro" tries fr_FR@euro, fr_FR, fr@euro, fr), else the
    // unlocalized one.
    [[nodiscard]] std::optional<QString> localizedValue(const QString& key, const QString& locale,
                                                        const QString& group = mainGroup) const;
    // Only the literal "true" is true.
    [[nodiscard]] bool boolean(const QString& key, const QString& group = mainGroup) const;
    // A ';'-separated list; "\;" is a semicolon inside an item.
    [[nodiscard]] QStringList list(const QString& key, const QString& group = mainGroup) const;

    // The words of an Exec value (already read through value()): blanks separate them, double
    // quotes group them, and inside quotes a backslash keeps the next " ` $ or \ literally.
    // Field codes (%f, %U...) are left in place.
    [[nodiscard]] static QStringList execArguments(const QString& exec);

private:
    using Group = QHash<QString, QString>; // key (with its [locale]) -> raw value
    [[nodiscard]] const QString* raw(const QString& key, const QString& group) const;

    QHash<QString, Group> m_groups;
};
