#pragma once

#include "System/SystemSnapshot.h"

#include <QWidget>

#include <optional>

class BatteryAdvisor;
class IconCircle;
class PillButton;
class QLabel;
class Router;

// The home page's battery strip while on battery: the charge, the autonomy and how many savings wait,
// with the way to the battery page. Hidden, taking no room, without a battery or on mains power.
class HomeBatteryCard final : public QWidget {
    Q_OBJECT

public:
    static constexpr qreal radius = 28;

    HomeBatteryCard(BatteryAdvisor& advisor, Router& router, QWidget* parent = nullptr);

    // The snapshot the home page draws; the card shows itself only when it runs on battery.
    void setSnapshot(const SystemSnapshot& snapshot);

    [[nodiscard]] static bool shows(const SystemSnapshot& snapshot);
    [[nodiscard]] static QString firstLine(const BatteryStatus& battery);
    [[nodiscard]] static QString secondLine(const BatteryStatus& battery, int adviceCount);

    [[nodiscard]] IconCircle* circle() const { return m_circle; }
    [[nodiscard]] QLabel* firstLabel() const { return m_first; }
    [[nodiscard]] QLabel* secondLabel() const { return m_second; }
    [[nodiscard]] PillButton* seeButton() const { return m_see; }
    // Hidden while there is no advice.
    [[nodiscard]] PillButton* saveButton() const { return m_save; }

    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }

Q_SIGNALS:
    // Shown or hidden: the page lays its sections out again.
    void shownChanged();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    BatteryAdvisor& m_advisor;
    Router& m_router;
    std::optional<SystemSnapshot> m_snapshot;
    IconCircle* m_circle;
    QLabel* m_first;
    QLabel* m_second;
    PillButton* m_see;
    PillButton* m_save;
};
