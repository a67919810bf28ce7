#pragma once

#include <QDateTime>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class UpdateFramework;

// The state of the software-update service for the interface: whether a check can start, when the
// last one ran, what the last one of this run found, and whether checks run by themselves. In
// presentation mode ("--snapshot") no service is started and nothing is ever checked.
class Updater final : public QObject {
    Q_OBJECT

public:
    struct Status {
        enum class Kind { unknown, available, upToDate };
        Kind kind = Kind::unknown;
        QString version; // of the update found

        bool operator==(const Status&) const = default;
    };

    // `start` makes the service; it is not called in presentation mode.
    Updater(const QStringList& arguments, const std::function<std::unique_ptr<UpdateFramework>()>& start,
            QObject* parent = nullptr);
    ~Updater() override;

    // The service that starts checks on request; none in presentation mode or without a service.
    [[nodiscard]] UpdateFramework* controller() const { return m_framework.get(); }
    [[nodiscard]] bool canCheck() const { return m_canCheck; }
    [[nodiscard]] const std::optional<QDateTime>& lastCheck() const { return m_lastCheck; }
    [[nodiscard]] const Status& status() const { return m_status; }
    [[nodiscard]] bool automaticChecks() const { return m_automaticChecks; }
    void setAutomaticChecks(bool on);
    // Does nothing without a service.
    void checkNow();

Q_SIGNALS:
    void canCheckChanged();
    void lastCheckChanged();
    // Also when a check ends with the same result as the one before.
    void statusChanged();
    void automaticChecksChanged();

private:
    void setStatus(Status status);

    std::unique_ptr<UpdateFramework> m_framework;
    bool m_canCheck = false;
    std::optional<QDateTime> m_lastCheck;
    Status m_status;
    bool m_automaticChecks = false;
};
