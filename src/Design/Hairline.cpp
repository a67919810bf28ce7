/*
 * Fills its whole rectangle with one colour, at a fixed height of 1 and whatever width the layout
 * gives.
 */
#include "Design/Hairline.h"

#include <QPainter>

Hairline::Hairline(const QColor& color, QWidget* parent)
    : QWidget(parent)
    , m_color(color)
{
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void Hairline::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), m_color);
}
