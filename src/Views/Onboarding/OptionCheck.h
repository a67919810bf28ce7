#pragma once

#include "Design/Pressable.h"

class CheckBox;

// One closing option: a check box and its title, the whole row clickable; a click turns it over.
class OptionCheck final : public Pressable {
    Q_OBJECT

public:
    explicit OptionCheck(const QString& title, bool on, QWidget* parent = nullptr);

    [[nodiscard]] bool isOn() const { return m_on; }
    void setOn(bool on);
    [[nodiscard]] const QString& title() const { return m_title; }

    [[nodiscard]] QSize sizeHint() const override;

Q_SIGNALS:
    void toggledOn(bool on);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_title;
    bool m_on;
};
