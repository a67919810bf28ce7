#pragma once

#include <QWidget>

class OnboardingModel;
class OptionCheck;

// The summary's two closing options: keep the icon in the menu bar, and open the app at login where
// it can. They change the model only; finishing applies them.
class SummaryOptions final : public QWidget {
    Q_OBJECT

public:
    explicit SummaryOptions(OnboardingModel& model, QWidget* parent = nullptr);

    [[nodiscard]] OptionCheck* menuBarCheck() const { return m_menuBar; }
    // None where the app cannot open itself at login.
    [[nodiscard]] OptionCheck* loginCheck() const { return m_login; }

private:
    OptionCheck* m_menuBar;
    OptionCheck* m_login = nullptr;
};
