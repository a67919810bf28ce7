#pragma once

#include "Platform/Slowing.h"

#include <QDBusConnection>
#include <QHash>
#include <QString>

#include <optional>

// Slowing through the user's systemd manager: a process started in an app unit of its own (a
// transient `app-….scope` or `app-….service`, or a snap scope, under `user@UID.service`) is slowed by
// lowering the unit's CPUWeight at run time, and given back by setting the weight read before, only
// while the unit is still the same invocation. Only on the unified cgroup hierarchy with the cpu
// controller delegated to the user manager: a weight the kernel ignores is no slowing.
class SystemdSlowing final : public Slowing {
public:
    struct Roots {
        QString proc;
        QString cgroup;
    };

    explicit SystemdSlowing(QDBusConnection bus = QDBusConnection::sessionBus(),
                            QString service = QStringLiteral("org.freedesktop.systemd1"),
                            Roots roots = {QStringLiteral("/proc"), QStringLiteral("/sys/fs/cgroup")}, int timeoutMs = 2000);

    void prepare(const ProcessKey& process, const QObject* context, Prepared done) override;
    void slow(const Record& record, const QObject* context, Answer done) override;
    void giveBack(const Record& record, const QObject* context, Answer done) override;

    // Where a process's cgroup (the single line of a unified /proc/<pid>/cgroup) puts it: its app
    // unit and the cgroup path of the user manager above it; none outside an app unit.
    struct Placement {
        QString unit;
        QString managerGroup; // "/user.slice/user-1000.slice/user@1000.service"
        bool operator==(const Placement&) const = default;
    };
    [[nodiscard]] static std::optional<Placement> placement(const QByteArray& procCgroup);

    static constexpr uint64_t slowWeight = 1;

private:
    struct UnitState {
        QString invocation;
        QString controlGroup;
        std::optional<uint64_t> weight;
    };
    using StateAnswer = std::function<void(std::optional<UnitState>, bool gone)>;
    enum class SetAnswer { taken, refused, unknown };

    void readUnit(const QString& unit, const QObject* context, StateAnswer done);
    void setWeight(const QString& unit, std::optional<uint64_t> weight, const QObject* context,
                   std::function<void(SetAnswer)> done);
    // After a slowing that is not in force (or not known to be): the share read before goes back.
    void putBack(const Record& record, const QObject* context, Answer done);

    QDBusConnection m_bus;
    QString m_service;
    Roots m_roots;
    int m_timeoutMs;
    QHash<QString, Record> m_slowed; // units slowed in this run, with their first record
};
