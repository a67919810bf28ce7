#pragma once

#include <QDBusConnection>
#include <QFuture>
#include <QMap>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <optional>
#include <vector>

// Asks the disk service (udisks2) for the self-test verdict of some disks, without starting the
// service, without asking for authorization and without asking it to run a test: it reports what
// the service last read. Main thread.
class UDisksClient final : public QObject {
    Q_OBJECT

public:
    static constexpr int timeoutMs = 5000;
    static inline const QString serviceName = QStringLiteral("org.freedesktop.UDisks2");

    // Every object the service publishes: its interfaces, each with its properties.
    using Interfaces = QMap<QString, QVariantMap>;
    using Objects = QMap<QString, Interfaces>;

    explicit UDisksClient(QDBusConnection bus, QString service = serviceName, QObject* parent = nullptr);

    // "Verified" or "Failing" for the disks of these device numbers; none when the service is
    // absent, does not answer in time, answers something else, or cannot tell. Finishes on the main
    // thread.
    [[nodiscard]] QFuture<std::optional<QString>> smartStatus(std::vector<uint64_t> devices);

    // The verdict the objects give for the disks: one failing disk fails them all; all verified is
    // verified; anything else tells nothing.
    [[nodiscard]] static std::optional<QString> verdict(const Objects& objects, const std::vector<uint64_t>& devices);

private:
    QDBusConnection m_bus;
    QString m_service;
};
