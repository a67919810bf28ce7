/*
 * Turns Qt's enter, leave, key and enabled-change events into the state a subclass paints. Hover
 * passes through one setter that drops repeats, schedules a repaint and then signals. Mouse
 * presses stay with QAbstractButton, which asks hitButton() whether a point counts.
 */
#include "Design/Pressable.h"

#include <QEnterEvent>
#include <QKeyEvent>

Pressable::Pressable(QWidget* parent) : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
}

QPainterPath Pressable::hitShape() const
{
    QPainterPath path;
    path.addRect(rect());
    return path;
}

bool Pressable::hitButton(const QPoint& pos) const
{
    // Tests the pixel's centre, not its corner: a click at (0, 0) is tried at (0.5, 0.5).
    return hitShape().contains(QPointF(pos) + QPointF(0.5, 0.5));
}

void Pressable::enterEvent(QEnterEvent* event)
{
    setHovered(true);
    QAbstractButton::enterEvent(event);
}

void Pressable::leaveEvent(QEvent* event)
{
    setHovered(false);
    QAbstractButton::leaveEvent(event);
}

void Pressable::keyPressEvent(QKeyEvent* event)
{
    // A held key clicks once; its repeats go on to the base class.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && isEnabled() && !event->isAutoRepeat()) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void Pressable::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange) {
        if (isEnabled())
            setCursor(Qt::PointingHandCursor);
        else
            unsetCursor();
        update();
    }
    QAbstractButton::changeEvent(event);
}

void Pressable::setHovered(bool hovered)
{
    if (hovered == m_hovered)
        return;
    m_hovered = hovered;
    update();
    Q_EMIT hoveredChanged(hovered);
}
