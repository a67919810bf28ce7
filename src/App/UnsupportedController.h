#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

struct OperatingSystemVersion;
class QWidget;
class UnsupportedView;
class Workspace;

// Builds the fixed 760 x 600 window shown instead of the app on a system it does not accept. The
// window is kept when closed; while the controller exists the app ends with its last window.
class UnsupportedController final : public QObject {
    Q_OBJECT

public:
    UnsupportedController(const OperatingSystemVersion& current, const OperatingSystemVersion& minimum, Workspace& workspace,
                          std::function<void()> quit, QObject* parent = nullptr);
    ~UnsupportedController() override;

    [[nodiscard]] QWidget* window() const { return m_window; }
    [[nodiscard]] UnsupportedView* view() const { return m_view; }

    // Shows the window centred, in front and active.
    void show();

private:
    QPointer<QWidget> m_window;
    UnsupportedView* m_view;
};
