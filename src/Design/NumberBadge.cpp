/*
 * Draws a number centred on a filled ellipse, through a static function that works on any painter
 * and that the widget calls with its own rectangle.
 */
#include "Design/NumberBadge.h"

#include "Design/Theme.h"

#include <QPainter>

NumberBadge::NumberBadge(int number, QWidget* parent)
    : QWidget(parent)
    , m_number(number)
{
    setFixedSize(sizeHint());
    setAccessibleName(QString::number(number));
}

void NumberBadge::paint(QPainter& painter, const QRectF& frame, int number)
{
    // The caller's pen, brush, font and hints come back unchanged at the restore below.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::blackPill());
    painter.drawEllipse(frame);
    painter.setPen(Theme::white());
    painter.setFont(Theme::numberFont(textSize, QFont::DemiBold));
    painter.drawText(frame, Qt::AlignCenter, QString::number(number));
    painter.restore();
}

QSize NumberBadge::sizeHint() const
{
    return QSize(int(side), int(side));
}

void NumberBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()), m_number);
}
