#pragma once

#include "Stores/DetailTarget.h"
#include "Stores/Screen.h"
#include "Design/GlassPanel.h"
#include "Design/LiquidPillPainter.h"

#include <QHash>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class AnimatedValue;
class DeviceCard;
class InboxStore;
class NavRow;
class Router;
class TrafficLights;
struct MachineInfo;

// The navigation column of the main window: the window buttons, the logo and name, one row per main
// screen, then at the foot the settings and notices rows and the card of this machine. The current
// row lies under a dark pill that flows to the next row like a drop when the screen changes, the
// labels under it turning white. A screen without a page yet has its row drawn disabled.
class Sidebar final : public GlassPanel {
    Q_OBJECT

public:
    static constexpr int fixedWidth = 232;
    // How far the pill may spill over the rows' column (the sidebar's own padding).
    static constexpr qreal overhang = 14;

    Sidebar(Router& router, InboxStore& inbox, const MachineInfo& mac, std::function<bool(Screen)> hasPage,
            QWidget* parent = nullptr);

    // The main rows, the battery only on a laptop.
    [[nodiscard]] static std::vector<Screen> mainScreens(bool isLaptop);
    // Which row stands for the screen shown: a child screen marks its parent, the solutions screen
    // the row it was opened from.
    [[nodiscard]] static bool isCurrent(Screen row, Screen current, const std::optional<DetailTarget>& detail);
    // Whether a move of the pill flows rather than jumps.
    [[nodiscard]] static bool pillFlows(bool animated, std::optional<Screen> pillKey, Screen key, bool motionEnabled,
                                        bool reduceMotion);

    [[nodiscard]] NavRow* row(Screen screen) const;
    [[nodiscard]] const std::vector<NavRow*>& rows() const { return m_rows; }
    [[nodiscard]] DeviceCard* deviceCard() const { return m_card; }
    [[nodiscard]] TrafficLights* trafficLights() const { return m_lights; }

    [[nodiscard]] std::optional<Screen> pillKey() const { return m_pillKey; }
    [[nodiscard]] double pillHead() const;
    [[nodiscard]] double pillTail() const;
    [[nodiscard]] double pillDirection() const { return m_direction; }
    [[nodiscard]] QRectF pillFrame() const { return m_pillFrame; }
    // The drop as it is drawn now; none while the pill is hidden.
    [[nodiscard]] std::optional<LiquidPillPainter::Drop> currentDrop(qreal dpr) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    NavRow* addRow(Screen screen);
    void refreshRows();
    void syncPill(bool animated);

    Router& m_router;
    InboxStore& m_inbox;
    std::function<bool(Screen)> m_hasPage;
    std::vector<NavRow*> m_rows; // in their order, the settings and notices rows last
    TrafficLights* m_lights = nullptr;
    DeviceCard* m_card = nullptr;
    QWidget* m_labels = nullptr; // the white labels over the pill

    std::optional<Screen> m_pillKey;
    AnimatedValue* m_head;
    AnimatedValue* m_tail;
    QRectF m_pillFrame;
    double m_direction = 1;

    // The drop last made: the sidebar and the labels over it paint the same one, and a repaint
    // while the pill rests makes none.
    struct DropKey {
        double head = 0;
        double tail = 0;
        QRectF frame;
        double direction = 0;
        qreal dpr = 0;
        bool operator==(const DropKey&) const = default;
    };
    mutable std::optional<std::pair<DropKey, LiquidPillPainter::Drop>> m_drop;
};
