/*
 * Builds the list of what opens at login and switches its entries off and on. A load runs scan()
 * on the single worker, then publish() turns the result into sorted entries back in the store's
 * own thread. A change goes through change() to perform() on the same worker, and its callback
 * corrects the list, the remembered login items and the journal. Before something is switched off,
 * the records naming it are written, so afterWrites() has to come between them and the change.
 * m_loading and m_reloadAfter keep scans from overlapping, while m_busy holds the ids of entries
 * whose change is still pending.
 */
#include "Stores/StartupStore.h"

#include "Stores/HistoryStore.h"
#include "Core/LaterTurn.h"
#include "Platform/Apps.h"
#include "Platform/Clock.h"
#include "Platform/Defaults.h"
#include "Platform/StartupItems.h"
#include "System/AppProtection.h"
#include "System/LocalizedOrder.h"
#include "System/StartupScanner.h"
#include "System/SystemMonitor.h"

#include <QFuture>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtConcurrent>

#include <algorithm>
#include <array>

namespace {

using Item = HistoryEntry::StartupItem;
using Impact = StartupEntry::Impact;

// The comparison is case-sensitive and the words are lower case, so callers lower the text first.
// A word also matches inside a longer one: "box" is found in "dropbox".
bool containsAny(const QString& text, std::initializer_list<const char*> words)
{
    return std::any_of(words.begin(), words.end(), [&](const char* w) { return text.contains(QLatin1String(w)); });
}

// Both bounds are inclusive: a memory use of 500'000'000 is high, 499'999'999 is medium and
// 149'999'999 is low.
constexpr uint64_t heavyFootprint = 500'000'000;
constexpr uint64_t mediumFootprint = 150'000'000;

} // namespace

StartupStore::StartupStore(Services services, QObject* parent)
    : QObject(parent)
    , m_s(services)
{
    // Where listing needs no permission, the store never shows the request for it.
    if (!m_s.items.loginItemsNeedPermission())
        m_s.defaults.registerDefaults({{accessGrantedKey, true}});
    // Read after the registration above, so that its default can count. A stored false becomes
    // unknown and not denied: denied is only reached by an attempt made in this run.
    m_access = m_s.defaults.boolValue(accessGrantedKey) ? LoginItemsAccess::allowed : LoginItemsAccess::unknown;
}

// m_worker is the last member declared and so the first destroyed: jobs still running meet a store
// whose other members exist.
StartupStore::~StartupStore() = default;

// ---- Loading

StartupStore::Scan StartupStore::scan(StartupItems& items, LoginItem& loginItem, bool wantLoginItems,
                                      const std::vector<LoginItemInfo>& remembered)
{
    // Runs on the worker, hence a static method that reaches the system through its arguments and
    // leaves the store's members alone.
    StartupScanner scanner(items);
    Scan scan;
    scan.agents = scanner.launchAgents();
    // Left empty when not wanted, just as when the listing fails. publish() tells the two apart by
    // the flag it is given.
    if (wantLoginItems)
        scan.loginItems = scanner.loginItems();
    const auto locate = [&](const LoginItemInfo& item) {
        if (!scan.locations.contains(item.path))
            scan.locations.insert(item.path, items.appLocation(item.path));
    };
    if (scan.loginItems)
        std::for_each(scan.loginItems->cbegin(), scan.loginItems->cend(), locate);
    // Remembered items are located too: once switched off they may be absent from the system's
    // list, yet their entries still need an application path for name, icon and impact.
    std::for_each(remembered.cbegin(), remembered.cend(), locate);
    scan.own = loginItem.status();
    return scan;
}

void StartupStore::load()
{
    if (m_loading)
        return;
    m_loading = true;
    Q_EMIT isLoadingChanged();
    const bool want = m_access == LoginItemsAccess::allowed;
    // disabledLoginItems() is evaluated here, while the lambda is being made, so the worker gets a
    // finished copy and doesn't read the defaults itself.
    takeOnLaterTurn(QtConcurrent::run(m_worker.pool(), [&items = m_s.items, loginItem = m_s.loginItem, want,
                                                        remembered = disabledLoginItems()]() mutable {
                        return scan(items, loginItem, want, remembered);
                    }),
                    // A failed read leaves the list as it was; the screen must not stay on its loader.
                    this, [this, want](std::optional<Scan> result) { publish(std::move(result), want); });
}

void StartupStore::publish(std::optional<Scan> scan, bool wantedLoginItems)
{
    if (scan) {
        // The login items were asked for and did not come, which is taken as a refusal. The agents
        // of the same scan are still published, and later loads stop asking until
        // requestLoginItemsAccess() succeeds.
        if (wantedLoginItems && !scan->loginItems && m_access != LoginItemsAccess::denied) {
            m_access = LoginItemsAccess::denied;
            Q_EMIT loginItemsAccessChanged();
        }
        m_entries = build(*scan);
        Q_EMIT entriesChanged();
    }
    finishLoading();
}

void StartupStore::finishLoading()
{
    // Cleared before load() is called, which would otherwise return at once. The reload flag is
    // also cleared first, so three requests made during one scan lead to a single further scan.
    m_loading = false;
    Q_EMIT isLoadingChanged();
    if (m_reloadAfter) {
        m_reloadAfter = false;
        load();
    }
}

void StartupStore::reload()
{
    if (m_loading)
        m_reloadAfter = true;
    else
        load();
}

// ---- Building

std::vector<StartupEntry> StartupStore::build(const Scan& scan) const
{
    const std::optional<QString> ownID = m_s.apps.ownBundleIdentifier();
    const std::optional<QString> ownPath = ownID ? m_s.apps.locate(*ownID) : std::nullopt;
    // The login entries come first because addAgentEntries() compares the agents' apps with what
    // is already in the vector.
    std::vector<StartupEntry> entries = loginEntries(scan, ownPath);
    addAgentEntries(scan, entries);
    if (scan.own != LoginItem::Status::unsupported)
        entries.push_back(ownEntry(scan.own, ownPath));
    // Enabled entries come first, then the heavier impact, then the name: an enabled low one
    // precedes a disabled high one. This relies on the Impact values being declared from light to
    // heavy.
    std::stable_sort(entries.begin(), entries.end(), [](const StartupEntry& a, const StartupEntry& b) {
        if (a.enabled != b.enabled)
            return a.enabled;
        if (a.impact != b.impact)
            return a.impact > b.impact;
        return localizedLess(a.name, b.name);
    });
    return entries;
}

std::vector<StartupEntry> StartupStore::loginEntries(const Scan& scan, const std::optional<QString>& ownPath) const
{
    // An item remembered after the scan started has no location in it, so its own path stands in.
    const auto location = [&](const LoginItemInfo& item) { return scan.locations.value(item.path, item.path); };

    std::vector<std::pair<LoginItemInfo, bool>> logins;
    if (scan.loginItems) {
        for (const LoginItemInfo& item : *scan.loginItems) {
            // The listed path and the located application can differ, so both are compared.
            // Without this the app would appear twice, here and through ownEntry(). When its own
            // path is unknown, nothing is filtered.
            if (ownPath && (item.path == *ownPath || location(item) == *ownPath))
                continue;
            logins.emplace_back(item, true);
        }
    }
    for (const LoginItemInfo& item : disabledLoginItems()) {
        // The system's list wins over the memory: an item that is remembered as off but listed
        // again is shown once, as on.
        const bool listed = std::any_of(logins.cbegin(), logins.cend(), [&](const auto& l) { return l.second && l.first.path == item.path; });
        if (!listed)
            logins.emplace_back(item, false);
    }

    std::vector<StartupEntry> entries;
    entries.reserve(logins.size() + 1); // room for the app's own
    for (const auto& [item, on] : logins) {
        StartupEntry e;
        const QString appPath = location(item);
        // The prefix keeps this id apart from those of agents. It uses the item's path, not the
        // located one, and is the key for m_busy and for finding the entry after a change.
        e.id = QStringLiteral("login:") + item.path;
        e.name = displayName(appPath, item.name);
        e.note = note(item.name, QString(), false);
        e.appPath = appPath;
        e.source = Item{Item::LoginItem{item}};
        e.enabled = on;
        e.impact = impact(appPath, item.name, false, false);
        e.essential = isEssential(item.name, appPath);
        entries.push_back(std::move(e));
    }
    return entries;
}

void StartupStore::addAgentEntries(const Scan& scan, std::vector<StartupEntry>& entries) const
{
    // Agents grouped by their app, else by label; groups in the order they first appear.
    std::vector<std::pair<QString, std::vector<const LaunchAgentInfo*>>> groups;
    // Holds positions, not pointers, because groups can reallocate as it grows. The agent pointers
    // inside the groups stay valid, since scan.agents is not modified here.
    QHash<QString, size_t> groupOf;
    for (const LaunchAgentInfo& agent : scan.agents) {
        const QString key = agent.appPath ? *agent.appPath : QStringLiteral("label:") + agent.label;
        const auto found = groupOf.constFind(key);
        if (found == groupOf.cend()) {
            groupOf.insert(key, groups.size());
            groups.push_back({key, {&agent}});
        } else {
            groups[*found].second.push_back(&agent);
        }
    }
    // Taken before any agent is added, so the duplicate check below covers the login entries only.
    // The iterators are fetched anew for each group because push_back may move the entries.
    const size_t loginCount = entries.size();
    for (const auto& [key, agents] : groups) {
        const LaunchAgentInfo& first = *agents.front();
        if (first.appPath && std::any_of(entries.cbegin(), entries.cbegin() + qsizetype(loginCount), [&](const StartupEntry& e) { return e.appPath == first.appPath; }))
            continue;
        // One surviving program is enough to keep the group from being an orphan.
        const bool orphan = std::all_of(agents.cbegin(), agents.cend(), [](const LaunchAgentInfo* a) { return a->programMissing; });
        StartupEntry e;
        e.id = QStringLiteral("agent:") + key;
        e.name = first.appPath && m_s.apps.fileExists(*first.appPath) ? displayName(*first.appPath, first.label)
                                                                       : prettyName(first.label);
        e.note = orphan ? QStringLiteral("Reste d'une app supprimée") : note(e.name, first.label, true);
        e.appPath = first.appPath;
        QStringList labels;
        for (const LaunchAgentInfo* a : agents)
            labels.append(a->label);
        e.source = Item{Item::Agents{labels}};
        // One active agent makes the whole entry on. With three agents of which two are disabled
        // it shows as on, and switching it off goes through all three labels.
        e.enabled = std::any_of(agents.cbegin(), agents.cend(), [](const LaunchAgentInfo* a) { return !a->disabled; });
        if (orphan) {
            e.impact = Impact::medium;
            e.essential = false;
        } else {
            const bool keepAlive = std::any_of(agents.cbegin(), agents.cend(), [](const LaunchAgentInfo* a) { return a->keepAlive; });
            e.impact = impact(first.appPath, e.name, keepAlive, true);
            // The label is searched along with the name, so a telling word found only in the label
            // still marks the entry as essential.
            e.essential = isEssential(e.name + QLatin1Char(' ') + first.label, first.appPath);
        }
        e.orphan = orphan;
        entries.push_back(std::move(e));
    }
}

StartupEntry StartupStore::ownEntry(LoginItem::Status own, const std::optional<QString>& ownPath)
{
    StartupEntry e;
    e.id = QStringLiteral("sorvel");
    e.name = QStringLiteral("Sorvel");
    e.note = QStringLiteral("Veille sur votre ordinateur");
    e.appPath = ownPath;
    e.source = Item{Item::Sorvel{}};
    // An item awaiting the user's approval is already registered, so it is shown as on.
    e.enabled = own == LoginItem::Status::enabled || own == LoginItem::Status::requiresApproval;
    e.impact = Impact::low;
    e.essential = true;
    return e;
}

QString StartupStore::displayName(const QString& path, const QString& fallback) const
{
    if (!m_s.apps.fileExists(path))
        return fallback;
    QString name = m_s.apps.displayName(path);
    if (name.endsWith(QLatin1String(".app")))
        name.chop(4);
    return name;
}

// Drops the parts that say nothing about the product and capitalises up to three others:
// "com.example.sync.agent" gives "Example Sync". Only whole parts are dropped, so "appHelper"
// stays, as "AppHelper". A label made of nothing but such parts gives an empty name.
QString StartupStore::prettyName(const QString& label)
{
    static const std::array noise{"com", "org", "net", "io", "fr", "de", "app", "agent", "helper",
                                  "launcher", "daemon", "plist", "launchagent", "service"};
    QStringList kept;
    for (const QString& part : label.split(QLatin1Char('.'), Qt::SkipEmptyParts)) {
        const QString lower = part.toLower();
        if (std::any_of(noise.cbegin(), noise.cend(), [&](const char* w) { return lower == QLatin1String(w); }))
            continue;
        kept.append(part.left(1).toUpper() + part.mid(1));
        if (kept.size() == 3)
            break;
    }
    return kept.join(QLatin1Char(' '));
}

QString StartupStore::note(const QString& name, const QString& label, bool isAgent)
{
    const QString n = name.toLower();
    const QString l = label.toLower();
    const auto sync = {"sync", "drive", "dropbox", "box"};
    const auto update = {"update", "keystone"};
    // The order decides when several words match. A sync word in the name beats an update word
    // anywhere, which in turn beats a sync word in the label: the name "Drive Updater" is
    // described as syncing, but the label "com.example.sync.update" under a neutral name as
    // updating.
    if (containsAny(n, sync))
        return QStringLiteral("Synchronise vos fichiers");
    if (containsAny(n, update) || containsAny(l, update))
        return QStringLiteral("Vérifie les mises à jour");
    if (containsAny(l, sync))
        return QStringLiteral("Synchronise vos fichiers");
    return isAgent ? QStringLiteral("Tourne en arrière-plan") : QStringLiteral("S'ouvre à la connexion");
}

StartupEntry::Impact StartupStore::impact(const std::optional<QString>& appPath, const QString& name, bool keepAlive,
                                          bool isAgent) const
{
    const auto& snapshot = m_s.monitor.snapshot();
    // Measured memory takes precedence over the guess by name: an app from the list below that is
    // running with little memory is rated low. The guess serves when there is no snapshot, no path
    // or no running app at that path.
    if (appPath && snapshot) {
        for (const AppUsage& app : snapshot->apps) {
            if (app.runningApp && app.runningApp->bundlePath == *appPath) {
                if (app.memory >= heavyFootprint)
                    return Impact::high;
                return app.memory >= mediumFootprint ? Impact::medium : Impact::low;
            }
        }
    }
    if (containsAny(name.toLower(), {"adobe", "creative cloud", "teams", "zoom", "spotify", "dropbox", "skype", "slack",
                                      "discord", "steam", "epic", "onedrive", "webex"}))
        return Impact::high;
    // Without a measure or a known name, a login item counts as medium, and an agent does so only
    // if it is kept alive.
    return keepAlive || !isAgent ? Impact::medium : Impact::low;
}

bool StartupStore::isEssential(const QString& name, const std::optional<QString>& appPath) const
{
    if (appPath) {
        const auto id = m_s.apps.bundleIdentifier(*appPath);
        if (id && m_s.protection.isProtected(*id))
            return true;
    }
    return containsAny(name.toLower(),
                       {"drive", "onedrive", "icloud", "logi", "logitech", "vpn", "password", "bitwarden", "antivirus",
                        "security", "malware", "backup", "karabiner", "bartender", "alfred", "raycast", "magnet",
                        "rectangle", "bettertouchtool", "displaylink", "wacom", "sorvel"});
}

// ---- Remembered login items

std::vector<LoginItemInfo> StartupStore::disabledLoginItems() const
{
    std::vector<LoginItemInfo> items;
    const auto data = m_s.defaults.dataValue(disabledLoginItemsKey);
    if (!data)
        return items;
    const QJsonDocument document = QJsonDocument::fromJson(*data);
    if (!document.isArray())
        return items;
    for (const QJsonValue& value : document.array()) {
        // One element that can't be read makes the whole list count as empty, not just shorter.
        auto item = LoginItemInfo::fromJson(value);
        if (!item)
            return {};
        items.push_back(std::move(*item));
    }
    return items;
}

void StartupStore::rememberDisabled(const LoginItemInfo& item, bool disabled)
{
    std::vector<LoginItemInfo> items = disabledLoginItems();
    // Removing by path first keeps at most one record per path, holding the latest details.
    // Forgetting a path that isn't there changes nothing in the list.
    std::erase_if(items, [&](const LoginItemInfo& i) { return i.path == item.path; });
    if (disabled)
        items.push_back(item);
    QJsonArray array;
    for (const LoginItemInfo& i : items)
        array.append(i.toJson());
    m_s.defaults.setData(disabledLoginItemsKey, QJsonDocument(array).toJson(QJsonDocument::Compact));
}

// ---- Changes

bool StartupStore::perform(StartupItems& items, LoginItem& loginItem, const Item& source, bool enabled, bool lenient)
{
    if (const auto* agents = std::get_if<Item::Agents>(&source.value)) {
        bool all = true;
        for (const QString& label : agents->labels)
            all = items.setLabelEnabled(label, enabled) && all; // every label is tried, even after a failure
        return all;
    }
    if (const auto* login = std::get_if<Item::LoginItem>(&source.value))
        return items.setLoginItemEnabled(login->info, enabled);
    const LoginItem::Status status = loginItem.set(enabled);
    // The lenient answer suits switching on, the only use made of it: an item that still requires
    // approval counts as restored. The strict one accepts only enabled as on, so the same status
    // answers false there.
    if (lenient)
        return status != LoginItem::Status::disabled;
    return (status == LoginItem::Status::enabled) == enabled;
}

// The two waits are chained, the defaults first and then the journal. Their answers are ignored,
// so a failed write delays the change but doesn't prevent it.
void StartupStore::afterWrites(std::function<void()> then)
{
    takeOnLaterTurn(m_s.defaults.written(), this, [this, then = std::move(then)](std::optional<bool>) mutable {
        takeOnLaterTurn(m_s.history.written(), this, [then = std::move(then)](std::optional<bool>) { then(); });
    });
}

void StartupStore::change(const Item& source, bool enabled, bool lenient, std::function<void(bool)> done)
{
    // A login item switched off is remembered as such on the disk before it changes: an end of the app
    // in between leaves it listed, off or on as it then is, never lost from the list.
    const auto* login = std::get_if<Item::LoginItem>(&source.value);
    if (login && !enabled)
        rememberDisabled(login->info, true);
    auto act = [this, source, enabled, lenient, done = std::move(done)]() mutable {
        takeOnLaterTurn(QtConcurrent::run(m_worker.pool(), [&items = m_s.items, loginItem = m_s.loginItem, source,
                                                            enabled, lenient]() mutable {
                            return perform(items, loginItem, source, enabled, lenient);
                        }),
                        this, [this, source, enabled, done = std::move(done)](std::optional<bool> answer) {
                            // A job that ended without an answer counts as a failed change.
                            const bool ok = answer.value_or(false);
                            const auto* item = std::get_if<Item::LoginItem>(&source.value);
                            // Off: remembered already, and forgotten again when it did not happen.
                            if (item && (ok ? enabled : !enabled))
                                rememberDisabled(item->info, false);
                            done(ok);
                        });
    };
    // Switching on needs no wait, as its record is already there and is removed only after
    // success.
    if (enabled)
        act();
    else
        afterWrites(std::move(act));
}

void StartupStore::setBusy(const QString& id, bool busy)
{
    if (busy)
        m_busy.insert(id);
    else
        m_busy.remove(id);
    Q_EMIT busyChanged();
}

void StartupStore::setEntryEnabled(const QString& id, bool enabled)
{
    // Looked up by id because a load may have replaced the entries while the change ran. The list
    // isn't sorted again here, so the entry keeps its place until the next load.
    const auto found = std::find_if(m_entries.begin(), m_entries.end(), [&](const StartupEntry& e) { return e.id == id; });
    if (found == m_entries.end())
        return;
    found->enabled = enabled;
    Q_EMIT entriesChanged();
}

void StartupStore::setEnabled(const StartupEntry& entry, bool enabled)
{
    // Checked before anything is journalled, so that a second click on the same entry doesn't
    // record it twice.
    if (m_busy.contains(entry.id))
        return;
    setBusy(entry.id, true);
    // Switched off, it is in the journal before it changes, and taken out again when it did not: an
    // end of the app in between leaves an entry whose undo puts back what changed and nothing else.
    const std::optional<QUuid> journalled = enabled ? std::nullopt : std::optional<QUuid>(recordSwitchOff({entry}, true));
    // The callback holds its own copy of the entry, since the caller's may belong to a list that
    // has been rebuilt by then.
    change(entry.source, enabled, false, [this, entry, enabled, journalled](bool ok) {
        setBusy(entry.id, false);
        if (!ok) {
            if (journalled)
                m_s.history.withdraw(*journalled);
            return;
        }
        const bool present = std::any_of(m_entries.cbegin(), m_entries.cend(), [&](const StartupEntry& e) { return e.id == entry.id; });
        if (!present)
            return;
        setEntryEnabled(entry.id, enabled);
    });
}

void StartupStore::applySuggestions()
{
    if (m_applying)
        return;
    std::vector<StartupEntry> targets;
    for (const StartupEntry& e : m_entries) {
        if (e.isSuggested() && !m_busy.contains(e.id))
            targets.push_back(e);
    }
    if (targets.empty())
        return;
    m_applying = true;
    // All targets become busy together with one signal, which blocks setEnabled() on those still
    // waiting their turn. applyNext() releases them one at a time.
    for (const StartupEntry& e : targets)
        m_busy.insert(e.id);
    Q_EMIT busyChanged();
    applyNext(std::move(targets), 0, {}, std::nullopt);
}

// Handles one target and calls itself from the change's callback, so a change starts only after
// the previous one has answered. One journal entry serves the whole run: with A, B and C where B
// fails, it names A, then A and B, then A, then A and C.
void StartupStore::applyNext(std::vector<StartupEntry> targets, size_t next, std::vector<StartupEntry> done,
                             std::optional<QUuid> journalled)
{
    if (next == targets.size()) {
        m_applying = false;
        if (done.empty()) {
            // Every change failed, so the entry made in advance has nothing to undo and is taken
            // back.
            if (journalled)
                m_s.history.withdraw(*journalled);
            return;
        }
        m_appliedCount += int(done.size());
        Q_EMIT appliedCountChanged();
        recordSwitchOff(done, false, journalled);
        return;
    }
    // Copied before targets is moved into the callback below, after which it can't be read here.
    const StartupEntry target = targets[next];
    // The journal names the one about to change with those that did, before it changes.
    std::vector<StartupEntry> ahead = done;
    ahead.push_back(target);
    journalled = recordSwitchOff(ahead, false, journalled);
    change(target.source, false, false,
           [this, targets = std::move(targets), next, done = std::move(done), target, journalled](bool ok) mutable {
               if (ok) {
                   done.push_back(target);
                   setEntryEnabled(target.id, false);
               } else if (!done.empty()) {
                   recordSwitchOff(done, false, journalled);
               }
               setBusy(target.id, false);
               applyNext(std::move(targets), next + 1, std::move(done), journalled);
           });
}

// Callers pass at least one entry. The title names a lone one and counts several: three give "3
// apps retirées du démarrage". A given id has its content replaced, date included, so a run stays
// one line in the journal.
QUuid StartupStore::recordSwitchOff(const std::vector<StartupEntry>& switched, bool single, const std::optional<QUuid>& id)
{
    HistoryEntry entry;
    entry.date = m_s.clock.now();
    entry.kind = HistoryEntry::Kind::startup;
    QStringList names;
    std::vector<Item> items;
    for (const StartupEntry& e : switched) {
        names.append(e.name);
        items.push_back(e.source);
    }
    entry.title = switched.size() == 1 ? switched.front().name + QStringLiteral(" retiré du démarrage")
                                       : QString::number(switched.size()) + QStringLiteral(" apps retirées du démarrage");
    entry.detail = single ? QStringLiteral("S'appliquera au prochain démarrage de l'ordinateur") : names.join(QStringLiteral(", "));
    // The sources are kept whole, because undoing must work without the entries of the current
    // list.
    entry.undo = HistoryEntry::Undo{HistoryEntry::Undo::ReenableStartup{std::move(items)}};
    entry.startupRemoved = int(switched.size());
    if (id) {
        m_s.history.revise(*id, entry);
        return *id;
    }
    return m_s.history.record(std::move(entry));
}

void StartupStore::undo(const HistoryEntry::Undo::ReenableStartup& change, const QObject* context, UndoAnswer answer)
{
    reenable(change.items, context, [answer = std::move(answer)](bool allBack) {
        answer(Reversal::worked(allBack, QStringLiteral("Rétabli au démarrage"),
                                QStringLiteral("Certaines apps n'ont pas pu être rétablies")));
    });
}

void StartupStore::reenable(const std::vector<Item>& items, const QObject* context, std::function<void(bool)> done)
{
    // Starts from true, so an empty list counts as fully restored. QPointer notices if the context
    // is destroyed meanwhile: the items are still switched on, but done is not called.
    reenableNext(items, 0, true, QPointer<const QObject>(context), std::move(done));
}

void StartupStore::reenableNext(std::vector<Item> items, size_t next, bool allDone, QPointer<const QObject> context,
                                std::function<void(bool)> done)
{
    if (next == items.size()) {
        // Only starts or queues the scan, so done is called before the refreshed list is there.
        reload();
        if (context && done)
            done(allDone);
        return;
    }
    const Item item = items[next];
    change(item, true, true, [this, items = std::move(items), next, allDone, context, done = std::move(done)](bool ok) mutable {
        // A failure is carried along in the flag and doesn't stop the remaining items.
        reenableNext(std::move(items), next + 1, allDone && ok, context, std::move(done));
    });
}

void StartupStore::requestLoginItemsAccess()
{
    if (m_loading) {
        m_reloadAfter = true;
        return;
    }
    // Takes the loading flag although it publishes no list, so that load() can't start a scan
    // beside this attempt.
    m_loading = true;
    Q_EMIT isLoadingChanged();
    takeOnLaterTurn(QtConcurrent::run(m_worker.pool(),
                                      [&items = m_s.items] { return StartupScanner(items).loginItems().has_value(); }),
                    this, [this](std::optional<bool> answer) {
                        const bool listed = answer.value_or(false);
                        m_access = listed ? LoginItemsAccess::allowed : LoginItemsAccess::denied;
                        m_s.defaults.setBool(accessGrantedKey, listed);
                        Q_EMIT loginItemsAccessChanged();
                        // Makes finishLoading() scan again at once, now with the access just set,
                        // so the login items appear if they were granted.
                        m_reloadAfter = true;
                        finishLoading();
                    });
}

bool StartupStore::openAutomationSettings()
{
    return m_s.items.openAutomationSettings();
}

QIcon StartupStore::icon(const StartupEntry& entry) const
{
    if (!entry.appPath || !m_s.apps.fileExists(*entry.appPath))
        return {};
    return m_s.apps.iconForFile(*entry.appPath);
}
