#pragma once

#include <QWidget>

class ClampedText;
class SorvelSwitch;

// The switch under a curve: a divider, then a title with its subtitle and the switch that flips one
// preference. The caller binds it: `toggled` says the user's choice, setOn shows the stored value.
class CurveSwitch final : public QWidget {
    Q_OBJECT

public:
    CurveSwitch(const QString& title, const QString& subtitle, bool on, QWidget* parent = nullptr);

    void setOn(bool on);
    [[nodiscard]] bool isOn() const;
    [[nodiscard]] SorvelSwitch* control() const { return m_switch; }

Q_SIGNALS:
    void toggled(bool on);

private:
    SorvelSwitch* m_switch;
};
