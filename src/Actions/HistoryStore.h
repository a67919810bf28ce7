#pragma once

#include "Actions/HistoryEntry.h"
#include "Actions/WriteQueue.h"

#include <QObject>

#include <memory>
#include <optional>
#include <vector>

class AppFiles;
class Clock;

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

    // What the last 7 days freed, undone changes left out.
    [[nodiscard]] WeekTotals weekTotals() const;

    // Blocks until the saves queued so far have landed.
    void waitForWrites();

Q_SIGNALS:
    void entriesChanged();

private:
    void load();
    void save();
    [[nodiscard]] HistoryEntry* find(const std::optional<QUuid>& id);

    const AppFiles& m_files;
    const Clock& m_clock;
    const bool m_persists;
    QString m_filePath;
    std::vector<HistoryEntry> m_entries;
    // Set when the file on disk holds more than the journal could read: the first write keeps it aside.
    // Only the writer's thread touches it once the first save is queued.
    std::shared_ptr<bool> m_keepAside;
    WriteQueue m_writer;
};
