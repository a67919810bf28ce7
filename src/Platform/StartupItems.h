#pragma once

#include "Platform/LoginItemInfo.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// What opens when the user logs in, as the desktop keeps it: background agents, login items and the
// app's own login item, read and switched for this user only. Every call is synchronous and may
// block on files or the session's service manager: call it from a worker, never the main thread.
class StartupItems {
public:
    // One agent definition as found in a folder, with the keys the core reads of it.
    struct AgentRecord {
        QString label;
        QString file;
        std::optional<bool> runAtLoad;  // none: not given as a Boolean
        std::optional<bool> keepAlive;  // none: absent
        bool keepAliveConditions = false; // given, but as conditions rather than a Boolean
        std::optional<QString> program;
        QStringList programArguments;
        QStringList associatedIdentifiers;
    };

    enum class OwnStatus { enabled, disabled, requiresApproval, unsupported };

    virtual ~StartupItems() = default;

    // Agent records of the user's folder, then of the machine's, each in listing order.
    [[nodiscard]] virtual std::vector<AgentRecord> agentRecords() = 0;
    // Labels the user switched off; empty when they cannot be read.
    [[nodiscard]] virtual QSet<QString> disabledLabels() = 0;
    [[nodiscard]] virtual bool programExists(const QString& path) = 0;
    // The installed application with that identifier; none when there is none.
    [[nodiscard]] virtual std::optional<QString> applicationFor(const QString& identifier) = 0;
    // The user's login items; none when they cannot be listed.
    [[nodiscard]] virtual std::optional<std::vector<LoginItemInfo>> loginItems() = 0;
    // Where the login item's application lives (the running apps carry that location); the item's own
    // path when it belongs to no application.
    [[nodiscard]] virtual QString appLocation(const QString& path) = 0;
    // True when listing login items needs the user's permission first.
    [[nodiscard]] virtual bool loginItemsNeedPermission() = 0;
    // Opens the settings where that permission is given; false when there is none.
    virtual bool openAutomationSettings() = 0;

    // Each answers true only when the change reads back as asked.
    virtual bool setLabelEnabled(const QString& label, bool enabled) = 0;
    virtual bool setLoginItemEnabled(const LoginItemInfo& item, bool enabled) = 0;

    [[nodiscard]] virtual OwnStatus ownItemStatus() = 0;
    // The error's text when the change failed.
    virtual std::optional<QString> setOwnItem(bool enabled) = 0;
};
