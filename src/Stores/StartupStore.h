#pragma once

#include "Stores/HistoryEntry.h"
#include "Stores/StartupEntry.h"
#include "Stores/UndoHandler.h"
#include "Core/WorkerPool.h"
#include "System/LaunchAgentInfo.h"
#include "System/LoginItem.h"
#include "Platform/LoginItemInfo.h"

#include <QFuture>
#include <QHash>
#include <QIcon>
#include <QObject>
#include <QUuid>
#include <QPointer>
#include <QSet>

#include <functional>
#include <optional>
#include <vector>

class Apps;
class AppProtection;
class Clock;
class Defaults;
class HistoryStore;
class StartupItems;
class SystemMonitor;

// Everything that opens when the user logs in, as one sorted list of entries with their weight on
// start-up, and the switching of them off and on, one by one, by suggestion or by the journal's undo.
// Lives on the main thread; every read and change of the system runs, in the order asked, on its one
// worker.
class StartupStore final : public QObject, public UndoHandler<HistoryEntry::Undo::ReenableStartup> {
    Q_OBJECT

public:
    enum class LoginItemsAccess { unknown, allowed, denied };

    struct Services {
        StartupItems& items;
        LoginItem& loginItem;
        SystemMonitor& monitor;
        AppProtection& protection;
        Apps& apps;
        Defaults& defaults;
        HistoryStore& history;
        const Clock& clock;
    };

    static inline const QString disabledLoginItemsKey = QStringLiteral("disabledLoginItems");
    static inline const QString accessGrantedKey = QStringLiteral("loginItemsAccessGranted");

    explicit StartupStore(Services services, QObject* parent = nullptr);
    ~StartupStore() override; // waits for the work in flight

    [[nodiscard]] const std::vector<StartupEntry>& entries() const { return m_entries; }
    [[nodiscard]] bool isLoading() const { return m_loading; }
    [[nodiscard]] LoginItemsAccess loginItemsAccess() const { return m_access; }
    [[nodiscard]] const QSet<QString>& busy() const { return m_busy; }
    [[nodiscard]] int appliedCount() const { return m_appliedCount; }
    [[nodiscard]] bool isApplyingSuggestions() const { return m_applying; }

    // Rescans and publishes the list later. Asked during a load, it is ignored.
    void load();
    // Switches one entry off or on; nothing while that entry's change is under way.
    void setEnabled(const StartupEntry& entry, bool enabled);
    // Switches off every suggested entry, one after the other; nothing while a run is under way.
    void applySuggestions();
    // Switches the journal's items back on, in order; `done(true)` when every one came back. The list
    // is read again afterwards.
    void reenable(const std::vector<HistoryEntry::StartupItem>& items, const QObject* context,
                  std::function<void(bool)> done);
    // The journal's undo of switched-off items: reenable() them.
    void undo(const HistoryEntry::Undo::ReenableStartup& change, const QObject* context, UndoAnswer answer) override;
    // Tries once to list the login items, keeps the outcome and reads the list again.
    void requestLoginItemsAccess();
    bool openAutomationSettings();
    // The picture of an entry: the icon of the file at its app path; a null icon when there is none.
    [[nodiscard]] QIcon icon(const StartupEntry& entry) const;

Q_SIGNALS:
    void entriesChanged();
    void isLoadingChanged();
    void loginItemsAccessChanged();
    void busyChanged();
    void appliedCountChanged();

private:
    struct Scan {
        std::vector<LaunchAgentInfo> agents;
        std::optional<std::vector<LoginItemInfo>> loginItems;
        QHash<QString, QString> locations; // login item path → where its application lives
        LoginItem::Status own = LoginItem::Status::unsupported;
    };

    [[nodiscard]] static Scan scan(StartupItems& items, LoginItem& loginItem, bool wantLoginItems,
                                   const std::vector<LoginItemInfo>& remembered);
    [[nodiscard]] std::vector<StartupEntry> build(const Scan& scan) const;
    // The entries of the login items (the app's own left out), of the agents grouped by app (an app
    // already listed by a login item left out), and of the app's own login item.
    [[nodiscard]] std::vector<StartupEntry> loginEntries(const Scan& scan, const std::optional<QString>& ownPath) const;
    void addAgentEntries(const Scan& scan, std::vector<StartupEntry>& entries) const;
    [[nodiscard]] static StartupEntry ownEntry(LoginItem::Status own, const std::optional<QString>& ownPath);
    void publish(std::optional<Scan> scan, bool wantedLoginItems);
    void finishLoading();
    // A reload asked while one runs happens once after it.
    void reload();

    [[nodiscard]] static bool perform(StartupItems& items, LoginItem& loginItem, const HistoryEntry::StartupItem& source,
                                      bool enabled, bool lenient);
    void change(const HistoryEntry::StartupItem& source, bool enabled, bool lenient, std::function<void(bool)> done);
    void applyNext(std::vector<StartupEntry> targets, size_t next, std::vector<StartupEntry> done,
                   std::optional<QUuid> journalled);
    void reenableNext(std::vector<HistoryEntry::StartupItem> items, size_t next, bool allDone,
                      QPointer<const QObject> context, std::function<void(bool)> done);

    [[nodiscard]] std::vector<LoginItemInfo> disabledLoginItems() const;
    void rememberDisabled(const LoginItemInfo& item, bool disabled);
    // The journal's entry for these entries switched off: recorded, or brought up to date.
    QUuid recordSwitchOff(const std::vector<StartupEntry>& entries, bool single,
                          const std::optional<QUuid>& id = std::nullopt);
    // Runs `then` once the records and the journal written so far are on the disk (or could not be).
    void afterWrites(std::function<void()> then);
    void setBusy(const QString& id, bool busy);
    void setEntryEnabled(const QString& id, bool enabled);

    [[nodiscard]] QString displayName(const QString& path, const QString& fallback) const;
    [[nodiscard]] StartupEntry::Impact impact(const std::optional<QString>& appPath, const QString& name, bool keepAlive,
                                              bool isAgent) const;
    [[nodiscard]] bool isEssential(const QString& name, const std::optional<QString>& appPath) const;

public:
    [[nodiscard]] static QString prettyName(const QString& label);
    [[nodiscard]] static QString note(const QString& name, const QString& label, bool isAgent);

private:
    Services m_s;
    std::vector<StartupEntry> m_entries;
    bool m_loading = false;
    bool m_reloadAfter = false;
    bool m_applying = false;
    LoginItemsAccess m_access = LoginItemsAccess::unknown;
    QSet<QString> m_busy;
    int m_appliedCount = 0;
    // One thread: scans and changes run in the order asked. The jobs hold the platform's items and a
    // copy of the login item, never the store.
    WorkerPool m_worker{1};
};
