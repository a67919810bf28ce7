#pragma once

#include "Stores/CleaningRun.h"
#include "Core/WorkerPool.h"
#include "Platform/RunningApplication.h"
#include "Platform/Trash.h"
#include "System/DiskReport.h"
#include "System/DiskScanner.h"

#include <QFuture>
#include <QIcon>
#include <QObject>
#include <QSet>
#include <QUuid>

#include <memory>
#include <optional>
#include <vector>

class Apps;
class Clock;
class HistoryStore;
class Timers;
class UserFiles;

// The disk cleaning's one store: the latest disk report, the scan under way, the user's selection
// across categories, the category under review, the cleaning run, and the moves to the Trash and
// back. Main thread; the scan runs on a worker of its own, the file actions one after another on
// one serial worker. Made empty: it starts nothing until asked.
class DiskStore final : public QObject {
    Q_OBJECT

public:
    struct TrashResult {
        int count = 0;
        int64_t size = 0;
        std::vector<Trash::Move> moves;
        std::optional<QUuid> historyID;

        bool operator==(const TrashResult&) const = default;
    };

    struct Permanent {
        CleanCategory category;
        std::vector<CleanItem> items;
    };

    static constexpr qint64 freshSeconds = 600;

    DiskStore(UserFiles& files, Trash& trash, Apps& apps, const Clock& clock, Timers& timers, HistoryStore& history,
              QObject* parent = nullptr);
    ~DiskStore() override; // waits for the scan and the file actions under way

    [[nodiscard]] const std::optional<DiskReport>& report() const { return m_report; }
    [[nodiscard]] bool isScanning() const { return m_scanning; }
    [[nodiscard]] const QSet<QString>& selection() const { return m_selection; }
    [[nodiscard]] std::optional<CleanCategory::ID> openCategory() const { return m_openCategory; }
    void setOpenCategory(std::optional<CleanCategory::ID> id);
    [[nodiscard]] CleaningRun* run() const { return m_run.get(); }
    [[nodiscard]] std::optional<int64_t> lastFreed() const { return m_lastFreed; }

    bool dryRun = false;
    bool skipProtectedFolders = false;
    std::optional<CleanCategory::ID> pendingScope;

    void scanIfNeeded();
    void scan();
    // Files came or went outside the store (a put-back from the journal): scans now, or once more
    // when the scan under way ends, since it may have read the folders before the change.
    void rescanAfterChange();

    [[nodiscard]] std::optional<CleanCategory> category(CleanCategory::ID id) const;
    // The report's own category, without a copy: valid until the report changes.
    [[nodiscard]] const CleanCategory* findCategory(CleanCategory::ID id) const;
    [[nodiscard]] std::vector<CleanItem> selectedItems(const CleanCategory& category) const;
    [[nodiscard]] int64_t selectedSize(const CleanCategory& category) const;
    [[nodiscard]] int selectedCount(const CleanCategory& category) const;
    [[nodiscard]] int64_t selectedTotal() const;
    void toggle(const CleanCategory& category);
    void toggle(const CleanItem& item);
    void setAll(bool selected, const CleanCategory& category);
    [[nodiscard]] std::vector<Permanent> permanentSelection() const;
    [[nodiscard]] std::vector<Permanent> permanentItems(std::optional<CleanCategory::ID> scope) const;
    void openFullDiskAccessSettings();

    // What the rows show and do: an app's icon, and the item shown in a file manager window.
    [[nodiscard]] QIcon iconForFile(const QString& path) const;
    void reveal(const QString& path);

    // Moves the category's selected items to the Trash; the result comes back on the main thread.
    QFuture<TrashResult> trashSelected(const CleanCategory& category);
    // Whether `restore` would act on this trashing: each is restored once.
    [[nodiscard]] bool canRestore(const TrashResult& result) const;
    // True when every file went back. A trashing already restored, or being restored, is not acted
    // on again: the future is then cancelled and its continuations never run.
    QFuture<bool> restore(const TrashResult& result);

    // True when a run started: nothing selected in scope, no report, or a run under way start none.
    bool startCleaning(std::optional<CleanCategory::ID> only);
    void clearRun();

    [[nodiscard]] static QSet<QString> tokens(const std::vector<RunningApplication>& apps);
    // The reconciliation of a new report with the selection (linear in the items); `previous` is null for
    // the first report. A pointer, not an optional: a report handed in as an optional was copied whole.
    [[nodiscard]] static QSet<QString> mergedSelection(const DiskReport* previous, const DiskReport& next,
                                                       const QSet<QString>& selection);

Q_SIGNALS:
    void reportChanged();
    void isScanningChanged();
    void selectionChanged();
    void openCategoryChanged();
    void runChanged();
    void lastFreedChanged();

private:
    void apply(DiskReport report);
    void setScanning(bool scanning);
    void deselect(const std::vector<CleanItem>& items);
    // The journal entry of files moved to the trash, undone by putting them back.
    QUuid recordTrashed(const TrashResult& result, const QString& title);
    [[nodiscard]] QFuture<CleaningRun::Removed> remove(const CleanItem& item, const CleanCategory& category);
    [[nodiscard]] static QString restoreKey(const TrashResult& result);

    UserFiles& m_files;
    Trash& m_trash;
    Apps& m_apps;
    const Clock& m_clock;
    Timers& m_timers;
    HistoryStore& m_history;
    DiskScanner m_scanner;

    std::optional<DiskReport> m_report;
    bool m_scanning = false;
    QSet<QString> m_selection;
    std::optional<CleanCategory::ID> m_openCategory;
    std::unique_ptr<CleaningRun> m_run;
    std::optional<int64_t> m_lastFreed;
    QSet<QString> m_restores; // trashings restored or being restored
    bool m_rescanWanted = false;

    // One scan, then one file task at a time; each job holds the platform and a copy of the scanner.
    WorkerPool m_scanPool{1};
    WorkerPool m_fileWork{1};
};
