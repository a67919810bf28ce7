#pragma once

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// The user's own files as the disk cleaning and the uninstaller read them: the places they look in,
// named after what they hold and mapped to this system's folders, their entries with allocated sizes
// and dates, walks and size measures, the start volume, and the file manager. Every operation but
// `reveal` and `openPrivacySettings` may block and is called from workers; implementations are
// thread-safe.
class UserFiles {
public:
    // A place of the user's files, named after what it holds.
    enum class Place {
        caches,       // what apps make again when it is gone
        logs,         // the apps' activity logs
        appData,      // the apps' own data
        settings,     // the apps' settings
        sandboxes,    // the private data of apps that run apart from the rest
        startupItems, // what starts when the user logs in
        downloads,
        videos,
        desktop,
        documents,
        trash,
    };

    // One entry as the file system gives it, links never followed.
    struct Entry {
        QString path;
        QString displayName;  // what the file manager shows (a Trash entry: its original name)
        int64_t allocated = 0; // bytes the entry itself occupies (a folder: its own blocks only)
        bool isDirectory = false;
        bool isRegular = false;
        std::optional<QDateTime> modified;
        std::optional<QDateTime> added; // when it arrived in its folder, or later
    };

    struct Listing {
        std::vector<Entry> entries; // hidden entries and names the core cannot carry left out
        bool denied = false;        // the folder exists but reading it was refused
    };

    // A place as this system has it: the folders to list (none when it has no counterpart or the
    // counterpart is missing) and the folders beneath which acting is allowed.
    struct Folder {
        QStringList listed;
        QStringList roots;
    };

    struct SizeWalk {
        int64_t size = 0;
        bool complete = true;  // false when the deadline or the app's exit stopped the walk
        int unreadable = 0;    // folders that could not be read and were left out
    };

    struct Volume {
        std::optional<QString> name;
        int64_t total = 0;
        int64_t available = 0;
    };

    // A place where apps keep their own files (data, caches, settings, ...): resolved once when asked;
    // what one app's item there is called.
    struct AppFolder {
        QString root;         // resolved; empty when this system has none or it is not the user's own
        QString itemSuffix;   // after the app's key in the one item the core names ("<id>.plist")
        QString scanSuffix;   // what a scanned name ends with
        bool takesNames = false; // items named after the app's name live here too, not only its id
        QSet<QString> denied; // first-level names that are never one app's own
    };

    enum class Visit { descend, skip, stop };

    virtual ~UserFiles() = default;

    // The places the disk cleaning reads: caches, logs, the user's named folders and the Trash; none
    // for the others.
    [[nodiscard]] virtual Folder folder(Place place) const = 0;
    [[nodiscard]] virtual bool exists(const QString& path) const = 0;
    // This program's own folder in the caches; none when it has none.
    [[nodiscard]] virtual std::optional<QString> ownCacheFolder() const = 0;
    // Every folder of a place listed as one (the logs: one entry per app's log folder, named after
    // the app; the Trash: the original names).
    [[nodiscard]] virtual Listing list(Place place) const = 0;
    // One folder, given by its path.
    [[nodiscard]] virtual Listing list(const QString& folder) const = 0;
    [[nodiscard]] virtual std::optional<Entry> entry(const QString& path) const = 0;
    // Whether the path leads to something, links followed (a link to nothing leads nowhere).
    [[nodiscard]] virtual bool leadsSomewhere(const QString& path) const = 0;

    // The places apps keep their items in: data, caches, logs, settings, sandboxes, startup items;
    // none for the others.
    [[nodiscard]] virtual AppFolder appFolder(Place place) const = 0;
    // The folders no app owns, resolved: the home, its standard folders, the Trash, the application
    // folders. An app's item is never one of them nor holds one.
    [[nodiscard]] virtual QStringList sharedFolders() const = 0;

    // Every entry beneath `root`, depth first; `visit` says whether to go into a folder, to pass it
    // by, or to end the walk. Hidden entries are offered too: the caller chooses.
    virtual void walk(const QString& root, const std::function<Visit(const Entry&)>& visit) const = 0;

    // Allocated size of a file or folder, within one file system, each hard link counted once; only
    // non-folders are summed. Runs on the implementation's own workers and returns at once; `done` is
    // called once, on one of them. `pastDeadline` is asked every 500th entry and may be called from
    // any of them.
    virtual void measure(const QString& path, std::function<bool()> pastDeadline,
                         std::function<void(SizeWalk)> done) const = 0;
    // Starts a set of measures (a scan): a file with several names (hard links) counts once across
    // all of them, in the first that meets it, until the next start.
    virtual void startMeasures() const {}

    [[nodiscard]] virtual Volume startVolume() const = 0;
    // The program a startup item starts, links followed; none when it names none or cannot be read.
    [[nodiscard]] virtual std::optional<QString> launchItemProgram(const QString& path) const
    {
        (void)path;
        return std::nullopt;
    }

    // The files only an app with full access to the user's files can read, in the order to try.
    [[nodiscard]] virtual QStringList privacyProbes() const = 0;
    [[nodiscard]] virtual bool canOpenForReading(const QString& path) const = 0;
    // Main thread. Does nothing where the system has no such pane.
    virtual void openPrivacySettings() = 0;
    // Main thread, returns at once: shows the item selected in a file manager window.
    virtual void reveal(const QString& path) = 0;
};
