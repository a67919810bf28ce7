#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class OnboardingModel;
class OnboardingView;

// Owns the first-run window: frameless, fixed at 760 x 600 in the light palette, moved by its
// background, hosting the onboarding content for one model. It tells its opener each time the shown
// window closes, finished or not, then goes, with its model and window, on the next turn.
class OnboardingWindowController final : public QObject {
    Q_OBJECT

public:
    static constexpr int width = 760;
    static constexpr int height = 600;
    static inline const QString title = QStringLiteral("Bienvenue dans Sorvel");

    enum class FirstWindow { onboarding, main };
    // The launch's first window, from its switches (matched exactly) and whether the onboarding was
    // finished before.
    [[nodiscard]] static FirstWindow firstWindow(const QStringList& arguments, bool onboardingDone);

    OnboardingWindowController(std::unique_ptr<OnboardingModel> model, std::function<void()> onClose,
                               QObject* parent = nullptr);
    ~OnboardingWindowController() override;

    [[nodiscard]] OnboardingModel& model() const { return *m_model; }
    [[nodiscard]] QWidget* window() const { return m_window; }
    [[nodiscard]] OnboardingView* view() const { return m_view; }

    // Shows the window, in front and active.
    void show();
    // Closes the window as its close button does.
    void close();

private:
    void windowClosed();

    std::unique_ptr<OnboardingModel> m_model;
    std::function<void()> m_onClose;
    QPointer<QWidget> m_window;
    OnboardingView* m_view = nullptr;
};
