/*
 * Runs a frameless main window: its mouse handling, its visibility, its saved frame and the page
 * inside it. The window reports through two callbacks: being seen or not goes to seen(), which
 * tells the monitor and times the release of the page, and a new frame goes to frameMoved(), which
 * delays the save. Presses that no control took reach moveOrResize(), which hands them to the
 * window manager, at once for an edge and after a short travel for a move. Title-bar double clicks
 * come by another way, a filter on the whole application.
 */
#include "App/MainWindowController.h"

#include "Design/Theme.h"
#include "Platform/Defaults.h"
#include "Platform/DesktopSettings.h"
#include "Platform/FreedMemory.h"
#include "System/SystemMonitor.h"
#include "Views/Shell/RootView.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

namespace {

const QColor windowBackground = Theme::srgb(0xF2F2F6);

// Corners are tested first: Top|Left also passes the left-or-right test below, which would give it
// the horizontal cursor.
Qt::CursorShape cursorFor(Qt::Edges edges)
{
    if (edges == (Qt::TopEdge | Qt::LeftEdge) || edges == (Qt::BottomEdge | Qt::RightEdge))
        return Qt::SizeFDiagCursor;
    if (edges == (Qt::TopEdge | Qt::RightEdge) || edges == (Qt::BottomEdge | Qt::LeftEdge))
        return Qt::SizeBDiagCursor;
    if (edges & (Qt::LeftEdge | Qt::RightEdge))
        return Qt::SizeHorCursor;
    if (edges & (Qt::TopEdge | Qt::BottomEdge))
        return Qt::SizeVerCursor;
    return Qt::ArrowCursor;
}

// A press no control took, waiting to become a drag. The window manager is handed the move only once
// the pointer has travelled as far as a drag starts: handed over at the press, it takes the pointer,
// and the clicks that follow (the second of a title-bar double click, or its release) never reach
// the app, or reach it in the middle of a move of the zoomed window.
class PendingMove final : public QObject {
public:
    static inline const QString name = QStringLiteral("pendingMove");

    // The window is its parent, so a wait still pending dies with the window. The filter sits on
    // the application to follow the pointer over the child widgets too.
    PendingMove(QWidget& window, QPointF globalPress)
        : QObject(&window)
        , m_window(window)
        , m_press(globalPress)
    {
        setObjectName(name);
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // After end() the object lives on until its deferred deletion; this keeps it from starting
        // a second move meanwhile.
        if (m_done)
            return false;
        const QEvent::Type type = event->type();
        if (type == QEvent::MouseButtonRelease || type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
            end();
        } else if (type == QEvent::MouseMove) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            // A move without the left button held means the release was not seen here, so the wait
            // is dropped.
            if (!(mouse->buttons() & Qt::LeftButton)) {
                end();
            } else if ((mouse->globalPosition() - m_press).manhattanLength() >= QApplication::startDragDistance()) {
                // The travel is the sum of both axes: with a drag distance of 10, going 6 right
                // and 4 down is enough. The wait ends before the window manager takes the pointer,
                // as the release may not come back to the app.
                end();
                if (m_window.windowHandle())
                    m_window.windowHandle()->startSystemMove();
            }
        }
        return false;
    }

private:
    void end()
    {
        m_done = true;
        qApp->removeEventFilter(this);
        deleteLater();
    }

    QWidget& m_window;
    QPointF m_press;
    bool m_done = false;
};

// The main window itself: it never goes away when closed, and the presses no control takes move or
// resize it through the window manager.
class MainWindow final : public QWidget {
public:
    std::function<void(bool)> visibilityChanged; // the interface is seen or not
    std::function<void()> frameChanged;

    MainWindow()
    {
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        setWindowTitle(QStringLiteral("Sorvel"));
        setMouseTracking(true);
        setPalette(MainWindowController::lightPalette());
        setAutoFillBackground(true);
    }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        event->accept(); // hides; the window is kept
        if (visibilityChanged)
            visibilityChanged(false);
    }
    // Only a change of the minimised bit counts, so zooming reports nothing. A closed window that
    // loses the bit is not visible yet; present() reports that case itself.
    void changeEvent(QEvent* event) override
    {
        QWidget::changeEvent(event);
        if (event->type() != QEvent::WindowStateChange || !visibilityChanged)
            return;
        const auto* change = static_cast<QWindowStateChangeEvent*>(event);
        const bool was = change->oldState() & Qt::WindowMinimized;
        const bool is = windowState() & Qt::WindowMinimized;
        if (is && !was)
            visibilityChanged(false);
        else if (was && !is && isVisible())
            visibilityChanged(true);
    }
    void moveEvent(QMoveEvent* event) override
    {
        QWidget::moveEvent(event);
        // Frames set while the window is hidden, as restoreFrame() does, schedule no save.
        if (frameChanged && isVisible())
            frameChanged();
    }
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        if (frameChanged && isVisible())
            frameChanged();
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        if (!MainWindowController::moveOrResize(*this, event, resizable()))
            QWidget::mousePressEvent(event);
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        const Qt::Edges edges = resizable() && event->buttons() == Qt::NoButton
            ? MainWindowController::edgesAt(event->position().toPoint(), size())
            : Qt::Edges();
        if (edges)
            setCursor(cursorFor(edges));
        else
            unsetCursor();
        QWidget::mouseMoveEvent(event);
    }

private:
    [[nodiscard]] bool resizable() const { return !(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)); }
};

} // namespace

MainWindowController::MainWindowController(RootView* root, SystemMonitor& monitor, Timers& timers, Defaults& defaults,
                                           const DesktopSettings& desktop, QObject* parent)
    : QObject(parent)
    , m_monitor(monitor)
    , m_timers(timers)
    , m_defaults(defaults)
    , m_desktop(desktop)
{
    // Without a parent, the window belongs to this controller, which deletes it in its destructor.
    auto* window = new MainWindow;
    m_window = window;
    window->setMinimumSize(minimumWidth, minimumHeight);
    window->resize(width, height);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    m_root = root;
    // The root covers the whole window, so moves without a button reach the window, which picks
    // the edge cursor, only if the root tracks the mouse as well.
    m_root->setMouseTracking(true);
    layout->addWidget(m_root);
    window->visibilityChanged = [this](bool visible) { seen(visible); };
    window->frameChanged = [this] { frameMoved(); };
    restoreFrame();
    qApp->installEventFilter(this);
}

MainWindowController::~MainWindowController()
{
    // The layout made the root view a child of the window, so it is deleted here too.
    delete m_window;
}

void MainWindowController::seen(bool visible)
{
    m_monitor.setUIVisible(visible);
    if (visible) {
        m_pageRelease.reset();
        return;
    }
    // Only a closed window lets its page go: a minimised one comes back as it was left.
    m_pageRelease = m_timers.after(pageReleaseDelay, [this] {
        // Qt counts a minimised window as visible, so this stops the release for it as well as for
        // a reopened one.
        if (m_window->isVisible())
            return;
        m_root->releasePage();
        // Once what the page let go later (its deferred deletions) is gone too, the pages go back to
        // the system: the heap would keep them otherwise.
        QTimer::singleShot(0, this, [] { FreedMemory::giveBack(); });
    });
}

void MainWindowController::present()
{
    // Built before the window shows, the page takes its place without a transition.
    m_pageRelease.reset();
    m_root->restorePage();
    // Clears the one bit, so a window that was maximised before comes back maximised.
    if (m_window->isMinimized())
        m_window->setWindowState(m_window->windowState() & ~Qt::WindowMinimized);
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    // show() does not go through visibilityChanged, so the monitor is told here.
    seen(true);
}

// With the header's values, a double click at (300, 40) counts, while (200, 40) is too far left
// and (300, 70) too low.
bool MainWindowController::isTitleDoubleClick(QPointF position, int clickCount, bool modalShown)
{
    return clickCount == 2 && !modalShown && position.y() <= titleZoneHeight && position.x() >= titleZoneStart;
}

MainWindowController::TitleAction MainWindowController::titleAction(const std::optional<QString>& setting,
                                                                    bool fullScreen)
{
    if (fullScreen)
        return TitleAction::none;
    if (setting == QStringLiteral("Minimize"))
        return TitleAction::minimize;
    if (setting == QStringLiteral("None"))
        return TitleAction::none;
    // An unset setting and any value other than the two above, compared to the letter, zoom the
    // window.
    return TitleAction::zoom;
}

// In a window of 1240 by 860 with a band of 6, x from 0 to 5 is the left edge and x from 1234 the
// right one. The point (3, 856) gives Left|Bottom, a resize from the corner.
Qt::Edges MainWindowController::edgesAt(QPoint position, QSize size)
{
    Qt::Edges edges;
    if (position.x() < resizeBand)
        edges |= Qt::LeftEdge;
    if (position.x() >= size.width() - resizeBand)
        edges |= Qt::RightEdge;
    if (position.y() < resizeBand)
        edges |= Qt::TopEdge;
    if (position.y() >= size.height() - resizeBand)
        edges |= Qt::BottomEdge;
    return edges;
}

// Only these four roles are fixed, in every colour group; the others are still resolved from the
// inherited palette.
QPalette MainWindowController::lightPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, windowBackground);
    palette.setColor(QPalette::WindowText, Theme::ink);
    palette.setColor(QPalette::Text, Theme::ink);
    palette.setColor(QPalette::Base, Theme::surface);
    return palette;
}

bool MainWindowController::moveOrResize(QWidget& window, QMouseEvent* event, bool resizable)
{
    if (event->button() != Qt::LeftButton || !window.windowHandle())
        return false;
    const Qt::Edges edges = resizable ? edgesAt(event->position().toPoint(), window.size()) : Qt::Edges();
    // Keeps one wait per window: the one from an earlier press may still be there, ended but not
    // yet deleted.
    delete window.findChild<QObject*>(PendingMove::name, Qt::FindDirectChildrenOnly);
    if (edges)
        window.windowHandle()->startSystemResize(edges);
    else
        new PendingMove(window, event->globalPosition());
    event->accept();
    return true;
}

// Runs a turn after the click, so the window is checked again. The setting is read each time, and
// a change applies to the next double click.
void MainWindowController::performTitleBarDoubleClick()
{
    if (!m_window)
        return;
    switch (titleAction(m_desktop.titleBarDoubleClickAction(), m_window->isFullScreen())) {
    case TitleAction::none: return;
    case TitleAction::minimize: m_window->showMinimized(); return;
    case TitleAction::zoom:
        if (m_window->isMaximized())
            m_window->showNormal();
        else
            m_window->showMaximized();
        return;
    }
}

bool MainWindowController::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonDblClick && type != QEvent::MouseButtonPress)
        return false;
    // The filter also sees events sent to objects that are not widgets, such as native window
    // handles; the cast gives null for them.
    auto* widget = qobject_cast<QWidget*>(watched);
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (!widget || !m_window || widget->window() != m_window || mouse->button() != Qt::LeftButton)
        return false;
    // Every widget on the way up sees a propagated click: only the one it was aimed at counts.
    if (widget->childAt(mouse->position().toPoint()))
        return false;
    // Times are in milliseconds. With an interval of 400 and a double click at 1000, a press at
    // 1300 counts as the third click and one at 1500 as a first.
    const qint64 now = mouse->timestamp();
    int clicks = 1;
    if (type == QEvent::MouseButtonDblClick) {
        clicks = 2;
        m_lastDoubleClick = qint64(now);
    } else if (m_lastDoubleClick >= 0 && now - m_lastDoubleClick <= QApplication::doubleClickInterval()) {
        clicks = 3;
    }
    const QPointF position = widget->mapTo(m_window.data(), mouse->position().toPoint());
    // Put off by a turn so that the window does not change state while the click is still being
    // delivered; the click itself goes on to its widget.
    if (isTitleDoubleClick(position, clicks, QApplication::activeModalWidget() != nullptr))
        QTimer::singleShot(0, this, &MainWindowController::performTitleBarDoubleClick);
    return false;
}

// Centres the default frame first, as the fallback. On a free area of 1920 by 1080 the centre is
// (959, 539), which puts a 1240 by 860 window at (339, 109). The saved frame replaces it only if
// it can be read and touches a screen; one left on an unplugged screen does not. The state is
// reset first in that case, since saved data can also hold a maximised window.
void MainWindowController::restoreFrame()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        m_window->move(area.center() - QPoint(m_window->width() / 2, m_window->height() / 2));
    }
    const std::optional<QByteArray> saved = m_defaults.dataValue(frameKey);
    if (!saved)
        return;
    const QRect centred = m_window->geometry();
    bool onScreen = false;
    if (m_window->restoreGeometry(*saved)) {
        for (QScreen* s : QGuiApplication::screens())
            onScreen = onScreen || s->availableGeometry().intersects(m_window->geometry());
    }
    if (!onScreen) {
        m_window->setWindowState(Qt::WindowNoState);
        m_window->setGeometry(centred);
    }
}

// Each move or resize replaces the pending save, so a whole drag ends in one write.
void MainWindowController::frameMoved()
{
    m_frameSave = m_timers.after(frameSaveDelay, [this] { saveFrame(); });
}

void MainWindowController::saveFrame()
{
    if (m_window)
        m_defaults.setData(frameKey, m_window->saveGeometry());
}
