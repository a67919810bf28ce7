#pragma once

#include "Platform/Linux/Services/SystemdUnitFiles.h"
#include "Platform/StartupItems.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>
#include <optional>

class DesktopEntry;
class DesktopEntryIndex;

// Login items are the desktop's autostart entries: the user's folder first, then the system's, the
// first folder holding a file name deciding for it. Switching one writes only in the user's folder.
// Agents are the service units the user's systemd manager starts with the session: the user's own and
// the administrator's, and the distribution's ones only when the user alone enabled them. Switching one
// goes through the manager, for this user only: disabled, or masked in the user's folder when the
// administrator's links keep it enabled (never a distribution unit). Nothing is started or stopped.
class LinuxStartupItems final : public StartupItems {
public:
    struct Roots {
        QString configHome;        // $XDG_CONFIG_HOME
        QStringList configDirs;    // $XDG_CONFIG_DIRS
        QStringList dataDirs;      // $XDG_DATA_HOME then $XDG_DATA_DIRS, where application entries live
        QStringList desktops;      // the names of $XDG_CURRENT_DESKTOP
        QString executable;        // the running program, for the own entry's Exec
        QByteArray ownEntry;       // the app's own desktop entry, as installed
        QString dataHome = {};                    // $XDG_DATA_HOME, the user's other unit folder
        QStringList distributionUnitDirs = {};    // where the distribution's own units live
        QStringList runtimeUnitDirs = {};         // run-time, transient and generated units live beneath these
        std::optional<SystemdUnitFiles> units = {}; // the user's manager; none: no agents

        // This user's folders and session, the session bus's manager, calls bounded at 5 s.
        [[nodiscard]] static Roots fromEnvironment(const QString& executable, const QByteArray& ownEntry);
    };

    static inline const QString ownFileName = QStringLiteral("sorvel.desktop");

    explicit LinuxStartupItems(Roots roots);
    ~LinuxStartupItems() override;

    std::vector<AgentRecord> agentRecords() override;
    QSet<QString> disabledLabels() override;
    bool programExists(const QString& path) override;
    std::optional<QString> applicationFor(const QString& identifier) override;
    std::optional<std::vector<LoginItemInfo>> loginItems() override;
    QString appLocation(const QString& path) override;
    bool loginItemsNeedPermission() override { return false; }
    bool openAutomationSettings() override { return false; }
    bool setLabelEnabled(const QString& label, bool enabled) override;
    bool setLoginItemEnabled(const LoginItemInfo& item, bool enabled) override;
    OwnStatus ownItemStatus() override;
    std::optional<QString> setOwnItem(bool enabled) override;

    // The Exec value that starts `program` with no argument: quoted by the Exec rules, then escaped
    // as a desktop entry value.
    [[nodiscard]] static QString execValue(const QString& program);

private:
    enum class Place { user, administrator, distribution, runtime };
    struct Unit {
        QString name;
        QString file; // the file that defines it: past the user's mask, the next namesake
        Place place = Place::user;
    };

    [[nodiscard]] Place placeOf(const QString& folder) const;
    [[nodiscard]] QStringList userUnitFolders() const;
    // The unit's defining file along the manager's folders, a mask (a link to /dev/null) passed over.
    [[nodiscard]] std::optional<QString> definingFile(const QString& name, const QStringList& unitPath) const;
    [[nodiscard]] bool wantedFrom(const QStringList& folders, const QString& name) const;
    // The units listed as agents, user ones first, each group by name.
    [[nodiscard]] std::vector<Unit> listedUnits(const std::vector<SystemdUnitFiles::UnitFile>& files) const;
    [[nodiscard]] QStringList applicationFolders() const;

    [[nodiscard]] QString userFolder() const;
    [[nodiscard]] QStringList folders() const;
    // The file deciding for that name; none when no folder holds one.
    [[nodiscard]] std::optional<QString> deciding(const QString& fileName) const;
    [[nodiscard]] bool opens(const QString& path) const;
    [[nodiscard]] bool opens(const DesktopEntry& entry) const;
    // The name when `path` is exactly <an autostart folder>/<name>.desktop; none otherwise.
    [[nodiscard]] std::optional<QString> entryName(const QString& path) const;
    [[nodiscard]] std::optional<QString> writeOverride(const QString& name, const QByteArray& text, bool replace) const;
    [[nodiscard]] static std::optional<QString> writeInPlace(const QString& path, const QByteArray& text);

    Roots m_roots;
    std::mutex m_indexLock;
    std::unique_ptr<DesktopEntryIndex> m_index; // made on first use, on the worker
};
