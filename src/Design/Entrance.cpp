/*
 * Animates a widget's first appearance through a graphics effect that redraws the widget's picture
 * faded, shifted and scaled. The effect waits for the widget's show event, or starts at once if it
 * is already visible, and runs one progress value from 0 to 1. When that finishes, the effect
 * removes itself from the widget.
 */
#include "Design/Entrance.h"

#include "Design/AnimatedValue.h"
#include "Design/Motion.h"

#include <QEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <algorithm>

void Entrance::appear(QWidget* widget, int order)
{
    // The widget takes ownership of the effect, and any effect it had before is deleted.
    if (widget && Motion::isEnabled())
        widget->setGraphicsEffect(new Entrance(widget, Motion::appear(), Motion::appearDelay(order), rise, 1));
}

void Entrance::popIn(QWidget* widget)
{
    if (widget && Motion::isEnabled())
        widget->setGraphicsEffect(new Entrance(widget, Motion::popIn(), 0, 0, popScale));
}

void Entrance::arrive(QWidget* widget, const Animation& animation, double rise, double scale)
{
    if (widget && Motion::isEnabled())
        widget->setGraphicsEffect(new Entrance(widget, animation, 0, rise, scale));
}

Entrance* Entrance::of(const QWidget* widget)
{
    // The cast gives null for an effect of another type as well as for none.
    return widget ? qobject_cast<Entrance*>(widget->graphicsEffect()) : nullptr;
}

Entrance::Entrance(QWidget* widget, const Animation& animation, double delaySeconds, double rise, double scale)
    : QGraphicsEffect(widget)
    , m_widget(widget)
    , m_animation(animation)
    , m_delay(delaySeconds)
    , m_rise(rise)
    , m_fromScale(scale)
    , m_progress(new AnimatedValue(0, this))
{
    m_reduceMotion = Motion::reduceMotion();
    connect(m_progress, &AnimatedValue::valueChanged, this, [this] { update(); });
    connect(m_progress, &QAbstractAnimation::finished, this, &Entrance::finished);
    widget->installEventFilter(this);
    // A widget already on show will not send the show event awaited by the filter, so the entrance
    // starts here.
    if (widget->isVisible())
        start();
}

double Entrance::opacity() const
{
    return std::clamp(m_progress->value(), 0.0, 1.0);
}

double Entrance::offsetY() const
{
    if (m_reduceMotion)
        return 0;
    // The offset shrinks as progress grows: a rise of 14 at progress 0.25 leaves 10.5 to go.
    return (1 - m_progress->value()) * m_rise;
}

double Entrance::scale() const
{
    if (m_reduceMotion)
        return 1;
    return m_fromScale + (1 - m_fromScale) * m_progress->value();
}

bool Entrance::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_widget && event->type() == QEvent::Show)
        start();
    return QGraphicsEffect::eventFilter(watched, event);
}

void Entrance::start()
{
    // Hiding and showing the widget again must not replay the entrance.
    if (m_started)
        return;
    m_started = true;
    // Read again because the setting may have changed between construction and the first show.
    m_reduceMotion = Motion::reduceMotion();
    m_progress->animateTo(1, m_animation, m_delay);
}

void Entrance::finished()
{
    // Entered for good: the widget paints directly again, without an offscreen pass. The effect is
    // dropped from the widget's side, once this call has returned.
    if (!m_widget)
        return;
    // Clearing the effect deletes this object, which must not happen while its animation is still
    // signalling. Using the widget as context cancels the call if the widget is destroyed, and the
    // comparison spares an effect installed in the meantime.
    QTimer::singleShot(0, m_widget, [widget = m_widget, effect = QPointer<Entrance>(this)] {
        if (widget && effect && widget->graphicsEffect() == effect)
            widget->setGraphicsEffect(nullptr);
    });
}

QRectF Entrance::boundingRectFor(const QRectF& sourceRect) const
{
    // Extends the area downwards, where the shifted picture is drawn, so that its lower part is
    // not clipped.
    return sourceRect.adjusted(0, 0, 0, m_rise);
}

void Entrance::draw(QPainter* painter)
{
    const double opacity = this->opacity();
    // Nothing is painted at progress 0, so the widget stays invisible during its delay.
    if (opacity <= 0)
        return;
    QPoint offset;
    const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::PadToEffectiveBoundingRect);
    painter->save();
    // Multiplied rather than replaced, to keep any opacity already set on the painter.
    painter->setOpacity(painter->opacity() * opacity);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF bounds = sourceBoundingRect(Qt::LogicalCoordinates);
    painter->translate(0, offsetY());
    if (const double s = scale(); s != 1) {
        painter->translate(bounds.center());
        painter->scale(s, s);
        painter->translate(-bounds.center());
    }
    painter->drawPixmap(offset, pixmap);
    painter->restore();
}
