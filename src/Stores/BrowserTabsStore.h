#pragma once

#include "Stores/HistoryEntry.h"
#include "Stores/UndoHandler.h"
#include "Core/WorkerPool.h"
#include "System/BrowserTabs.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>

#include <optional>
#include <vector>

class Apps;
class Clock;
class HistoryStore;
class Scripting;
class ToastCenter;
struct AppUsage;

// The last reading of each supported browser's tabs and permission, and the closing of a browser's
// background tabs with a journal entry whose undo opens them again. Main thread; the scripts run on
// workers.
class BrowserTabsStore final : public QObject, public UndoHandler<HistoryEntry::Undo::ReopenTabs> {
    Q_OBJECT

public:
    struct Info {
        BrowserTabs::Permission permission = BrowserTabs::Permission::unavailable;
        std::vector<BrowserTabs::Tab> tabs;
        QDateTime date;
    };

    static constexpr qint64 freshSeconds = 60;
    static constexpr qint64 shownSeconds = 600;

    BrowserTabsStore(Scripting& scripting, Apps& apps, HistoryStore& history, const Clock& clock,
                     QObject* parent = nullptr);
    ~BrowserTabsStore() override;

    [[nodiscard]] const QHash<QString, Info>& info() const { return m_info; }
    [[nodiscard]] const QSet<QString>& working() const { return m_working; }
    [[nodiscard]] bool dryRun() const { return m_dryRun; }
    void setDryRun(bool dryRun) { m_dryRun = dryRun; }

    void refresh(const QString& bundleID, bool force);
    void refreshRunning(const std::vector<AppUsage>& rows);
    void requestAccess(const QString& bundleID);
    [[nodiscard]] std::vector<BrowserTabs::Tab> background(const QString& bundleID) const;
    [[nodiscard]] std::optional<QString> note(const AppUsage& row) const;
    void closeBackground(const AppUsage& row, ToastCenter* toasts);
    // Opens the addresses in that browser; false when it cannot be found or no address is a web page.
    bool reopen(const QString& bundleID, const QStringList& urls);
    // The journal's undo of closed tabs: reopen() them.
    void undo(const HistoryEntry::Undo::ReopenTabs& change, const QObject* context, UndoAnswer answer) override;
    void openAutomationSettings();

    [[nodiscard]] static bool isChromium(const std::optional<QString>& bundleID);
    [[nodiscard]] static uint64_t estimate(uint64_t memory, qint64 closing, qint64 total);
    // The planned addresses a later reading no longer shows, each counted as often as planned.
    [[nodiscard]] static QStringList closedOf(const QStringList& planned, const std::vector<BrowserTabs::Tab>& remaining);

Q_SIGNALS:
    void infoChanged();
    void workingChanged();

private:
    // The answer to an access request, taken in on the main thread.
    void granted(const QString& bundleID, BrowserTabs::Permission permission);
    void setWorking(const QString& bundleID, bool working);
    void store(const QString& bundleID, Info info);
    // What a press asked to close, for the journal and the toasts once the browser answered.
    struct Closing {
        QString bundleID;
        QString name;
        QStringList urls;
        qint64 total = 0; // the tabs the browser had
        uint64_t memory = 0;
        bool dryRun = false;
    };
    // Journals the closed tabs and offers to reopen them; `remaining`: what the browser still shows.
    void closed(const Closing& asked, qint64 count, const std::vector<BrowserTabs::Tab>& remaining, bool listed,
                const QPointer<ToastCenter>& toasts);

    Scripting& m_scripting;
    BrowserTabs m_tabs;
    Apps& m_apps;
    HistoryStore& m_history;
    const Clock& m_clock;
    QHash<QString, Info> m_info;
    QSet<QString> m_working;
    bool m_dryRun = false;
    WorkerPool m_workers; // the scripts run with a copy of m_tabs, never with the store
};
