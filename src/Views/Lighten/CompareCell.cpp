/*
 * Draws a symbol circle with a label and a line of figures to its right. runs() turns the content
 * into the pieces of that line, and the size hint, the scale and the painting all start from it,
 * so what is measured is what is drawn. Heights come from the unscaled fonts: a narrow cell
 * shrinks its figures but keeps its height.
 */
#include "Views/Lighten/CompareCell.h"

#include "Design/IconCircle.h"
#include "Design/Theme.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal horizontalPadding = 18;
constexpr qreal verticalPadding = 14;
constexpr qreal spacing = 12;
constexpr qreal runSpacing = 5;
constexpr qreal labelSize = 13;

QFont scaled(QFont font, qreal scale)
{
    font.setPointSizeF(font.pointSizeF() * scale);
    font.setLetterSpacing(QFont::AbsoluteSpacing, font.letterSpacing() * scale);
    return font;
}

} // namespace

CompareCell::CompareCell(const Content& content, QWidget* parent)
    : QWidget(parent)
    , m_content(content)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(spoken(content));
}

// Equal content returns early and costs no new layout. Otherwise the size hint may change with the
// text, hence updateGeometry as well as a repaint.
void CompareCell::setContent(const Content& content)
{
    if (content == m_content)
        return;
    m_content = content;
    setAccessibleName(spoken(content));
    updateGeometry();
    update();
}

// A pending cell reads like "Mémoire, 6,2 Go puis mesure…"; one with no figure before reads
// "Documents, Intacts".
QString CompareCell::spoken(const Content& content)
{
    QString text = content.label + QStringLiteral(", ");
    if (content.before)
        text += *content.before + QStringLiteral(" puis ");
    return text + content.after.value_or(QStringLiteral("mesure…"));
}

// Gives three runs when there is a figure before, else one, so the list is never empty. The old
// figure is struck only once the new one is known.
std::vector<CompareCell::Run> CompareCell::runs() const
{
    std::vector<Run> list;
    if (m_content.before) {
        list.push_back({*m_content.before, Theme::numberFont(13.5), Theme::inkSecondary, m_content.after.has_value()});
        list.push_back({QStringLiteral("→"), Theme::sans(13), Theme::inkSecondary, false});
    }
    if (m_content.after) {
        QFont figure = Theme::numberFont(21, QFont::DemiBold);
        figure.setLetterSpacing(QFont::AbsoluteSpacing, -0.6);
        list.push_back({*m_content.after, figure, Theme::ink, false});
    } else {
        list.push_back({QStringLiteral("mesure…"), Theme::sans(15), Theme::inkSecondary, false});
    }
    return list;
}

// The gaps keep their size at every scale: three runs add 2 × 5 = 10. The max with 1 stops the
// unsigned subtraction from wrapping on an empty list.
qreal CompareCell::runsWidth(const std::vector<Run>& runs, qreal scale)
{
    qreal width = 0;
    for (const Run& run : runs)
        width += QFontMetricsF(scaled(run.font, scale)).horizontalAdvance(run.text);
    return width + runSpacing * qreal(std::max<size_t>(runs.size(), 1) - 1);
}

// The runs share a baseline, so the tallest ascent and the deepest descent are sought separately
// and may come from different fonts. The 1 is the gap under the label.
qreal CompareCell::textHeight() const
{
    qreal ascent = 0;
    qreal descent = 0;
    for (const Run& run : runs()) {
        const QFontMetricsF metrics(run.font);
        ascent = std::max(ascent, metrics.ascent());
        descent = std::max(descent, metrics.descent());
    }
    return QFontMetricsF(Theme::sans(labelSize)).height() + 1 + ascent + descent;
}

QRectF CompareCell::circleRect() const
{
    return {horizontalPadding, (height() - circleSize) / 2, circleSize, circleSize};
}

// The room is the width less 36 + 38 + 12 = 86. In a cell 186 wide, 100 remain: a line of 80 stays
// at 1, one of 125 is drawn at 0.8, and a longer one stays at that floor.
qreal CompareCell::figureScale() const
{
    const qreal room = width() - 2 * horizontalPadding - circleSize - spacing;
    const qreal full = runsWidth(runs(), 1);
    if (full <= room || full <= 0)
        return 1;
    return std::max(shrinkFloor, room / full);
}

QSize CompareCell::sizeHint() const
{
    const qreal text = std::max(runsWidth(runs(), 1), QFontMetricsF(Theme::sans(labelSize)).horizontalAdvance(m_content.label));
    const qreal height = std::max(circleSize, textHeight()) + 2 * verticalPadding;
    return {int(std::ceil(2 * horizontalPadding + circleSize + spacing + text)), int(std::ceil(height))};
}

// Leaves the text out of the width, so a layout may squeeze the cell below its size hint; this is
// what brings figureScale into play.
QSize CompareCell::minimumSizeHint() const
{
    return {int(std::ceil(2 * horizontalPadding + circleSize + spacing)), sizeHint().height()};
}

void CompareCell::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF circle = circleRect();
    IconCircle::paint(painter, circle, m_content.symbol, 16, m_content.ok ? Theme::okSoft : Theme::white(),
                      m_content.ok ? Theme::okInk : Theme::ink, QFont::Normal);

    const qreal left = circle.right() + spacing;
    // Equals the room in figureScale, as left is 18 + 38 + 12 = 68; a change to one must be made
    // in the other.
    const qreal room = width() - left - horizontalPadding;
    const QFont labelFont = Theme::sans(labelSize);
    const QFontMetricsF labelMetrics(labelFont);
    const qreal top = (height() - textHeight()) / 2;
    painter.setFont(labelFont);
    painter.setPen(Theme::inkSecondary);
    painter.drawText(QRectF(left, top, room, labelMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     labelMetrics.elidedText(m_content.label, Qt::ElideRight, room));

    // The figures on the first baseline, shrunk together when the line is short of room.
    const qreal scale = figureScale();
    const std::vector<Run> line = runs();
    qreal ascent = 0;
    for (const Run& run : line)
        ascent = std::max(ascent, QFontMetricsF(run.font).ascent());
    // The ascent is scaled with the fonts, so shrunken figures stay close under the label.
    const qreal baseline = top + labelMetrics.height() + 1 + ascent * scale;
    painter.save();
    // At the 0.8 floor the line can still exceed its room; the clip keeps it out of the right
    // padding.
    painter.setClipRect(QRectF(left, 0, room, height()));
    qreal x = left;
    for (const Run& run : line) {
        const QFont font = scaled(run.font, scale);
        const QFontMetricsF metrics(font);
        painter.setFont(font);
        painter.setPen(run.color);
        painter.drawText(QPointF(x, baseline), run.text);
        const qreal width = metrics.horizontalAdvance(run.text);
        if (run.struck) {
            // The strike in the figure's own colour, through the middle of its digits.
            const qreal y = baseline - metrics.xHeight() / 2 - metrics.lineWidth() / 2;
            painter.setPen(QPen(run.color, std::max<qreal>(1, metrics.lineWidth())));
            painter.drawLine(QPointF(x, y), QPointF(x + width, y));
        }
        x += width + runSpacing;
    }
    painter.restore();
}
