/*
 * Lowers and restores the CPU weight of a process's app unit through chains of asynchronous D-Bus
 * calls, with file reads done on workers. prepare() finds the unit and reads its weight into a
 * Record; slow() and giveBack() take that record and act only while the unit's invocation still
 * equals the record's run. They share m_slowed, which keeps the first record of a slowed unit so
 * that a later prepare() does not take the lowered weight for the original one. Other calls can
 * change m_slowed between two steps of a chain, so it is checked again when an answer arrives.
 */
#include "Platform/Linux/Processes/SystemdSlowing.h"

#include "Core/LaterTurn.h"

#include "Platform/Linux/Processes/LinuxProcessControl.h"
#include "Platform/Linux/Processes/ProcessWalk.h"
#include "Platform/Linux/Common/ProcFile.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QPointer>
#include <QRegularExpression>
#include <QtConcurrent/QtConcurrentRun>

#include <limits>

namespace {

const QString managerPath = QStringLiteral("/org/freedesktop/systemd1");
const QString managerInterface = QStringLiteral("org.freedesktop.systemd1.Manager");
const QString unitInterface = QStringLiteral("org.freedesktop.systemd1.Unit");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
// The bus value for "no weight assigned": readUnit() turns it into an empty share and setWeight()
// turns an empty share back into it, so a unit that had no weight gets none again.
constexpr uint64_t notSet = std::numeric_limits<uint64_t>::max();

// One name and value pair of the property list that SetUnitProperties takes.
struct UnitProperty {
    QString name;
    QDBusVariant value;
};

QDBusArgument& operator<<(QDBusArgument& argument, const UnitProperty& property)
{
    // The structure markers make each pair a D-Bus struct of a string and a variant; the reading
    // operator must take the fields in the same order.
    argument.beginStructure();
    argument << property.name << property.value;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, UnitProperty& property)
{
    argument.beginStructure();
    argument >> property.name >> property.value;
    argument.endStructure();
    return argument;
}

QString typeInterface(const QString& unit)
{
    // ControlGroup and CPUWeight belong to the interface of the unit's type, not to the general
    // Unit interface. Whatever is not a service is taken as a scope, which fits placement(), as it
    // lets only these two kinds through.
    return unit.endsWith(QLatin1String(".service")) ? QStringLiteral("org.freedesktop.systemd1.Service")
                                                    : QStringLiteral("org.freedesktop.systemd1.Scope");
}

// Calls `done` with the reply on the main thread, once `context` is still there.
void whenAnswered(const QDBusPendingCall& call, const QObject* context, std::function<void(const QDBusMessage&)> done)
{
    auto* watcher = new QDBusPendingCallWatcher(call);
    QPointer<const QObject> alive(context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [watcher, alive, done = std::move(done)] {
                         // The watcher has no parent and must free itself, even when the context
                         // is gone; deletion is deferred because its own signal is still being
                         // delivered.
                         watcher->deleteLater();
                         if (alive)
                             done(watcher->reply());
                     });
}

} // namespace

Q_DECLARE_METATYPE(UnitProperty)

SystemdSlowing::SystemdSlowing(QDBusConnection bus, QString service, Roots roots, int timeoutMs)
    : m_bus(std::move(bus))
    , m_service(std::move(service))
    , m_roots(std::move(roots))
    , m_timeoutMs(timeoutMs)
{
    // QtDBus can marshal the list that setWeight() sends only once both the element and the list
    // type are registered.
    qDBusRegisterMetaType<UnitProperty>();
    qDBusRegisterMetaType<QList<UnitProperty>>();
}

std::optional<SystemdSlowing::Placement> SystemdSlowing::placement(const QByteArray& procCgroup)
{
    // The unified hierarchy has one line, "0::<path>"; a v1 or hybrid machine lists its controllers
    // on other lines, and a weight there is not the one the kernel reads.
    const QList<QByteArray> lines = procCgroup.trimmed().split('\n');
    if (lines.size() != 1 || !lines[0].startsWith("0::/"))
        return std::nullopt;
    // Drops the three characters "0::" and keeps the leading slash that the pattern expects.
    const QString path = QString::fromUtf8(lines[0].mid(3));
    static const QRegularExpression shape(QStringLiteral(
        R"(^(/user\.slice/user-\d+\.slice/user@\d+\.service)(?:/[^/]+\.slice)*/((?:app-[^/]+\.(?:scope|service))|(?:snap\.[^/]+\.scope))$)"));
    const QRegularExpressionMatch m = shape.match(path);
    if (!m.hasMatch())
        return std::nullopt;
    return Placement{m.captured(2), m.captured(1)};
}

void SystemdSlowing::prepare(const ProcessKey& process, const QObject* context, Prepared done)
{
    // Copied so that the worker reads no member of this object.
    const Roots roots = m_roots;
    // Procfs and the cgroup tree are files: read on a worker.
    auto read = [roots, process]() -> std::optional<Placement> {
        const QString dir = QStringLiteral("%1/%2/").arg(roots.proc).arg(process.pid);
        ProcFile file;
        // The start time must match before the cgroup is read, or a reused pid would lead to the
        // unit of an unrelated process.
        if (process.pid <= 0 || !file.read(dir + QLatin1String("stat"))
            || !LinuxProcessControl::isAlive(file.contents(), process.start, ProcessWalk::nsPerTick()))
            return std::nullopt;
        if (!file.read(dir + QLatin1String("cgroup")))
            return std::nullopt;
        const auto placed = placement(QByteArray(file.contents().data(), qsizetype(file.contents().size())));
        if (!placed)
            return std::nullopt;
        // The line is split into words so that "cpuset" alone does not pass for "cpu".
        const auto controllers = ProcFile::firstLine(roots.cgroup + placed->managerGroup + QLatin1String("/cgroup.controllers"));
        if (!controllers || !controllers->split(' ').contains("cpu"))
            return std::nullopt;
        return placed;
    };
    takeOnLaterTurn(QtConcurrent::run(read), context, [this, context, done = std::move(done)](std::optional<Placement> placed) {
        if (!placed) {
            done(std::nullopt, Outcome::unavailable);
            return;
        }
        // The record found here is copied into the callback, because the iterator may no longer be
        // valid when the unit's answer comes.
        const auto first = m_slowed.constFind(placed->unit);
        readUnit(placed->unit, context, [this, unit = placed->unit, first = first != m_slowed.cend() ? std::optional(*first) : std::nullopt,
                                         done](std::optional<UnitState> state, bool) {
            if (!state) {
                done(std::nullopt, Outcome::failed);
                return;
            }
            // Another process of a unit already slowed: the share to give back is the first one read.
            if (first && first->run == state->invocation) {
                done(*first, Outcome::done);
                return;
            }
            // A record left here belongs to an earlier invocation; its share says nothing about
            // the present run, whose weight was just read.
            m_slowed.remove(unit);
            done(Record{unit, state->invocation, state->weight}, Outcome::done);
        });
    });
}

void SystemdSlowing::slow(const Record& record, const QObject* context, Answer done)
{
    // A unit already slowed in this same run needs no call, so the answer is given at once, before
    // slow() returns.
    const auto known = m_slowed.constFind(record.group);
    if (known != m_slowed.cend() && known->run == record.run) {
        done(Outcome::done);
        return;
    }
    readUnit(record.group, context, [this, record, context, done](std::optional<UnitState> state, bool) {
        // The unit may have ended or restarted since prepare(); the share in the record would then
        // not be that of the new run.
        if (!state || state->invocation != record.run) {
            done(Outcome::failed);
            return;
        }
        // The weight of 1 is the lowest that cgroup v2 accepts: the unit still runs, but yields to
        // siblings that compete for the processor.
        setWeight(record.group, slowWeight, context, [this, record, context, cgroup = state->controlGroup, done](SetAnswer set) {
            if (set == SetAnswer::refused) {
                done(Outcome::failed);
                return;
            }
            // The manager may have applied the change without its answer arriving, so the old
            // share is sent again rather than assuming nothing happened.
            if (set == SetAnswer::unknown) {
                putBack(record, context, done);
                return;
            }
            // In force only when the kernel reads the new weight.
            const QString file = m_roots.cgroup + cgroup + QLatin1String("/cpu.weight");
            takeOnLaterTurn(QtConcurrent::run([file] { return ProcFile::number(file); }), context,
                            [this, record, context, done](std::optional<int64_t> weight) {
                                // If the manager accepted 1 but the file still reads 100, or
                                // cannot be read, the slowing does not count and is undone.
                                if (!weight || *weight != int64_t(slowWeight)) {
                                    putBack(record, context, done);
                                    return;
                                }
                                m_slowed.insert(record.group, record);
                                done(Outcome::done);
                            });
        });
    });
}

void SystemdSlowing::putBack(const Record& record, const QObject* context, Answer done)
{
    // No path from here answers done: even a successful restore means that the requested slowing
    // did not take place.
    setWeight(record.group, record.share, context, [this, record, done](SetAnswer back) {
        if (back == SetAnswer::taken) {
            done(Outcome::failed);
            return;
        }
        // The manager may hold the low weight: kept as a slowing, so the give-back puts the first share back.
        m_slowed.insert(record.group, record);
        done(Outcome::leftSlowed);
    });
}

void SystemdSlowing::giveBack(const Record& record, const QObject* context, Answer done)
{
    readUnit(record.group, context, [this, record, context, done](std::optional<UnitState> state, bool gone) {
        if (gone || (state && state->invocation != record.run)) {
            // The unit ended, or runs again from scratch: nothing of ours is left in it.
            if (m_slowed.value(record.group).run == record.run)
                m_slowed.remove(record.group);
            done(Outcome::done);
            return;
        }
        // The unit could not be read but is not known to be gone, so its record stays in m_slowed
        // and the give-back can be tried again.
        if (!state) {
            done(Outcome::failed);
            return;
        }
        setWeight(record.group, record.share, context, [this, record, done](SetAnswer set) {
            const bool taken = set == SetAnswer::taken;
            // The run is compared again because the entry may have been replaced while the call
            // was under way; a refused or unanswered call leaves it in place.
            if (taken && m_slowed.value(record.group).run == record.run)
                m_slowed.remove(record.group);
            done(taken ? Outcome::done : Outcome::failed);
        });
    });
}

void SystemdSlowing::readUnit(const QString& unit, const QObject* context, StateAnswer done)
{
    // Three calls in a row: the unit's object path, its invocation, then its cgroup and weight.
    // The second argument of the answer is true only when the unit is known not to run; a timeout
    // or other error gives false, so giveBack() does not mistake silence for an ended unit.
    QDBusMessage getUnit = QDBusMessage::createMethodCall(m_service, managerPath, managerInterface, QStringLiteral("GetUnit"));
    getUnit << unit;
    whenAnswered(m_bus.asyncCall(getUnit, m_timeoutMs), context, [this, unit, context, done](const QDBusMessage& reply) {
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            done(std::nullopt, reply.errorName() == QLatin1String("org.freedesktop.systemd1.NoSuchUnit"));
            return;
        }
        const QString path = qvariant_cast<QDBusObjectPath>(reply.arguments().at(0)).path();
        QDBusMessage getInvocation = QDBusMessage::createMethodCall(m_service, path, propertiesInterface, QStringLiteral("Get"));
        // Asked apart from the rest because InvocationID is on the general Unit interface, which
        // the GetAll below does not cover.
        getInvocation << unitInterface << QStringLiteral("InvocationID");
        whenAnswered(m_bus.asyncCall(getInvocation, m_timeoutMs), context, [this, unit, path, context, done](const QDBusMessage& reply) {
            if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
                done(std::nullopt, false);
                return;
            }
            const QByteArray id = qvariant_cast<QDBusVariant>(reply.arguments().at(0)).variant().toByteArray();
            if (id.isEmpty()) {
                done(std::nullopt, true); // loaded but not running
                return;
            }
            QDBusMessage getAll = QDBusMessage::createMethodCall(m_service, path, propertiesInterface, QStringLiteral("GetAll"));
            getAll << typeInterface(unit);
            whenAnswered(m_bus.asyncCall(getAll, m_timeoutMs), context, [id, done](const QDBusMessage& reply) {
                if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
                    done(std::nullopt, false);
                    return;
                }
                const QVariantMap properties = qdbus_cast<QVariantMap>(reply.arguments().at(0));
                const QString cgroup = properties.value(QStringLiteral("ControlGroup")).toString();
                bool ok = false;
                const uint64_t weight = properties.value(QStringLiteral("CPUWeight")).toULongLong(&ok);
                // A missing weight converts with ok false and fails the read, which keeps it
                // distinct from a weight that is present but not set.
                if (cgroup.isEmpty() || !ok) {
                    done(std::nullopt, false);
                    return;
                }
                // The raw invocation bytes become hexadecimal text, for example 0x0a 0xff becomes
                // "0aff", the form in which runs are compared.
                done(UnitState{QString::fromLatin1(id.toHex()), cgroup, weight == notSet ? std::nullopt : std::optional(weight)},
                     false);
            });
        });
    });
}

void SystemdSlowing::setWeight(const QString& unit, std::optional<uint64_t> weight, const QObject* context,
                               std::function<void(SetAnswer)> done)
{
    QDBusMessage set = QDBusMessage::createMethodCall(m_service, managerPath, managerInterface,
                                                      QStringLiteral("SetUnitProperties"));
    // The explicit 64-bit unsigned type matters: the manager expects CPUWeight as exactly that
    // D-Bus type.
    const QList<UnitProperty> properties{
        {QStringLiteral("CPUWeight"), QDBusVariant(QVariant::fromValue(qulonglong(weight.value_or(notSet))))}};
    // The flag asks for a runtime change, which systemd does not keep across a reboot.
    set << unit << true << QVariant::fromValue(properties);
    whenAnswered(m_bus.asyncCall(set, m_timeoutMs), context, [done](const QDBusMessage& reply) {
        if (reply.type() == QDBusMessage::ReplyMessage) {
            done(SetAnswer::taken);
            return;
        }
        // A manager that answers an error took nothing of the call; one that never answered may have
        // taken it.
        static const QStringList unanswered{QStringLiteral("org.freedesktop.DBus.Error.NoReply"),
                                            QStringLiteral("org.freedesktop.DBus.Error.Timeout"),
                                            QStringLiteral("org.freedesktop.DBus.Error.TimedOut"),
                                            QStringLiteral("org.freedesktop.DBus.Error.Disconnected")};
        // NoReply gives unknown, which makes slow() put the share back; an error such as
        // AccessDenied gives refused, and slow() simply fails.
        done(unanswered.contains(reply.errorName()) ? SetAnswer::unknown : SetAnswer::refused);
    });
}
