#pragma once

#include "Core/WorkerPool.h"

#include <QDBusConnection>
#include <QString>

#include <memory>
#include <optional>

// The name the user gave this computer ("Portable de Léa"), as systemd-hostnamed keeps it in its
// PrettyHostname property on the system bus. The question is asked once, on a worker of its own,
// as soon as this is made, and waits for the answer at most `timeoutMs`; reading never waits.
class PrettyHostName {
public:
    explicit PrettyHostName(QDBusConnection bus = QDBusConnection::systemBus(),
                            QString service = QStringLiteral("org.freedesktop.hostname1"), int timeoutMs = 1000);

    // None until the answer has come, and when the service is missing, refuses or keeps no name.
    [[nodiscard]] std::optional<QString> name() const;
    // Whether the question has been answered (by a name, by none or by the time limit).
    [[nodiscard]] bool settled() const;

private:
    struct Answer;
    std::shared_ptr<Answer> m_answer;
    WorkerPool m_worker{1};
};
