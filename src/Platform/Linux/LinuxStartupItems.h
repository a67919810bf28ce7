#pragma once

#include "Platform/StartupItems.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// Login items are the desktop's autostart entries: the user's folder first, then the system's, the
// first folder holding a file name deciding for it. Switching one writes only in the user's folder.
// The session's service units are not read here yet: no agents are listed and none is switched.
class LinuxStartupItems final : public StartupItems {
public:
    struct Roots {
        QString configHome;        // $XDG_CONFIG_HOME
        QStringList configDirs;    // $XDG_CONFIG_DIRS
        QStringList dataDirs;      // $XDG_DATA_HOME then $XDG_DATA_DIRS, where application entries live
        QStringList desktops;      // the names of $XDG_CURRENT_DESKTOP
        QString executable;        // the running program, for the own entry's Exec
        QByteArray ownEntry;       // the app's own desktop entry, as installed
    };

    static inline const QString ownFileName = QStringLiteral("sorvel.desktop");

    explicit LinuxStartupItems(Roots roots);

    std::vector<AgentRecord> agentRecords() override { return {}; }
    QSet<QString> disabledLabels() override { return {}; }
    bool programExists(const QString& path) override;
    std::optional<QString> applicationFor(const QString&) override { return std::nullopt; }
    std::optional<std::vector<LoginItemInfo>> loginItems() override;
    QString appLocation(const QString& path) override;
    bool loginItemsNeedPermission() override { return false; }
    bool openAutomationSettings() override { return false; }
    bool setLabelEnabled(const QString&, bool) override { return false; }
    bool setLoginItemEnabled(const LoginItemInfo& item, bool enabled) override;
    OwnStatus ownItemStatus() override;
    std::optional<QString> setOwnItem(bool enabled) override;

    // The Exec value that starts `program` with no argument: quoted by the Exec rules, then escaped
    // as a desktop entry value.
    [[nodiscard]] static QString execValue(const QString& program);

private:
    [[nodiscard]] QString userFolder() const;
    [[nodiscard]] QStringList folders() const;
    // The file deciding for that name; none when no folder holds one.
    [[nodiscard]] std::optional<QString> deciding(const QString& fileName) const;
    [[nodiscard]] bool opens(const QString& path) const;
    // The name when `path` is exactly <an autostart folder>/<name>.desktop; none otherwise.
    [[nodiscard]] std::optional<QString> entryName(const QString& path) const;
    [[nodiscard]] std::optional<QString> writeOverride(const QString& name, const QByteArray& text, bool replace) const;
    [[nodiscard]] static std::optional<QString> writeInPlace(const QString& path, const QByteArray& text);

    Roots m_roots;
};
