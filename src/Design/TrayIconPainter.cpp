/*
 * Renders a Look into a transparent image, drawing in logical units that the device pixel ratio
 * scales up. One of three pictures is chosen, the spinner frame before the figure and the figure
 * before the logo, and the dot goes on last so that it covers whichever was drawn.
 */
#include "Design/TrayIconPainter.h"

#include "Design/NacreLoaderPainter.h"
#include "Design/SorvelLogoPath.h"
#include "Design/Theme.h"

#include <QFontMetricsF>
#include <QPainter>

namespace TrayIconPainter {

QRectF dotRect(int size)
{
    return {qreal(size - dotSize), 0, qreal(dotSize), qreal(dotSize)};
}

// A title without digits gives an empty string, which makes image() draw the logo.
QString figure(const QString& title)
{
    QString digits;
    for (QChar c : title) {
        if (c.isDigit())
            digits += c;
    }
    return digits;
}

QImage image(const Look& look)
{
    QImage image(QSize(look.size, look.size) * look.dpr, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(look.dpr);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF square(0, 0, look.size, look.size);
    const QString number = figure(look.title);
    if (look.spinnerFrame) {
        // A 16 pt ring in an 18 pt button, at the tray's scale.
        const qreal side = look.size * 16.0 / 18.0;
        // One ring serves all calls, so its angle is set before each paint. The modulo lets the
        // frame count run on: frame 15 becomes 3, a 90 degree angle.
        static NacreLoaderPainter ring(2);
        ring.setAngle(360.0 * (*look.spinnerFrame % spinnerFrames) / spinnerFrames);
        ring.paint(painter, QRectF((look.size - side) / 2, (look.size - side) / 2, side, side));
    } else if (number.isEmpty()) {
        const SorvelLogoPath::Fitted logo = SorvelLogoPath::path(square.adjusted(1, 2, -2, -1));
        painter.setPen(QPen(look.ink, logo.lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(logo.path);
    } else {
        QFont font = Theme::numberFont(look.size * 0.62, QFont::DemiBold);
        const qreal width = QFontMetricsF(font).horizontalAdvance(number);
        // Leaves 2 pt free across: at size 22, a figure 25 wide is scaled by 20 / 25, to 0.8 of
        // its size.
        if (width > look.size - 2)
            font.setPointSizeF(font.pointSizeF() * (look.size - 2) / width);
        painter.setFont(font);
        painter.setPen(look.ink);
        painter.drawText(square, Qt::AlignCenter, number);
    }
    if (look.dot) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(dotColor);
        painter.drawEllipse(dotRect(look.size));
    }
    return image;
}

} // namespace TrayIconPainter
