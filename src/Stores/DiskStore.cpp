/*
 * Disk scans run on one worker and file actions on another, and their results come back to the
 * store's own thread, where the report, the selection and the run are changed. A scan's report is
 * merged with the selection, which is a set of paths rather than of items, so that choices survive
 * a rescan. Trashing, restoring and cleaning work on copies taken when they are asked for. When
 * they end they scan again, so the report follows the disk.
 */
#include "Stores/DiskStore.h"

#include <algorithm>
#include <utility>

#include "Stores/HistoryStore.h"
#include "Core/LaterTurn.h"
#include "Core/Format.h"
#include "Platform/Apps.h"
#include "Platform/Clock.h"
#include "Platform/UserFiles.h"
#include "System/FullDiskAccess.h"
#include "System/InstalledApps.h"

#include <QRegularExpression>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// Where an action on the category's items may act, as the folders are now.
QStringList rootsFor(const UserFiles& files, CleanCategory::ID id)
{
    QStringList roots;
    for (const UserFiles::Place place : DiskScanner::places(id))
        roots += files.folder(place).roots;
    return roots;
}

} // namespace

DiskStore::DiskStore(UserFiles& files, Trash& trash, Apps& apps, const Clock& clock, Timers& timers,
                     HistoryStore& history, QObject* parent)
    : QObject(parent)
    , m_files(files)
    , m_trash(trash)
    , m_apps(apps)
    , m_clock(clock)
    , m_timers(timers)
    , m_history(history)
    , m_scanner(files, apps, clock)
{
}

DiskStore::~DiskStore()
{
    // A scan under way stops at its next step; its copy of the scanner is all it holds of the store.
    m_scanner.stop();
    // The run's removal callback captures the store and queues work on m_fileWork. That pool is
    // declared after m_run and would be destroyed before it, so the run is dropped here while both
    // still exist.
    m_run.reset();
}

void DiskStore::setOpenCategory(std::optional<CleanCategory::ID> id)
{
    if (id == m_openCategory)
        return;
    m_openCategory = id;
    Q_EMIT openCategoryChanged();
}

void DiskStore::setScanning(bool scanning)
{
    if (scanning == m_scanning)
        return;
    m_scanning = scanning;
    Q_EMIT isScanningChanged();
}

void DiskStore::scanIfNeeded()
{
    if (m_scanning)
        return;
    // With a report dated 12:00:00, a call at 12:09:59 counts 599 seconds and keeps it, while one
    // at 12:10:00 counts 600 and scans.
    if (m_report && m_report->date.secsTo(m_clock.now()) < freshSeconds)
        return;
    scan();
}

void DiskStore::scan()
{
    if (m_scanning)
        return;
    // Raised before the work is queued and lowered only once the report is applied, so a second
    // call in between returns above and two scans never overlap.
    setScanning(true);
    // Read here, on the store's thread: the worker gets a copy and a later change of the option
    // does not touch the scan under way.
    const bool includeProtected = !skipProtectedFolders;
    // The running apps, the installed ones and the access test are read when the scan starts, on its
    // worker: each of them reads the system.
    const QFuture<DiskReport> work = QtConcurrent::run(
        m_scanPool.pool(), [scanner = m_scanner, &apps = m_apps, &files = m_files, includeProtected] {
            DiskScanner::Options options;
            const std::vector<RunningApplication> running = apps.runningApplications();
            // An app without a bundle ID adds nothing here, but its name can still count through
            // the tokens below.
            for (const RunningApplication& app : running)
                if (app.bundleID)
                    options.runningBundleIDs.insert(*app.bundleID);
            options.runningTokens = DiskStore::tokens(running);
            // The first entry met for a bundle ID gives the name; later duplicates are ignored.
            for (const InstalledApps::Entry& entry : InstalledApps(apps).all())
                if (!options.appNames.contains(entry.bundleID))
                    options.appNames.insert(entry.bundleID, entry.name);
            options.includeProtectedFolders = includeProtected;
            options.fullDiskAccess = FullDiskAccess(files).isGranted();
            return scanner.scan(options);
        });
    // The order matters. The report is in place before isScanningChanged is heard, and the flag is
    // down before a new scan, which would otherwise return at once. The exchange clears the wish
    // first, so several changes during one scan lead to a single rescan.
    takeOnLaterTurn(work, this, [this](DiskReport report) {
        apply(std::move(report));
        setScanning(false);
        if (std::exchange(m_rescanWanted, false))
            scan();
    });
}

void DiskStore::rescanAfterChange()
{
    if (m_scanning)
        m_rescanWanted = true;
    else
        scan();
}

// Gathers lower-case words that recognise a running app. The bundle ID "com.example.PhotoEditor"
// gives "com.example.photoeditor", "example" and "photoeditor"; the name "Photo Editor 2" gives
// "photo editor 2", "photo" and "editor".
QSet<QString> DiskStore::tokens(const std::vector<RunningApplication>& apps)
{
    static const QSet<QString> stopWords = {
        QStringLiteral("com"),    QStringLiteral("org"),    QStringLiteral("net"),   QStringLiteral("io"),
        QStringLiteral("app"),    QStringLiteral("co"),     QStringLiteral("fr"),    QStringLiteral("de"),
        QStringLiteral("uk"),     QStringLiteral("www"),    QStringLiteral("apple"), QStringLiteral("mac"),
        QStringLiteral("macos"),  QStringLiteral("osx"),    QStringLiteral("helper"), QStringLiteral("agent"),
        QStringLiteral("desktop"), QStringLiteral("the")};
    // Any run of characters that are neither letters nor digits, in any script, separates two
    // words, so accented names stay whole.
    static const QRegularExpression notAlphanumeric(QStringLiteral("[^\\p{L}\\p{N}]+"));
    QSet<QString> tokens;
    const auto addPieces = [&tokens](const QStringList& pieces) {
        // Both tests must pass: "com" fails on its length, "helper" on the list. The caller
        // lower-cases the text first, since the list is compared exactly.
        for (const QString& piece : pieces)
            if (piece.size() >= 4 && !stopWords.contains(piece))
                tokens.insert(piece);
    };
    for (const RunningApplication& app : apps) {
        // Apps that cannot come to the front give no tokens, though scan() still records their
        // bundle IDs.
        if (app.activationPolicy == RunningApplication::ActivationPolicy::prohibited)
            continue;
        if (app.bundleID) {
            const QString lower = app.bundleID->toLower();
            // The whole identifier goes in without the length and stop-word tests, which apply to
            // its pieces only. The name below is treated the same way.
            tokens.insert(lower);
            addPieces(lower.split(QLatin1Char('.'), Qt::SkipEmptyParts));
        }
        if (app.localizedName) {
            const QString lower = app.localizedName->toLower();
            tokens.insert(lower);
            addPieces(lower.split(notAlphanumeric, Qt::SkipEmptyParts));
        }
    }
    return tokens;
}

// An item known from the previous report keeps its choice, including a deliberate deselection; a
// new one takes its preselected value; a path absent from the new report drops out of the
// selection.
QSet<QString> DiskStore::mergedSelection(const DiskReport* previous, const DiskReport& next,
                                         const QSet<QString>& selection)
{
    // All categories flattened into one list of pointers to the previous report's paths, which
    // must stay unchanged until the function returns.
    std::vector<const QString*> before;
    if (previous) {
        size_t count = 0;
        for (const CleanCategory& category : previous->categories)
            count += category.items.size();
        before.reserve(count);
        for (const CleanCategory& category : previous->categories)
            for (const CleanItem& item : category.items)
                before.push_back(&item.url);
    }
    // A rescan mostly finds the same items in the same order: while each item stands where it stood,
    // it is known without a look-up, and the table of the previous paths is made only at the first
    // one that does not. The chosen paths are gathered first, so that the result is sized once.
    QHash<QStringView, bool> seen; // previous path -> whether it was selected
    bool tabled = false;
    std::vector<const QString*> chosen;
    size_t at = 0;
    for (const CleanCategory& category : next.categories) {
        for (const CleanItem& item : category.items) {
            bool kept = false;
            // Suppose the old order is A, B, C and the new one A, X, C. A matches at position 0
            // without the table; X differs at 1, so the table is built; C is then looked up,
            // because the position test stays off once the table exists.
            if (!tabled && at < before.size() && *before[at] == item.url) {
                kept = selection.contains(item.url);
            } else {
                if (!tabled) {
                    // The keys are views of the previous report's strings, so no path is copied.
                    // Without a previous report the table is empty and each item falls back to
                    // preselected.
                    seen.reserve(qsizetype(before.size()));
                    for (const QString* url : before)
                        seen.insert(*url, selection.contains(*url));
                    tabled = true;
                }
                // Absent and found-but-unselected differ: the first takes the default, the second
                // stays unselected.
                const auto found = seen.constFind(QStringView(item.url));
                kept = found != seen.cend() ? *found : item.preselected;
            }
            // Counts across categories, to stay in step with the flattened list.
            ++at;
            if (kept)
                chosen.push_back(&item.url);
        }
    }
    QSet<QString> merged;
    merged.reserve(qsizetype(chosen.size()));
    for (const QString* url : chosen)
        merged.insert(*url);
    return merged;
}

void DiskStore::apply(DiskReport report)
{
    // Must come before the move below, since it reads the old report through a pointer into
    // m_report.
    QSet<QString> merged = mergedSelection(m_report ? &*m_report : nullptr, report, m_selection);
    m_report = std::move(report);
    Q_EMIT reportChanged();
    // Listeners to reportChanged still see the former selection; selectionChanged follows only if
    // the merge altered it.
    if (merged != m_selection) {
        m_selection = std::move(merged);
        Q_EMIT selectionChanged();
    }
}

std::optional<CleanCategory> DiskStore::category(CleanCategory::ID id) const
{
    const CleanCategory* found = findCategory(id);
    return found ? std::optional<CleanCategory>(*found) : std::nullopt;
}

const CleanCategory* DiskStore::findCategory(CleanCategory::ID id) const
{
    if (!m_report)
        return nullptr;
    for (const CleanCategory& category : m_report->categories)
        if (category.id == id)
            return &category;
    return nullptr;
}

std::vector<CleanItem> DiskStore::selectedItems(const CleanCategory& category) const
{
    std::vector<CleanItem> items;
    for (const CleanItem& item : category.items)
        if (m_selection.contains(item.url))
            items.push_back(item);
    return items;
}

int64_t DiskStore::selectedSize(const CleanCategory& category) const
{
    int64_t sum = 0;
    for (const CleanItem& item : category.items)
        if (m_selection.contains(item.url))
            sum += item.size;
    return sum;
}

int DiskStore::selectedCount(const CleanCategory& category) const
{
    return int(std::count_if(category.items.begin(), category.items.end(),
                             [this](const CleanItem& item) { return m_selection.contains(item.url); }));
}

int64_t DiskStore::selectedTotal() const
{
    int64_t sum = 0;
    if (m_report)
        for (const CleanCategory& category : m_report->categories)
            sum += selectedSize(category);
    return sum;
}

void DiskStore::deselect(const std::vector<CleanItem>& items)
{
    bool changed = false;
    // The removal stands on the left of the "or" so that it runs for each item, even once a change
    // has been noted.
    for (const CleanItem& item : items)
        changed = m_selection.remove(item.url) || changed;
    if (changed)
        Q_EMIT selectionChanged();
}

// Any selected item makes this a clear. Otherwise the preselected items are chosen, or all of them
// when none is preselected. With three items, two of them preselected and one selected, the first
// call leaves none and the second selects two.
void DiskStore::toggle(const CleanCategory& category)
{
    const std::vector<CleanItem> selected = selectedItems(category);
    if (!selected.empty()) {
        deselect(selected);
        return;
    }
    std::vector<CleanItem> chosen;
    for (const CleanItem& item : category.items)
        if (item.preselected)
            chosen.push_back(item);
    if (chosen.empty())
        chosen = category.items;
    if (chosen.empty())
        return;
    for (const CleanItem& item : chosen)
        m_selection.insert(item.url);
    Q_EMIT selectionChanged();
}

void DiskStore::toggle(const CleanItem& item)
{
    // remove() answers false when the path was absent, so exactly one of the two happens and the
    // signal is always due.
    if (!m_selection.remove(item.url))
        m_selection.insert(item.url);
    Q_EMIT selectionChanged();
}

void DiskStore::setAll(bool selected, const CleanCategory& category)
{
    if (!selected) {
        deselect(category.items);
        return;
    }
    // Inserting can only grow the set, so an equal size afterwards means that each item was
    // already selected.
    const qsizetype before = m_selection.size();
    for (const CleanItem& item : category.items)
        m_selection.insert(item.url);
    if (m_selection.size() != before)
        Q_EMIT selectionChanged();
}

std::vector<DiskStore::Permanent> DiskStore::permanentSelection() const
{
    std::vector<Permanent> permanent;
    if (!m_report)
        return permanent;
    // Only categories deleted for good count here, and those without a selected item are left out.
    for (const CleanCategory& category : m_report->categories) {
        if (category.removal != CleanCategory::Removal::deleteForever)
            continue;
        std::vector<CleanItem> items = selectedItems(category);
        if (!items.empty())
            permanent.push_back({category, std::move(items)});
    }
    return permanent;
}

std::vector<DiskStore::Permanent> DiskStore::permanentItems(std::optional<CleanCategory::ID> scope) const
{
    std::vector<Permanent> all = permanentSelection();
    // Without a scope the whole permanent selection is returned.
    if (scope)
        std::erase_if(all, [&scope](const Permanent& p) { return p.category.id != *scope; });
    return all;
}

void DiskStore::openFullDiskAccessSettings()
{
    FullDiskAccess(m_files).openSettings();
}

QIcon DiskStore::iconForFile(const QString& path) const
{
    return m_apps.iconForFile(path);
}

void DiskStore::reveal(const QString& path)
{
    m_files.reveal(path);
}

QFuture<DiskStore::TrashResult> DiskStore::trashSelected(const CleanCategory& category)
{
    // Copied now, because the worker must not read the selection, which belongs to the store's
    // thread.
    const std::vector<CleanItem> items = selectedItems(category);
    const bool dry = dryRun;
    const CleanCategory::ID id = category.id;
    const QString title = category.title;
    const QFuture<TrashResult> work = QtConcurrent::run(
        m_fileWork.pool(), [&files = m_files, &trash = m_trash, items, dry, id] {
            TrashResult result;
            // Looked up on the worker just before the moves, so they reflect the folders at that
            // moment; a dry run needs none.
            const QStringList roots = dry ? QStringList() : rootsFor(files, id);
            for (const CleanItem& item : items) {
                // A dry run uses the item's own path as its trashed place and so counts every
                // item. In a real run over items of 10, 20 and 30 bytes where the second does not
                // move, the count is 2 and the size 40.
                std::optional<QString> trashed = dry ? std::optional(item.url) : trash.moveToTrash(item.url, roots);
                // Counted exactly when it moved, and then always with its place.
                if (!trashed)
                    continue;
                result.moves.push_back({item.url, *trashed});
                result.size += item.size;
            }
            result.count = int(result.moves.size());
            return result;
        });
    // Answered on a later turn, as a scan is: the page that asked is still busy when the answer comes.
    return takeOnLaterTurn(work, this, [this, items, dry, title](TrashResult result) {
        // Every item asked for is deselected, moved or not. One that stayed is then known to the
        // next merge as unselected, so its preselected value does not bring it back.
        deselect(items);
        scan();
        // Dry runs and trashings that moved nothing leave no journal entry, and their result has
        // no historyID.
        if (result.count >= 1 && !dry)
            result.historyID = recordTrashed(result, title);
        return result;
    });
}

QUuid DiskStore::recordTrashed(const TrashResult& result, const QString& title)
{
    HistoryEntry entry;
    entry.date = m_clock.now();
    entry.kind = HistoryEntry::Kind::cleaning;
    entry.title = title + QStringLiteral(" mis à la corbeille");
    entry.detail = Format::disk(result.size) + QStringLiteral(" · restaurables tant que la corbeille n'est pas vidée");
    // Pairs each original path with its place in the Trash, which is what an undo needs to put it
    // back.
    HistoryEntry::Undo::RestoreFiles restore;
    for (const Trash::Move& move : result.moves)
        restore.moves.push_back({move.original, move.trashed});
    entry.undo = HistoryEntry::Undo{restore};
    entry.diskFreed = result.size;
    return m_history.record(entry);
}

QString DiskStore::restoreKey(const TrashResult& result)
{
    // The journal's identifier names a recorded trashing. Otherwise the trashed paths do, each
    // followed by a line feed, as in "/a\n/b\n".
    if (result.historyID)
        return result.historyID->toString();
    QString key;
    for (const Trash::Move& move : result.moves)
        key += move.trashed + QLatin1Char('\n');
    return key;
}

bool DiskStore::canRestore(const TrashResult& result) const
{
    return !m_restores.contains(restoreKey(result));
}

QFuture<bool> DiskStore::restore(const TrashResult& result)
{
    const QString key = restoreKey(result);
    if (m_restores.contains(key)) {
        // Finished as well as cancelled, so that code waiting on the future is released at once.
        QFutureInterface<bool> ignored;
        ignored.reportStarted();
        ignored.cancel();
        ignored.reportFinished();
        return ignored.future();
    }
    // Noted before the work is queued, so a second request made meanwhile is refused. The key
    // stays whatever the outcome.
    m_restores.insert(key);
    const bool dry = dryRun;
    const std::optional<QUuid> historyID = result.historyID;
    const auto work = QtConcurrent::run(m_fileWork.pool(), [&trash = m_trash, moves = result.moves, dry] {
        if (dry)
            return true;
        bool all = true;
        // putBack() comes before the "and", so each file is tried even after a failure; a single
        // failure still makes the answer false.
        for (const Trash::Move& move : moves)
            all = trash.putBack(move) == Trash::PutBack::moved && all;
        return all;
    });
    return takeOnLaterTurn(work, this, [this, historyID](bool restored) {
        // The journal entry is marked only when every file went back, but the scan follows in both
        // cases, since some files may have moved.
        if (restored)
            m_history.markUndone(historyID);
        scan();
        return restored;
    });
}

// Handles one item for the cleaning run, on the same serial worker as trashing and restoring, so
// file actions do not overlap. The category's removal mode picks the Trash or deletion, and only
// the first fills in a trashed place.
QFuture<CleaningRun::Removed> DiskStore::remove(const CleanItem& item, const CleanCategory& category)
{
    const CleanCategory::ID id = category.id;
    const CleanCategory::Removal removal = category.removal;
    return QtConcurrent::run(m_fileWork.pool(), [&files = m_files, &trash = m_trash, url = item.url, removal, id] {
        const QStringList roots = rootsFor(files, id);
        CleaningRun::Removed removed;
        if (removal == CleanCategory::Removal::moveToTrash) {
            removed.trashed = trash.moveToTrash(url, roots);
            removed.ok = removed.trashed.has_value();
        } else {
            removed.ok = trash.remove(url, roots);
        }
        return removed;
    });
}

bool DiskStore::startCleaning(std::optional<CleanCategory::ID> only)
{
    // A finished run may be replaced without calling clearRun() first.
    if (m_run && !m_run->isFinished())
        return false;
    if (!m_report)
        return false;
    std::vector<CleaningRun::Step> steps;
    for (const CleanCategory& category : m_report->categories) {
        if (only && *only != category.id)
            continue;
        std::vector<CleanItem> items = selectedItems(category);
        if (items.empty())
            continue;
        CleaningRun::Step step;
        step.category = category;
        step.items = std::move(items);
        steps.push_back(std::move(step));
    }
    if (steps.empty())
        return false;
    // A flat copy made before the steps are moved into the run; the end callback needs it to
    // deselect what was handled.
    std::vector<CleanItem> handled;
    for (const CleaningRun::Step& step : steps)
        handled.insert(handled.end(), step.items.begin(), step.items.end());

    m_run = std::make_unique<CleaningRun>(
        std::move(steps), dryRun,
        [this](const CleanItem& item, const CleanCategory& category) { return remove(item, category); }, m_clock,
        m_timers, m_history);
    // Announced before the start, so listeners already hold the new run when it begins.
    Q_EMIT runChanged();
    // The previous total is withdrawn so that it is not taken for the result of this run.
    if (m_lastFreed) {
        m_lastFreed.reset();
        Q_EMIT lastFreedChanged();
    }
    m_run->start([this, handled](int64_t freed) {
        m_lastFreed = freed;
        Q_EMIT lastFreedChanged();
        deselect(handled);
        scan();
    });
    return true;
}

void DiskStore::clearRun()
{
    // A run in progress is kept: destroying it is left to the store's own end.
    if (!m_run || !m_run->isFinished())
        return;
    m_run.reset();
    Q_EMIT runChanged();
}
