/*
 * Chooses the launch's first window and runs the onboarding one. The constructor builds the window
 * around a view of the owned model and centres it, but nothing appears until show(). A close of
 * the shown window, by close() or by the user, arrives as a close event and reaches windowClosed()
 * through the `closed` callback. That tells the opener and schedules the controller's deletion,
 * and the destructor takes the window along.
 */
#include "App/OnboardingWindowController.h"

#include "Stores/OnboardingModel.h"
#include "App/MainWindowController.h"
#include "Views/Onboarding/OnboardingView.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// The window itself: a close of the shown window is told once; full screen lifts the fixed size.
class OnboardingWindow final : public QWidget {
public:
    std::function<void()> closed;

    OnboardingWindow()
    {
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        setWindowTitle(OnboardingWindowController::title);
        setPalette(MainWindowController::lightPalette());
        setAutoFillBackground(true);
        setFixedSize(OnboardingWindowController::width, OnboardingWindowController::height);
    }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        // Read before anything else because Qt sends a close event even when close() is called on
        // a hidden widget, and such a close must not be reported.
        const bool shown = isVisible();
        event->accept();
        if (shown && closed)
            closed();
    }
    void changeEvent(QEvent* event) override
    {
        QWidget::changeEvent(event);
        if (event->type() != QEvent::WindowStateChange)
            return;
        if (windowState() & Qt::WindowFullScreen) {
            // The fixed size pins both the minimum and the maximum, so both are opened before the
            // window can fill the screen. Leaving full screen pins them again.
            setMinimumSize(0, 0);
            setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        } else {
            setFixedSize(OnboardingWindowController::width, OnboardingWindowController::height);
        }
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        if (!MainWindowController::moveOrResize(*this, event, false))
            QWidget::mousePressEvent(event);
    }
};

} // namespace

OnboardingWindowController::FirstWindow OnboardingWindowController::firstWindow(const QStringList& arguments,
                                                                                bool onboardingDone)
{
    // Tested before the finished flag, so the switch brings the onboarding back for someone who
    // has completed it, and it also wins when `--snapshot` is given.
    if (arguments.contains(QStringLiteral("--onboarding")))
        return FirstWindow::onboarding;
    if (onboardingDone || arguments.contains(QStringLiteral("--snapshot")))
        return FirstWindow::main;
    return FirstWindow::onboarding;
}

OnboardingWindowController::OnboardingWindowController(std::unique_ptr<OnboardingModel> model,
                                                       std::function<void()> onClose, QObject* parent)
    : QObject(parent)
    , m_model(std::move(model))
    , m_onClose(std::move(onClose))
{
    auto* window = new OnboardingWindow;
    m_window = window;
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new OnboardingView(*m_model);
    layout->addWidget(m_view);
    window->closed = [this] { windowClosed(); };
    // The compositor places it where the window system does not let the app.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // On an available area of 1920 x 1040 the offset from its corner is (580, 220).
        window->move(area.topLeft() + QPoint((area.width() - width) / 2, (area.height() - height) / 2));
    }
}

OnboardingWindowController::~OnboardingWindowController()
{
    // The window has no parent to delete it. It goes here, ahead of the members, because its view
    // was built on m_model.
    delete m_window;
}

void OnboardingWindowController::show()
{
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void OnboardingWindowController::close()
{
    if (m_window)
        m_window->close();
}

void OnboardingWindowController::windowClosed()
{
    // The opener may drop the controller; it goes once the close event is over.
    if (m_onClose)
        m_onClose();
    deleteLater();
}
