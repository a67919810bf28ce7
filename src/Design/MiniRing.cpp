/*
 * Draws a ring gauge in layers, the full track first, then the gradient arc over it, then the
 * label, all placed from the frame's centre at fixed sizes.
 */
#include "Design/MiniRing.h"

#include "Design/FittedText.h"
#include "Design/Theme.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

double MiniRing::arc(double fraction)
{
    // 0 becomes 0.02, an arc of 7.2 degrees, and 1.3 becomes 1, so the arc never laps itself.
    return std::min(1.0, std::max(0.02, fraction));
}

void MiniRing::paint(QPainter& painter, const QRectF& frame, double fraction, const QString& label, bool warm)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The 10 pt pen straddles this circle, reaching 43 from the centre, within the 46 of a `side`
    // square.
    const QRectF circle(frame.center() - QPointF(38, 38), QSizeF(76, 76));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Theme::trackSmall, 10));
    painter.drawEllipse(circle);

    const QList<QColor> colors = Theme::ringColors(warm);
    QLinearGradient gradient(circle.topLeft(), circle.bottomRight());
    // Stops are evenly spread, three colours at 0, 0.5 and 1; a lone colour goes at 0, avoiding a
    // division by zero.
    for (int i = 0; i < colors.size(); ++i)
        gradient.setColorAt(colors.size() > 1 ? double(i) / (colors.size() - 1) : 0, colors[i]);
    QPen pen(QBrush(gradient), 10, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(pen);
    // Qt counts angles anticlockwise from three o'clock, in sixteenths of a degree.
    painter.drawArc(circle, 90 * 16, -int(arc(fraction) * 360 * 16));

    QFont font = Theme::numberFont(19, QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, -0.38);
    FittedText::draw(painter, QRectF(frame.center().x() - 30, frame.top(), 60, frame.height()), label, font, 0.6,
                     Qt::AlignHCenter, Theme::ink);
    painter.restore();
}
