#pragma once

#include <QIcon>
#include <QList>
#include <QPointF>
#include <QWidget>

#include <array>

class Apps;
class SystemMonitor;

// The how-it-works picture: up to five icons of the user's own apps scattered around the app's badge.
// They are chosen once each time it comes on screen and do not follow later snapshots.
class AppsIllustration final : public QWidget {
    Q_OBJECT

public:
    struct Spot {
        double x;
        double y;
        double angle;
    };
    static constexpr std::array<Spot, 5> spots{{{70, 24, -10}, {234, -8, 0}, {398, 20, 10}, {44, 124, -6}, {424, 122, 7}}};
    static constexpr double iconSide = 92;
    static constexpr double badgeSide = 116;
    static constexpr QPointF badgeOrigin{222, 98};
    static constexpr double frameWidth = 560;
    static constexpr double frameHeight = 226;

    AppsIllustration(SystemMonitor& monitor, Apps& apps, QWidget* parent = nullptr);

    [[nodiscard]] const QList<QIcon>& icons() const { return m_icons; }
    [[nodiscard]] bool isPicking() const { return m_picking; }
    // The frame's top leading corner in the widget.
    [[nodiscard]] QPointF frameOrigin() const;

Q_SIGNALS:
    void iconsChanged();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    SystemMonitor& m_monitor;
    Apps& m_apps;
    QList<QIcon> m_icons;
    bool m_picking = false;
};
