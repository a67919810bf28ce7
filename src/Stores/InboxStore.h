#pragma once

#include "Stores/InboxItem.h"
#include "Stores/StartupEntry.h"

#include <QJsonObject>
#include <QObject>

#include <optional>
#include <utility>
#include <vector>

class Clock;
class Defaults;
class SystemMonitor;
struct SystemSnapshot;

// The notices kept for the user: at most one per kind, newest first, at most 30, each kind with its
// own cool-down so that a lasting condition does not come back at every sample. The notices and the
// time of each kind's last notice live in the user defaults.
class InboxStore final : public QObject {
    Q_OBJECT

public:
    static constexpr int maxItems = 30;
    static constexpr double diskCooldown = 86'400;
    static constexpr double startupCooldown = 604'800;
    static constexpr int64_t lowDiskBytes = 15'000'000'000;
    static constexpr double lowDiskShare = 0.1;
    static inline const QString itemsKey = QStringLiteral("inbox");
    static inline const QString lastByKindKey = QStringLiteral("inboxLastByKind");
    // How far past now a kind's last time may lie and still be the clock's own small error.
    static constexpr double futureToleranceSeconds = 60;

    // Reads the stored notices at once, keeping those that read. What cannot be read is copied to an
    // aside key ("inbox.unreadable", ...) before the first save replaces it. A store that does not
    // persist never writes the defaults.
    InboxStore(Defaults& defaults, const Clock& clock, bool persists = true, QObject* parent = nullptr);

    [[nodiscard]] const std::vector<InboxItem>& items() const { return m_items; }
    [[nodiscard]] bool persists() const { return m_persists; }
    [[nodiscard]] int unreadCount() const;
    [[nodiscard]] std::vector<InboxItem> unread() const;

    // Puts a fresh unread notice first in place of the kind's previous one, unless the kind's last
    // notice came less than `cooldown` seconds ago.
    void add(InboxItem::Kind kind, const QString& title, const QString& body, double cooldown);
    void markAllRead();
    // Leaves the kind's cool-down running: a dismissed notice does not come back sooner.
    void remove(const QUuid& id);

    // Checks the disk at every snapshot the monitor publishes, the one it holds now included. The
    // startup items are checked through checkStartup, by whoever holds their list.
    void watch(const SystemMonitor& monitor);

    // A notice when the startup volume runs low on space.
    void checkDisk(const SystemSnapshot& snapshot);
    // A notice when several enabled startup items open for nothing; called with each new list of
    // entries, never with the one present when the inbox starts watching.
    void checkStartup(const std::vector<StartupEntry>& entries);

Q_SIGNALS:
    void itemsChanged();

private:
    void load();
    // The notices, and the kinds' times when given, in one write.
    void save(const std::optional<QJsonObject>& times = std::nullopt);
    // The times as stored, what did not read of the earlier ones kept aside first.
    [[nodiscard]] std::pair<QString, QByteArray> timesRecord(const QJsonObject& times);
    [[nodiscard]] double secondsSince1970() const;

    Defaults& m_defaults;
    const Clock& m_clock;
    const bool m_persists;
    std::vector<InboxItem> m_items;
    bool m_keepItemsAside = false; // the stored notices hold more than could be read
    bool m_keepTimesAside = false; // so do the stored times
};
