/*
 * Paints the orb in two stages: layers that stay still come from a cached pixmap, and the ring is
 * drawn over them at each paint. The static functions hold the geometry, and the painting and the
 * two progress measurements share them, so a host can work out which patch a moved arc needs
 * repainted. The public fields may be changed between paints without any notice: the cache checks
 * for itself whether the glow still matches, and the ring reads its fields afresh.
 */
#include "Design/OrbPainter.h"

#include "Design/ContinuousShape.h"
#include "Design/Exposed.h"
#include "Design/SoftShadow.h"
#include "Design/Theme.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <cmath>
#include <numbers>

namespace {

constexpr double referenceSize = 196;
// Unlike the ring's measures, this does not scale with the orb.
constexpr double segmentGap = 3; // pt of outline between segments

// Independent of the orb's size, so its reach is a fixed lower limit for overflow().
const SoftShadow::Style discShadow{Theme::srgb(0x5A50A0, 0.28), 26, QPointF(0, 30), -1};

void drawClockwiseArc(QPainter& painter, const QRectF& ring, double from, double to)
{
    if (to <= from)
        return;
    // Clockwise from 3 o'clock; the caller has turned the painter so that this is 12 o'clock.
    const int start = int(std::lround(-from * 360 * 16));
    // From 0.25 to 0.5 gives a start and a span of -1440 each, in sixteenths of a degree. A very
    // short stretch can round to a span of 0 and is then skipped.
    const int span = int(std::lround(-(to - from) * 360 * 16));
    if (span != 0)
        painter.drawArc(ring, start, span);
}

void turnToTwelveOClock(QPainter& painter, QPointF center)
{
    painter.translate(center);
    painter.rotate(-90);
    painter.translate(-center);
}

} // namespace

double OrbPainter::ringDiameter(double size)
{
    return 2 * 80 * size / referenceSize;
}

double OrbPainter::lineWidth(double size)
{
    return 12 * size / referenceSize;
}

double OrbPainter::progressExtent(double progress)
{
    if (!(progress > 0.02)) // also a progress that is not a number
        return 0.02;
    return std::min(progress, 1.0);
}

std::vector<OrbPainter::Arc> OrbPainter::segmentArcs(const std::vector<Segment>& segments, double ringDiameter,
                                                     double reveal)
{
    std::vector<Arc> arcs;
    if (ringDiameter <= 0)
        return arcs;
    // The gap as a share of the circle: on a ring 160 across, 3 / (pi * 160) is about 0.006. Two
    // segments of 0.25 then give arcs 0 to 0.244 and 0.25 to 0.494; a reveal of 0.5 halves all
    // four ends.
    const double gap = segmentGap / (std::numbers::pi * ringDiameter);
    double start = 0;
    for (const Segment& segment : segments) {
        const double fraction = std::isfinite(segment.fraction) ? segment.fraction : 0;
        // The maximum keeps a segment smaller than the gap from running backwards. An arc is added
        // even when empty or when the fraction is not finite, because paintRing() matches arcs to
        // segment colours by index.
        arcs.push_back({start * reveal, std::max(start, start + fraction - gap) * reveal});
        start += fraction;
    }
    return arcs;
}

std::vector<QColor> OrbPainter::glowColors(Glow glow)
{
    switch (glow) {
    case Glow::warm:
        return {Theme::srgb(0xF7B58E, 0.5), Theme::srgb(0xF49AC1, 0.3), Theme::srgb(0xF49AC1, 0)};
    case Glow::cool:
        return {Theme::srgb(0xA7C1F7, 0.55), Theme::srgb(0xC9B3F5, 0.3), Theme::srgb(0xC9B3F5, 0)};
    case Glow::lilac:
        return {Theme::srgb(0xC9B3F5, 0.5), Theme::srgb(0xF5BFD9, 0.28), Theme::srgb(0xF5BFD9, 0)};
    }
    return {};
}

int OrbPainter::overflow(double size)
{
    const QMargins shadow = SoftShadow::reach(discShadow);
    const int shadowReach = std::max({shadow.left(), shadow.top(), shadow.right(), shadow.bottom()});
    // The glow circle has a radius of 0.8 S, of which 0.5 S lies inside the frame, so 0.3 S sticks
    // out: 59 at S = 196.
    return std::max(int(std::ceil(0.3 * size)), shadowReach);
}

QPixmap OrbPainter::stillLayers(double size, double pixelRatio)
{
    const int margin = overflow(size);
    const double side = size + 2 * margin;
    // Progress, warmth, segments and reveal are left out because nothing below uses them. A layer
    // added here that depends on another field needs that field in this test.
    if (!m_still.isNull() && m_stillSize == size && m_stillGlow == glow && m_still.devicePixelRatio() == pixelRatio)
        return m_still;
    m_stillSize = size;
    m_stillGlow = glow;
    m_still = QPixmap((QSizeF(side, side) * pixelRatio).toSize());
    m_still.setDevicePixelRatio(pixelRatio);
    m_still.fill(Qt::transparent);

    QPainter painter(&m_still);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF center(side / 2, side / 2);

    // Glow: three colours spread evenly out to 0.78 S, in a circle 1.6 S across.
    const std::vector<QColor> colors = glowColors(glow);
    // The last colour has zero alpha and carries on past the gradient's radius, so the slightly
    // larger circle below shows no edge.
    QRadialGradient glowGradient(center, 0.78 * size);
    for (size_t i = 0; i < colors.size(); ++i)
        glowGradient.setColorAt(double(i) / double(colors.size() - 1), colors[i]);
    painter.setPen(Qt::NoPen);
    painter.setBrush(glowGradient);
    painter.drawEllipse(center, 0.8 * size, 0.8 * size);

    // The disc's shadow, then the disc: a highlight up and to the left, a lilac dusk at the bottom,
    // a white hairline inside the edge.
    const QRectF disc(margin, margin, size, size);
    const QSize discSize(int(std::round(size)), int(std::round(size)));
    // Asked for with the pixmap's own margins, hence drawn at the origin and not at the disc's
    // corner.
    const QImage shadow = SoftShadow::render(discSize, QMargins(margin, margin, margin, margin), discShadow, pixelRatio);
    painter.drawImage(QPointF(0, 0), shadow);

    QRadialGradient highlight(disc.left() + 0.35 * size, disc.top() + 0.28 * size, 0.75 * size);
    highlight.setColorAt(0, Theme::white());
    highlight.setColorAt(0.55, Theme::white(0.72));
    highlight.setColorAt(1, Theme::white(0.5));
    painter.setBrush(highlight);
    painter.drawEllipse(disc);
    QLinearGradient dusk(disc.left() + 0.5 * size, disc.top() + 0.55 * size, disc.left() + 0.5 * size, disc.bottom());
    dusk.setColorAt(0, Qt::transparent);
    QColor end = Theme::gradientEnd;
    end.setAlphaF(0.18f);
    dusk.setColorAt(1, end);
    painter.setBrush(dusk);
    painter.drawEllipse(disc);
    ContinuousShape::strokeInside(painter, disc, -1, Theme::white(), 1);

    // Track.
    const double diameter = ringDiameter(size);
    QRectF ring(0, 0, diameter, diameter);
    ring.moveCenter(center);
    // The dusk brush is still set and would otherwise fill the inside of the track.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Theme::track, lineWidth(size), Qt::SolidLine, Qt::FlatCap));
    painter.drawEllipse(ring);
    return m_still;
}

void OrbPainter::paintRing(QPainter& painter, const QRectF& ring, double size) const
{
    painter.save();
    turnToTwelveOClock(painter, ring.center());
    const double width = lineWidth(size);
    if (!segments) {
        // The gradient turns with the ring: it runs from the frame's top-left to its bottom-right
        // before the turn.
        const QList<QColor> colors = Theme::ringColors(warm);
        QLinearGradient gradient(ring.topLeft(), ring.bottomRight());
        // The lower limit of 1 avoids dividing zero by zero when there is a single colour.
        for (qsizetype i = 0; i < colors.size(); ++i)
            gradient.setColorAt(double(i) / double(std::max<qsizetype>(colors.size() - 1, 1)), colors[i]);
        painter.setPen(QPen(QBrush(gradient), width, Qt::SolidLine, Qt::RoundCap));
        // The reveal multiplies the clamped extent, so the 2 % minimum also shrinks to nothing at
        // reveal 0. Progress 0.5 at reveal 0.5 draws a quarter turn.
        drawClockwiseArc(painter, ring, 0, progressExtent(progress) * reveal);
    } else {
        const std::vector<Arc> arcs = segmentArcs(*segments, ring.width(), reveal);
        for (size_t i = 0; i < arcs.size(); ++i) {
            // Flat caps keep the gaps open: round ones would add 6 pt at each end at S = 196 and
            // cover the 3 pt gap.
            painter.setPen(QPen((*segments)[i].color, width, Qt::SolidLine, Qt::FlatCap));
            drawClockwiseArc(painter, ring, arcs[i].from, arcs[i].to);
        }
    }
    painter.restore();
}

void OrbPainter::paint(QPainter& painter, const QRectF& frame)
{
    // Only the width sets the size. The still layers hang from the frame's top-left corner and the
    // ring from its centre, so the two line up only in a square frame.
    const double size = frame.width();
    if (size <= 0)
        return;
    const int margin = overflow(size);
    const QPixmap still = stillLayers(size, painter.device()->devicePixelRatioF());
    painter.drawPixmap(frame.topLeft() - QPointF(margin, margin), still);

    const double diameter = ringDiameter(size);
    QRectF ring(0, 0, diameter, diameter);
    ring.moveCenter(frame.center());
    const double reach = lineWidth(size) / 2;
    if (!Exposed::touches(painter, ring.adjusted(-reach, -reach, reach, reach)))
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    paintRing(painter, ring, size);
    painter.restore();
}

double OrbPainter::progressTravel(const QRectF& frame, double from, double to) const
{
    // Both ends are clamped first, so a move from 0 to 0.01 has no length. From 0.25 to 0.5 at S =
    // 196 and full reveal it is 0.25 * pi * 160, about 126.
    return std::abs(progressExtent(to) - progressExtent(from)) * reveal * std::numbers::pi * ringDiameter(frame.width());
}

QRectF OrbPainter::progressSweep(const QRectF& frame, double from, double to) const
{
    double a = progressExtent(from) * reveal;
    double b = progressExtent(to) * reveal;
    if (a > b)
        std::swap(a, b);
    const double radius = ringDiameter(frame.width()) / 2;
    const QPointF centre = frame.center();
    // Points every 5 degrees or closer bound the arc's curve as tightly as the stroke's half width.
    const int steps = std::max(1, int(std::ceil((b - a) * 72)));
    double left = centre.x();
    double right = centre.x();
    double top = centre.y();
    double bottom = centre.y();
    for (int i = 0; i <= steps; ++i) {
        const double turn = 2 * std::numbers::pi * (a + (b - a) * i / steps);
        // Clockwise from 12 o'clock with y pointing down: a quarter turn gives the point at 3
        // o'clock.
        const QPointF point = centre + radius * QPointF(std::sin(turn), -std::cos(turn));
        // The first point replaces the centre, which would otherwise stretch the box to the middle
        // of the orb.
        if (i == 0) {
            left = right = point.x();
            top = bottom = point.y();
        }
        left = std::min(left, point.x());
        right = std::max(right, point.x());
        top = std::min(top, point.y());
        bottom = std::max(bottom, point.y());
    }
    // Half the line covers the stroke and its round caps. The extra 1 absorbs what the sampled
    // points miss of the curve, under 0.1 at S = 196, and the antialiased edge.
    const double reach = lineWidth(frame.width()) / 2 + 1;
    return QRectF(QPointF(left, top), QPointF(right, bottom)).adjusted(-reach, -reach, reach, reach);
}

