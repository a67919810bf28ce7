#pragma once

#include "Stores/HistoryEntry.h"
#include "Stores/UninstallCandidate.h"
#include "Core/WorkerPool.h"
#include "Platform/OperatingSystemVersion.h"
#include "Platform/RunningApplication.h"
#include "Platform/Trash.h"
#include "System/AppLeftovers.h"
#include "System/DiskScanner.h"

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
class MachineIdentity;
class ToastCenter;
class UserFiles;
class Workspace;

// The app uninstaller's one store: the apps the user may uninstall with their size, the app picked
// with what was found of it and what the user keeps, the move of the rest to the Trash with its
// journal entry, and the toast that puts it all back. Main thread; the listing, the measures, the
// search and the file moves run on workers and are applied here.
class Uninstaller final : public QObject {
    Q_OBJECT

public:
    // The outcome of the moves, as the worker hands it back.
    struct Removal {
        bool running = false;                     // the app was running at the press: nothing moved
        std::optional<std::vector<Trash::Move>> moves; // none: the app bundle did not go
        std::optional<OperatingSystemVersion> knownRelease;

        bool operator==(const Removal&) const = default;
    };

    static constexpr double listMeasureTimeout = 5;
    static constexpr double listMeasureBudget = 30;
    static constexpr double toastSeconds = 6;
    static constexpr double restoredToastSeconds = 3;
    static inline const QString appManagementPane =
        QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_AppBundles");

    Uninstaller(Apps& apps, UserFiles& files, Trash& trash, Workspace& workspace, MachineIdentity& identity,
                HistoryStore& history, const Clock& clock, QObject* parent = nullptr);
    ~Uninstaller() override; // waits for the work under way

    // Set once at launch; without it no toast is shown, the journal is written all the same.
    ToastCenter* toasts = nullptr;

    [[nodiscard]] const std::vector<UninstallCandidate>& candidates() const { return m_candidates; }
    [[nodiscard]] bool isLoading() const { return m_loading; }
    [[nodiscard]] bool isMeasuring() const { return m_measuring; }
    [[nodiscard]] const std::optional<UninstallCandidate>& selected() const { return m_selected; }
    [[nodiscard]] const std::vector<AppLeftovers::Part>& parts() const { return m_parts; }
    [[nodiscard]] bool isFindingParts() const { return m_findingParts; }
    [[nodiscard]] const QSet<QString>& excluded() const { return m_excluded; }
    [[nodiscard]] bool isRemoving() const { return m_removing; }
    // The selected app's running instance, as the last look-up found it.
    [[nodiscard]] const std::optional<RunningApplication>& running() const { return m_running; }

    // What the dialog writes: the leftovers kept, and its cancel.
    void setExcluded(QSet<QString> excluded);
    void cancelSelection();

    [[nodiscard]] std::vector<AppLeftovers::Part> chosenParts() const;
    [[nodiscard]] int64_t chosenSize() const;

    // The picture of the app as the desktop shows it; a null icon when it has none. Main thread.
    [[nodiscard]] QIcon icon(const UninstallCandidate& candidate) const;

    void loadIfNeeded();
    void load();
    void select(const UninstallCandidate& candidate);
    // Looks again whether the selected app runs (the dialog asks when it shows and every second).
    void refreshRunning();
    // An ordinary quit of the selected app when it runs; never forced.
    void quitSelected();
    void uninstall();

    // Whether a bundle counting as lying in `folder` is one of the user's installed apps: in
    // "/Applications" or the home's, sub-folders included, and neither the system's nor our own.
    [[nodiscard]] static bool listable(const QString& bundleID, const QString& folder, const QString& ownID,
                                       const QString& home);
    [[nodiscard]] static QString refusalText(const QString& name, const std::optional<OperatingSystemVersion>& knownRelease);

Q_SIGNALS:
    void candidatesChanged();
    void isLoadingChanged();
    void isMeasuringChanged();
    void selectedChanged();
    void partsChanged();
    void isFindingPartsChanged();
    void excludedChanged();
    void isRemovingChanged();
    void runningChanged();

private:
    void setLoading(bool loading);
    void setMeasuring(bool measuring);
    void setSelected(std::optional<UninstallCandidate> selected);
    void setParts(std::vector<AppLeftovers::Part> parts);
    void setFindingParts(bool finding);
    void setRemoving(bool removing);
    void setRunning(std::optional<RunningApplication> running);
    void measure();
    // What an uninstall is to move, as looked at on the worker at the press.
    struct Plan {
        bool running = false;
        bool refused = false;
        std::optional<OperatingSystemVersion> knownRelease;
        std::vector<std::pair<QString, QString>> app;       // path and root: the bundle, then its launchers
        std::vector<std::pair<QString, QString>> leftovers; // the chosen leftovers still the app's own
    };
    // One uninstall under way, one move at a time.
    struct Progress {
        UninstallCandidate candidate;
        std::vector<AppLeftovers::Part> chosen;
        Plan plan;
        size_t next = 0; // into the app's paths, then the leftovers
        std::vector<Trash::Move> moves;
        std::optional<QUuid> historyID;
    };
    void moveNext(std::shared_ptr<Progress> progress);
    void moved(std::shared_ptr<Progress> progress, const std::optional<QString>& trashed);
    [[nodiscard]] HistoryEntry entryOf(const Progress& progress) const;
    void finish(const UninstallCandidate& candidate, const Removal& removal,
                const std::vector<AppLeftovers::Part>& chosen, const std::optional<QUuid>& journalled);
    void restore(const UninstallCandidate& candidate, const std::vector<Trash::Move>& moves, const QUuid& entry);

    Apps& m_apps;
    UserFiles& m_files;
    Trash& m_trash;
    Workspace& m_workspace;
    MachineIdentity& m_identity;
    HistoryStore& m_history;
    const Clock& m_clock;
    DiskScanner m_scanner;

    std::vector<UninstallCandidate> m_candidates;
    bool m_loading = false;
    bool m_measuring = false;
    std::optional<UninstallCandidate> m_selected;
    std::vector<AppLeftovers::Part> m_parts;
    bool m_findingParts = false;
    QSet<QString> m_excluded;
    bool m_removing = false;
    std::optional<RunningApplication> m_running;

    bool m_includeContainers = false; // as the parts on show were searched
    int m_loadRound = 0;
    int m_runningRound = 0;
    QSet<QUuid> m_restored; // toasts' restores that already acted

    // The jobs hold the platform and copies of what they read, never the store.
    WorkerPool m_pool;
    WorkerPool m_fileWork{1};
};
