/*
 * Shows processor and memory side by side, each with a label, a figure, a status and a curve of
 * recent samples. setReadings turns a snapshot and its history into two Half values and compares
 * them with those on screen; updateChanged schedules a repaint of just the parts that differ.
 * paintHalf then tests the same rectangles against the exposed region and skips what lies outside.
 * The curve paths are kept in m_traces and reused until updateChanged clears them or the geometry
 * changes.
 */
#include "Views/Live/ActivityCard.h"

#include "Core/Format.h"
#include "Design/Theme.h"
#include "Views/Home/HomeRules.h"
#include "Views/Live/Sparkline.h"

#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>

#include <cmath>

namespace {

constexpr qreal cardRadius = 26;
constexpr qreal paddingX = 20;
constexpr qreal paddingY = 16;
constexpr qreal columnWidth = 132;
constexpr qreal gap = 18;
constexpr qreal curveHeight = 60;
constexpr qreal labelHeight = 17;
constexpr qreal valueHeight = 38;
constexpr qreal statusHeight = 17;

// The first meter of that kind, or nullopt; the callers then fall back to an empty status and the
// ok tone.
std::optional<Meter> meter(const SystemSnapshot& snapshot, Meter::Kind kind)
{
    for (const Meter& m : snapshot.meters)
        if (m.kind == kind)
            return m;
    return std::nullopt;
}

} // namespace

ActivityCard::Half ActivityCard::processor(const SystemSnapshot& snapshot,
                                           const std::vector<SystemMonitor::HistoryPoint>& history)
{
    Half half;
    half.label = QStringLiteral("Processeur");
    half.value = Format::percent(snapshot.cpu);
    const std::optional<Meter> m = meter(snapshot, Meter::Kind::cpu);
    half.status = m ? m->status : QString();
    half.tone = m ? m->tone : Tone::ok;
    half.values.reserve(history.size());
    for (const SystemMonitor::HistoryPoint& point : history)
        half.values.push_back(point.cpu);
    half.maxValue = 100;
    half.palette = CurvePalette::warm;
    half.accessibility = QStringLiteral("Utilisation du processeur sur les 40 dernières mesures");
    return half;
}

ActivityCard::Half ActivityCard::memory(const SystemSnapshot& snapshot,
                                        const std::vector<SystemMonitor::HistoryPoint>& history)
{
    Half half;
    half.label = QStringLiteral("Mémoire");
    half.value = Format::memory(snapshot.memoryUsed);
    // Bytes to whole units of 2^30, rounded: 15.7 is shown as 16.
    const auto total = int64_t(std::round(double(snapshot.memoryTotal) / 1073741824.0));
    half.unit = QStringLiteral("/") + Format::nbsp + QString::number(total);
    const std::optional<Meter> m = meter(snapshot, Meter::Kind::memory);
    half.status = m ? m->status : QString();
    half.tone = m ? m->tone : Tone::ok;
    half.values.reserve(history.size());
    for (const SystemMonitor::HistoryPoint& point : history)
        half.values.push_back(double(point.memoryUsed));
    half.maxValue = double(snapshot.memoryTotal);
    half.palette = CurvePalette::cool;
    half.accessibility = QStringLiteral("Mémoire utilisée sur les 40 dernières mesures");
    return half;
}

ActivityCard::ActivityCard(QWidget* parent)
    : GlassPanel(cardRadius, Theme::glass, true, parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("Activité globale"));
}

void ActivityCard::setReadings(const SystemSnapshot& snapshot, const std::vector<SystemMonitor::HistoryPoint>& history)
{
    Half cpu = processor(snapshot, history);
    Half mem = memory(snapshot, history);
    // updateChanged needs the old and the new half, so it runs before the move. The repaint it
    // schedules happens later and finds the new one in place.
    if (cpu != m_processor) {
        updateChanged(0, m_processor, cpu);
        m_processor = std::move(cpu);
    }
    if (mem != m_memory) {
        updateChanged(1, m_memory, mem);
        m_memory = std::move(mem);
    }
}

void ActivityCard::updateChanged(int index, const Half& shown, const Half& next)
{
    // At each sample the curve moves on and the figure often changes; the rest of the card stays.
    if (next.label != shown.label || next.palette != shown.palette) {
        // An emptied trace has a null rectangle, which never equals a curve box 60 px high, so the
        // next paint builds the paths again.
        m_traces[index] = {};
        update(halfRect(index).toAlignedRect());
        return;
    }
    if (next.values != shown.values || next.maxValue != shown.maxValue) {
        m_traces[index] = {};
        // The line's round caps and joins reach past the curve's box by half its width.
        update(curveRect(index).adjusted(-3, -3, 3, 3).toAlignedRect());
    }
    if (next.value != shown.value || next.unit != shown.unit)
        update(valueRect(index).toAlignedRect());
    if (next.status != shown.status || next.tone != shown.tone)
        update(statusRect(index).toAlignedRect());
}

QSize ActivityCard::sizeHint() const
{
    // The texts decide: 17 + 38 + 17 + 2 = 74 exceeds the curve's 60, and with both paddings the
    // height is 106.
    const qreal content = std::max(curveHeight, labelHeight + valueHeight + statusHeight + 2);
    return {720, int(std::ceil(content + 2 * paddingY))};
}

QRectF ActivityCard::halfRect(int index) const
{
    // One pixel between the halves is left for the divider: at a width of 721 they are 360 wide,
    // at 0 and 361.
    const qreal w = (width() - 1) / 2.0;
    return {index == 0 ? 0 : w + 1, 0, w, qreal(height())};
}

QRectF ActivityCard::curveRect(int index) const
{
    const QRectF half = halfRect(index).adjusted(paddingX, paddingY, -paddingX, -paddingY);
    const qreal left = half.left() + columnWidth + gap;
    // With a half 360 px wide the box starts at 20 + 132 + 18 = 170 and is 170 wide; on a very
    // narrow card the width stops at 0 instead of going negative.
    return {left, half.center().y() - curveHeight / 2, std::max<qreal>(0, half.right() - left), curveHeight};
}

QRectF ActivityCard::valueRect(int index) const
{
    const QRectF inner = halfRect(index).adjusted(paddingX, paddingY, -paddingX, -paddingY);
    // The three lines are centred as one block; at a height of 106 it starts at 16, and the
    // figure's rectangle covers 33 to 73.
    const qreal top = inner.center().y() - (labelHeight + valueHeight + statusHeight + 2) / 2;
    // The figure and its unit, which a long figure pushes under the curve; glyphs may overhang their
    // line a little.
    return QRectF(inner.left() - 2, top + labelHeight, halfRect(index).right() - inner.left() + 2, valueHeight + 2);
}

QRectF ActivityCard::statusRect(int index) const
{
    const QRectF inner = halfRect(index).adjusted(paddingX, paddingY, -paddingX, -paddingY);
    const qreal top = inner.center().y() - (labelHeight + valueHeight + statusHeight + 2) / 2;
    // The two extra pixels are the gaps above and below the figure, so at a height of 106 the
    // status covers 73 to 90. Twice the column width lets a long status run on under the curve.
    return QRectF(inner.left(), top + labelHeight + 1 + valueHeight + 1, columnWidth * 2, statusHeight);
}

// Each part is drawn only if its rectangle meets the exposed region. These must be the rectangles
// updateChanged uses, or a changed part could stay as it was. The curve comes last, over any text
// reaching into its box.
void ActivityCard::paintHalf(QPainter& painter, const Half& half, const QRectF& rect, const QRegion& exposed) const
{
    const QRectF inner = rect.adjusted(paddingX, paddingY, -paddingX, -paddingY);
    const qreal top = inner.center().y() - (labelHeight + valueHeight + statusHeight + 2) / 2;
    const QRectF label(inner.left(), top, columnWidth, labelHeight);
    if (exposed.intersects(label.toAlignedRect())) {
        painter.setFont(Theme::sans(13));
        painter.setPen(Theme::inkSecondary);
        painter.drawText(label, Qt::AlignLeft | Qt::AlignVCenter, half.label);
    }

    // The index comes from the address, so `half` must be one of the two members; a copy would be
    // taken for memory.
    const int index = &half == &m_processor ? 0 : 1;
    if (exposed.intersects(valueRect(index).toAlignedRect())) {
        QFont valueFont = Theme::numberFont(30, QFont::DemiBold);
    // Set before the metrics are made, so the advance that places the unit includes the tighter
    // spacing.
    valueFont.setLetterSpacing(QFont::AbsoluteSpacing, -1);
        const QFontMetricsF valueMetrics(valueFont);
        const qreal baseline = top + labelHeight + 1 + valueMetrics.ascent();
        painter.setFont(valueFont);
        painter.setPen(Theme::ink);
        painter.drawText(QPointF(inner.left(), baseline), half.value);
        if (half.unit) {
            painter.setFont(Theme::numberFont(13));
            painter.setPen(Theme::inkSecondary);
            painter.drawText(QPointF(inner.left() + valueMetrics.horizontalAdvance(half.value) + 5, baseline),
                             *half.unit);
        }
    }
    if (exposed.intersects(statusRect(index).toAlignedRect())) {
        painter.setFont(Theme::sans(12.5, QFont::DemiBold));
        painter.setPen(HomeRules::toneInk(half.tone));
        painter.drawText(statusRect(index), Qt::AlignLeft | Qt::AlignVCenter, half.status);
    }

    const QRectF curve = curveRect(index);
    if (!exposed.intersects(curve.adjusted(-3, -3, 3, 3).toAlignedRect()))
        return;
    Trace& trace = m_traces[index];
    if (trace.rect != curve) {
        trace = {curve, Sparkline::path(half.values, half.maxValue, true, capacity, curve),
                 Sparkline::path(half.values, half.maxValue, false, capacity, curve)};
    }
    const QPainterPath& area = trace.area;
    const QPainterPath& line = trace.line;
    if (!area.isEmpty()) {
        painter.setPen(Qt::NoPen);
        // The gradients are in the curve's box, not the path's.
        QLinearGradient g = CurvePalettes::fill(half.palette);
        // Logical coordinates fix the colours to the box: the fill runs top to bottom and the line
        // left to right, so a low curve gets only the lower shades of the fill.
        g.setCoordinateMode(QGradient::LogicalMode);
        g.setStart(curve.topLeft());
        g.setFinalStop(curve.bottomLeft());
        painter.fillPath(area, g);
        QLinearGradient stroke = CurvePalettes::line(half.palette);
        stroke.setCoordinateMode(QGradient::LogicalMode);
        stroke.setStart(curve.topLeft());
        stroke.setFinalStop(curve.topRight());
        painter.strokePath(line, QPen(QBrush(stroke), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    }
}

void ActivityCard::paintEvent(QPaintEvent* event)
{
    GlassPanel::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintHalf(painter, m_processor, halfRect(0), event->region());
    paintHalf(painter, m_memory, halfRect(1), event->region());
    painter.fillRect(QRectF(halfRect(0).right(), 0, 1, height()), Theme::divider);
}
