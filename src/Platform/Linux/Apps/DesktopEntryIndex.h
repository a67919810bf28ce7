#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

// The desktop entries of the applications folders, in the folders' order of precedence, with the
// lookups the running apps are matched through. Scanned once and scanned again only when one of the
// folders changes. Not thread-safe: its owner guards it.
class DesktopEntryIndex {
public:
    struct App {
        QString id;          // the desktop-file id
        QString path;        // the entry file
        QString name;        // Name in the locale, else Name
        QString icon;        // Icon as written: a theme name or an absolute path
        QString windowClass; // StartupWMClass
        QString program;     // Exec's program, resolved through the program folders and links
        bool application = false; // Type=Application
        bool noDisplay = false;
        bool terminal = false; // Terminal=true: it runs inside a terminal's window, never one of its own
        bool hidden = false; // the entry is deleted: it only hides the same id further down

        // Shown among the installed apps.
        [[nodiscard]] bool listed() const { return application && !noDisplay && !hidden; }
    };

    // folders: applications folders, first wins; programDirs: $PATH.
    DesktopEntryIndex(QStringList folders, QStringList programDirs, QString locale);

    // Scans again when a folder changed since the last scan; a few stat calls otherwise.
    void refresh();
    // How many scans were made so far: a change says the entries may have changed.
    [[nodiscard]] uint64_t scans() const { return m_scans; }

    // The application entry the desktop uses for that id; null when none or when it is deleted.
    [[nodiscard]] const App* find(const QString& id) const;
    // Any scanned entry, one shadowed by an earlier folder included.
    [[nodiscard]] const App* atPath(const QString& path) const;
    // The application entry whose StartupWMClass, else id, else program name is the window's class
    // (then its instance), letter case ignored.
    [[nodiscard]] const App* forWindowClass(const QByteArray& instance, const QByteArray& className) const;
    // The application entry that runs this executable; null when no entry or several run it, or
    // when Exec names an interpreter or launcher that other programs run under too.
    [[nodiscard]] const App* forProgram(const QString& executable) const;
    // The entries found under that folder (one of those given), subfolders included, in file-name
    // order.
    [[nodiscard]] std::vector<const App*> in(const QString& folder) const;

    // The id of the entry at path inside folder: the relative path, '/' -> '-', minus ".desktop".
    [[nodiscard]] static QString desktopId(const QString& folder, const QString& path);
    // One entry file; empty when unreadable or not a desktop entry.
    [[nodiscard]] std::optional<App> read(const QString& path, const QString& id) const;
    // Exec's program: the first word (after "env VAR=value"), found in the program folders when
    // it has no folder, its links followed; empty when it cannot be told.
    [[nodiscard]] static QString programOf(const QString& exec, const QStringList& programDirs);

private:
    struct Stamp {
        QByteArray dir;
        bool exists = false;
        int64_t seconds = 0;
        int64_t nanoseconds = 0;
        bool operator==(const Stamp&) const = default;
    };
    [[nodiscard]] static Stamp stampOf(const QByteArray& dir);
    void scan();
    void scanFolder(const QString& folder, const QString& dir, int depth);
    void index();

    QStringList m_folders;
    QStringList m_programDirs;
    QString m_locale;
    bool m_scanned = false;
    uint64_t m_scans = 0;
    std::vector<Stamp> m_stamps;
    std::vector<App> m_apps; // scan order
    std::vector<QString> m_folderOf; // per app
    QHash<QString, qsizetype> m_byId;
    QHash<QString, qsizetype> m_byPath;
    QHash<QString, qsizetype> m_byClass;
    QHash<QString, qsizetype> m_byProgram;
};
