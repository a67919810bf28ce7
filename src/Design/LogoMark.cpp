/*
 * Describes a chip's leading mark as a size, a closure that strokes the logo centred in its frame,
 * and a text key spelling out width, box and colour, the inputs that tell one mark from another.
 */
#include "Design/LogoMark.h"

#include "Design/SorvelLogoPath.h"
#include "Design/StillLayer.h"

#include <QPainter>
#include <QPen>

namespace LogoMark {

FloatingChip::Leading leading(qreal width, qreal box, const QColor& color)
{
    // Width and colour are captured by value, since the closure runs after this call has returned.
    return {QSizeF(box, box), [width, color](QPainter& painter, const QRectF& frame) {
                const qreal height = width * SorvelLogoPath::box().height() / SorvelLogoPath::box().width();
                QRectF logo(0, 0, width, height);
                logo.moveCenter(frame.center());
                const SorvelLogoPath::Fitted fitted = SorvelLogoPath::path(logo);
                painter.save();
                painter.setPen(QPen(color, fitted.lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                painter.setBrush(Qt::NoBrush);
                painter.drawPath(fitted.path);
                painter.restore();
            },
            QStringLiteral("logo ") + StillLayer::exactName(width) + QLatin1Char('/') + StillLayer::exactName(box)
                + QLatin1Char('/') + QString::number(color.rgba(), 36)};
}

} // namespace LogoMark
