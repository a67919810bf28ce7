#pragma once

#include "Platform/Apps.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>

// Applications from tables the test fills in. A location is an app when `bundles` gives it an
// identifier; its display name is `names`' entry, else the last component of its path.
class FakeApps final : public Apps {
public:
    QHash<QString, QStringList> folders;  // folder -> its direct contents, in listing order
    QHash<QString, QString> bundles;      // location -> identifier
    QHash<QString, QString> names;        // location -> display name
    QSet<QString> files;                  // locations where a file exists
    QHash<QString, QString> located;      // identifier -> where the system would start it
    std::optional<QString> own;
    std::vector<RunningApplication> running;
    std::optional<int32_t> frontmostPID;

    // Installs an app at `path` with that identifier: listed in its folder, found and existing.
    void install(const QString& path, const QString& bundleID, const QString& folder = {})
    {
        if (!folder.isEmpty())
            folders[folder].append(path);
        bundles[path] = bundleID;
        files.insert(path);
        if (!located.contains(bundleID))
            located[bundleID] = path;
    }

    // Brings an app to the front the way the desktop reports it.
    void activate(int32_t pid)
    {
        frontmostPID = pid;
        for (RunningApplication& app : running)
            app.isActive = app.pid == pid;
        Q_EMIT applicationActivated(pid);
    }

    QStringList applicationsIn(const QString& folder) override
    {
        QStringList apps;
        for (const QString& path : folders.value(folder)) {
            const QString file = QFileInfo(path).fileName();
            if (!file.startsWith('.') && QFileInfo(path).suffix() == "app")
                apps.append(path);
        }
        return apps;
    }
    std::optional<QString> bundleIdentifier(const QString& path) override
    {
        const auto it = bundles.constFind(path);
        return it == bundles.cend() ? std::nullopt : std::optional(*it);
    }
    QString displayName(const QString& path) override
    {
        return names.value(path, QFileInfo(path).fileName());
    }
    bool fileExists(const QString& path) override { return files.contains(path); }
    std::optional<QString> locate(const QString& bundleID) override
    {
        const auto it = located.constFind(bundleID);
        return it == located.cend() ? std::nullopt : std::optional(*it);
    }
    std::optional<QString> ownBundleIdentifier() override { return own; }
    std::vector<RunningApplication> runningApplications() override { return running; }
    std::optional<RunningApplication> frontmostApplication() override
    {
        for (const RunningApplication& app : running)
            if (frontmostPID && app.pid == *frontmostPID)
                return app;
        return std::nullopt;
    }
    QIcon icon(const QString&) override { return {}; }
    QIcon iconForFile(const QString&) override { return {}; }
};
