#pragma once

#include "Actions/HistoryEntry.h"
#include "Actions/WriteQueue.h"

#include <QObject>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AppFiles;
class Clock;
class ToastCenter;

// The journal of every change the app made, newest first, kept 90 days and 500 entries, and saved
// whole to "history.json" in the app's data folder after each change.
class HistoryStore final : public QObject {
    Q_OBJECT

public:
    struct WeekTotals {
        int64_t memory = 0;
        int64_t disk = 0;
        int startup = 0;

        bool operator==(const WeekTotals&) const = default;
    };

    // The features that own what an entry's undo reverses, handed in once at launch. Each one is
    // called on the main thread and, when it answers later, answers there; an owner left empty
    // makes its case do nothing at all.
    struct UndoOwners {
        enum class MoveOutcome { moved, missing, failed }; // failed: the file is still in the Trash
        enum class SpeedOutcome { restored, none, failed }; // none: no matching slowed app

        using Done = std::function<void(bool)>;
        std::function<void(const QString& path, const QObject* context, Done)> reopenApp;
        std::function<void(const std::vector<HistoryEntry::FileMove>&, const QObject* context,
                           std::function<void(std::vector<MoveOutcome>)>)>
            restoreFiles; // one outcome per move, in order
        std::function<void(const std::vector<HistoryEntry::StartupItem>&, const QObject* context, Done)> reenableStartup;
        std::function<void(const QString& task)> resumeTask;
        std::function<void(double brightness, const QObject* context, Done)> restoreBrightness;
        std::function<void(const QObject* context, Done)> disableLowPowerMode;
        std::function<bool(const QString& bundleID, const QStringList& urls)> reopenTabs;
        // The give-back answers once the system has (or has not) given the app its speed back.
        std::function<void(int32_t pid, const std::optional<QString>& bundleID, const QObject* context,
                           std::function<void(SpeedOutcome)> done)>
            restoreSpeed;
    };

    static constexpr int maxEntries = 500;
    static constexpr qint64 keptSeconds = 7'776'000; // 90 days
    static constexpr qint64 weekSeconds = 604'800;
    // How far past now a stored date may lie and still be a clock's error rather than a bad record.
    static constexpr qint64 futureToleranceSeconds = 86'400;
    static inline const QString fileName = QStringLiteral("history.json");

    // Reads the journal at once, newest first. A store that does not persist never writes anything;
    // one that does first removes what a write cut short left beside the file.
    HistoryStore(const AppFiles& files, const Clock& clock, bool persists = true, QObject* parent = nullptr);
    ~HistoryStore() override; // waits for the writes in flight

    [[nodiscard]] const std::vector<HistoryEntry>& entries() const { return m_entries; }
    [[nodiscard]] bool persists() const { return m_persists; }
    [[nodiscard]] const QString& filePath() const { return m_filePath; }

    // Puts the entry first, drops what is past 90 days or beyond 500, saves; returns the entry's id,
    // even when the entry was itself too old to stay.
    QUuid record(HistoryEntry entry);
    void markUndone(const std::optional<QUuid>& id);
    // Closes a pending undo with a note; an entry already undone, or without undo, is left as it is.
    void finish(const std::optional<QUuid>& id, const QString& tag);

    // Replaces what is left to reverse of an entry not yet undone (a partial reversal).
    void replaceUndo(const QUuid& id, HistoryEntry::Undo undo);

    void setUndoOwners(UndoOwners owners) { m_owners = std::move(owners); }
    // Reverses the entry through the feature that owns the change, marks it undone when that worked,
    // and says how it went on `toasts` when given. The journal's own line is what counts, not the
    // caller's copy of it: an entry no longer in the journal, or whose reversal is still under way, is
    // left alone. `done`, when given, learns on the main thread whether the entry ended marked undone
    // (false at once for an entry that cannot be reversed or whose reversal is under way).
    void undo(const HistoryEntry& entry, ToastCenter* toasts, std::function<void(bool)> done = {});
    // For the toasts that reverse an entry themselves: false when a reversal of it is under way or
    // the journal already holds it undone.
    [[nodiscard]] bool beginReversal(const QUuid& id);
    void endReversal(const QUuid& id);
    // Whether a reversal of the entry is under way (its answer has not come back yet).
    [[nodiscard]] bool isUndoing(const QUuid& id) const { return m_reversing.contains(id); }

    // The text of the toast after files came back from the Trash: k of n.
    [[nodiscard]] static QString filesRestoredText(int k, int n);

    // What the last 7 days freed, undone changes left out.
    [[nodiscard]] WeekTotals weekTotals() const;

    // Blocks until the saves queued so far have landed.
    void waitForWrites();

Q_SIGNALS:
    void entriesChanged();
    // A reversal of the entry started or ended; emitted after isUndoing changed.
    void undoingChanged(const QUuid& id);

private:
    void load();
    void save();
    [[nodiscard]] HistoryEntry* find(const std::optional<QUuid>& id);
    void setReversing(const QUuid& id, bool reversing);

    const AppFiles& m_files;
    const Clock& m_clock;
    const bool m_persists;
    QString m_filePath;
    std::vector<HistoryEntry> m_entries;
    // Set when the file on disk holds more than the journal could read: the first write keeps it aside.
    // Only the writer's thread touches it once the first save is queued.
    std::shared_ptr<bool> m_keepAside;
    WriteQueue m_writer;
    UndoOwners m_owners;
    QSet<QUuid> m_reversing;
};
