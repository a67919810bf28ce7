#pragma once

#include <QDBusConnection>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The unit files of the user's systemd manager, read and switched over its D-Bus interface, for this
// user only: nothing is started or stopped, every change is a link in the user's own configuration
// folder and applies at the next login. Each call waits for its answer, at most `timeoutMs`: made
// from a worker, never the main thread. No manager on the bus answers nothing, quietly.
class SystemdUnitFiles {
public:
    struct UnitFile {
        QString path;
        QString state; // "enabled", "disabled", "masked", "static", ...
        [[nodiscard]] QString name() const;
        bool operator==(const UnitFile&) const = default;
    };

    SystemdUnitFiles(QDBusConnection bus, QString service, int timeoutMs);

    // Every unit file the manager knows; none when it does not answer.
    [[nodiscard]] std::optional<std::vector<UnitFile>> list() const;
    // The folders the manager reads units from, first wins; none when it does not answer.
    [[nodiscard]] std::optional<QStringList> unitPath() const;
    [[nodiscard]] std::optional<QString> state(const QString& name) const;

    // Each answers whether the manager took the change; none of them changes the running session.
    bool enable(const QString& name) const;
    bool disable(const QString& name) const;
    bool mask(const QString& name) const;
    bool unmask(const QString& name) const;
    bool reload() const;

private:
    [[nodiscard]] std::optional<QList<QVariant>> call(const QString& method, const QList<QVariant>& arguments) const;

    QDBusConnection m_bus;
    QString m_service;
    int m_timeoutMs;
};
