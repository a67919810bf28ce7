/*
 * Shows a symbol in a circle beside a value with its caption below, on a capsule of fixed height.
 * The content is held as one piece: setContent() swaps it, then asks for a new layout and a
 * repaint. The size hints and the painting add up the same paddings, circle and spacing, so a
 * change to one must be made in the others.
 */
#include "Design/TotalPill.h"

#include "Design/ContinuousShape.h"
#include "Design/FittedText.h"
#include "Design/IconCircle.h"
#include "Design/Theme.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {

constexpr qreal valueSize = 18;
constexpr qreal captionSize = 14;
constexpr qreal iconSize = 18;
constexpr qreal valueFloor = 0.8;

} // namespace

TotalPill::TotalPill(const Content& content, QWidget* parent)
    : QWidget(parent)
    , m_content(content)
{
    // The pill takes what width the layout offers, but its height does not change.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(int(pillHeight));
    setAccessibleName(content.value + QLatin1Char(' ') + content.caption);
}

void TotalPill::setContent(const Content& content)
{
    // Setting equal content costs neither a layout pass nor a repaint.
    if (content == m_content)
        return;
    m_content = content;
    setAccessibleName(content.value + QLatin1Char(' ') + content.caption);
    // The size hint depends on the text, so the layout has to ask for it again.
    updateGeometry();
    update();
}

QRectF TotalPill::circleRect() const
{
    return {leadingPadding, (pillHeight - circle) / 2, circle, circle};
}

// The wider of the two lines decides the width, rounded up so that a fraction of a point is not
// cut off.
QSize TotalPill::sizeHint() const
{
    const qreal text = std::max<qreal>(Theme::textWidth(m_content.value, valueSize, QFont::Normal),
                                       Theme::textWidth(m_content.caption, captionSize, QFont::Normal));
    return {int(std::ceil(leadingPadding + circle + spacing + text + trailingPadding)), int(pillHeight)};
}

// Leaves the text out, so a layout may squeeze the pill down to its circle and paddings.
QSize TotalPill::minimumSizeHint() const
{
    return {int(std::ceil(leadingPadding + circle + spacing + trailingPadding)), int(pillHeight)};
}

void TotalPill::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF frame(0, 0, width(), pillHeight);
    painter.fillPath(ContinuousShape::capsule(frame), Theme::surface);
    IconCircle::paint(painter, circleRect(), m_content.symbol, iconSize, m_content.background, m_content.foreground,
                      QFont::Normal);

    const qreal left = leadingPadding + circle + spacing;
    // Below the minimum width the difference would be negative; the text then gets a width of
    // zero.
    const qreal textWidth = std::max<qreal>(0, width() - left - trailingPadding);
    const QFont valueFont = Theme::numberFont(valueSize);
    const QFont captionFont = Theme::sans(captionSize);
    const qreal valueHeight = QFontMetricsF(valueFont).height();
    const qreal captionHeight = QFontMetricsF(captionFont).height();
    // The two lines are centred as one block, with no gap between them: the caption starts where
    // the value's line height ends.
    const qreal top = (pillHeight - valueHeight - captionHeight) / 2;
    FittedText::draw(painter, QRectF(left, top, textWidth, valueHeight), m_content.value, valueFont, valueFloor,
                     Qt::AlignLeft, Theme::ink);
    FittedText::draw(painter, QRectF(left, top + valueHeight, textWidth, captionHeight), m_content.caption,
                     captionFont, 1, Qt::AlignLeft, Theme::inkSecondary);
}
