#pragma once

#include "Stores/HistoryEntry.h"
#include "Stores/UndoHandler.h"
#include "Stores/WriteQueue.h"

#include <QFuture>
#include <QObject>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <type_traits>
#include <variant>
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

    static constexpr int maxEntries = 500;
    static constexpr qint64 keptSeconds = 7'776'000; // 90 days
    static constexpr qint64 weekSeconds = 604'800;
    // How far past now a stored date may lie and still be a clock's error rather than a bad record.
    static constexpr qint64 futureToleranceSeconds = 86'400;
    static inline const QString fileName = QStringLiteral("history.json");
    // The journal is read whole at launch, so what it holds is bounded: what is written never passes
    // `largestJournal`, one entry's undo never passes `largestUndo`, and a file past `largestRead`
    // (room left for journals of earlier versions) is kept aside unread.
    static constexpr qint64 largestJournal = 4 * 1024 * 1024;
    static constexpr qint64 largestUndo = 1024 * 1024;
    static constexpr qint64 largestRead = 2 * largestJournal;
    // Closing note of an entry whose undo gave its room to newer changes.
    static inline const QString expiredUndoTag = QStringLiteral("Annulation expirée");

    // Reads the journal at once, newest first. A store that does not persist never writes anything;
    // one that does first removes what a write cut short left beside the file.
    HistoryStore(const AppFiles& files, const Clock& clock, bool persists = true, QObject* parent = nullptr);
    ~HistoryStore() override; // waits for the writes in flight

    [[nodiscard]] const std::vector<HistoryEntry>& entries() const { return m_entries; }
    [[nodiscard]] bool persists() const { return m_persists; }
    [[nodiscard]] const QString& filePath() const { return m_filePath; }

    // Puts the entry first, drops what is past 90 days or beyond 500, saves; returns the entry's id,
    // even when the entry was itself too old to stay. An undo too large for the journal keeps what
    // fits of it (the entry's detail says how much); when the journal would pass its bound, the
    // undos of the oldest entries go first, undone ones before pending ones.
    QUuid record(HistoryEntry entry);
    void markUndone(const std::optional<QUuid>& id);
    // Closes a pending undo with a note; an entry already undone, or without undo, is left as it is.
    void finish(const std::optional<QUuid>& id, const QString& tag);

    // Replaces what is left to reverse of an entry not yet undone (a partial reversal).
    void replaceUndo(const QUuid& id, HistoryEntry::Undo undo);

    // For a change journalled ahead, step by step: the entry's text, figures and undo become the
    // given one's (its id and date stay); nothing for an entry gone or undone.
    void revise(const QUuid& id, const HistoryEntry& now);
    // Takes out an entry written ahead of a change that did not happen at all.
    void withdraw(const QUuid& id);
    // Finishes once the saves asked so far have been tried: true when the journal as it stands is on
    // the disk (always true for a journal that does not persist). Whoever acts after journalling
    // waits for it, so that no end of the app leaves a change the journal does not hold.
    [[nodiscard]] QFuture<bool> written();

    // Hands the reversal of every kind of change `feature` can undo to it (handed in once at launch).
    // A kind no feature took is never reversed.
    template <class Feature>
    void setUndoHandler(Feature& feature)
    {
        std::apply([&feature](auto*&... slots) { (take(slots, feature), ...); }, m_handlers);
    }
    // Reverses the entry through the feature that made the change, marks it undone (or narrows its
    // undo to what is left) on the feature's answer, and says what the feature said on `toasts` when
    // given. The journal's own line is what counts, not the caller's copy of it: an entry no longer in
    // the journal, or whose reversal is still under way, is left alone. `done`, when given, learns on
    // the main thread whether the entry ended marked undone and what the user was told (false and
    // nothing at once for an entry that cannot be reversed or whose reversal is under way).
    using Done = std::function<void(bool undone, const QString& message)>;
    void undo(const HistoryEntry& entry, ToastCenter* toasts, Done done = {});
    // For the toasts that reverse an entry themselves: false when a reversal of it is under way or
    // the journal already holds it undone.
    [[nodiscard]] bool beginReversal(const QUuid& id);
    void endReversal(const QUuid& id);
    // Whether a reversal of the entry is under way (its answer has not come back yet).
    [[nodiscard]] bool isUndoing(const QUuid& id) const { return m_reversing.contains(id); }

    // What the last 7 days freed, undone changes left out.
    [[nodiscard]] WeekTotals weekTotals() const;

    // Blocks until the saves queued so far have landed.
    void waitForWrites();

Q_SIGNALS:
    void entriesChanged();
    // A reversal of the entry started or ended; emitted after isUndoing changed.
    void undoingChanged(const QUuid& id);

private:
    template <class Handler, class Feature>
    static void take(Handler*& slot, Feature& feature)
    {
        if constexpr (std::is_convertible_v<Feature*, Handler*>)
            slot = &feature;
    }
    // One undo handler per kind of change, in the order of the kinds; none until a feature takes it.
    template <class Kinds>
    struct HandlersOf;
    template <class... Changes>
    struct HandlersOf<std::variant<Changes...>> {
        using type = std::tuple<UndoHandler<Changes>*...>;
    };

    void load();
    void save();
    bool keepWithinBounds(); // true when it changed the journal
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
    QFuture<bool> m_lastSave; // none before the first
    HandlersOf<decltype(HistoryEntry::Undo::value)>::type m_handlers{};
    QSet<QUuid> m_reversing;
};
