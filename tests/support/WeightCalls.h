#pragma once

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QString>
#include <QVariant>

#include "WaitUntil.h"

#include <limits>

// One (name, value) pair of SetUnitProperties's a(sv), as it goes over the bus.
struct WeightProperty {
    QString name;
    QDBusVariant value;
};
inline QDBusArgument& operator<<(QDBusArgument& argument, const WeightProperty& property)
{
    argument.beginStructure();
    argument << property.name << property.value;
    argument.endStructure();
    return argument;
}
inline const QDBusArgument& operator>>(const QDBusArgument& argument, WeightProperty& property)
{
    argument.beginStructure();
    argument >> property.name >> property.value;
    argument.endStructure();
    return argument;
}
Q_DECLARE_METATYPE(WeightProperty)

// SetUnitProperties with a CPUWeight of whatever D-Bus type `weight` holds (quint64 goes as `t`, uint
// as `u`, qint64 as `x`, int as `i`), written by hand so a test can send what the app never should.
// The answer's error name; empty when the manager took it.
inline QString setWeightAs(QDBusConnection bus, const QString& service, const QString& unit, const QVariant& weight,
                           bool runtime = true)
{
    qDBusRegisterMetaType<WeightProperty>();
    qDBusRegisterMetaType<QList<WeightProperty>>();
    QDBusMessage call = QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/systemd1"),
                                                       QStringLiteral("org.freedesktop.systemd1.Manager"),
                                                       QStringLiteral("SetUnitProperties"));
    call << unit << runtime << QVariant::fromValue(QList<WeightProperty>{{QStringLiteral("CPUWeight"), QDBusVariant(weight)}});
    // The answer may come from a stand-in served by this very thread: the loop keeps running meanwhile.
    QDBusPendingCall pending = bus.asyncCall(call, 5000);
    waitUntil([&] { return pending.isFinished(); });
    const QDBusMessage reply = pending.reply();
    return reply.type() == QDBusMessage::ReplyMessage ? QString() : reply.errorName();
}

// What the real manager answers to each type of weight: only an unsigned 64-bit number is taken.
struct WeightTypeRow {
    const char* type;
    QVariant weight;
    const char* error;
};
inline const WeightTypeRow weightTypeRows[] = {
    {"t", QVariant::fromValue(quint64(5)), ""},
    {"t, not set", QVariant::fromValue(std::numeric_limits<quint64>::max()), ""},
    {"u", QVariant::fromValue(uint(5)), "System.Error.ENXIO"},
    {"x", QVariant::fromValue(qint64(5)), "System.Error.ENXIO"},
    {"i", QVariant::fromValue(int(5)), "System.Error.ENXIO"},
};
