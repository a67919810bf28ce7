/*
 * Draws a figure with its unit above a usage bar. setFigure only records what changed and asks for
 * a repaint; the text is laid out in paintEvent, when the cached m_line no longer matches the
 * widget's width. That cache holds the fonts, positions and prepared texts, so a repaint with the
 * same text and width only draws.
 */
#include "Views/Live/UsageColumn.h"

#include "Design/GradientBar.h"
#include "Design/Theme.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal valueSize = 14;
constexpr qreal unitSize = 12;
constexpr qreal gap = 4;
constexpr qreal shrinkFloor = 0.8;

} // namespace

UsageColumn::UsageColumn(const AppRowModel::Figure& figure, QWidget* parent)
    : QWidget(parent)
    , m_figure(figure)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessibleName(figure.value + QLatin1Char(' ') + figure.unit);
}

qreal UsageColumn::textHeight()
{
    // Every row places its two columns by it: measured once.
    static const qreal height = std::ceil(QFontMetricsF(Theme::numberFont(valueSize, QFont::DemiBold)).height());
    return height;
}

void UsageColumn::setFigure(const AppRowModel::Figure& figure)
{
    if (figure == m_figure)
        return;
    // -1 matches no real width, so the next paint lays the text out again. When only the fraction
    // or the high flag changes, the prepared text is kept and just the bar looks different.
    if (figure.value != m_figure.value || figure.unit != m_figure.unit)
        m_line.width = -1;
    m_figure = figure;
    setAccessibleName(figure.value + QLatin1Char(' ') + figure.unit);
    update();
}

QRectF UsageColumn::barRect() const
{
    return {0, textHeight() + spacing, qreal(width()), barHeight};
}

QSize UsageColumn::sizeHint() const
{
    return {104, int(std::ceil(textHeight() + spacing + barHeight))};
}

void UsageColumn::layOutText()
{
    Line line;
    line.width = width();
    line.valueFont = Theme::numberFont(valueSize, QFont::DemiBold);
    line.unitFont = Theme::sans(unitSize);
    // Figure and unit shrink together, then the line is cut at its end.
    const qreal natural = QFontMetricsF(line.valueFont).horizontalAdvance(m_figure.value) + gap
        + QFontMetricsF(line.unitFont).horizontalAdvance(m_figure.unit);
    const qreal available = width();
    // A line of 130 in a width of 104 is scaled by 104 / 130 = 0.8 and just fits; one of 160 would
    // need 0.65, stops at the floor of 0.8 and is cut below.
    const qreal scale = natural > available && natural > 0 ? std::max(shrinkFloor, available / natural) : 1;
    if (scale < 1) {
        line.valueFont.setPointSizeF(line.valueFont.pointSizeF() * scale);
        line.unitFont.setPointSizeF(line.unitFont.pointSizeF() * scale);
    }
    const QFontMetricsF valueMetrics(line.valueFont);
    // Both texts sit on the baseline of the full-size figure.
    static const qreal baseline = std::ceil(QFontMetricsF(Theme::numberFont(valueSize, QFont::DemiBold)).ascent());
    // A smaller font has a smaller ascent, so its top moves down by the difference: with a
    // baseline at 14 and an ascent of 11, the text starts at 3.
    line.valueTop = baseline - valueMetrics.ascent();
    line.unitTop = baseline - QFontMetricsF(line.unitFont).ascent();
    // The value may take the whole width and the unit gets what is left, so the unit is the first
    // to be cut.
    const QString value = valueMetrics.elidedText(m_figure.value, Qt::ElideRight, available);
    line.value.setText(value);
    line.value.setTextFormat(Qt::PlainText);
    // Shaped with the font paintEvent sets before drawing; another font there would make
    // QStaticText lay itself out again.
    line.value.prepare(QTransform(), line.valueFont);
    line.unitLeft = valueMetrics.horizontalAdvance(value) + gap * scale;
    // A value of 101 plus a gap of 4 starts the unit at 105, beyond a width of 104: it is then
    // left out altogether.
    line.showsUnit = line.unitLeft < available;
    if (line.showsUnit) {
        line.unit.setText(
            QFontMetricsF(line.unitFont).elidedText(m_figure.unit, Qt::ElideRight, available - line.unitLeft));
        line.unit.setTextFormat(Qt::PlainText);
        line.unit.prepare(QTransform(), line.unitFont);
    }
    m_line = std::move(line);
}

void UsageColumn::paintEvent(QPaintEvent*)
{
    // The first paint gets here with -1 too. Several figures set between two paints cost a single
    // layout.
    if (m_line.width != width())
        layOutText();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(m_line.valueFont);
    painter.setPen(Theme::ink);
    painter.drawStaticText(QPointF(0, m_line.valueTop), m_line.value);
    if (m_line.showsUnit) {
        painter.setFont(m_line.unitFont);
        painter.setPen(Theme::inkSecondary);
        painter.drawStaticText(QPointF(m_line.unitLeft, m_line.unitTop), m_line.unit);
    }
    GradientBar::paint(painter, barRect(), m_figure.fraction, m_figure.high, Theme::usageTrack, true);
}
