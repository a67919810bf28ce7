#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class PillButton;
class QLabel;

// A warning band under an option: its text in the warning ink and a button that leads to where it is
// mended, on a soft orange rounded rectangle.
class SettingNotice final : public QWidget {
    Q_OBJECT

public:
    static constexpr double radius = 18;

    SettingNotice(const QString& text, const QString& action, std::function<void()> perform,
                  QWidget* parent = nullptr);

    [[nodiscard]] QLabel* textLabel() const { return m_text; }
    [[nodiscard]] PillButton* button() const { return m_button; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_text;
    PillButton* m_button;
};
