/*
 * Paints a filled circle with a symbol over it. The static paint does the drawing; paintEvent
 * calls it with the stored values and a centred frame, and the setters store new values and ask
 * for a repaint.
 */
#include "Design/IconCircle.h"

#include "Design/Symbols.h"

#include <QPainter>

#include <cmath>

IconCircle::IconCircle(const QString& systemName, qreal size, qreal iconSize, const QColor& background,
                       const QColor& foreground, int weight, QWidget* parent)
    : QWidget(parent), m_systemName(systemName), m_size(size), m_iconSize(iconSize), m_background(background),
      m_foreground(foreground), m_weight(weight)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void IconCircle::setColors(const QColor& background, const QColor& foreground)
{
    m_background = background;
    m_foreground = foreground;
    update();
}

void IconCircle::setSystemName(const QString& systemName)
{
    m_systemName = systemName;
    // A repaint is enough: sizeHint depends on m_size alone, which has no setter.
    update();
}

void IconCircle::paint(QPainter& painter, const QRectF& frame, const QString& systemName, qreal iconSize,
                       const QColor& background, const QColor& foreground, int weight)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Without this the painter's current pen would outline the circle.
    painter.setPen(Qt::NoPen);
    painter.setBrush(background);
    painter.drawEllipse(frame);
    // Restored before the symbol, so that Symbols::paint gets the painter as the caller set it.
    painter.restore();
    Symbols::paint(painter, frame, systemName, iconSize, foreground, weight);
}

QSize IconCircle::sizeHint() const
{
    const int side = int(std::ceil(m_size));
    return {side, side};
}

void IconCircle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // A widget 40 wide with a circle of 32 puts it at x 4.
    const QRectF frame((width() - m_size) / 2, (height() - m_size) / 2, m_size, m_size);
    paint(painter, frame, m_systemName, m_iconSize, m_background, m_foreground, m_weight);
}
