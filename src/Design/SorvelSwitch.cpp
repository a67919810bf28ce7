/*
 * Keeps the checked state in the button and the knob's place in an animated value from 0 to 1,
 * which is copied to the painter at each paint. A state set from code makes the knob jump through
 * checkStateSet; a user's toggle goes through nextCheckState and slides. Both refresh the
 * accessible description.
 */
#include "Design/SorvelSwitch.h"

#include "Design/AnimatedValue.h"
#include "Design/ContinuousShape.h"

#include <QPainter>

SorvelSwitch::SorvelSwitch(const QString& label, bool isOn, QWidget* parent)
    : Pressable(parent)
    , m_knob(new AnimatedValue(isOn ? 1 : 0, this))
{
    // Must come before setChecked, which can't check a button that isn't checkable; m_knob must
    // exist by then too, as checkStateSet uses it.
    setCheckable(true);
    setChecked(isOn);
    setFixedSize(sizeHint());
    setAccessibleName(label);
    describeState();
    connect(m_knob, &AnimatedValue::valueChanged, this, qOverload<>(&QWidget::update));
}

QSize SorvelSwitch::sizeHint() const
{
    return {int(SwitchPainter::width), int(SwitchPainter::height)};
}

void SorvelSwitch::setOn(bool on)
{
    setChecked(on);
}

double SorvelSwitch::knobPosition() const
{
    return m_knob->value();
}

QString SorvelSwitch::stateText() const
{
    return isOn() ? QStringLiteral("activé") : QStringLiteral("désactivé");
}

void SorvelSwitch::describeState()
{
    setAccessibleDescription(stateText());
}

QPainterPath SorvelSwitch::hitShape() const
{
    return ContinuousShape::capsule(QRectF(rect()));
}

void SorvelSwitch::checkStateSet()
{
    // Set by the owner of the value: the knob jumps.
    m_knob->setValue(isChecked() ? 1 : 0);
    describeState();
}

void SorvelSwitch::nextCheckState()
{
    // setChecked can jump the knob through checkStateSet, so its place is saved and put back
    // before the slide. A toggle to off with the knob at 0.4 thus slides from 0.4 to 0, not from
    // an end.
    const double from = m_knob->value();
    setChecked(!isChecked());
    m_knob->setValue(from);
    m_knob->animateTo(isChecked() ? 1 : 0, Animation::easeOut(slideSeconds));
    describeState();
}

void SorvelSwitch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!isEnabled())
        painter.setOpacity(disabledOpacity);
    m_painter.position = m_knob->value();
    m_painter.paint(painter, QRectF(rect()));
}
