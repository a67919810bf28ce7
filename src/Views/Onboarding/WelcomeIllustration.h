#pragma once

#include "System/SystemSnapshot.h"

#include <QWidget>

#include <optional>

class SystemMonitor;

// The welcome step's picture: a tilted miniature of the main window showing this machine now, with a
// floating chip naming the memory that could be freed. Follows every snapshot; decorative only.
class WelcomeIllustration final : public QWidget {
    Q_OBJECT

public:
    static constexpr double cardTilt = -7;
    static constexpr double cardScaleY = 0.94;
    static constexpr double chipTilt = 6;

    explicit WelcomeIllustration(SystemMonitor& monitor, QWidget* parent = nullptr);

    // The floating chip's words for a snapshot.
    [[nodiscard]] static QString chipText(const std::optional<SystemSnapshot>& snapshot);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SystemMonitor& m_monitor;
};
