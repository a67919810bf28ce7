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

// One box pass along each row of the field, in place.
void boxRows(std::vector<float>& field, std::vector<float>& line, int width, int height, int radius)
{
    const float scale = 1.0f / float(2 * radius + 1);
    for (int y = 0; y < height; ++y) {
        float* row = field.data() + size_t(y) * size_t(width);
        std::copy(row, row + width, line.begin());
        float sum = 0;
        for (int k = -radius; k <= radius; ++k)
            sum += line[size_t(std::clamp(k, 0, width - 1))];
        for (int x = 0; x < width; ++x) {
            row[x] = sum * scale;
            sum += line[size_t(std::min(x + radius + 1, width - 1))] - line[size_t(std::max(x - radius, 0))];
        }
    }
}

// One box pass along each column of `from` into `to`, a whole row at a time: the running sums of
// every column move down together, over memory in its order.
void boxColumns(const std::vector<float>& from, std::vector<float>& to, std::vector<float>& sums, int width,
                int height, int radius)
{
    const float scale = 1.0f / float(2 * radius + 1);
    auto row = [&](int y) { return from.data() + size_t(std::clamp(y, 0, height - 1)) * size_t(width); };
    std::fill(sums.begin(), sums.begin() + width, 0.0f);
    for (int k = -radius; k <= radius; ++k) {
        const float* in = row(k);
        for (int x = 0; x < width; ++x)
            sums[size_t(x)] += in[x];
    }
    for (int y = 0; y < height; ++y) {
        float* out = to.data() + size_t(y) * size_t(width);
        const float* entering = row(y + radius + 1);
        const float* leaving = row(y - radius);
        for (int x = 0; x < width; ++x) {
            out[x] = sums[size_t(x)] * scale;
            sums[size_t(x)] += entering[x] - leaving[x];
        }
    }
}

// The shapes' coverage (one byte a pixel) blurred by a Gaussian of the given radius at one pixel per
// point (three box passes each way).
std::vector<float> blurred(const QImage& shapes, double radius)
{
    const int width = shapes.width();
    const int height = shapes.height();
    std::vector<float> alpha(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y) {
        const uchar* row = shapes.constScanLine(y);
        for (int x = 0; x < width; ++x)
            alpha[size_t(y) * size_t(width) + size_t(x)] = float(row[x]) * (1.0f / 255.0f);
    }
    // Three boxes of width w give a Gaussian of variance 3 (w² - 1) / 12.
    const double sigma = radius / 2;
    const int box = std::max(1, int(std::lround((std::sqrt(4 * sigma * sigma + 1) - 1) / 2)));
    std::vector<float> line(static_cast<size_t>(width));
    std::vector<float> other(alpha.size());
    for (int pass = 0; pass < 3; ++pass) {
        boxRows(alpha, line, width, height, box);
        boxColumns(alpha, other, line, width, height, box);
        alpha.swap(other);
    }
    return alpha;
}

constexpr float ramp = 0.04f;
constexpr float low = float(LiquidPillPainter::threshold) - ramp;

// The columns and rows of the field (width wide) that reach above the ramp, one more on each side
// for the pixels sampled between them; empty when none does.
QRect reached(const std::vector<float>& field, int width)
{
    const int height = int(field.size()) / width;
    int left = width;
    int right = -1;
    int top = height;
    int bottom = -1;
    for (int y = 0; y < height; ++y) {
        const float* row = field.data() + size_t(y) * size_t(width);
        for (int x = 0; x < width; ++x) {
            if (row[x] > low) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = y;
            }
        }
    }
    if (right < 0)
        return {};
    return QRect(QPoint(left - 1, top - 1), QPoint(right + 1, bottom + 1)).intersected(QRect(0, 0, width, height));
}

// The threshold of the blurred field at the final density over the part `area` of the field: what
// lies at half coverage or more is inside. The field is smooth, so it is sampled between its pixels
// for the denser image (each field row across first, then between two such rows), and a narrow ramp
// around the threshold keeps the edge from stair-stepping.
QImage thresholded(const std::vector<float>& field, int width, const QRect& area, qreal dpr)
{
    const int height = int(field.size()) / width;
    const QSize pixels = (QSizeF(area.size()) * dpr).toSize();
    const int across = pixels.width();
    QImage mask(pixels, QImage::Format_ARGB32_Premultiplied);
    const float step = float(1 / dpr);
    // Where each output column samples the field: its two neighbours and the weight between them.
    std::vector<int> left(static_cast<size_t>(across));
    std::vector<int> right(static_cast<size_t>(across));
    std::vector<float> weight(static_cast<size_t>(across));
    for (int x = 0; x < across; ++x) {
        const float fx = float(area.left()) + (float(x) + 0.5f) * step - 0.5f;
        const int x0 = int(std::floor(fx));
        weight[size_t(x)] = fx - float(x0);
        left[size_t(x)] = std::clamp(x0, 0, width - 1);
        right[size_t(x)] = std::clamp(x0 + 1, 0, width - 1);
    }
    // The field rows the area reaches, each sampled across once.
    const int first = std::max(area.top() - 1, 0);
    const int last = std::min(area.bottom() + 1, height - 1);
    std::vector<float> rows(size_t(last - first + 1) * size_t(across));
    for (int r = first; r <= last; ++r) {
        const float* in = field.data() + size_t(r) * size_t(width);
        float* out = rows.data() + size_t(r - first) * size_t(across);
        for (int x = 0; x < across; ++x) {
            const size_t i = size_t(x);
            out[x] = in[left[i]] + (in[right[i]] - in[left[i]]) * weight[i];
        }
    }
    constexpr float scale = 255.0f / (2 * ramp);
    for (int y = 0; y < pixels.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(mask.scanLine(y));
        const float fy = float(area.top()) + (float(y) + 0.5f) * step - 0.5f;
        const int y0 = int(std::floor(fy));
        const float ty = fy - float(y0);
        const float* top = rows.data() + size_t(std::clamp(y0, first, last) - first) * size_t(across);
        const float* bottom = rows.data() + size_t(std::clamp(y0 + 1, first, last) - first) * size_t(across);
        for (int x = 0; x < across; ++x) {
            const float a = top[x] + (bottom[x] - top[x]) * ty;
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
    // Only their coverage is blurred; drawn as they are, they are the mask.
    QImage shapes((drop.bounds.size() * drawn).toSize(),
                  melts ? QImage::Format_Alpha8 : QImage::Format_ARGB32_Premultiplied);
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
    if (melts) {
        // Only the part the threshold keeps is painted: the room the blur needed around the shapes
        // is all outside.
        const std::vector<float> field = blurred(shapes, blurRadius);
        const QRect area = reached(field, shapes.width());
        drop.bounds = QRectF(drop.bounds.topLeft() + QPointF(area.topLeft()), QSizeF(area.size()));
        if (area.isEmpty())
            return drop;
        drop.mask = thresholded(field, shapes.width(), area, dpr);
    } else {
        drop.mask = shapes;
    }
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
