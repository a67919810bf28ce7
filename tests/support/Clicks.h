#pragma once

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

// Pointer and key input sent straight to a widget, as the window system would deliver it.
namespace Clicks {

inline void click(QWidget* widget, QPoint point = QPoint(-1, -1), Qt::MouseButton button = Qt::LeftButton)
{
    if (point == QPoint(-1, -1))
        point = widget->rect().center();
    const QPointF global = widget->mapToGlobal(QPointF(point));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(point), global, button, button, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(point), global, button, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    QCoreApplication::sendEvent(widget, &release);
}

// A press and release where the pointer would land at `point` of `widget` (its centre when none):
// on the deepest child there that takes the pointer, else on `widget` itself.
inline void clickChildAt(QWidget* widget, QPoint point = QPoint(-1, -1))
{
    if (point == QPoint(-1, -1))
        point = widget->rect().center();
    QWidget* target = widget->childAt(point);
    if (!target)
        target = widget;
    click(target, target->mapFrom(widget, point));
}

inline void key(QWidget* widget, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    QCoreApplication::sendEvent(widget, &release);
}

} // namespace Clicks
