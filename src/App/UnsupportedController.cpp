/*
 * Builds a fixed-size frameless window around a view of the current and minimum system versions.
 * The view acts through callbacks: addresses and files are opened by the workspace, and quitting
 * goes to the caller's function. The constructor only prepares and centres the window; show()
 * brings it forward.
 */
#include "App/UnsupportedController.h"

#include "Design/Theme.h"
#include "Platform/OperatingSystemVersion.h"
#include "Platform/Workspace.h"
#include "Views/Unsupported/UnsupportedView.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

UnsupportedController::UnsupportedController(const OperatingSystemVersion& current,
                                             const OperatingSystemVersion& minimum,
                                             Workspace& workspace, std::function<void()> quit, QObject* parent)
    : QObject(parent)
{
    auto* window = new QWidget;
    window->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    window->setWindowTitle(QStringLiteral("Sorvel"));
    window->setFixedSize(UnsupportedView::windowWidth, UnsupportedView::windowHeight);
    QPalette palette;
    palette.setColor(QPalette::Window, Theme::background);
    palette.setColor(QPalette::WindowText, Theme::ink);
    window->setPalette(palette);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    // The callbacks hold the workspace by reference, so it must outlive the view.
    m_view = new UnsupportedView(current, minimum,
                                 {[&workspace](const QString& address) { return workspace.openAddress(address); },
                                  [&workspace](const QString& file) { return workspace.openFile(file); }},
                                 std::move(quit));
    layout->addWidget(m_view);
    m_window = window;
    if (QScreen* screen = QGuiApplication::primaryScreen())
        window->move(screen->availableGeometry().center() - QPoint(window->width() / 2, window->height() / 2));
}

UnsupportedController::~UnsupportedController()
{
    // The window has no parent, so it is deleted here, and the view goes with it as its child.
    delete m_window;
}

void UnsupportedController::show()
{
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    // Gives the view the keyboard without a click first.
    m_view->setFocus();
}
