#pragma once

#include "Stores/MenuBarPanelState.h"
#include "Stores/Screen.h"
#include "Design/TrayIconPainter.h"
#include "System/SystemSnapshot.h"
#include "Views/MenuBar/MenuBarPanel.h"

#include <QObject>
#include <QPointer>
#include <QRect>

#include <functional>
#include <optional>

class AnimatedValue;
class Clock;
class InboxStore;
class MenuBarPanel;
class Preferences;
class StatusItem;
class SystemMonitor;

// Puts the app's icon in the tray and owns the panel that opens beside it: the icon shows the logo,
// the processor figure when asked, an orange dot when the machine is loaded or notices are unread,
// and a tooltip saying the same, or the turning loading ring while a relief session runs. A click opens the panel or closes it; while it is open the
// interface counts as visible.
class MenuBarController final : public QObject {
    Q_OBJECT

public:
    struct Commands {
        std::function<void()> openMain;
        std::function<void()> openSettings; // empty while the settings have no page
        std::function<void(Screen)> openScreen;
        // The battery page with every advice ticked; and how many advice a snapshot has (none: 0).
        std::function<void()> showBatteryAdvice;
        std::function<int(const SystemSnapshot&)> batteryAdviceCount;
        std::function<void()> quit;
        // Whether an ordinary window of the app is in view.
        std::function<bool()> windowVisible;
    };

    static constexpr int edgeInset = 8;
    static constexpr int gap = 10;

    MenuBarController(SystemMonitor& monitor, Preferences& preferences, InboxStore& inbox, StatusItem& item,
                      const Clock& clock, Commands commands, QObject* parent = nullptr);
    ~MenuBarController() override;

    void togglePanel(std::optional<QPoint> pointer = std::nullopt);
    void showPanel(std::optional<QPoint> pointer = std::nullopt);
    void closePanel();

    [[nodiscard]] MenuBarPanel* panel() const { return m_panel; }
    [[nodiscard]] bool isPanelOpen() const;
    [[nodiscard]] MenuBarPanelState& panelState() { return m_state; }

    // While a relief session runs the icon turns the loading ring in place of the logo, without the dot.
    void setWorking(bool working);
    [[nodiscard]] bool isWorking() const { return m_working; }

    // " 8 %" when the figure is asked for and known, else empty.
    [[nodiscard]] static QString title(bool showCPU, const std::optional<SystemSnapshot>& snapshot);
    [[nodiscard]] static bool dotVisible(bool loaded, int unread, bool working);
    [[nodiscard]] static QString tooltip(int unread, bool loaded);
    // Where the panel (its margin included) goes for an icon at `icon` on a screen area `area`: centred
    // on the icon and kept inside the area horizontally, its card under a top tray or above a bottom one.
    [[nodiscard]] static QPoint panelPosition(const QRect& icon, const QRect& area, QSize panel, int margin);

private:
    void refreshItem();
    void resizePanelToFit();
    void place();
    void panelHidden();

    SystemMonitor& m_monitor;
    Preferences& m_preferences;
    InboxStore& m_inbox;
    StatusItem& m_item;
    const Clock& m_clock;
    Commands m_commands;
    MenuBarPanelState m_state;
    QPointer<MenuBarPanel> m_panel;
    std::optional<TrayIconPainter::Look> m_look;
    QRect m_anchor; // where the panel was opened from
    bool m_working = false;
    AnimatedValue* m_spin; // the ring's frame while working
};
