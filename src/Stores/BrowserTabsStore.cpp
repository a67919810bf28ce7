/*
 * Keeps the latest permission and tab list of each browser, and closes background tabs in a way
 * that can be undone. A public call puts the browser in m_working, runs its script on the worker
 * pool with a copy of m_tabs, and takes the answer back into m_info before the mark is cleared.
 * That mark also serves as a lock: while it is set, further readings, access requests and closings
 * for the same browser are dropped, not queued. Closing plans from the last stored reading, so a
 * browser never read has nothing to close. What was closed then goes to the history, and both the
 * toast and the journal's undo end in reopen().
 */
#include "Stores/BrowserTabsStore.h"

#include "Stores/HistoryStore.h"
#include "Stores/ToastCenter.h"
#include "Core/LaterTurn.h"
#include "Core/Format.h"
#include "Platform/Apps.h"
#include "Platform/Clock.h"
#include "System/AppUsage.h"

#include <QPointer>
#include <QUrl>
#include <QtConcurrent>

#include <algorithm>

namespace {

// The test is a case-sensitive prefix match. It decides both which tabs may be closed and which
// addresses may be reopened, so a tab that fails it is left open from the start.
bool isWebAddress(const QString& url)
{
    return url.startsWith(QLatin1String("http://")) || url.startsWith(QLatin1String("https://"));
}

// What a reading finds: the permission without asking, then the tabs when it is granted.
BrowserTabsStore::Info readBrowser(BrowserTabs& tabs, const QString& bundleID, bool* listed = nullptr)
{
    BrowserTabsStore::Info info;
    info.permission = tabs.permission(bundleID, false);
    std::optional<std::vector<BrowserTabs::Tab>> list;
    // Without the permission the list is not asked for and stays empty as an optional, which
    // counts as not listed.
    if (info.permission == BrowserTabs::Permission::granted)
        list = tabs.list(bundleID);
    // A failed listing and a browser without tabs both end as an empty vector below; only this
    // flag tells them apart.
    if (listed)
        *listed = list.has_value();
    info.tabs = list.value_or(std::vector<BrowserTabs::Tab>());
    return info;
}

} // namespace

BrowserTabsStore::BrowserTabsStore(Scripting& scripting, Apps& apps, HistoryStore& history, const Clock& clock,
                                   QObject* parent)
    : QObject(parent)
    , m_scripting(scripting)
    , m_tabs(scripting)
    , m_apps(apps)
    , m_history(history)
    , m_clock(clock)
{
}

BrowserTabsStore::~BrowserTabsStore() = default;

void BrowserTabsStore::setWorking(const QString& bundleID, bool working)
{
    if (working)
        m_working.insert(bundleID);
    else
        m_working.remove(bundleID);
    Q_EMIT workingChanged();
}

// Replaces the whole entry for the browser, tabs included, and stamps it on arrival, so its age
// counts from the moment the answer came in and not from the request.
void BrowserTabsStore::store(const QString& bundleID, Info info)
{
    info.date = m_clock.now();
    m_info.insert(bundleID, std::move(info));
    Q_EMIT infoChanged();
}

void BrowserTabsStore::refresh(const QString& bundleID, bool force)
{
    // Even a forced call is dropped while a script for this browser is under way.
    if (!BrowserTabs::supported().contains(bundleID) || m_working.contains(bundleID))
        return;
    const auto known = m_info.constFind(bundleID);
    // Ages are whole seconds: a reading 59 s old is kept, one 60 s old is read again.
    if (!force && known != m_info.cend() && known->date.secsTo(m_clock.now()) < freshSeconds)
        return;
    setWorking(bundleID, true);
    takeOnLaterTurn(QtConcurrent::run(m_workers.pool(),
                                      [tabs = m_tabs, bundleID]() mutable { return readBrowser(tabs, bundleID); }),
                    this, [this, bundleID](Info info) {
                        // The new reading is stored before the mark is cleared, so whoever reacts
                        // to workingChanged finds it already in info().
                        store(bundleID, std::move(info));
                        setWorking(bundleID, false);
                    });
}

void BrowserTabsStore::refreshRunning(const std::vector<AppUsage>& rows)
{
    for (const AppUsage& row : rows) {
        // Calling this often is cheap, because an unforced refresh skips recent readings. Two rows
        // with the same bundle ID start one script, since the second finds the browser already
        // working.
        if (row.kind == AppUsage::Kind::app && row.bundleID && BrowserTabs::supported().contains(*row.bundleID))
            refresh(*row.bundleID, false);
    }
}

void BrowserTabsStore::requestAccess(const QString& bundleID)
{
    if (!BrowserTabs::supported().contains(bundleID) || m_working.contains(bundleID))
        return;
    setWorking(bundleID, true);
    // Passing true lets the system ask the user, unlike the silent check a reading makes. It runs
    // on a worker, so the main thread does not wait for the answer.
    takeOnLaterTurn(QtConcurrent::run(m_workers.pool(),
                                      [tabs = m_tabs, bundleID]() mutable { return tabs.permission(bundleID, true); }),
                    this, [this, bundleID](BrowserTabs::Permission permission) { granted(bundleID, permission); });
}

void BrowserTabsStore::granted(const QString& bundleID, BrowserTabs::Permission permission)
{
    Info info;
    info.permission = permission;
    // This entry has no tabs yet, so any earlier list for the browser is gone until the reading
    // below comes in.
    store(bundleID, std::move(info));
    // The mark must be cleared first, or refresh() would return at once. The refresh must be
    // forced too, as the empty entry just stored would otherwise pass for a fresh reading for 60
    // s.
    setWorking(bundleID, false);
    if (permission == BrowserTabs::Permission::granted)
        refresh(bundleID, true);
}

// Filters the stored reading and starts no script. The active tab is kept out, and so are pages
// without a web address, which reopen() would refuse.
std::vector<BrowserTabs::Tab> BrowserTabsStore::background(const QString& bundleID) const
{
    std::vector<BrowserTabs::Tab> tabs;
    const auto known = m_info.constFind(bundleID);
    if (known == m_info.cend())
        return tabs;
    for (const BrowserTabs::Tab& tab : known->tabs) {
        if (!tab.active && isWebAddress(tab.url))
            tabs.push_back(tab);
    }
    return tabs;
}

std::optional<QString> BrowserTabsStore::note(const AppUsage& row) const
{
    if (!row.bundleID)
        return std::nullopt;
    const auto known = m_info.constFind(*row.bundleID);
    // A reading stays on show far longer than it counts as fresh: up to 599 s, then the note
    // disappears rather than give an old number. The count takes in every tab, the active one too.
    if (known == m_info.cend() || known->permission != BrowserTabs::Permission::granted || known->tabs.empty()
        || known->date.secsTo(m_clock.now()) >= shownSeconds)
        return std::nullopt;
    const size_t n = known->tabs.size();
    return n == 1 ? QStringLiteral("1 onglet ouvert") : QString::number(n) + QStringLiteral(" onglets ouverts");
}

// A missing or unsupported bundle ID gives false, like a browser of another kind.
bool BrowserTabsStore::isChromium(const std::optional<QString>& bundleID)
{
    if (!bundleID)
        return false;
    const auto kind = BrowserTabs::supported().constFind(*bundleID);
    return kind != BrowserTabs::supported().cend() && *kind == BrowserTabs::Kind::chromium;
}

// The memory is shared out evenly over the tabs, then scaled by 0.7: closing 6 of 10 tabs in a
// browser using 1000 bytes gives about 420. A total of 0 is divided as 1, and a negative share
// becomes 0 because it could not be converted to an unsigned number.
uint64_t BrowserTabsStore::estimate(uint64_t memory, qint64 closing, qint64 total)
{
    const double share = double(memory) * double(closing) / double(std::max<qint64>(1, total)) * 0.7;
    return share <= 0 ? 0 : uint64_t(share);
}

// Addresses are matched by count, since several tabs may show the same page. With A, A, B planned
// and one A remaining, the first A uses up the remaining one, and the second A and B are returned.
QStringList BrowserTabsStore::closedOf(const QStringList& planned, const std::vector<BrowserTabs::Tab>& remaining)
{
    QHash<QString, int> left;
    for (const BrowserTabs::Tab& tab : remaining)
        ++left[tab.url];
    QStringList closed;
    for (const QString& url : planned) {
        auto it = left.find(url);
        if (it != left.end() && *it > 0)
            --*it;
        else
            closed.append(url);
    }
    return closed;
}

void BrowserTabsStore::closeBackground(const AppUsage& row, ToastCenter* toastCenter)
{
    if (!row.bundleID || m_working.contains(*row.bundleID))
        return;
    Closing asked;
    asked.bundleID = *row.bundleID;
    const std::vector<BrowserTabs::Tab> planned = background(asked.bundleID);
    if (planned.empty())
        return;
    // The total covers all tabs of the reading, not just the planned ones, because the browser's
    // memory is shared among them all.
    asked.total = qint64(m_info.value(asked.bundleID).tabs.size());
    for (const BrowserTabs::Tab& tab : planned)
        asked.urls.append(tab.url);
    // Taken at the press, so a later setDryRun() does not change a closing under way.
    asked.dryRun = m_dryRun;
    asked.name = row.name;
    asked.memory = row.memory;
    const QPointer<ToastCenter> toasts(toastCenter);

    struct Result {
        qint64 closed = 0;
        Info reading;
        bool listed = false;
    };
    setWorking(asked.bundleID, true);
    const auto close = [tabs = m_tabs, bundleID = asked.bundleID, urls = asked.urls, dryRun = asked.dryRun]() mutable {
        Result result;
        // A dry run runs no closing script and reports the whole plan as closed; a script that
        // fails counts as 0 closed.
        result.closed = dryRun ? qint64(urls.size()) : tabs.close(bundleID, urls).value_or(0);
        // Read again at once: what was closed shows in what is left.
        result.reading = readBrowser(tabs, bundleID, &result.listed);
        return result;
    };
    takeOnLaterTurn(QtConcurrent::run(m_workers.pool(), std::move(close)), this, [this, asked, toasts](Result result) {
        // Copied before the reading is moved into the store on the next line, because closed()
        // still needs the list.
        const std::vector<BrowserTabs::Tab> remaining = result.reading.tabs;
        store(asked.bundleID, std::move(result.reading));
        setWorking(asked.bundleID, false);
        closed(asked, result.closed, remaining, result.listed, toasts);
    });
}

void BrowserTabsStore::closed(const Closing& asked, qint64 count, const std::vector<BrowserTabs::Tab>& remaining,
                              bool listed, const QPointer<ToastCenter>& toasts)
{
    if (count <= 0) {
        if (toasts) {
            Toast toast;
            toast.text = asked.name + QStringLiteral(" n'a fermé aucun onglet");
            toast.duration = 4;
            toasts->show(std::move(toast));
        }
        return;
    }
    const QString title = count == 1
        ? QStringLiteral("1 onglet de ") + asked.name + QStringLiteral(" fermé")
        : QString::number(count) + QStringLiteral(" onglets de ") + asked.name + QStringLiteral(" fermés");
    if (asked.dryRun)
        return;
    // The figures count the tabs the script closed, and the undo the addresses that are gone.
    const uint64_t freed = estimate(asked.memory, std::min<qint64>(count, asked.urls.size()), asked.total);
    // Only a partial closing with a good second reading is narrowed down: with A, B, C planned and
    // B still open, the undo keeps A and C. Otherwise it keeps the whole plan.
    const QStringList reopened = count >= asked.urls.size() || !listed ? asked.urls : closedOf(asked.urls, remaining);
    HistoryEntry entry;
    entry.date = m_clock.now();
    entry.kind = HistoryEntry::Kind::lighten;
    entry.title = title;
    entry.detail = QStringLiteral("≈ ") + Format::memory(freed) + QStringLiteral(" libérés · leur liste est gardée pour les rouvrir");
    entry.undo = HistoryEntry::Undo{HistoryEntry::Undo::ReopenTabs{asked.bundleID, reopened}};
    entry.memoryFreed = int64_t(freed);
    const QUuid id = m_history.record(std::move(entry));
    if (!toasts)
        return;
    Toast toast;
    toast.text = title;
    toast.actionLabel = QStringLiteral("Rouvrir");
    toast.duration = 8;
    // The toast can outlive both the store and the toast center, so each is held by a QPointer and
    // checked before use. The entry is marked undone only when the reopening worked.
    toast.action = [self = QPointer<BrowserTabsStore>(this), bundleID = asked.bundleID, reopened, id, toasts] {
        if (!self)
            return;
        const bool ok = self->reopen(bundleID, reopened);
        if (ok)
            self->m_history.markUndone(id);
        if (!toasts)
            return;
        Toast done;
        done.text = ok ? QStringLiteral("Les onglets sont rouverts") : QStringLiteral("Les onglets n'ont pas pu être rouverts");
        done.duration = 3;
        toasts->show(std::move(done));
    };
    toasts->show(std::move(toast));
}

// Answers before it returns, so the context object is not needed.
void BrowserTabsStore::undo(const HistoryEntry::Undo::ReopenTabs& change, const QObject*, UndoAnswer answer)
{
    answer(Reversal::worked(reopen(change.bundleID, change.urls), QStringLiteral("Les onglets sont rouverts"),
                            QStringLiteral("Les onglets n'ont pas pu être rouverts")));
}

bool BrowserTabsStore::reopen(const QString& bundleID, const QStringList& urls)
{
    const std::optional<QString> path = m_apps.locate(bundleID);
    if (!path)
        return false;
    // The addresses come from the journal file: only absolute web addresses go to the browser, so
    // none can be taken for one of its options.
    QStringList valid;
    for (const QString& url : urls) {
        const QUrl parsed(url, QUrl::StrictMode);
        if (isWebAddress(url) && parsed.isValid() && !parsed.host().isEmpty()
            && (parsed.scheme() == QLatin1String("http") || parsed.scheme() == QLatin1String("https")))
            valid.append(parsed.toString(QUrl::FullyEncoded));
    }
    if (valid.isEmpty())
        return false;
    // The outcome of the opening is ignored: true means the addresses were handed over, not that
    // the pages appeared.
    m_apps.open(*path, valid, this, [](bool) {});
    return true;
}

void BrowserTabsStore::openAutomationSettings()
{
    m_scripting.openAutomationSettings();
}
