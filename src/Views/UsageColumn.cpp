/*
 * Paints one usage figure as a line of text, value then unit, above a bar for its fraction.
 * setFigure swaps the figure and repaints; the size hint stays the same, since its height comes
 * from the unshrunk font and not from the figure. barRect and sizeHint share textHeight, so the
 * bar lands where the hint reserved room.
 */
#include "Views/UsageColumn.h"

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
    return std::ceil(QFontMetricsF(Theme::numberFont(valueSize, QFont::DemiBold)).height());
}

void UsageColumn::setFigure(const AppRowModel::Figure& figure)
{
    // An unchanged figure costs no repaint.
    if (figure == m_figure)
        return;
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

void UsageColumn::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont valueFont = Theme::numberFont(valueSize, QFont::DemiBold);
    QFont unitFont = Theme::sans(unitSize);
    // Figure and unit shrink together, then the line is cut at its end.
    const qreal natural = QFontMetricsF(valueFont).horizontalAdvance(m_figure.value) + gap
        + QFontMetricsF(unitFont).horizontalAdvance(m_figure.unit);
    const qreal available = width();
    const qreal scale = natural > available && natural > 0 ? std::max(shrinkFloor, available / natural) : 1;
    if (scale < 1) {
        valueFont.setPointSizeF(valueFont.pointSizeF() * scale);
        unitFont.setPointSizeF(unitFont.pointSizeF() * scale);
    }
    const QFontMetricsF valueMetrics(valueFont);
    const QFontMetricsF unitMetrics(unitFont);
    // Taken from the unshrunk font, so the text keeps its baseline whatever the scale.
    const qreal baseline = std::ceil(QFontMetricsF(Theme::numberFont(valueSize, QFont::DemiBold)).ascent());
    const QString value = valueMetrics.elidedText(m_figure.value, Qt::ElideRight, available);
    painter.setFont(valueFont);
    painter.setPen(Theme::ink);
    painter.drawText(QPointF(0, baseline), value);
    const qreal unitLeft = valueMetrics.horizontalAdvance(value) + gap * scale;
    // A value that fills the width leaves no room, and the unit is then dropped.
    if (unitLeft < available) {
        painter.setFont(unitFont);
        painter.setPen(Theme::inkSecondary);
        painter.drawText(QPointF(unitLeft, baseline),
                         unitMetrics.elidedText(m_figure.unit, Qt::ElideRight, available - unitLeft));
    }
    GradientBar::paint(painter, barRect(), m_figure.fraction, m_figure.high, Theme::usageTrack, true);
}
