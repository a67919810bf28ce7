/*
 * Builds the logo once from a table of curves and arcs, then maps that shared path into whatever
 * rectangle a caller gives. Path and line width take the same scale, so the strokes keep their
 * weight relative to the logo. The template image goes through the same fitting, on a canvas
 * rounded up to whole pixels.
 */
#include "Design/SorvelLogoPath.h"

#include <QPainter>

#include <cmath>
#include <numbers>

namespace {

// One cubic curve followed by an arc. curveEnd must be the circle's point at startAngle, otherwise
// arcTo joins the two with a straight line.
struct Stroke {
    QPointF start;
    QPointF control1;
    QPointF control2;
    QPointF curveEnd;
    QPointF arcCenter;
    double radius;
    double startAngle; // radians, turning from +x towards +y (downward)
    double sweep;      // radians, signed the same way
};

constexpr double pi = std::numbers::pi;

// In the first row, the centre (53.7, 24) plus 7.6 downward at pi / 2 gives (53.7, 31.6), the end
// of its curve.
const Stroke strokes[] = {
    {{16.5, 36.5}, {28, 34}, {42, 31.5}, {53.7, 31.6}, {53.7, 24}, 7.6, pi / 2, -1.53 * pi},
    {{16.5, 50}, {33, 45.5}, {55, 52.6}, {77.9, 52.1}, {77.9, 41.9}, 10.2, pi / 2, -1.5 * pi},
    {{16.5, 64.5}, {28, 62.4}, {41, 62.5}, {52.7, 64}, {52.7, 71.6}, 7.6, -pi / 2, 1.44 * pi},
};

double degrees(double radians)
{
    return radians * 180 / pi;
}

QPainterPath buildBase()
{
    QPainterPath path;
    for (const Stroke& stroke : strokes) {
        path.moveTo(stroke.start);
        path.cubicTo(stroke.control1, stroke.control2, stroke.curveEnd);
        const QRectF circle(stroke.arcCenter.x() - stroke.radius, stroke.arcCenter.y() - stroke.radius,
                            2 * stroke.radius, 2 * stroke.radius);
        // Qt turns positive angles the other way round (towards -y), hence the signs.
        path.arcTo(circle, -degrees(stroke.startAngle), -degrees(stroke.sweep));
    }
    return path;
}

} // namespace

namespace SorvelLogoPath {

const QPainterPath& base()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const QPainterPath path = buildBase();
    return path;
}

QRectF box()
{
    return {13.6, 13.5, 77.4, 68.6};
}

Fitted path(const QRectF& rect)
{
    const QRectF logo = box();
    // The tighter side decides: a 100 x 100 rectangle gives min(1.292, 1.458) = 1.292, a line
    // about 7.49 wide and some 5.7 free above and below.
    const double scale = std::min(rect.width() / logo.width(), rect.height() / logo.height());
    QTransform transform;
    // Points meet these steps in reverse order: the box's centre moves to the origin, is scaled
    // there, then moves to the rectangle's centre.
    transform.translate(rect.center().x(), rect.center().y());
    transform.scale(scale, scale);
    transform.translate(-logo.center().x(), -logo.center().y());
    return {transform.map(base()), designLineWidth * scale};
}

QImage templateImage(double width, double devicePixelRatio)
{
    const QRectF logo = box();
    // The small subtraction stops a rounding error from adding a point to a height that is already
    // whole; a width of 22 gives 19.499, hence 20.
    const double height = std::ceil(logo.height() * width / logo.width() - 1e-9);
    const QSize pixels(int(std::ceil(width * devicePixelRatio)), int(std::ceil(height * devicePixelRatio)));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    // Set before painting, so that the painter below works in points and not in pixels.
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    image.setText(QStringLiteral("Description"), QStringLiteral("Sorvel"));

    const Fitted fitted = path(QRectF(0, 0, width, height));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, fitted.lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(fitted.path);
    return image;
}

} // namespace SorvelLogoPath
