#pragma once

#include "Design/Pressable.h"
#include "Design/SwitchPainter.h"

class AnimatedValue;

// The app's on/off switch, 54 x 32 pt. It shows no text (the caller draws its title beside it);
// `label` names it for assistive technologies, with "activé" or "désactivé" as its state. A click
// anywhere on the capsule toggles it and the knob slides over 0.2 s, whatever the motion switch
// says; setOn moves the knob at once. Disabled, it is drawn at 40 % and ignores clicks.
class SorvelSwitch final : public Pressable {
    Q_OBJECT

public:
    static constexpr double slideSeconds = 0.2;
    static constexpr double disabledOpacity = 0.4;

    explicit SorvelSwitch(const QString& label, bool isOn = false, QWidget* parent = nullptr);

    [[nodiscard]] bool isOn() const { return isChecked(); }
    void setOn(bool on);
    [[nodiscard]] double knobPosition() const;
    [[nodiscard]] QString stateText() const;

    [[nodiscard]] QSize sizeHint() const override;

protected:
    [[nodiscard]] QPainterPath hitShape() const override;
    void checkStateSet() override;
    void nextCheckState() override;
    void paintEvent(QPaintEvent* event) override;

private:
    void describeState();

    SwitchPainter m_painter;
    AnimatedValue* m_knob;
};
