#pragma once

#include "Platform/Apps.h"

#include <QFileInfo>
#include <QHash>
#include <QPointer>
#include <QSet>

#include <functional>
#include <utility>

// Applications from tables the test fills in. A location is an app when `bundles` gives it an
// identifier; its display name is `names`' entry, else the last component of its path.
class FakeApps final : public Apps {
public:
    QHash<QString, QStringList> folders;  // folder -> its direct contents, in listing order
    QHash<QString, QString> bundles;      // location -> identifier
    QHash<QString, QString> names;        // location -> display name
    QSet<QString> files;                  // locations where a file exists
    QHash<QString, QIcon> fileIcons;      // the icon shown for a file
    QHash<QString, QString> located;      // identifier -> where the system would start it
    std::optional<QString> own;
    // location -> its bundle; a location not in the table is its own bundle, movable beneath its
    // folder, with no launcher of its own (the way an app bundle is).
    QHash<QString, std::optional<Bundle>> bundleOf;
    QHash<QString, QDateTime> lastUse; // bundle path -> last use
    std::function<void()> beforeListing; // runs at the start of each folder listing (a test may hold it there)
    std::vector<RunningApplication> running;
    std::optional<int32_t> frontmostPID;
    bool frontKnown = true;

    // The running-app handle. An app runs until ended() names its pid; what each call did is kept.
    enum class Call { terminate, forceTerminate, activate, follow };
    QSet<int32_t> ended;
    QSet<int32_t> refusing;          // the terminate request is refused
    QSet<int32_t> quitsWhenAsked;    // the terminate request ends the app at once
    QSet<int32_t> survivesForce;     // the force-terminate signal does not end it
    QSet<int32_t> followed;
    std::vector<std::pair<Call, int32_t>> calls;
    QSet<QString> openFails;         // locations whose launch the system refuses
    std::vector<std::pair<QString, QStringList>> opened;
    bool holdOpens = false;          // completions wait for releaseOpens()
    std::vector<std::function<void()>> heldOpens;

    // The app ends, as the desktop would notice it.
    void end(int32_t pid)
    {
        if (ended.contains(pid))
            return;
        ended.insert(pid);
        if (followed.contains(pid))
            Q_EMIT applicationTerminated(pid);
    }
    int count(Call call) const
    {
        int n = 0;
        for (const auto& [c, pid] : calls)
            n += c == call ? 1 : 0;
        return n;
    }
    void releaseOpens()
    {
        auto held = std::exchange(heldOpens, {});
        for (auto& done : held)
            done();
    }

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

    // Whether the desktop tells the app in front, as a Wayland desktop that shows its windows to
    // nobody stops telling it.
    void setFrontKnown(bool known)
    {
        if (frontKnown == known)
            return;
        frontKnown = known;
        Q_EMIT canTellFrontChanged();
    }
    bool canTellFront() const override { return frontKnown; }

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
        if (beforeListing)
            beforeListing();
        QStringList apps;
        for (const QString& path : folders.value(folder)) {
            const QString file = QFileInfo(path).fileName();
            const QString suffix = QFileInfo(path).suffix();
            if (!file.startsWith('.') && (suffix == "app" || suffix == "desktop"))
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
    std::optional<Bundle> bundle(const QString& location) override
    {
        const auto it = bundleOf.constFind(location);
        if (it != bundleOf.cend())
            return *it;
        const QString folder = QFileInfo(location).path();
        return Bundle{location, folder, folder, true, {}, {}, location};
    }
    std::optional<QDateTime> lastUsed(const Bundle& bundle) override
    {
        const auto it = lastUse.constFind(bundle.path);
        return it == lastUse.cend() ? std::nullopt : std::optional(*it);
    }
    std::vector<RunningApplication> runningApplications() override { return running; }
    std::optional<RunningApplication> frontmostApplication() override
    {
        for (const RunningApplication& app : running)
            if (frontmostPID && app.pid == *frontmostPID)
                return app;
        return std::nullopt;
    }
    void terminate(const RunningApplication& app, const QObject* context, std::function<void(bool)> done) override
    {
        calls.emplace_back(Call::terminate, app.pid);
        const bool refused = refusing.contains(app.pid) || ended.contains(app.pid);
        if (!refused && quitsWhenAsked.contains(app.pid))
            end(app.pid);
        if (context)
            done(!refused);
    }
    bool forceTerminate(const RunningApplication& app) override
    {
        calls.emplace_back(Call::forceTerminate, app.pid);
        if (ended.contains(app.pid) || survivesForce.contains(app.pid))
            return false;
        end(app.pid);
        return true;
    }
    bool isTerminated(const RunningApplication& app) override { return ended.contains(app.pid); }
    void activate(const RunningApplication& app) override { calls.emplace_back(Call::activate, app.pid); }
    void followTermination(const RunningApplication& app) override
    {
        calls.emplace_back(Call::follow, app.pid);
        followed.insert(app.pid);
    }
    void open(const QString& path, const QStringList& urls, const QObject* context,
              std::function<void(bool)> done) override
    {
        opened.emplace_back(path, urls);
        const bool ok = !openFails.contains(path);
        auto finish = [guard = QPointer<const QObject>(context), done = std::move(done), ok] {
            if (guard)
                done(ok);
        };
        if (holdOpens)
            heldOpens.push_back(std::move(finish));
        else
            finish();
    }
    QIcon icon(const QString&) override { return {}; }
    QIcon iconForFile(const QString& path) override { return fileIcons.value(path); }
};
