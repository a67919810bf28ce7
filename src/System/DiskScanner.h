#pragma once

#include "Platform/UserFiles.h"
#include "System/DiskReport.h"

#include <QHash>
#include <QSet>

#include <atomic>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class Apps;
class Clock;

// Reads the user's folders into a disk report: the start volume, then each category's items,
// measured in parallel under a time bound. Every operation blocks for seconds: never call it on the
// main thread. Nothing is written.
class DiskScanner {
public:
    struct Options {
        QSet<QString> runningBundleIDs;
        QSet<QString> runningTokens;
        QHash<QString, QString> appNames; // identifier -> display name
        bool includeProtectedFolders = true;
        bool fullDiskAccess = false;
    };

    struct Measure {
        int64_t size = 0;
        bool complete = true; // false when the deadline stopped the walk: `size` is a lower bound

        bool operator==(const Measure&) const = default;
    };

    enum class FileKind { installer, photo, video, document, archive, folder, other };

    // A moment on the clock's monotonic time line, in nanoseconds; none is the distant future.
    using Deadline = std::optional<uint64_t>;

    static constexpr qint64 oldAge = 15'724'800; // 182 days
    static constexpr int64_t minimumCacheSize = 1'000'000;
    static constexpr int64_t bigFileSize = 50'000'000;
    static constexpr int64_t hugeFileSize = 1'000'000'000;
    static constexpr double bigFileWalkSeconds = 8;

    DiskScanner(UserFiles& files, Apps& apps, const Clock& clock);

    // Ends the walks of every copy of this scanner at their next look at the clock: a scan under way
    // then finishes at once with what it has (the app is quitting).
    void stop() { *m_stopped = true; }

    [[nodiscard]] DiskReport scan(const Options& options) const;

    // Measures every path in parallel; blocks at most max(timeout, budget) + 1 s. A path whose measure
    // has not come back by then is left out; its walk goes on to its own deadline (now + budget).
    [[nodiscard]] std::vector<std::pair<QString, Measure>> measureAll(const QStringList& paths, double timeout,
                                                                      double budget) const;
    [[nodiscard]] Measure allocatedSize(const QString& path, Deadline deadline) const;
    [[nodiscard]] Deadline deadlineIn(double seconds) const;

    // The shared text rules.
    [[nodiscard]] static FileKind fileKind(const QString& lowercasedExtension, bool isFolder);
    [[nodiscard]] static std::optional<QString> downloadWarning(FileKind kind);
    [[nodiscard]] static std::optional<QString> largeFileWarning(FileKind kind);
    [[nodiscard]] static std::optional<QString> badge(const QString& name);
    [[nodiscard]] static QString monthYear(const QDateTime& date);
    [[nodiscard]] static const QSet<QString>& packageExtensions();
    static void sortBySize(std::vector<CleanItem>& items);

    // The category builders, each on its own.
    [[nodiscard]] CleanCategory caches(const Options& options) const;
    [[nodiscard]] CleanCategory downloads() const;
    [[nodiscard]] CleanCategory largeFiles(const QSet<QString>& excluding, bool fullDiskAccess) const;
    [[nodiscard]] CleanCategory trash() const;

    // The places an action on a category's items may act beneath.
    [[nodiscard]] static std::vector<UserFiles::Place> places(CleanCategory::ID id);

    // The folder a found file is named after (its named user folder, else its parent).
    [[nodiscard]] QString folderName(const QString& path) const;

private:
    [[nodiscard]] std::optional<QString> appURL(const QString& bundleID) const;
    [[nodiscard]] std::vector<QString> bigFiles(const QString& root) const;
    // A big file found in the user's folders, offered when it is an installer or old enough.
    [[nodiscard]] std::optional<CleanItem> forgottenFile(const QString& path) const;

    UserFiles& m_files;
    Apps& m_apps;
    const Clock& m_clock;
    std::shared_ptr<std::atomic<bool>> m_stopped = std::make_shared<std::atomic<bool>>(false);
};
