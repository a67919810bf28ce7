#include "Stores/InboxStore.h"

#include "Stores/StoredRecords.h"
#include "Core/Format.h"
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

// Notice by notice: the ones that read are kept; `intact` turns false when any is left behind.
std::vector<InboxItem> decode(const QByteArray& data, bool& intact)
{
    std::vector<QJsonValue> values;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error == QJsonParseError::NoError && document.isArray()) {
        for (const QJsonValue& value : document.array())
            values.push_back(value);
    } else {
        intact = false;
        for (const QByteArray& element : StoredRecords::topLevelElements(data)) {
            const QJsonDocument one = QJsonDocument::fromJson('[' + element + ']', &error);
            if (error.error == QJsonParseError::NoError && one.isArray() && one.array().size() == 1)
                values.push_back(one.array().first());
        }
    }
    std::vector<InboxItem> items;
    for (const QJsonValue& value : values) {
        if (auto item = itemOf(value))
            items.push_back(std::move(*item));
        else
            intact = false;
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

// The last accepted time of each kind, in seconds since 1970. Written as JSON bytes like the other
// records; the dictionary an earlier version wrote is read until the next notice replaces it. A value
// that is not a number costs only its kind, and turns `intact` false.
QJsonObject lastByKind(const Defaults& defaults, bool& intact)
{
    QJsonObject times;
    if (const std::optional<QByteArray> data = defaults.dataValue(InboxStore::lastByKindKey)) {
        const QJsonDocument document = QJsonDocument::fromJson(*data);
        if (!document.isObject()) {
            intact = false;
            return times;
        }
        const QJsonObject stored = document.object();
        for (auto it = stored.begin(); it != stored.end(); ++it) {
            if (it.value().isDouble() && std::isfinite(it.value().toDouble()))
                times.insert(it.key(), it.value());
            else
                intact = false;
        }
    } else if (const std::optional<QVariantMap> stored = defaults.dictionaryValue(InboxStore::lastByKindKey)) {
        for (auto it = stored->begin(); it != stored->end(); ++it) {
            if (isNumber(it.value()))
                times.insert(it.key(), it.value().toDouble());
            else
                intact = false;
        }
    } else if (defaults.isStored(InboxStore::lastByKindKey)) {
        intact = false;
    }
    return times;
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
    // A notice this version cannot read, or a value of another type, is kept under an aside key
    // before the first save replaces the list; the notices that read are shown.
    bool intact = true;
    if (const std::optional<QByteArray> data = m_defaults.dataValue(itemsKey))
        m_items = decode(*data, intact); // as stored: neither sorted nor trimmed
    else if (m_defaults.isStored(itemsKey))
        intact = false;
    m_keepItemsAside = !intact;

    bool timesIntact = true;
    (void)lastByKind(m_defaults, timesIntact);
    m_keepTimesAside = !timesIntact;
}

void InboxStore::save(const std::optional<QJsonObject>& times)
{
    if (!m_persists)
        return;
    if (m_keepItemsAside) {
        (void)m_defaults.keepAside(itemsKey);
        m_keepItemsAside = false;
    }
    std::vector<std::pair<QString, QByteArray>> values{{itemsKey, encode(m_items)}};
    if (times)
        values.push_back(timesRecord(*times));
    // One write for both keys: a notice costs the settings file one rewrite.
    m_defaults.setData(values);
}

std::pair<QString, QByteArray> InboxStore::timesRecord(const QJsonObject& times)
{
    if (m_keepTimesAside) {
        (void)m_defaults.keepAside(lastByKindKey);
        m_keepTimesAside = false;
    }
    return {lastByKindKey, QJsonDocument(times).toJson(QJsonDocument::Compact)};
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

void InboxStore::add(InboxItem::Kind kind, const QString& title, const QString& body, double cooldown)
{
    bool intact = true;
    QJsonObject times = lastByKind(m_defaults, intact);
    const QString kindText = InboxItem::kindText(kind);
    const double now = secondsSince1970();
    if (times.contains(kindText)) {
        // A time ahead of the clock (a clock once set far ahead, a hand-made record) counts as now
        // and is stored as now: kept as it was, it would hold the kind back until the clock reached it.
        if (times.value(kindText).toDouble() > now + futureToleranceSeconds) {
            times.insert(kindText, now);
            if (m_persists)
                m_defaults.setData({timesRecord(times)});
        }
        if (cooldown > now - times.value(kindText).toDouble())
            return;
    }

    times.insert(kindText, now);
    std::erase_if(m_items, [kind](const InboxItem& i) { return i.kind == kind; });
    m_items.insert(m_items.begin(), InboxItem{QUuid::createUuid(), m_clock.now(), kind, title, body, false});
    if (m_items.size() > size_t(maxItems))
        m_items.resize(size_t(maxItems));
    Q_EMIT itemsChanged();
    save(times);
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
    if (monitor.snapshot())
        checkDisk(*monitor.snapshot());
}

void InboxStore::checkDisk(const SystemSnapshot& snapshot)
{
    const int64_t available = snapshot.diskAvailable;
    const int64_t total = snapshot.diskTotal;
    if (total <= 0)
        return;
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
    const auto count = std::count_if(entries.cbegin(), entries.cend(), [](const StartupEntry& e) { return e.isSuggested(); });
    if (count < 2)
        return;
    add(InboxItem::Kind::startup, QStringLiteral("Démarrage plus lent que nécessaire"),
        QString::number(count) + QStringLiteral(" apps s'ouvrent au démarrage sans que vous en ayez besoin."),
        startupCooldown);
}
