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

// The user's own files as the disk cleaning reads them: the folders the core names ("Library/Caches",
// "Downloads", ".Trash", ...) mapped to this system's, their entries with allocated sizes and dates,
// walks and size measures, the start volume, and the file manager. Every operation but `reveal`
// and `openPrivacySettings` may block and is called from workers; implementations are thread-safe.
class UserFiles {
public:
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

    // A core folder name as this system has it: the folders to list (none when it has no
    // counterpart or the counterpart is missing) and the folders beneath which acting is allowed.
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

    // The few typed values the core reads from a property list.
    struct PropertyList {
        QHash<QString, QString> texts;
        QHash<QString, QDateTime> dates;
    };

    // A folder where apps keep their own files, as the core names it ("Library/Application Support",
    // "Library/Preferences", ...): resolved once when asked; what one app's item there is called.
    struct AppFolder {
        QString root;         // resolved; empty when this system has none or it is not the user's own
        QString itemSuffix;   // after the app's key in the one item the core names ("<id>.plist")
        QString scanSuffix;   // what a scanned name ends with
        bool takesNames = false; // items named after the app's name live here too, not only its id
        QSet<QString> denied; // first-level names that are never one app's own
    };

    enum class Visit { descend, skip, stop };

    virtual ~UserFiles() = default;

    // `name` is relative to the home folder, or absolute ("/Applications").
    [[nodiscard]] virtual Folder folder(const QString& name) const = 0;
    [[nodiscard]] virtual bool exists(const QString& path) const = 0;
    // This program's own folder in the cache folder ("Library/Caches"); none when it has none.
    [[nodiscard]] virtual std::optional<QString> ownCacheFolder() const = 0;
    [[nodiscard]] virtual Listing list(const QString& folder) const = 0;
    [[nodiscard]] virtual std::optional<Entry> entry(const QString& path) const = 0;
    // Whether the path leads to something, links followed (a link to nothing leads nowhere).
    [[nodiscard]] virtual bool leadsSomewhere(const QString& path) const = 0;

    [[nodiscard]] virtual AppFolder appFolder(const QString& name) const = 0;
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

    [[nodiscard]] virtual Volume startVolume() const = 0;
    [[nodiscard]] virtual std::optional<PropertyList> readPropertyList(const QString& path) const = 0;
    // The program a launch item of "Library/LaunchAgents" starts, links followed; none when it names
    // none or cannot be read.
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
