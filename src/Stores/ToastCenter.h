#pragma once

#include "Stores/Toast.h"
#include "Platform/Timers.h"

#include <QObject>

#include <memory>
#include <optional>

// Holds the one toast on show. A newer toast replaces the current one at once; each toast leaves
// after its own duration, counted from its own show(), unless a newer one took its place before.
class ToastCenter final : public QObject {
    Q_OBJECT

public:
    explicit ToastCenter(Timers& timers, QObject* parent = nullptr);

    [[nodiscard]] const std::optional<Toast>& current() const { return m_current; }

    void show(Toast toast);

    // The button of the toast on show: runs its action and nothing else (the toast stays).
    void runAction();

Q_SIGNALS:
    void currentChanged();

private:
    Timers& m_timers;
    std::optional<Toast> m_current;
    std::unique_ptr<Timers::Pending> m_dismissal; // its destruction cancels it
};
