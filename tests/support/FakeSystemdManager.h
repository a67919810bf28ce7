#pragma once

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QDir>
#include <QFile>

#include <limits>
#include <map>
#include <optional>
#include <set>
#include <vector>

// One row of the manager's unit-file listing, as it goes over the bus: (path, state).
struct FakeUnitFileRow {
    QString path;
    QString state;
};
inline QDBusArgument& operator<<(QDBusArgument& argument, const FakeUnitFileRow& row)
{
    argument.beginStructure();
    argument << row.path << row.state;
    argument.endStructure();
    return argument;
}
inline const QDBusArgument& operator>>(const QDBusArgument& argument, FakeUnitFileRow& row)
{
    argument.beginStructure();
    argument >> row.path >> row.state;
    argument.endStructure();
    return argument;
}
Q_DECLARE_METATYPE(FakeUnitFileRow)

// A stand-in for the user's systemd manager on its own connection to the test's bus, under a name of
// the test's choosing: units with an invocation id, a control group and a CPUWeight; SetUnitProperties
// writes the weight into the fixture cgroup tree the way the real manager has the kernel do it.
// It also keeps unit files with their state, switched the way the manager does for one user: a
// disable leaves enabled what the administrator's links enable, a mask wins over everything.
class FakeSystemdManager final : public QDBusVirtualObject {
public:
    struct UnitFile {
        QString path;
        QString state;
        bool administratorLinked = false; // enabled by links outside the user's folder
    };
    std::map<QString, UnitFile> unitFiles; // by unit name
    QStringList unitPath;
    bool silentUnitFiles = false;  // unit-file calls are never answered
    bool refuseUnitFiles = false;  // unit-file calls answer an error

    struct Unit {
        QByteArray invocation;
        QString controlGroup;
        uint64_t weight = std::numeric_limits<uint64_t>::max();
        QString description;
    };

    std::map<QString, Unit> units;
    std::vector<QString> calls; // "GetUnit app-x.scope", "Get InvocationID", "GetAll", "Set app-x.scope 1"
    bool refuseSet = false;
    std::set<uint64_t> refusedWeights;  // sets of these weights are refused
    bool kernelReadsWeight = true;     // false: the weight is kept but no cpu.weight changes (cpu not delegated)

    // tag: tells apart the connections of two managers of one name, on two buses.
    FakeSystemdManager(const QString& service, QString cgroupRoot, const QString& busAddress, const QString& tag = {})
        : m_connectionName("sorvel-fake-systemd-" + service + tag)
        , m_service(service)
        , m_cgroupRoot(std::move(cgroupRoot))
        , m_bus(QDBusConnection::connectToBus(busAddress, m_connectionName))
    {
        m_registered = m_bus.isConnected()
            && m_bus.registerVirtualObject("/org/freedesktop/systemd1", this, QDBusConnection::SubPath)
            && m_bus.registerService(m_service);
    }
    ~FakeSystemdManager() override
    {
        m_bus.unregisterService(m_service);
        m_bus.unregisterObject("/org/freedesktop/systemd1", QDBusConnection::UnregisterTree);
        QDBusConnection::disconnectFromBus(m_connectionName);
    }

    bool isRegistered() const { return m_registered; }

    void add(const QString& name, const QByteArray& invocation, const QString& controlGroup,
             uint64_t weight = std::numeric_limits<uint64_t>::max())
    {
        units[name] = {invocation, controlGroup, weight, {}};
        QDir().mkpath(m_cgroupRoot + controlGroup);
        writeWeight(units[name]);
    }

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        const QString member = message.member();
        const QList<QVariant> args = message.arguments();
        QDBusMessage reply;
        if (member == "GetUnit") {
            const QString name = args.value(0).toString();
            calls.push_back("GetUnit " + name);
            reply = units.contains(name)
                ? message.createReply(QVariant::fromValue(QDBusObjectPath(pathOf(name))))
                : message.createErrorReply("org.freedesktop.systemd1.NoSuchUnit", "Unit " + name + " not loaded.");
        } else if (member == "SetUnitProperties") {
            reply = setUnitProperties(message);
        } else if (member == "Get" && message.path() == "/org/freedesktop/systemd1" && args.value(1).toString() == "UnitPath") {
            calls.push_back("Get UnitPath");
            if (silentUnitFiles)
                return true;
            reply = message.createReply(QVariant::fromValue(QDBusVariant(unitPath)));
        } else if (member == "Get" || member == "GetAll") {
            const Unit* unit = unitAt(message.path());
            calls.push_back(member == "Get" ? "Get " + args.value(1).toString() : QStringLiteral("GetAll"));
            if (!unit) {
                reply = message.createErrorReply("org.freedesktop.DBus.Error.UnknownObject", "gone");
            } else if (member == "Get" && args.value(1).toString() == "Description") {
                reply = message.createReply(QVariant::fromValue(QDBusVariant(unit->description)));
            } else if (member == "Get") {
                reply = message.createReply(QVariant::fromValue(QDBusVariant(unit->invocation)));
            } else {
                QVariantMap all{{"ControlGroup", unit->controlGroup}, {"CPUWeight", QVariant::fromValue(qulonglong(unit->weight))}};
                reply = message.createReply(all);
            }
        } else if (isUnitFileCall(message)) {
            if (silentUnitFiles)
                return true; // taken, never answered
            reply = refuseUnitFiles ? message.createErrorReply("org.freedesktop.DBus.Error.AccessDenied", "refused")
                                    : unitFileReply(message);
        } else {
            return false;
        }
        return connection.send(reply);
    }

private:
    // As strict as the real manager: the call's own signature, CPUWeight only as an unsigned 64-bit
    // number, and only at run time (a change that would outlive the session is refused here).
    QDBusMessage setUnitProperties(const QDBusMessage& message)
    {
        const QList<QVariant> args = message.arguments();
        const QString name = args.value(0).toString();
        if (message.signature() != "sba(sv)")
            return message.createErrorReply("org.freedesktop.DBus.Error.InvalidArgs", "Invalid arguments 'sba(sv)' to call SetUnitProperties");
        std::optional<uint64_t> weight;
        bool unexpected = false;
        const QDBusArgument list = args.value(2).value<QDBusArgument>();
        // Read to the end and closed whatever it holds: an array left open keeps its reader for good.
        list.beginArray();
        while (!list.atEnd()) {
            QString key;
            QDBusVariant value;
            list.beginStructure();
            list >> key >> value;
            list.endStructure();
            if (key != "CPUWeight")
                continue;
            if (value.variant().metaType() != QMetaType::fromType<qulonglong>())
                unexpected = true;
            else
                weight = value.variant().toULongLong();
        }
        list.endArray();
        if (unexpected)
            return message.createErrorReply("System.Error.ENXIO", "Failed to set unit properties: Unexpected message contents");
        if (!weight)
            return message.createErrorReply("org.freedesktop.DBus.Error.InvalidArgs", "no CPUWeight");
        calls.push_back(QStringLiteral("Set %1 %2").arg(name, *weight == std::numeric_limits<uint64_t>::max() ? QStringLiteral("unset") : QString::number(*weight)));
        if (!args.value(1).toBool())
            return message.createErrorReply("org.freedesktop.DBus.Error.InvalidArgs", "only run-time changes here");
        if (refuseSet || refusedWeights.contains(*weight) || !units.contains(name))
            return message.createErrorReply("org.freedesktop.DBus.Error.AccessDenied", "refused");
        units[name].weight = *weight;
        if (kernelReadsWeight)
            writeWeight(units[name]);
        return message.createReply();
    }

    static bool isUnitFileCall(const QDBusMessage& message)
    {
        static const QStringList members{"ListUnitFiles", "GetUnitFileState", "EnableUnitFiles", "DisableUnitFiles",
                                          "MaskUnitFiles", "UnmaskUnitFiles", "Reload"};
        return message.interface() == "org.freedesktop.systemd1.Manager" && members.contains(message.member());
    }
    QDBusMessage unitFileReply(const QDBusMessage& message)
    {
        const QString member = message.member();
        const QList<QVariant> args = message.arguments();
        if (member == "ListUnitFiles") {
            calls.push_back("ListUnitFiles");
            qDBusRegisterMetaType<FakeUnitFileRow>();
            qDBusRegisterMetaType<QList<FakeUnitFileRow>>();
            QList<FakeUnitFileRow> rows;
            for (const auto& [name, file] : unitFiles)
                rows.append({file.path, file.state});
            return message.createReply(QVariant::fromValue(rows));
        }
        if (member == "Reload") {
            calls.push_back("Reload");
            return message.createReply();
        }
        if (member == "GetUnitFileState") {
            const QString name = args.value(0).toString();
            calls.push_back("GetUnitFileState " + name);
            const auto found = unitFiles.find(name);
            return found == unitFiles.end()
                ? message.createErrorReply("org.freedesktop.systemd1.NoSuchUnit", "No such file")
                : message.createReply(found->second.state);
        }
        // The switches: a list of names, then the flags, each written as given.
        const QStringList names = args.value(0).toStringList();
        QStringList flags;
        for (qsizetype i = 1; i < args.size(); ++i)
            flags << (args[i].toBool() ? "true" : "false");
        calls.push_back(member + " " + names.join(",") + " " + flags.join(" "));
        for (const QString& name : names) {
            auto found = unitFiles.find(name);
            if (found == unitFiles.end())
                return message.createErrorReply("org.freedesktop.systemd1.NoSuchUnit", "No such file");
            UnitFile& file = found->second;
            if (member == "EnableUnitFiles" && file.state != "masked")
                file.state = "enabled";
            else if (member == "DisableUnitFiles" && file.state == "enabled" && !file.administratorLinked)
                file.state = "disabled";
            else if (member == "MaskUnitFiles")
                file.state = "masked";
            else if (member == "UnmaskUnitFiles" && file.state == "masked")
                file.state = file.administratorLinked ? "enabled" : "disabled";
        }
        return message.createReply();
    }
    static QString pathOf(const QString& name)
    {
        QString escaped;
        for (const QChar c : name)
            escaped += c.isLetterOrNumber() ? QString(c) : QStringLiteral("_%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        return "/org/freedesktop/systemd1/unit/" + escaped;
    }
    const Unit* unitAt(const QString& path) const
    {
        for (const auto& [name, unit] : units)
            if (pathOf(name) == path)
                return &unit;
        return nullptr;
    }
    void writeWeight(const Unit& unit) const
    {
        QFile file(m_cgroupRoot + unit.controlGroup + "/cpu.weight");
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(QByteArray::number(unit.weight == std::numeric_limits<uint64_t>::max() ? 100 : unit.weight) + "\n");
    }

    QString m_connectionName;
    QString m_service;
    QString m_cgroupRoot;
    QDBusConnection m_bus;
    bool m_registered = false;
};
