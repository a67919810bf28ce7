/*
 * Keeps the list of notices, newest first, and mirrors it as JSON into the user defaults. New
 * notices come in through add, which the disk and startup checks call once their thresholds are
 * met. It holds back a kind whose cooldown still runs, using times kept in a separate defaults
 * dictionary, and lets a new notice replace the older one of its kind. A changed list is announced
 * before it is saved. A store that does not persist still reads what is stored but writes nothing.
 */
#include "Actions/InboxStore.h"

#include "Actions/StoredRecords.h"
#include "Design/Format.h"
#include "Platform/Clock.h"
#include "Platform/Defaults.h"
#include "System/SystemMonitor.h"
#include "System/SystemSnapshot.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace {

QByteArray encode(const std::vector<InboxItem>& items)
{
    QJsonArray list;
    for (const InboxItem& item : items) {
        list.append(QJsonObject{
            {QStringLiteral("id"), StoredRecords::encodeID(item.id)},
            {QStringLiteral("date"), StoredRecords::encodeDate(item.date)},
            {QStringLiteral("kind"), InboxItem::kindText(item.kind)},
            {QStringLiteral("title"), item.title},
            {QStringLiteral("body"), item.body},
            {QStringLiteral("read"), item.read},
        });
    }
    return QJsonDocument(list).toJson(QJsonDocument::Compact);
}

// A record counts only when all six fields are there with the right JSON type and the id, date and
// kind can be decoded. A missing key reads as an undefined value, which fails the same type tests,
// so it needs no test of its own.
std::optional<InboxItem> itemOf(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    const auto field = [&o](const char* key) { return o.value(QLatin1String(key)); };

    const auto id = StoredRecords::decodeID(field("id"));
    const auto date = StoredRecords::decodeDate(field("date"));
    const auto kind = field("kind").isString() ? InboxItem::kindFromText(field("kind").toString()) : std::nullopt;
    if (!id || !date || !kind || !field("title").isString() || !field("body").isString() || !field("read").isBool())
        return std::nullopt;
    return InboxItem{*id, *date, *kind, field("title").toString(), field("body").toString(), field("read").toBool()};
}

// All or nothing: one notice that cannot be read loses the list.
std::optional<std::vector<InboxItem>> decode(const QByteArray& data)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    std::vector<InboxItem> items;
    for (const QJsonValue& value : document.array()) {
        auto item = itemOf(value);
        if (!item)
            return std::nullopt;
        items.push_back(std::move(*item));
    }
    return items;
}

// An endless time would hold its kind back for good: it reads as no number at all.
bool isNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return std::isfinite(value.toDouble());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

// The last accepted time of each kind; one value that is not a number spoils the whole dictionary.
QVariantMap lastByKind(const Defaults& defaults)
{
    const std::optional<QVariantMap> stored = defaults.dictionaryValue(InboxStore::lastByKindKey);
    // An empty result means no kind is cooling down, so the next add goes through and, in a
    // persisting store, writes a fresh dictionary over the spoilt one.
    if (!stored || !std::all_of(stored->cbegin(), stored->cend(), isNumber))
        return {};
    return *stored;
}

} // namespace

InboxStore::InboxStore(Defaults& defaults, const Clock& clock, bool persists, QObject* parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_clock(clock)
    , m_persists(persists)
{
    load();
}

void InboxStore::load()
{
    const std::optional<QByteArray> data = m_defaults.dataValue(itemsKey);
    if (!data)
        return;
    if (auto items = decode(*data))
        m_items = std::move(*items); // as stored: neither sorted nor trimmed
}

void InboxStore::save()
{
    if (m_persists)
        m_defaults.setData(itemsKey, encode(m_items));
}

double InboxStore::secondsSince1970() const
{
    return double(m_clock.now().toMSecsSinceEpoch()) / 1000.0;
}

int InboxStore::unreadCount() const
{
    return int(std::count_if(m_items.cbegin(), m_items.cend(), [](const InboxItem& i) { return !i.read; }));
}

std::vector<InboxItem> InboxStore::unread() const
{
    std::vector<InboxItem> list;
    std::copy_if(m_items.cbegin(), m_items.cend(), std::back_inserter(list),
                 [](const InboxItem& i) { return !i.read; });
    return list;
}

// The cooldown is in seconds and ends exactly on its last one: with a last time of 1000 and a
// cooldown of 3600, a call at 4599 is dropped because 3600 > 3599, and one at 4600 is accepted. A
// dropped call changes nothing and emits nothing.
void InboxStore::add(InboxItem::Kind kind, const QString& title, const QString& body, double cooldown)
{
    QVariantMap last = lastByKind(m_defaults);
    const QString kindText = InboxItem::kindText(kind);
    const double now = secondsSince1970();
    // A clock set back makes now - t negative: the kind then waits until the clock passes t again.
    if (last.contains(kindText) && cooldown > now - last.value(kindText).toDouble())
        return;

    // Without persistence this new time is lost with the local map, so it holds back no later
    // call.
    last.insert(kindText, now);
    if (m_persists)
        m_defaults.setDictionary(lastByKindKey, last);

    std::erase_if(m_items, [kind](const InboxItem& i) { return i.kind == kind; });
    m_items.insert(m_items.begin(), InboxItem{QUuid::createUuid(), m_clock.now(), kind, title, body, false});
    // The list is loaded untrimmed, so a stored one may be too long; the cut takes the oldest
    // places at the end and leaves the notice just put first.
    if (m_items.size() > size_t(maxItems))
        m_items.resize(size_t(maxItems));
    Q_EMIT itemsChanged();
    save();
}

void InboxStore::markAllRead()
{
    if (unreadCount() == 0)
        return;
    for (InboxItem& item : m_items)
        item.read = true;
    Q_EMIT itemsChanged();
    save();
}

void InboxStore::remove(const QUuid& id)
{
    if (std::erase_if(m_items, [&id](const InboxItem& i) { return i.id == id; }) > 0)
        Q_EMIT itemsChanged();
    save();
}

void InboxStore::watch(const SystemMonitor& monitor)
{
    connect(&monitor, &SystemMonitor::snapshotChanged, this, [this, &monitor] {
        if (monitor.snapshot())
            checkDisk(*monitor.snapshot());
    });
    // The monitor may already hold a sample, for which no further signal would come.
    if (monitor.snapshot())
        checkDisk(*monitor.snapshot());
}

void InboxStore::checkDisk(const SystemSnapshot& snapshot)
{
    const int64_t available = snapshot.diskAvailable;
    const int64_t total = snapshot.diskTotal;
    // An unknown or zero total would make the share below meaningless, so no notice is raised from
    // it.
    if (total <= 0)
        return;
    // Silence needs both enough bytes and enough share. A large disk can fall short on the share
    // with many bytes left, a small one on bytes with a fair share free; either raises the notice.
    if (available >= lowDiskBytes && double(available) / double(total) >= lowDiskShare)
        return;
    add(InboxItem::Kind::disk, QStringLiteral("Votre disque se remplit"),
        QStringLiteral("Il ne reste que ") + Format::disk(available)
            + QStringLiteral(" d'espace libre. Sorvel peut libérer de la place : fichiers temporaires, "
                             "anciens téléchargements\u2026"),
        diskCooldown);
}

void InboxStore::checkStartup(const std::vector<StartupEntry>& entries)
{
    // An enabled entry whose program is gone counts whatever its impact or essential flag. Others
    // count with medium or high impact and when not essential. One such entry alone raises no
    // notice, two do.
    const auto needless = [](const StartupEntry& e) {
        return e.enabled && (e.orphan || (e.impact != StartupEntry::Impact::low && !e.essential));
    };
    const auto count = std::count_if(entries.cbegin(), entries.cend(), needless);
    if (count < 2)
        return;
    add(InboxItem::Kind::startup, QStringLiteral("Démarrage plus lent que nécessaire"),
        QString::number(count) + QStringLiteral(" apps s'ouvrent au démarrage sans que vous en ayez besoin."),
        startupCooldown);
}
