/*
 * Draws a one-pixel rule by filling its whole area with one colour.
 */
#include "Views/Detail/Divider.h"

#include "Design/Theme.h"

#include <QPainter>

Divider::Divider(Qt::Orientation orientation, QWidget* parent)
    : QWidget(parent)
    , m_orientation(orientation)
{
    // The thickness is fixed and the other direction expands, so the enclosing layout decides the
    // length of the rule.
    if (orientation == Qt::Horizontal) {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    } else {
        setFixedWidth(1);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }
}

void Divider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::divider);
}
