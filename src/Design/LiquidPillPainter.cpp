#include "Design/LiquidPillPainter.h"

#include "Design/ContinuousShape.h"
#include "Design/Theme.h"

#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

const QColor glossLight = Theme::srgb(0x4A4A52);
const QColor glossDark = Theme::srgb(0x141417);

QRectF centred(double x, double y, double width, double height)
{
    return {x - width / 2, y - height / 2, width, height};
}

// One box pass of the alpha channel along rows (step 1) or columns (step = width), in place.
void boxPass(std::vector<float>& alpha, std::vector<float>& line, int count, int length, int stride, int step,
             int radius)
{
    const float scale = 1.0f / float(2 * radius + 1);
    for (int i = 0; i < count; ++i) {
        float* base = alpha.data() + size_t(i) * size_t(stride);
        for (int k = 0; k < length; ++k)
            line[size_t(k)] = base[size_t(k) * size_t(step)];
        float sum = 0;
        for (int k = -radius; k <= radius; ++k)
            sum += line[size_t(std::clamp(k, 0, length - 1))];
        for (int k = 0; k < length; ++k) {
            base[size_t(k) * size_t(step)] = sum * scale;
            sum += line[size_t(std::min(k + radius + 1, length - 1))] - line[size_t(std::max(k - radius, 0))];
        }
    }
}

// A Gaussian of the given radius over the shapes drawn at one pixel per point (three box passes each
// way), then the threshold at the final density: what lies at half coverage or more is inside. The
// blurred field is smooth, so it is sampled between its pixels for the denser image, and a narrow ramp
// around the threshold keeps the edge from stair-stepping.
QImage blurAndThreshold(const QImage& shapes, double radius, QSize pixels)
{
    const int width = shapes.width();
    const int height = shapes.height();
    std::vector<float> alpha(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(shapes.constScanLine(y));
        for (int x = 0; x < width; ++x)
            alpha[size_t(y) * size_t(width) + size_t(x)] = float(qAlpha(row[x])) / 255.0f;
    }
    // Three boxes of width w give a Gaussian of variance 3 (w² - 1) / 12.
    const double sigma = radius / 2;
    const int box = std::max(1, int(std::lround((std::sqrt(4 * sigma * sigma + 1) - 1) / 2)));
    std::vector<float> line(size_t(std::max(width, height)));
    for (int pass = 0; pass < 3; ++pass) {
        boxPass(alpha, line, height, width, width, 1, box);
        boxPass(alpha, line, width, height, 1, width, box);
    }
    QImage mask(pixels, QImage::Format_ARGB32_Premultiplied);
    const float sx = float(width) / float(pixels.width());
    const float sy = float(height) / float(pixels.height());
    // Where each output column samples the field: its two neighbours and the weight between them.
    std::vector<int> left(size_t(pixels.width()));
    std::vector<int> right(size_t(pixels.width()));
    std::vector<float> weight(size_t(pixels.width()));
    for (int x = 0; x < pixels.width(); ++x) {
        const float fx = (float(x) + 0.5f) * sx - 0.5f;
        const int x0 = int(std::floor(fx));
        weight[size_t(x)] = fx - float(x0);
        left[size_t(x)] = std::clamp(x0, 0, width - 1);
        right[size_t(x)] = std::clamp(x0 + 1, 0, width - 1);
    }
    constexpr float ramp = 0.04f;
    constexpr float low = float(LiquidPillPainter::threshold) - ramp;
    constexpr float scale = 255.0f / (2 * ramp);
    for (int y = 0; y < pixels.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(mask.scanLine(y));
        const float fy = (float(y) + 0.5f) * sy - 0.5f;
        const int y0 = int(std::floor(fy));
        const float ty = fy - float(y0);
        const float* top = alpha.data() + size_t(std::clamp(y0, 0, height - 1)) * size_t(width);
        const float* bottom = alpha.data() + size_t(std::clamp(y0 + 1, 0, height - 1)) * size_t(width);
        for (int x = 0; x < pixels.width(); ++x) {
            const size_t i = size_t(x);
            const float tx = weight[i];
            const float upper = top[left[i]] + (top[right[i]] - top[left[i]]) * tx;
            const float lower = bottom[left[i]] + (bottom[right[i]] - bottom[left[i]]) * tx;
            const float a = upper + (lower - upper) * ty;
            const int value = int(std::clamp((a - low) * scale, 0.0f, 255.0f) + 0.5f);
            row[x] = qRgba(0, 0, 0, value);
        }
    }
    return mask;
}

} // namespace

double LiquidPillPainter::smoothstep(double u)
{
    u = std::clamp(u, 0.0, 1.0);
    return u * u * (3 - 2 * u);
}

LiquidPillPainter::Shape LiquidPillPainter::shape(double h, double t, const QRectF& row, double direction)
{
    const double W = row.width();
    const double H = row.height();
    const double x = row.center().x();
    const double d = std::abs(h - t);
    Shape shape;
    if (d < 0.5) {
        shape.kind = Case::rest;
        shape.head = centred(x, h, W, H);
        shape.gloss = shape.head;
        return shape;
    }
    if ((h - t) * direction < 0) {
        const double s = std::min(1.0, d / (0.6 * H));
        shape.kind = Case::squash;
        shape.head = centred(x, (h + t) / 2, W * (1 + 0.12 * s), H * (1 - 0.28 * s));
        shape.gloss = shape.head;
        return shape;
    }
    const double q = d / H;
    const double a = smoothstep(q / 2.2);
    const double Wh = W + (1.9 * H - W) * a;
    const double b = smoothstep(q / 1.6);
    const double Wt = W + (0.8 * H - W) * b;
    const double c = smoothstep((q - 0.5) / 2.4);
    const double n = std::min(Wh, Wt) * (1 - 0.5 * c);
    const double y = (h + t) / 2;
    shape.kind = Case::stretch;
    shape.head = centred(x, h, Wh, H * (1 + 0.36 * a));
    shape.tail = centred(x, t, Wt, H * (1 - 0.18 * b));
    QPainterPath neck(QPointF(x - Wt / 2, t));
    neck.quadTo(QPointF(x - n / 2, y), QPointF(x - Wh / 2, h));
    neck.lineTo(QPointF(x + Wh / 2, h));
    neck.quadTo(QPointF(x + n / 2, y), QPointF(x + Wt / 2, t));
    neck.closeSubpath();
    shape.neck = neck;
    shape.gloss = t > h ? shape.head : shape.tail;
    return shape;
}

LiquidPillPainter::Drop LiquidPillPainter::drop(double head, double tail, const QRectF& row, double direction,
                                                qreal dpr)
{
    Drop drop;
    drop.shape = shape(head, tail, row, direction);
    drop.width = row.width();
    const Shape& s = drop.shape;
    const bool melts = s.kind == Case::stretch;
    QRectF bounds = s.head;
    if (melts)
        bounds = bounds.united(s.tail).united(s.neck.boundingRect()).adjusted(-2 * blurRadius, -2 * blurRadius,
                                                                             2 * blurRadius, 2 * blurRadius);
    drop.bounds = bounds.adjusted(-1, -1, 1, 1).toAlignedRect();
    const QSize pixels = (drop.bounds.size() * dpr).toSize();
    if (pixels.isEmpty())
        return drop;
    // The melting shapes are blurred at one pixel per point whatever the density: the blur hides
    // any finer detail, and a denser blur would cost the square of the density.
    const qreal drawn = melts ? 1 : dpr;
    QImage shapes((drop.bounds.size() * drawn).toSize(), QImage::Format_ARGB32_Premultiplied);
    shapes.fill(Qt::transparent);
    {
        QPainter p(&shapes);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(drawn, drawn);
        p.translate(-drop.bounds.topLeft());
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawPath(ContinuousShape::capsule(s.head));
        if (melts) {
            p.drawPath(ContinuousShape::capsule(s.tail));
            p.drawPath(s.neck);
        }
    }
    drop.mask = melts ? blurAndThreshold(shapes, blurRadius, pixels) : shapes;
    drop.mask.setDevicePixelRatio(dpr);
    return drop;
}

void LiquidPillPainter::paintThrough(QPainter& painter, const Drop& drop,
                                     const std::function<void(QPainter&)>& content)
{
    if (drop.mask.isNull())
        return;
    const qreal dpr = drop.mask.devicePixelRatio();
    QImage layer(drop.mask.size(), QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter p(&layer);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(dpr, dpr);
        p.translate(-drop.bounds.topLeft());
        content(p);
        p.resetTransform();
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        QImage mask = drop.mask;
        mask.setDevicePixelRatio(1);
        p.drawImage(0, 0, mask);
    }
    layer.setDevicePixelRatio(dpr);
    painter.drawImage(drop.bounds.topLeft(), layer);
}

void LiquidPillPainter::paint(QPainter& painter, const Drop& drop)
{
    const QRectF g = drop.shape.gloss;
    const double W = drop.width;
    if (W <= 0)
        return;
    paintThrough(painter, drop, [&](QPainter& p) {
        p.save();
        p.translate(g.center().x(), g.top() - 0.4 * g.height());
        p.scale(1, g.height() / W);
        QRadialGradient gradient(QPointF(0, 0), 1.35 * W);
        gradient.setColorAt(0, glossLight);
        gradient.setColorAt(0.55, glossDark);
        p.setPen(Qt::NoPen);
        p.setBrush(gradient);
        const double Z = 8 * std::max(drop.bounds.width(), drop.bounds.height());
        p.drawRect(QRectF(-Z, -Z, 2 * Z, 2 * Z));
        p.restore();
    });
}
