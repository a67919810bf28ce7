#pragma once

#include "Platform/Scripting.h"

#include <QHash>
#include <QMutex>
#include <QStringList>

#include <functional>

// Scripts answered by the test: `answer` gets each script and gives its output (none: the script
// failed). The permission is a table by identifier. Called from the store's workers, hence the lock.
class FakeScripting final : public Scripting {
public:
    std::function<std::optional<QString>(const QString&)> answer = [](const QString&) { return std::nullopt; };
    QHash<QString, Permission> permissions; // missing: unavailable
    Permission granting = Permission::granted; // what asking turns a permission into
    bool settingsPage = true;

    std::optional<QString> run(const QString& script) override
    {
        QMutexLocker lock(&m_lock);
        m_scripts.append(script);
        return answer(script);
    }
    Permission permission(const QString& bundleID, bool ask) override
    {
        QMutexLocker lock(&m_lock);
        ++m_permissionReads;
        if (ask)
            permissions[bundleID] = granting;
        return permissions.value(bundleID, Permission::unavailable);
    }
    bool openAutomationSettings() override
    {
        ++opened;
        return settingsPage;
    }

    QStringList scripts() const
    {
        QMutexLocker lock(&m_lock);
        return m_scripts;
    }
    int permissionReads() const
    {
        QMutexLocker lock(&m_lock);
        return m_permissionReads;
    }
    int opened = 0;

private:
    mutable QMutex m_lock;
    QStringList m_scripts;
    int m_permissionReads = 0;
};
