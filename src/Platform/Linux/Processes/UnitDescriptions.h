#pragma once

#include <QDBusConnection>
#include <QHash>
#include <QString>

#include <mutex>
#include <optional>

// The Description of systemd units ("PipeWire Multimedia Service"), asked of the user's manager for
// the user's units and of the system's manager for the system's, once per unit for the life of the
// program (an answer or its absence). The calls wait for their answer, up to a short limit: made
// from workers only. Thread-safe.
class UnitDescriptions {
public:
    UnitDescriptions(QDBusConnection userBus, QDBusConnection systemBus,
                     QString service = QStringLiteral("org.freedesktop.systemd1"), int timeoutMs = 500);

    // None when the manager does not answer, knows no such unit, or gives it no description of its own.
    [[nodiscard]] std::optional<QString> describe(const QString& unit, bool userUnit);

    // The manager's object of a unit: its name with every character but ASCII letters and digits
    // written "_xx" in hexadecimal ("pipewire.service" → "…/unit/pipewire_2eservice").
    [[nodiscard]] static QString objectPath(const QString& unit);

private:
    [[nodiscard]] std::optional<QString> ask(const QString& unit, bool userUnit) const;

    QDBusConnection m_userBus;
    QDBusConnection m_systemBus;
    QString m_service;
    int m_timeoutMs;
    std::mutex m_lock;
    QHash<QString, std::optional<QString>> m_known; // by "u:" or "s:" and the unit
};
