#pragma once

#include "Platform/Timers.h"

#include <QObject>
#include <QPalette>
#include <QPointer>

#include <memory>
#include <optional>

class Defaults;
class QMouseEvent;
class DesktopSettings;
class QWidget;
class RootView;
class SystemMonitor;

// Owns the app's one main window around its root view: frameless, drawing its own window buttons,
// moved by its background and resized by its edges, remembering its frame. It keeps the monitor's
// interface-visible flag in step with the window and gives the top strip the desktop's title-bar
// double click.
class MainWindowController final : public QObject {
    Q_OBJECT

public:
    static constexpr int width = 1240;
    static constexpr int height = 860;
    static constexpr int minimumWidth = 980;
    static constexpr int minimumHeight = 700;
    static inline const QString frameKey = QStringLiteral("SorvelMainWindow");
    // The strip that plays the title bar: this far down from the top, from this far right.
    static constexpr double titleZoneHeight = 64;
    static constexpr double titleZoneStart = 260;
    // The band along the edges that resizes the window.
    static constexpr int resizeBand = 6;
    // A frame is written once the window has stopped moving this long.
    static constexpr double frameSaveDelay = 0.5;
    // The page of a window closed this long is let go; it is built again when the window opens.
    static constexpr double pageReleaseDelay = 60;

    enum class TitleAction { none, minimize, zoom };

    // The window takes `root` in. The monitor hears whether the window is seen; the timers wait before
    // a frame is written.
    MainWindowController(RootView* root, SystemMonitor& monitor, Timers& timers, Defaults& defaults,
                         const DesktopSettings& desktop, QObject* parent = nullptr);
    ~MainWindowController() override;

    [[nodiscard]] QWidget* window() const { return m_window; }
    [[nodiscard]] RootView* rootView() const { return m_root; }

    // Shows the window, raises and activates it and marks the interface visible.
    void present();

    // Whether a click (window coordinates, top-left origin) is the title bar's double click.
    [[nodiscard]] static bool isTitleDoubleClick(QPointF position, int clickCount, bool modalShown);
    // What the desktop's setting asks of a double click; nothing in full screen.
    [[nodiscard]] static TitleAction titleAction(const std::optional<QString>& setting, bool fullScreen);
    // The edges a point lies near, for a resize from there.
    [[nodiscard]] static Qt::Edges edgesAt(QPoint position, QSize size);

    void performTitleBarDoubleClick();

    // What the app's own windows share: the fixed light palette, whatever the desktop's, and a left
    // press no control took moving the window once dragged, or resizing it from the edge band when
    // `resizable`.
    [[nodiscard]] static QPalette lightPalette();
    static bool moveOrResize(QWidget& window, QMouseEvent* event, bool resizable);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void seen(bool visible);
    void restoreFrame();
    void frameMoved();
    void saveFrame();

    SystemMonitor& m_monitor;
    Timers& m_timers;
    Defaults& m_defaults;
    const DesktopSettings& m_desktop;
    QPointer<QWidget> m_window;
    RootView* m_root;
    std::unique_ptr<Timers::Pending> m_frameSave;
    std::unique_ptr<Timers::Pending> m_pageRelease;
    qint64 m_lastDoubleClick = -1; // ms, for telling a third click
};
