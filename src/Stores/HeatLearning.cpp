/*
 * Learns over several days whether the machine runs hot at rest and how long heat slows it down.
 * Snapshots fill two in-memory buffers, which are added at intervals to per-day pairs in Defaults:
 * rest samples with hot ones, and seconds seen with seconds throttled. The two checks save their
 * buffer, read the days back and judge the totals. A slowdown that lasts also raises an inbox
 * notice at once, without waiting for a pass. With recording off nothing is buffered or written,
 * but the checks still read the days already stored.
 */
#include "Stores/HeatLearning.h"

#include "Stores/InboxStore.h"
#include "Stores/Preferences.h"
#include "Core/Format.h"
#include "Core/LaterTurn.h"
#include "Platform/Clock.h"
#include "Platform/Defaults.h"
#include "Platform/NotificationCenter.h"
#include "System/SystemSnapshot.h"

#include <QVariantList>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace {

using Days = std::map<QString, std::pair<double, double>>;

// Judges by stored type before converting, because QVariant would also turn a text such as "12"
// into a number. With integer set, a double is refused even when it is whole, so 12.0 is skipped
// in the heat counts.
std::optional<double> number(const QVariant& value, bool integer)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        if (integer)
            return std::nullopt;
        break;
    default:
        return std::nullopt;
    }
    const double n = value.toDouble();
    if (!std::isfinite(n) || n < 0)
        return std::nullopt;
    return n;
}

// The stored days; an entry that is not two finite, non-negative numbers is skipped, and a stored
// value of another kind reads as no days at all.
Days readDays(const Defaults& defaults, const QString& key, bool integers)
{
    Days days;
    const std::optional<QVariantMap> stored = defaults.dictionaryValue(key);
    if (!stored)
        return days;
    for (auto it = stored->cbegin(); it != stored->cend(); ++it) {
        if (it.value().typeId() != QMetaType::QVariantList)
            continue;
        const QVariantList pair = it.value().toList();
        if (pair.size() != 2)
            continue;
        // Both figures must be valid. Keeping one of them with a zero for the other would distort
        // the ratio of that day.
        const std::optional<double> first = number(pair[0], integers);
        const std::optional<double> second = number(pair[1], integers);
        if (first && second)
            days[it.key()] = {*first, *second};
    }
    return days;
}

QString learningHeadline() { return QStringLiteral("Sorvel apprend votre ordinateur"); }

HealthCheck heatResult(HealthCheck::Status status, QString headline, QString message)
{
    return {HealthCheck::Kind::heat, QStringLiteral("Chaleur au repos"), status, std::move(headline), std::move(message),
            std::nullopt};
}

HealthCheck coolingResult(HealthCheck::Status status, QString headline, QString message)
{
    return {HealthCheck::Kind::cooling, QStringLiteral("Refroidissement"), status, std::move(headline),
            std::move(message), std::nullopt};
}

// A speed limit below fullSpeed is enough, whatever the thermal level; without a reported limit,
// only the serious and critical levels count. This is stricter than the heat count, where every
// level but nominal is hot.
bool isThrottled(const SystemSnapshot& s)
{
    return (s.cpuSpeedLimit && *s.cpuSpeedLimit < HeatLearning::fullSpeed) || s.thermal == ThermalLevel::serious
           || s.thermal == ThermalLevel::critical;
}

} // namespace

// Both save times start at now, so the first periodic save waits a full interval instead of
// happening on the first snapshot.
HeatLearning::HeatLearning(Services services, bool records)
    : m_services(std::move(services))
    , m_records(records)
    , m_lastHeatSave(m_services.clock.now())
    , m_lastThrottleSave(m_services.clock.now())
{
}

void HeatLearning::setPreferences(const Preferences* preferences) { m_preferences = preferences; }

// Days are local ones, so a day changes at the user's midnight. The zero padding makes text order
// equal date order, which addToday() uses: "2024-09-30" sorts before "2024-10-01".
QString HeatLearning::dayKey(const QDateTime& date) const
{
    const QDate day = date.toLocalTime().date();
    return QString::asprintf("%04d-%02d-%02d", day.year(), day.month(), day.day());
}

bool HeatLearning::saveDue(const QDateTime& last) const
{
    const QDateTime now = m_services.clock.now();
    // A last save in the future means the clock was set back. It counts as due, otherwise saving
    // would stop until the clock caught up.
    return last > now || last.msecsTo(now) >= qint64(saveEvery * 1000);
}

void HeatLearning::recordHeat(const SystemSnapshot& snapshot)
{
    // Written as a negated comparison so that a NaN load is refused too. Busy samples are not
    // counted at all, neither as rest nor as hot.
    if (!m_records || !(snapshot.cpu < restCPU))
        return;
    ++m_heatBuffer.rest;
    if (snapshot.thermal != ThermalLevel::nominal)
        ++m_heatBuffer.hot;
    if (saveDue(m_lastHeatSave))
        saveHeat();
}

void HeatLearning::recordThrottling(const SystemSnapshot& snapshot)
{
    if (!m_records)
        return;
    double dt = 0;
    // The first snapshot has no predecessor and adds no time; it only sets the starting point.
    if (m_lastThrottleSample) {
        // A clock set back counts nothing; a long gap such as sleep counts 30 s.
        dt = std::clamp(double(m_lastThrottleSample->msecsTo(snapshot.date)) / 1000.0, 0.0, longestGap);
    }
    m_lastThrottleSample = snapshot.date;
    m_throttleBuffer.seen += dt;
    // The whole interval goes to the state found at its end: 10 s between a normal and a throttled
    // snapshot adds 10 s to both seen and throttled.
    if (isThrottled(snapshot)) {
        m_throttleBuffer.throttled += dt;
        if (!m_throttledSince)
            m_throttledSince = snapshot.date;
        // Measured by snapshot dates from the start of the episode, not by the buffer, which a
        // save empties. Once the limit is reached, every further throttled snapshot comes here
        // again, and the cooldown given to the inbox is what limits repeats.
        if (m_throttledSince->msecsTo(snapshot.date) >= qint64(episodeNotice * 1000))
            notifyHeat(snapshot);
    } else {
        // One snapshot at normal speed ends the episode, and the next one starts counting from
        // zero.
        m_throttledSince.reset();
    }
    if (saveDue(m_lastThrottleSave))
        saveThrottling();
}

// Reads the stored days, adds to today's pair and writes the whole dictionary back. Entries that
// readDays() skipped are therefore gone after the write. The lookup creates today's pair as 0, 0
// when it does not exist yet.
void HeatLearning::addToday(const QString& key, double first, double second, bool integers)
{
    const QDateTime now = m_services.clock.now();
    Days days = readDays(m_services.defaults, key, integers);
    const QString today = dayKey(now);
    auto& entry = days[today];
    entry.first += first;
    entry.second += second;
    const QString oldest = dayKey(now.addSecs(-qint64(keptSeconds)));
    QVariantMap stored;
    for (const auto& [day, figures] : days) {
        // Compares keys as text. Only days before the oldest kept one are dropped; a day later
        // than today, left by a clock change, stays.
        if (day < oldest)
            continue;
        // Counts must be stored as integers, since reading them back refuses doubles; seconds keep
        // their fraction.
        stored.insert(day, integers ? QVariantList{qlonglong(figures.first), qlonglong(figures.second)}
                                    : QVariantList{figures.first, figures.second});
    }
    m_services.defaults.setDictionary(key, stored);
}

void HeatLearning::saveHeat()
{
    // Set even when there is nothing to save, so an idle buffer does not make every later snapshot
    // due.
    m_lastHeatSave = m_services.clock.now();
    if (!m_records || m_heatBuffer.rest == 0)
        return;
    addToday(heatKey, m_heatBuffer.rest, m_heatBuffer.hot, true);
    // Cleared right after being added; the stored days now hold these samples, and a second save
    // would count them twice.
    m_heatBuffer = {};
}

void HeatLearning::saveThrottling()
{
    m_lastThrottleSave = m_services.clock.now();
    if (!m_records || !(m_throttleBuffer.seen > 0))
        return;
    addToday(throttleKey, m_throttleBuffer.seen, m_throttleBuffer.throttled, false);
    m_throttleBuffer = {};
}

HealthCheck HeatLearning::heatCheck(bool heatReadable)
{
    // Saving first brings the samples since the last periodic save into the totals read just
    // below.
    saveHeat();
    const Days days = readDays(m_services.defaults, heatKey, true);
    double rest = 0;
    double hot = 0;
    for (const auto& [day, figures] : days) {
        rest += figures.first;
        hot += figures.second;
    }
    // Needs at least 3000 rest samples spread over two stored days, so one long afternoon is not
    // enough. It also ensures the division below has a non-zero divisor.
    if (!heatReadable || rest < 3000 || days.size() < 2)
        return heatResult(HealthCheck::Status::unknown, learningHeadline(),
                          QStringLiteral("Il faut quelques jours d'observation pour savoir si votre ordinateur chauffe quand "
                                         "il ne fait presque rien."));
    // The share is taken over all days together, not day by day: 800 hot out of 4000 is exactly
    // 0.2 and warns, 799 does not.
    if (hot / rest >= 0.2)
        return heatResult(HealthCheck::Status::warn, QStringLiteral("Il chauffe même au repos"),
                          QStringLiteral("Ces derniers jours, votre ordinateur a souvent chauffé alors qu'il ne faisait "
                                         "presque rien. Posez-le sur une surface dure ; si ça continue, un nettoyage "
                                         "du ventilateur (poussière) peut l'aider."));
    return heatResult(HealthCheck::Status::ok, QStringLiteral("Il reste frais au repos"),
                      QStringLiteral("Quand il ne fait presque rien, votre ordinateur ne chauffe pas : sa ventilation "
                                     "fonctionne bien."));
}

// Slowdown is judged before observation time, so half an hour of throttling warns even when less
// than six hours were seen. Below that, ok needs the full six hours, and anything shorter remains
// unknown.
HealthCheck HeatLearning::coolingCheck(bool throttlingReadable)
{
    saveThrottling();
    const Days days = readDays(m_services.defaults, throttleKey, false);
    double seen = 0;
    double throttled = 0;
    int heavyDays = 0;
    for (const auto& [day, figures] : days) {
        seen += figures.first;
        throttled += figures.second;
        heavyDays += figures.second >= 600 ? 1 : 0;
    }
    const HealthCheck learning =
        coolingResult(HealthCheck::Status::unknown, learningHeadline(),
                      QStringLiteral("Il faut quelques heures d'observation pour savoir si la chaleur oblige le système à "
                                     "ralentir votre ordinateur."));
    if (!throttlingReadable)
        return learning;
    if (throttled >= 1800 || heavyDays > 2) {
        // Rounded to the nearest minute, then cut to whole hours from 120 minutes on: 7170 s is
        // 119.5, rounded to 120 and shown as 2 h, while 179 minutes is also shown as 2 h.
        const long long minutes = std::llround(throttled / 60.0);
        const QString duration = minutes < 120 ? QString::number(minutes) + Format::nbsp + QStringLiteral("min")
                                               : QString::number(minutes / 60) + Format::nbsp + QStringLiteral("h");
        return coolingResult(HealthCheck::Status::warn, QStringLiteral("Ralenti par la chaleur pendant ") + duration,
                             QStringLiteral("Ces deux dernières semaines, le système a souvent ralenti le processeur pour "
                                            "le refroidir. C'est souvent de la poussière dans la ventilation (un "
                                            "nettoyage chez un réparateur lui redonne de la vitesse), un ordinateur posé sur "
                                            "un tissu, ou un chargeur trop faible."));
    }
    if (seen >= 21'600)
        return coolingResult(HealthCheck::Status::ok, QStringLiteral("Jamais ralenti par la chaleur"),
                             throttled > 0 ? QStringLiteral("Le système a très peu eu à ralentir le processeur pour le "
                                                            "refroidir : la ventilation fait son travail.")
                                           : QStringLiteral("Ces deux dernières semaines, le système n'a pas eu à ralentir "
                                                            "le processeur pour le refroidir."));
    return learning;
}

// The speed and the sentence about background apps are added only when known and switched on;
// otherwise they are empty and the text still reads as whole sentences.
QString HeatLearning::noticeBody(const SystemSnapshot& snapshot) const
{
    const QString speed = snapshot.cpuSpeedLimit
                              ? QStringLiteral(" à ") + QString::number(*snapshot.cpuSpeedLimit) + Format::nbsp
                                    + QStringLiteral("% de sa vitesse")
                              : QString();
    const QString help = m_preferences && m_preferences->autoThrottleApps()
                             ? QStringLiteral(" Sorvel met au ralenti les apps en arrière-plan pour l'aider.")
                             : QString();
    return QStringLiteral("Le système a ralenti le processeur") + speed + QStringLiteral(" pour le refroidir.") + help
           + QStringLiteral(" Posez l'ordinateur sur une surface dure et dégagée ; si ça arrive souvent, un nettoyage de la "
                            "ventilation l'aidera.");
}

// The inbox item is added in every case, whereas the system notification has further conditions:
// preferences present, alerts enabled, and the program not in front.
void HeatLearning::notifyHeat(const SystemSnapshot& snapshot)
{
    const auto firstHeat = [this]() -> std::optional<QUuid> {
        for (const InboxItem& item : m_services.inbox.items())
            if (item.kind == InboxItem::Kind::heat)
                return item.id;
        return std::nullopt;
    };
    const QString title = QStringLiteral("Votre ordinateur chauffe et ralentit");
    const QString body = noticeBody(snapshot);
    // Comparing the first heat item before and after add() shows whether something new was put in.
    // If its id is unchanged, the system notification is left out as well.
    const std::optional<QUuid> before = firstHeat();
    m_services.inbox.add(InboxItem::Kind::heat, title, body, noticeCooldown);
    const std::optional<QUuid> after = firstHeat();
    if (!m_preferences || !m_preferences->alertsEnabled() || !after || after == before
        || (m_services.isActive && m_services.isActive()))
        return;
    // The answer to the authorization request arrives later, so the lambda holds a guarded pointer
    // and its own copies of the texts instead of this object or the snapshot.
    QPointer<NotificationCenter> notifications(&m_services.notifications);
    takeOnLaterTurn(m_services.notifications.requestAuthorization(), &m_services.notifications,
                    [notifications, title, body](bool granted) {
                        if (granted && notifications)
                            notifications->post(notificationID, title, body);
                    });
}
