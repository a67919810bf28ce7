/*
 * Keeps a tray icon in step with the machine, the inbox and the preferences, and opens a panel
 * beside it. Changes of those sources, of the working state and of the spinner lead to
 * refreshItem(), which works out a complete look and redraws only if it differs from the last. The
 * panel is built the first time it opens and then kept; showing it marks the interface visible,
 * and its hidden signal clears the mark unless the main window is visible.
 */
#include "App/MenuBarController.h"

#include "Stores/InboxStore.h"
#include "Stores/Preferences.h"
#include "Design/AnimatedValue.h"
#include "Core/Format.h"
#include "Platform/StatusItem.h"
#include "System/SystemMonitor.h"
#include "Views/MenuBar/MenuBarPanel.h"
#include "Views/MenuBar/MenuBarPanelView.h"

#include <QGuiApplication>
#include <QScreen>

MenuBarController::MenuBarController(SystemMonitor& monitor, Preferences& preferences, InboxStore& inbox,
                                     StatusItem& item, const Clock& clock, Commands commands, QObject* parent)
    : QObject(parent)
    , m_monitor(monitor)
    , m_preferences(preferences)
    , m_inbox(inbox)
    , m_item(item)
    , m_clock(clock)
    , m_commands(std::move(commands))
    , m_spin(new AnimatedValue(0, this))
{
    connect(m_spin, &AnimatedValue::valueChanged, this, &MenuBarController::refreshItem);
    m_item.setToolTip(QStringLiteral("Sorvel"));
    connect(&m_item, &StatusItem::clicked, this, [this](QPoint pointer) { togglePanel(pointer); });
    connect(&m_monitor, &SystemMonitor::snapshotChanged, this, &MenuBarController::refreshItem);
    // The reactions that read the stores again wait one turn, as the stores may still be settling.
    connect(&m_inbox, &InboxStore::itemsChanged, this, &MenuBarController::refreshItem, Qt::QueuedConnection);
    connect(&m_preferences, &Preferences::showCPUInMenuBarChanged, this, &MenuBarController::refreshItem,
            Qt::QueuedConnection);
    // Without its icon the panel would have nothing to hang from, so it closes too.
    connect(&m_preferences, &Preferences::showMenuBarIconChanged, this, [this] {
        m_item.setShown(m_preferences.showMenuBarIcon());
        if (!m_preferences.showMenuBarIcon())
            closePanel();
    });
    // The first image is set before the item is shown.
    refreshItem();
    m_item.setShown(m_preferences.showMenuBarIcon());
}

MenuBarController::~MenuBarController()
{
    // The panel is created without a parent; the pointer is null if it was never opened.
    delete m_panel;
}

QString MenuBarController::title(bool showCPU, const std::optional<SystemSnapshot>& snapshot)
{
    if (!showCPU || !snapshot)
        return {};
    return QStringLiteral(" ") + Format::percent(snapshot->cpu);
}

// The turning ring takes precedence: with 3 unread and work under way there is no dot.
bool MenuBarController::dotVisible(bool loaded, int unread, bool working)
{
    return (unread > 0 || loaded) && !working;
}

// Unread notices win over a slowed machine: 1 gives "Sorvel · 1 notification" and 3 gives "Sorvel
// · 3 notifications", loaded or not.
QString MenuBarController::tooltip(int unread, bool loaded)
{
    if (unread >= 1)
        return QStringLiteral("Sorvel · ") + QString::number(unread) + QStringLiteral(" notification")
            + (unread == 1 ? QString() : QStringLiteral("s"));
    if (loaded)
        return QStringLiteral("Sorvel · ordinateur ralenti");
    return QStringLiteral("Sorvel · Tout va bien");
}

// Distances are measured to the panel's content, so the margin around it is taken off. Take an
// area 1920 wide from 0, a panel of 300, a margin of 20 and an inset of 8: an icon centred at 1810
// asks for x = 1660, but the right limit is 1920 - 300 + 20 - 8 = 1632. The content then ends at
// 1912, 8 from the edge. The right limit comes last and wins if the panel is too wide for both.
QPoint MenuBarController::panelPosition(const QRect& icon, const QRect& area, QSize panel, int margin)
{
    const double middle = icon.x() + icon.width() / 2.0;
    double x = middle - panel.width() / 2.0;
    const double left = area.x() + edgeInset - margin;
    if (x <= left)
        x = left;
    x = std::min(x, double(area.x() + area.width() - panel.width() + margin - edgeInset));
    // A tray in the lower half of its screen opens the panel above it, not off the screen.
    const bool below = icon.y() + icon.height() / 2.0 <= area.y() + area.height() / 2.0;
    const int y = below ? icon.y() + icon.height() + gap - margin : icon.y() - gap - panel.height() + margin;
    return {int(std::lround(x)), y};
}

bool MenuBarController::isPanelOpen() const
{
    return m_panel && m_panel->isVisible();
}

void MenuBarController::togglePanel(std::optional<QPoint> pointer)
{
    if (isPanelOpen())
        closePanel();
    else
        showPanel(pointer);
}

void MenuBarController::showPanel(std::optional<QPoint> pointer)
{
    // The state outlives each opening, so it is reset for the panel to start away from the status.
    m_state.setShowStatus(false);
    if (!m_panel) {
        MenuBarPanelView::Callbacks callbacks;
        callbacks.openMain = [this] {
            closePanel();
            if (m_commands.openMain)
                m_commands.openMain();
        };
        // A missing command leaves the callback itself empty, so the view gets no function rather
        // than one that does nothing.
        if (m_commands.openSettings) {
            callbacks.openSettings = [this] {
                closePanel();
                m_commands.openSettings();
            };
        }
        callbacks.quit = [this] {
            if (m_commands.quit)
                m_commands.quit();
        };
        callbacks.open = [this](Screen screen) {
            closePanel();
            if (m_commands.openScreen)
                m_commands.openScreen(screen);
        };
        if (m_commands.showBatteryAdvice) {
            callbacks.showBatteryAdvice = [this] {
                closePanel();
                m_commands.showBatteryAdvice();
            };
        }
        callbacks.batteryAdviceCount = m_commands.batteryAdviceCount;
        auto* view = new MenuBarPanelView(m_monitor, m_inbox, m_state, m_clock, std::move(callbacks));
        m_panel = new MenuBarPanel(view, m_item.hasCompositor());
        connect(m_panel, &MenuBarPanel::hidden, this, &MenuBarController::panelHidden);
        // Whatever changed the content (a notice, a sample, the switch to the status), the panel
        // takes its new height; a turn later, as the stores may still be settling.
        connect(view, &MenuBarPanelView::contentChanged, this, &MenuBarController::resizePanelToFit,
                Qt::QueuedConnection);
    }
    // The icon's own place comes first, then the click, then the top right of the primary screen.
    // The last two become a rectangle of one pixel, so that placing works the same way for all
    // three.
    if (const std::optional<QRect> geometry = m_item.iconGeometry())
        m_anchor = *geometry;
    else if (pointer)
        m_anchor = QRect(*pointer, QSize(1, 1));
    else if (QScreen* screen = QGuiApplication::primaryScreen())
        m_anchor = QRect(screen->availableGeometry().topRight(), QSize(1, 1));
    // The position depends on the size, so the panel is fitted before it is placed, and both
    // before it shows.
    m_panel->fit();
    place();
    m_panel->show();
    m_panel->raise();
    m_panel->activateWindow();
    m_monitor.setUIVisible(true);
}

void MenuBarController::closePanel()
{
    if (m_panel)
        m_panel->hide();
}

// The main window shares the monitor's flag, so it is cleared only when that window is not
// visible. An unset windowVisible counts as not visible.
void MenuBarController::panelHidden()
{
    if (!m_commands.windowVisible || !m_commands.windowVisible())
        m_monitor.setUIVisible(false);
}

void MenuBarController::place()
{
    QScreen* screen = QGuiApplication::screenAt(m_anchor.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    m_panel->move(panelPosition(m_anchor, area, m_panel->size(), m_panel->contentMargin()));
}

// The call comes a turn late, when the panel may have closed. A new size needs a new place: above
// the icon, a panel that grows by 40 must start 40 higher.
void MenuBarController::resizePanelToFit()
{
    if (!isPanelOpen())
        return;
    const QSize before = m_panel->size();
    m_panel->fit();
    if (m_panel->size() != before)
        place();
}

void MenuBarController::setWorking(bool working)
{
    // Repeating the same state must not start the ring again from its first frame.
    if (working == m_working)
        return;
    // Set before the spinner changes, because refreshItem() reads it when the value moves.
    m_working = working;
    // The ring turns whatever the motion switch says, like every loader of the app.
    if (working)
        m_spin->repeat(0, TrayIconPainter::spinnerFrames, Animation::linear(TrayIconPainter::spinnerTurnSeconds));
    else
        m_spin->setValue(0);
    refreshItem();
}

void MenuBarController::refreshItem()
{
    const std::optional<SystemSnapshot>& snapshot = m_monitor.snapshot();
    const bool loaded = snapshot && snapshot->state == MachineState::loaded;
    const int unread = m_inbox.unreadCount();
    // Set before the look is compared: going from 2 to 3 unread changes the tooltip but not the
    // dot.
    m_item.setToolTip(tooltip(unread, loaded));
    TrayIconPainter::Look look;
    look.size = m_item.iconSize();
    look.dpr = qApp ? qGuiApp->devicePixelRatio() : 1;
    look.ink = m_item.inkColor();
    look.dot = dotVisible(loaded, unread, m_working);
    look.title = title(m_preferences.showCPUInMenuBar(), snapshot);
    // The animation runs up to spinnerFrames itself, which the remainder folds back to frame 0:
    // with 12 frames, 11.7 gives 11 and 12.0 gives 0.
    if (m_working)
        look.spinnerFrame = int(m_spin->value()) % TrayIconPainter::spinnerFrames;
    if (m_look == look)
        return;
    m_look = look;
    // The logo alone, with its dot or not, goes by name, for the panel to draw in its own ink; a
    // figure or the turning ring only the app can draw.
    if (TrayIconPainter::figure(look.title).isEmpty() && !look.spinnerFrame && m_item.setSymbol(look.dot))
        return;
    // The plain logo is drawn here as well when setSymbol() returns false.
    m_item.setImage(TrayIconPainter::image(look));
}
