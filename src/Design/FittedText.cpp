/*
 * Measures a line at full size and shrinks its font in small steps until the width fits, cutting
 * the end only at the floor; drawing fits against the rectangle's own width.
 */
#include "Design/FittedText.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

FittedText::Line FittedText::fit(const QString& text, const QFont& font, qreal width, qreal floor)
{
    const qreal natural = QFontMetricsF(font).horizontalAdvance(text);
    // Text without width, such as an empty string, leaves here too, so the division below never
    // has a zero divisor.
    if (natural <= width || natural <= 0)
        return {text, font, 1};
    // Glyphs do not scale exactly with the size: step down until the line fits or the floor is met.
    qreal scale = std::max(floor, width / natural);
    QFont scaled = font;
    while (true) {
        scaled.setPointSizeF(font.pointSizeF() * scale);
        if (QFontMetricsF(scaled).horizontalAdvance(text) <= width)
            return {text, scaled, scale};
        if (scale <= floor)
            break;
        // Text 100 wide in 90 starts at 0.9, then tries 0.89, 0.88 and so on; the clamp makes the
        // last try land exactly on the floor, which ends the loop.
        scale = std::max(floor, scale - 0.01);
    }
    return {QFontMetricsF(scaled).elidedText(text, Qt::ElideRight, width), scaled, scale};
}

void FittedText::draw(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font, qreal floor,
                      Qt::Alignment horizontal, const QColor& color)
{
    const Line line = fit(text, font, rect.width(), floor);
    painter.save();
    painter.setFont(line.font);
    painter.setPen(color);
    painter.drawText(rect, int(horizontal | Qt::AlignVCenter | Qt::TextSingleLine), line.text);
    painter.restore();
}
