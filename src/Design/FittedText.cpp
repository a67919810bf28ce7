#include "Design/FittedText.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

FittedText::Line FittedText::fit(const QString& text, const QFont& font, qreal width, qreal floor)
{
    const qreal natural = QFontMetricsF(font).horizontalAdvance(text);
    if (natural <= width || natural <= 0)
        return {text, font, 1};
    const qreal scale = std::max(floor, width / natural);
    QFont scaled = font;
    scaled.setPointSizeF(font.pointSizeF() * scale);
    const QFontMetricsF metrics(scaled);
    if (metrics.horizontalAdvance(text) <= width)
        return {text, scaled, scale};
    return {metrics.elidedText(text, Qt::ElideRight, width), scaled, scale};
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
