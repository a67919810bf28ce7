/*
 * Lists the installed apps that may be removed, finds the files that belong to the selected one,
 * moves them to the Trash and can put them back. load() leads to measure(), select() to the search
 * for parts, and uninstall() to moveNext() and moved(), which alternate until finish(). Slow work
 * runs in two pools, and its results come back through takeOnLaterTurn(), where this object's
 * state is changed. Since the user may have moved on by then, callbacks compare a round number or
 * the bundle id before they touch the list or the selection. Each removal carries its own shared
 * Progress, so a new selection does not disturb it.
 */
#include "Stores/Uninstaller.h"

#include "Stores/HistoryStore.h"
#include "Stores/ToastCenter.h"
#include "Core/Format.h"
#include "Core/LaterTurn.h"
#include "Platform/Apps.h"
#include "Platform/Clock.h"
#include "Platform/MachineIdentity.h"
#include "Platform/UserFiles.h"
#include "Platform/Workspace.h"
#include "System/FullDiskAccess.h"
#include "System/InstalledApps.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace {

// Entries already terminated are skipped, since the list of running apps may still name one.
// Called from pool tasks, both to inform the dialog and as the last check before files move.
std::optional<RunningApplication> runningInstance(Apps& apps, const QString& bundleID)
{
    for (const RunningApplication& app : apps.runningApplications())
        if (app.bundleID == bundleID && !apps.isTerminated(app))
            return app;
    return std::nullopt;
}

} // namespace

// Pool tasks hold references to these services, so the services must outlive the work in progress;
// the scanner is copied into each task instead.
Uninstaller::Uninstaller(Apps& apps, UserFiles& files, Trash& trash, Workspace& workspace, MachineIdentity& identity,
                         HistoryStore& history, const Clock& clock, QObject* parent)
    : QObject(parent)
    , m_apps(apps)
    , m_files(files)
    , m_trash(trash)
    , m_workspace(workspace)
    , m_identity(identity)
    , m_history(history)
    , m_clock(clock)
    , m_scanner(files, apps, clock)
{
}

Uninstaller::~Uninstaller() = default;

// Accepts the two Applications folders and anything below them, after cleaning the paths. The
// slash added before the prefix test matters: "/Applications/Tools" passes, "/ApplicationsOld"
// does not, and "/Applications/../Library" is cleaned to "/Library" and fails.
bool Uninstaller::listable(const QString& bundleID, const QString& folder, const QString& ownID, const QString& home)
{
    if (bundleID.startsWith(QLatin1String("com.apple.")) || bundleID == ownID)
        return false;
    const QString system = QStringLiteral("/Applications");
    const QString user = QDir::cleanPath(home) + system;
    const QString clean = QDir::cleanPath(folder);
    for (const QString& applications : {system, user})
        if (clean == applications || clean.startsWith(applications + QLatin1Char('/')))
            return true;
    return false;
}

QString Uninstaller::refusalText(const QString& name, const std::optional<OperatingSystemVersion>& knownRelease)
{
    // An unknown release gets the general text. finish() adds its settings button under this same
    // condition, so the two must change together.
    if (knownRelease && knownRelease->major >= 13)
        return QStringLiteral("Le système demande d'autoriser Sorvel à gérer les apps");
    return QStringLiteral("Le système refuse de déplacer ") + name + QStringLiteral(" : faites-le depuis le gestionnaire de fichiers");
}

// Like the setters below, it signals only on a real change, so callers can set a value without
// checking it first.
void Uninstaller::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    Q_EMIT isLoadingChanged();
}

void Uninstaller::setMeasuring(bool measuring)
{
    if (m_measuring == measuring)
        return;
    m_measuring = measuring;
    Q_EMIT isMeasuringChanged();
}

void Uninstaller::setSelected(std::optional<UninstallCandidate> selected)
{
    // The comparison covers every field of the candidate, so the same app with a newly measured
    // size counts as a change.
    if (m_selected == selected)
        return;
    m_selected = std::move(selected);
    Q_EMIT selectedChanged();
}

void Uninstaller::setParts(std::vector<AppLeftovers::Part> parts)
{
    if (m_parts == parts)
        return;
    m_parts = std::move(parts);
    Q_EMIT partsChanged();
}

void Uninstaller::setFindingParts(bool finding)
{
    if (m_findingParts == finding)
        return;
    m_findingParts = finding;
    Q_EMIT isFindingPartsChanged();
}

void Uninstaller::setRemoving(bool removing)
{
    if (m_removing == removing)
        return;
    m_removing = removing;
    Q_EMIT isRemovingChanged();
}

void Uninstaller::setRunning(std::optional<RunningApplication> running)
{
    if (m_running == running)
        return;
    m_running = std::move(running);
    Q_EMIT runningChanged();
}

void Uninstaller::setExcluded(QSet<QString> excluded)
{
    if (m_excluded == excluded)
        return;
    m_excluded = std::move(excluded);
    Q_EMIT excludedChanged();
}

// Leaves the exclusions in place, as the next select() clears them. A search or running check
// still under way finds no selection and its result is dropped.
void Uninstaller::cancelSelection()
{
    setSelected(std::nullopt);
    setParts({});
    setRunning(std::nullopt);
}

std::vector<AppLeftovers::Part> Uninstaller::chosenParts() const
{
    std::vector<AppLeftovers::Part> chosen;
    // The app itself is kept even if its path is among the exclusions: leftovers can be spared,
    // the app cannot.
    for (const AppLeftovers::Part& part : m_parts)
        if (part.isApp || !m_excluded.contains(part.url))
            chosen.push_back(part);
    return chosen;
}

int64_t Uninstaller::chosenSize() const
{
    int64_t total = 0;
    for (const AppLeftovers::Part& part : chosenParts())
        total += part.size;
    return total;
}

QIcon Uninstaller::icon(const UninstallCandidate& candidate) const
{
    // The place where the system lists the app is preferred; the bundle path serves when that
    // place is empty.
    return m_apps.iconForFile(candidate.location.isEmpty() ? candidate.url : candidate.location);
}

void Uninstaller::loadIfNeeded()
{
    // An empty list counts as not loaded, so where nothing can be listed each call starts a new
    // listing.
    if (!m_candidates.empty() || m_loading)
        return;
    load();
}

void Uninstaller::load()
{
    setLoading(true);
    // If a second load starts while the first is running, the first returns with round 1 against a
    // current 2 and is ignored; the list stays marked as loading until the second arrives.
    const int round = ++m_loadRound;
    const QFuture<std::vector<UninstallCandidate>> listing = QtConcurrent::run(
        m_pool.pool(), [&apps = m_apps] {
            const QString own = apps.ownBundleIdentifier().value_or(QString());
            const QString home = QDir::homePath();
            std::vector<UninstallCandidate> list;
            for (const InstalledApps::Entry& entry : InstalledApps(apps).all()) {
                // With a folder that passes by definition, this call tests the bundle id alone and
                // spares the bundle lookup for apps that are out anyway. The second call tests the
                // folder the bundle is really in.
                if (!listable(entry.bundleID, QStringLiteral("/Applications"), own, home))
                    continue;
                const std::optional<Apps::Bundle> bundle = apps.bundle(entry.url);
                if (!bundle || !listable(entry.bundleID, bundle->folder, own, home))
                    continue;
                // The bundle's own path is what gets measured and moved, while the listed place is
                // kept beside it to find the bundle again later. The size stays empty until
                // measure() fills it.
                list.push_back({entry.bundleID, entry.name, bundle->path, std::nullopt,
                                apps.lastUsed(*bundle), entry.url});
            }
            return list;
        });
    // Taken in on a later turn even when the listing was done first: the caller of load() always
    // sees the list loading.
    takeOnLaterTurn(listing, this, [this, round](std::vector<UninstallCandidate> list) {
        // Only the latest listing is shown; an earlier one arriving late is dropped.
        if (round != m_loadRound)
            return;
        m_candidates = std::move(list);
        Q_EMIT candidatesChanged();
        setLoading(false);
        measure();
    });
}

void Uninstaller::measure()
{
    // The paths are copied out here because the task must not read m_candidates, which may change
    // while it runs.
    QStringList urls;
    for (const UninstallCandidate& candidate : m_candidates)
        urls.append(candidate.url);
    if (urls.isEmpty())
        return;
    setMeasuring(true);
    const auto work = QtConcurrent::run(m_pool.pool(), [scanner = m_scanner, urls] {
        QHash<QString, int64_t> sizes;
        for (const auto& [url, measure] :
             scanner.measureAll(urls, listMeasureTimeout, listMeasureBudget))
            if (!sizes.contains(url))
                sizes.insert(url, measure.size);
        return sizes;
    });
    takeOnLaterTurn(work, this, [this](QHash<QString, int64_t> sizes) {
        for (UninstallCandidate& candidate : m_candidates) {
            // Sizes are matched by path and not by position, since an uninstall or a new load may
            // have changed the list meanwhile. An app without a measure gets no size rather than
            // zero.
            const auto it = sizes.constFind(candidate.url);
            candidate.size = it == sizes.cend() ? std::nullopt : std::optional<int64_t>(*it);
        }
        Q_EMIT candidatesChanged();
        setMeasuring(false);
    });
}

void Uninstaller::select(const UninstallCandidate& candidate)
{
    // Set before refreshRunning(), which reads the selection. Parts, exclusions and running state
    // are cleared at once, so the dialog does not show those of the previous app during the
    // search.
    setSelected(candidate);
    setParts({});
    setExcluded({});
    setFindingParts(true);
    setRunning(std::nullopt);
    refreshRunning();
    const auto work = QtConcurrent::run(m_pool.pool(), [&apps = m_apps, &files = m_files, scanner = m_scanner,
                                                        candidate] {
        // Whether containers could be searched is returned with the parts, and uninstall() uses
        // the same answer when it locates the files again.
        const bool containers = FullDiskAccess(files).isGranted();
        const std::optional<Apps::Bundle> bundle = apps.bundle(candidate.location);
        std::vector<AppLeftovers::Part> parts =
            AppLeftovers(files, scanner)
                .find(candidate.url, candidate.bundleID, candidate.name, containers,
                      bundle ? bundle->otherName : QString(), bundle ? bundle->program : QString());
        return std::pair{containers, std::move(parts)};
    });
    using Found = std::pair<bool, std::vector<AppLeftovers::Part>>;
    takeOnLaterTurn(work, this, [this, bundleID = candidate.bundleID](Found found) {
        // A search for an app no longer selected is dropped.
        if (!m_selected || m_selected->bundleID != bundleID)
            return;
        m_includeContainers = found.first;
        setParts(std::move(found.second));
        setFindingParts(false);
    });
}

void Uninstaller::refreshRunning()
{
    if (!m_selected)
        return;
    // The round number settles two checks of the same app: if check 4 answers after check 5 has
    // started, it is ignored. The bundle id covers a change of selection.
    const int round = ++m_runningRound;
    const QString bundleID = m_selected->bundleID;
    const auto work = QtConcurrent::run(m_pool.pool(), [&apps = m_apps, bundleID] { return runningInstance(apps, bundleID); });
    takeOnLaterTurn(work, this, [this, round, bundleID](std::optional<RunningApplication> running) {
        if (round != m_runningRound || !m_selected || m_selected->bundleID != bundleID)
            return;
        setRunning(std::move(running));
    });
}

void Uninstaller::quitSelected()
{
    if (!m_selected || !m_running)
        return;
    // Only asks the app to quit. m_running keeps its value until a later refreshRunning() or a
    // change of selection, and uninstall() does nothing until then.
    m_apps.terminate(*m_running, this, [](bool) {});
}

void Uninstaller::uninstall()
{
    // m_running is the last known state and may be stale, so the task below looks again;
    // m_removing keeps a second removal from starting beside this one.
    if (!m_selected || m_running || m_removing)
        return;
    // Shared by the callbacks of this removal, one turn after another. Candidate and chosen parts
    // are copied now, so what the user selects or excludes later does not alter a removal under
    // way.
    auto progress = std::make_shared<Progress>();
    progress->candidate = *m_selected;
    progress->chosen = chosenParts();
    const bool containers = m_includeContainers;
    setRemoving(true);
    const auto work = QtConcurrent::run(
        m_fileWork.pool(),
        [&apps = m_apps, &files = m_files, &identity = m_identity, scanner = m_scanner,
         candidate = progress->candidate, chosen = progress->chosen, containers] {
            Plan plan;
            // Started since the dialog last looked: nothing moves.
            if (runningInstance(apps, candidate.bundleID)) {
                plan.running = true;
                return plan;
            }
            // The bundle as it is now: one that changed since the list, or that may not go, stays.
            const std::optional<Apps::Bundle> bundle = apps.bundle(candidate.location);
            // Read here, off the main thread: a refusal's toast names the place to allow it.
            plan.knownRelease = identity.systemVersion().knownRelease;
            // For an app listed at one path and since replaced by a bundle at another, the paths
            // differ and the removal is refused, as the sizes and parts the user saw belong to the
            // old one.
            if (!bundle || bundle->path != candidate.url || !bundle->movable) {
                plan.refused = true;
                return plan;
            }
            // What is still the app's own now: a leftover changed since the search is not touched.
            QHash<QString, QString> roots;
            // Maps each leftover found now to its root folder, which is later passed to
            // moveToTrash() along with the path.
            for (const AppLeftovers::Item& item : AppLeftovers(files, scanner)
                                                      .locate(candidate.url, candidate.bundleID, candidate.name,
                                                              containers, bundle->otherName, bundle->program))
                roots.insert(item.url, item.root);
            // The bundle comes first and its launcher entries after it; moveNext() goes by this
            // order. The root of an entry is the folder that holds it.
            plan.app.emplace_back(bundle->path, bundle->root);
            for (const QString& entry : bundle->entries)
                plan.app.emplace_back(entry, QFileInfo(entry).path());
            for (const AppLeftovers::Part& part : chosen) {
                if (part.isApp)
                    continue;
                // A chosen leftover that the new search did not find has no root and is left out
                // without stopping the removal.
                const auto root = roots.constFind(part.url);
                if (root != roots.cend())
                    plan.leftovers.emplace_back(part.url, *root);
            }
            return plan;
        });
    takeOnLaterTurn(work, this, [this, progress](Plan plan) {
        if (plan.running) {
            // The selection is left as it is, so the dialog stays open for an app that was started
            // again.
            setRemoving(false);
            return;
        }
        if (plan.refused) {
            setRemoving(false);
            // A Removal without moves is how finish() recognises a refusal; it goes through the
            // same path that closes the dialog.
            Removal refused;
            refused.knownRelease = plan.knownRelease;
            finish(progress->candidate, refused, progress->chosen, std::nullopt);
            return;
        }
        progress->plan = std::move(plan);
        moveNext(progress);
    });
}

// Each file goes to the Trash alone, and what went is in the journal, on the disk, before the next
// one goes: an end of the app at any moment leaves an entry that puts back what moved.
void Uninstaller::moveNext(std::shared_ptr<Progress> progress)
{
    const Plan& plan = progress->plan;
    // One index runs over both lists: with 2 app items and 3 leftovers, 0 and 1 are the app's, 2
    // to 4 the leftovers, and 5 ends the removal.
    const size_t total = plan.app.size() + plan.leftovers.size();
    if (progress->next >= total) {
        setRemoving(false);
        Removal removal;
        removal.moves = progress->moves;
        finish(progress->candidate, removal, progress->chosen, progress->historyID);
        return;
    }
    const std::pair<QString, QString>& item = progress->next < plan.app.size() ? plan.app[progress->next]
                                                                               : plan.leftovers[progress->next - plan.app.size()];
    const QString path = item.first;
    const QString root = item.second;
    const auto work = QtConcurrent::run(m_fileWork.pool(), [&trash = m_trash, path, root] {
        return trash.moveToTrash(path, {root});
    });
    takeOnLaterTurn(work, this, [this, progress](std::optional<std::optional<QString>> trashed) {
        // An empty outer value and an empty inner one both mean that the file did not go to the
        // Trash, so they are folded into one.
        moved(progress, trashed.value_or(std::nullopt));
    });
}

// Takes in the result for one file. A refused app item undoes the whole removal, a refused
// leftover is skipped, and a moved file is journalled before the next one goes.
void Uninstaller::moved(std::shared_ptr<Progress> progress, const std::optional<QString>& trashed)
{
    const Plan& plan = progress->plan;
    // Read with the path before the index advances, since both describe the file just handled.
    const bool ofTheApp = progress->next < plan.app.size();
    const QString path = ofTheApp ? plan.app[progress->next].first : plan.leftovers[progress->next - plan.app.size()].first;
    ++progress->next;
    if (trashed)
        progress->moves.push_back({path, *trashed});
    if (!trashed && ofTheApp) {
        // The app goes as one: its bundle, then the launchers that start it; one refused puts back
        // what went, and nothing else moves.
        std::vector<Trash::Move> back = std::exchange(progress->moves, {});
        // Puts the files back in the reverse of the order they went, so the bundle, which went
        // first, returns last. With the bundle itself refused the list is empty and nothing is
        // moved.
        const auto work = QtConcurrent::run(m_fileWork.pool(), [&trash = m_trash, back] {
            for (auto move = back.rbegin(); move != back.rend(); ++move)
                (void)trash.putBack(*move);
        });
        takeOnLaterTurn(work, this, [this, progress] {
            // An entry exists only if an earlier item had gone. It is withdrawn after the put-back
            // and not before, so that it covers the files while they are still in the Trash.
            if (progress->historyID)
                m_history.withdraw(*progress->historyID);
            setRemoving(false);
            Removal refused;
            refused.knownRelease = progress->plan.knownRelease;
            finish(progress->candidate, refused, progress->chosen, std::nullopt);
        });
        return;
    }
    if (!trashed) {
        moveNext(progress);
        return;
    }
    // The first file to go creates the entry and later ones revise it under the same id, so a
    // removal has one entry that lists all that has moved so far.
    if (progress->historyID)
        m_history.revise(*progress->historyID, entryOf(*progress));
    else
        progress->historyID = m_history.record(entryOf(*progress));
    // The next move waits for the journal to answer but goes on whatever the answer is.
    takeOnLaterTurn(m_history.written(), this, [this, progress](std::optional<bool>) { moveNext(progress); });
}

// Built from the moves made so far, so it serves both for the running entry and for the final one.
HistoryEntry Uninstaller::entryOf(const Progress& progress) const
{
    // Counts only chosen parts that really moved: with parts of 300, 50 and 1 MB and the last one
    // refused, 350 MB is freed. Launcher entries that are not among the parts add nothing to the
    // figure.
    int64_t freed = 0;
    for (const AppLeftovers::Part& part : progress.chosen)
        for (const Trash::Move& move : progress.moves)
            if (move.original == part.url) {
                freed += part.size;
                break;
            }
    HistoryEntry entry;
    entry.date = m_clock.now();
    entry.kind = HistoryEntry::Kind::cleaning;
    entry.title = progress.candidate.name + QStringLiteral(" désinstallée");
    entry.detail = Format::disk(freed) + QStringLiteral(" · l'app et ses fichiers sont dans la corbeille");
    HistoryEntry::Undo::RestoreFiles restore;
    for (const Trash::Move& move : progress.moves)
        restore.moves.push_back({move.original, move.trashed});
    entry.undo = HistoryEntry::Undo{restore};
    entry.diskFreed = freed;
    return entry;
}

void Uninstaller::finish(const UninstallCandidate& candidate, const Removal& removal,
                         const std::vector<AppLeftovers::Part>& chosen, const std::optional<QUuid>& journalled)
{
    // A newer selection keeps its dialog.
    if (m_selected && m_selected->bundleID == candidate.bundleID) {
        // Cleared for a refusal as well as for a success; the toast then tells the user how it
        // went.
        setSelected(std::nullopt);
        setParts({});
        setRunning(std::nullopt);
    }
    if (!removal.moves) {
        if (toasts) {
            Toast toast;
            toast.text = refusalText(candidate.name, removal.knownRelease);
            toast.duration = toastSeconds;
            if (removal.knownRelease && removal.knownRelease->major >= 13) {
                toast.actionLabel = QStringLiteral("Ouvrir les réglages");
                // Captures the workspace and not this object, so the button does not depend on the
                // uninstaller still being there.
                toast.action = [&workspace = m_workspace] { (void)workspace.openAddress(appManagementPane); };
            }
            toasts->show(std::move(toast));
        }
        return;
    }
    const std::vector<Trash::Move>& moves = *removal.moves;
    // The app leaves the list at once by its bundle id, without a new listing; the signal is sent
    // only if it was still listed.
    const auto gone = std::remove_if(m_candidates.begin(), m_candidates.end(),
                                     [&](const UninstallCandidate& c) { return c.bundleID == candidate.bundleID; });
    if (gone != m_candidates.end()) {
        m_candidates.erase(gone, m_candidates.end());
        Q_EMIT candidatesChanged();
    }
    // Journalled as each file went; the entry as it ended.
    Progress done;
    done.candidate = candidate;
    done.chosen = chosen;
    done.moves = moves;
    QUuid id;
    // An entry written along the way is revised under its id, so the toast's restore button and
    // the journal refer to the same one.
    if (journalled) {
        id = *journalled;
        m_history.revise(id, entryOf(done));
    } else {
        id = m_history.record(entryOf(done));
    }

    if (toasts) {
        Toast toast;
        toast.text = candidate.name + QStringLiteral(" est dans la corbeille");
        toast.actionLabel = QStringLiteral("Restaurer");
        toast.duration = toastSeconds;
        // The toast may stay on show longer than this object exists, so the guard is tested first.
        // Candidate and moves are copies, independent of later selections.
        toast.action = [guard = QPointer<Uninstaller>(this), candidate, moves, id] {
            if (guard)
                guard->restore(candidate, moves, id);
        };
        toasts->show(std::move(toast));
    }
}

void Uninstaller::restore(const UninstallCandidate& candidate, const std::vector<Trash::Move>& moves, const QUuid& id)
{
    // Acts once, and never on an entry the journal undid already or is undoing now.
    if (m_restored.contains(id))
        return;
    for (const HistoryEntry& entry : m_history.entries())
        if (entry.id == id && entry.undone)
            return;
    // Claims the entry for this reversal; when the claim is refused the id is not yet in
    // m_restored, so a later press can try again.
    if (!m_history.beginReversal(id))
        return;
    // Stays in the set even if the put-back fails, so the button does not start a second one.
    m_restored.insert(id);
    QPointer<ToastCenter> center(toasts);
    const auto work = QtConcurrent::run(m_fileWork.pool(), [&trash = m_trash, moves] {
        // Restored means that every file came back: the first one that does not ends the loop, and
        // the entry is then not marked undone.
        for (const Trash::Move& move : moves)
            if (trash.putBack(move) != Trash::PutBack::moved)
                return false;
        return true;
    });
    takeOnLaterTurn(work, this, [this, candidate, id, center](bool restored) {
        // The claim is released whether or not the files came back, which leaves a failed entry
        // open in the journal.
        m_history.endReversal(id);
        if (restored)
            m_history.markUndone(id);
        if (center) {
            Toast toast;
            toast.text = candidate.name
                + (restored ? QStringLiteral(" a été restaurée") : QStringLiteral(" n'a pas pu être restaurée"));
            toast.duration = restoredToastSeconds;
            center->show(std::move(toast));
        }
        // Lists again even after a failure, since the bundle may have come back before the file
        // that did not.
        load();
    });
}
