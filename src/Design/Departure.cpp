/*
 * Replaces a departing widget with a sibling overlay that shows its snapshot. One progress value
 * running from 0 to 1 drives opacity, offset and scale, and its end schedules the overlay's
 * deletion.
 */
#include "Design/Departure.h"

#include "Design/AnimatedValue.h"
#include "Design/Motion.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

Departure* Departure::leave(QWidget* widget, const Animation& animation, double drop, double scale)
{
    // Callers must accept a null result. A parent is required because the overlay is created
    // inside it.
    if (!widget || !widget->parentWidget() || !widget->isVisible() || !Motion::isEnabled())
        return nullptr;
    const bool reduce = Motion::reduceMotion();
    return new Departure(widget, animation, reduce ? 0 : drop, reduce ? 1 : scale);
}

Departure::Departure(QWidget* widget, const Animation& animation, double drop, double scale)
    : QWidget(widget->parentWidget())
    , m_picture(widget->grab())
    , m_size(widget->size())
    , m_drop(drop)
    , m_toScale(scale)
    , m_progress(new AnimatedValue(0, this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    // The extra height at the bottom keeps the sinking picture from being clipped; a drop of 7.2
    // adds 8 pixels.
    setGeometry(widget->geometry().adjusted(0, 0, 0, int(std::ceil(drop))));
    connect(m_progress, &AnimatedValue::valueChanged, this, qOverload<>(&QWidget::update));
    connect(m_progress, &QAbstractAnimation::finished, this, &QObject::deleteLater);
    m_progress->animateTo(1, animation);
    raise();
    show();
}

double Departure::opacity() const
{
    // Clamped because an animation curve may overshoot: a progress of 1.05 would otherwise give
    // -0.05.
    return std::clamp(1 - m_progress->value(), 0.0, 1.0);
}

double Departure::offsetY() const
{
    return m_progress->value() * m_drop;
}

double Departure::scale() const
{
    // With a target of 0.9, halfway through gives 0.95.
    return 1 + (m_toScale - 1) * m_progress->value();
}

void Departure::paintEvent(QPaintEvent*)
{
    const double opacity = this->opacity();
    if (opacity <= 0)
        return;
    QPainter painter(this);
    painter.setOpacity(opacity);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF frame(QPointF(0, offsetY()), QSizeF(m_size));
    // Moving the origin to the picture's centre and back makes it shrink around its middle rather
    // than its corner.
    painter.translate(frame.center());
    painter.scale(scale(), scale());
    painter.translate(-frame.center());
    painter.drawPixmap(frame.topLeft(), m_picture);
}
