#pragma once

#include <QDateTime>
#include <QObject>

#include <memory>
#include <optional>

// A software-update service that finds, downloads and installs new versions of the app by itself,
// with its own windows and its own check schedule. Where the system's packages bring the updates,
// there is none.
class UpdateFramework : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Whether a check can be started now.
    [[nodiscard]] virtual bool canCheck() const = 0;
    [[nodiscard]] virtual std::optional<QDateTime> lastCheck() const = 0;
    // The service's own setting, kept by it across runs.
    [[nodiscard]] virtual bool automaticChecks() const = 0;
    virtual void setAutomaticChecks(bool on) = 0;
    // A check the user asked for, with the service's own interface.
    virtual void checkNow() = 0;

    // The app's service, started at once; none where the system has no such service.
    [[nodiscard]] static std::unique_ptr<UpdateFramework> start();

Q_SIGNALS:
    void canCheckChanged();
    void lastCheckChanged();
    // A check ended with an update to offer, named by its display version.
    void foundUpdate(const QString& version);
    void foundNoUpdate();
};
