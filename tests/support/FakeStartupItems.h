#pragma once

#include "Platform/StartupItems.h"

#include <QHash>
#include <QSet>

#include <functional>
#include <QStringList>

#include <atomic>
#include <mutex>
#include <stdexcept>

// Startup items held in tables; each change is recorded as "label off", "login <path> on", "own on"...
// and succeeds unless its label, path or "own" is listed in `failing`. Called from the store's worker.
class FakeStartupItems final : public StartupItems {
public:
    std::vector<AgentRecord> records;
    QSet<QString> disabled;
    QSet<QString> existing; // programs found on disk
    QHash<QString, QString> applications; // identifier -> installed application
    std::optional<std::vector<LoginItemInfo>> logins = std::vector<LoginItemInfo>{};
    QHash<QString, QString> locations; // login item path -> its application
    bool needsPermission = false;
    OwnStatus own = OwnStatus::disabled;
    // What the own item reads as after a change to on; a failed change leaves it and gives the text.
    OwnStatus ownWhenOn = OwnStatus::enabled;
    QSet<QString> failing;
    // Called on the worker at the instant a login item or a label is switched, before it changes: where
    // an end of the app would leave the disk.
    std::function<void(const QString& what)> beforeSwitch;
    std::atomic<bool> throwOnScan = false;
    std::atomic<int> scans = 0; // a scan reads the agents once

    [[nodiscard]] QStringList calls() const
    {
        std::lock_guard guard(m_lock);
        return m_calls;
    }

    std::vector<AgentRecord> agentRecords() override
    {
        ++scans;
        if (throwOnScan)
            throw std::runtime_error("scan failed");
        return records;
    }
    QSet<QString> disabledLabels() override
    {
        std::lock_guard guard(m_lock);
        return disabled;
    }
    bool programExists(const QString& path) override { return existing.contains(path); }
    std::optional<QString> applicationFor(const QString& identifier) override
    {
        const auto it = applications.constFind(identifier);
        return it == applications.cend() ? std::nullopt : std::optional(*it);
    }
    std::optional<std::vector<LoginItemInfo>> loginItems() override
    {
        std::lock_guard guard(m_lock);
        return logins;
    }
    QString appLocation(const QString& path) override { return locations.value(path, path); }
    bool loginItemsNeedPermission() override { return needsPermission; }
    bool openAutomationSettings() override { return false; }

    bool setLabelEnabled(const QString& label, bool enabled) override
    {
        std::lock_guard guard(m_lock);
        m_calls.append(label + (enabled ? QStringLiteral(" on") : QStringLiteral(" off")));
        if (beforeSwitch)
            beforeSwitch(label);
        if (failing.contains(label))
            return false;
        if (enabled)
            disabled.remove(label);
        else
            disabled.insert(label);
        return true;
    }
    bool setLoginItemEnabled(const LoginItemInfo& item, bool enabled) override
    {
        std::lock_guard guard(m_lock);
        m_calls.append(QStringLiteral("login ") + item.path + (enabled ? QStringLiteral(" on") : QStringLiteral(" off")));
        if (beforeSwitch)
            beforeSwitch(item.path);
        if (failing.contains(item.path) || !logins)
            return false;
        std::erase_if(*logins, [&](const LoginItemInfo& i) { return i.path == item.path; });
        if (enabled)
            logins->push_back(item);
        return true;
    }
    OwnStatus ownItemStatus() override
    {
        std::lock_guard guard(m_lock);
        return own;
    }
    std::optional<QString> setOwnItem(bool enabled) override
    {
        std::lock_guard guard(m_lock);
        m_calls.append(enabled ? QStringLiteral("own on") : QStringLiteral("own off"));
        if (failing.contains(QStringLiteral("own")))
            return QStringLiteral("Permission non accordée");
        own = enabled ? ownWhenOn : OwnStatus::disabled;
        return std::nullopt;
    }

private:
    mutable std::mutex m_lock;
    QStringList m_calls;
};
