/*
 * Turns styled runs into one QTextLayout and paints its lines. layout() has build() prepare the
 * text at a scale and lineUp() break it, repeating both at smaller scales while the line cap is
 * exceeded, then records the lines shown and their height. draw() only replays that result, so
 * layout() has to run before the first draw and again after setText() changes the text.
 */
#include "Design/WrappedText.h"

#include <QPainter>
#include <QTextOption>

#include <algorithm>
#include <cmath>

WrappedText::WrappedText(StyledText text, qreal lineSpacing, int maxLines, qreal floor)
    : m_text(std::move(text))
    , m_lineSpacing(lineSpacing)
    , m_maxLines(maxLines)
    , m_floor(floor)
{
}

void WrappedText::setText(const StyledText& text)
{
    if (text.runs() == m_text.runs())
        return;
    m_text = text;
    // No real width is negative, so the next layout() call rebuilds even at the same width.
    m_width = -1;
}

void WrappedText::build(qreal scale)
{
    m_scale = scale;
    QString all;
    QList<QTextLayout::FormatRange> formats;
    for (const StyledText::Run& run : m_text.runs()) {
        QTextLayout::FormatRange range;
        // Ranges index the joined text: runs of 6 and 5 characters start at 0 and 6.
        range.start = int(all.size());
        range.length = int(run.text.size());
        QFont font = run.font;
        if (scale != 1)
            font.setPointSizeF(font.pointSizeF() * scale);
        range.format.setFont(font);
        formats.append(range);
        all += run.text;
    }
    QFont base = m_text.runs().isEmpty() ? QFont() : m_text.runs().front().font;
    if (scale != 1)
        base.setPointSizeF(base.pointSizeF() * scale);
    m_layout = std::make_unique<QTextLayout>(all, base);
    // Kept shaped: without it every repaint shapes the text again, though it changes far less often.
    m_layout->setCacheEnabled(true);
    m_layout->setFormats(formats);
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_layout->setTextOption(option);
}

int WrappedText::lineUp(qreal width)
{
    m_layout->beginLayout();
    qreal y = 0;
    int count = 0;
    while (true) {
        QTextLine line = m_layout->createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height() + m_lineSpacing;
        ++count;
    }
    m_layout->endLayout();
    return count;
}

qreal WrappedText::layout(qreal width)
{
    if (width == m_width && m_layout)
        return m_height;
    m_width = width;
    build(1);
    int lines = lineUp(width);
    if (m_maxLines > 0 && lines > m_maxLines) {
        // Shrink in small steps: the first size that keeps to the cap wins.
        for (qreal scale = 0.98; scale >= m_floor - 1e-9 && lines > m_maxLines; scale -= 0.02) {
            // With a floor of 0.9 the scales tried are 0.98, 0.96, 0.94, 0.92 and 0.9; the 1e-9
            // lets the last one through despite rounding in the repeated subtraction. The default
            // floor of 1 never shrinks.
            build(std::max(scale, m_floor));
            lines = lineUp(width);
        }
    }
    m_shown = m_maxLines > 0 ? std::min(lines, m_maxLines) : lines;
    m_height = 0;
    for (int i = 0; i < m_shown; ++i)
        m_height += m_layout->lineAt(i).height() + (i > 0 ? m_lineSpacing : 0);
    m_height = std::ceil(m_height);
    return m_height;
}

int WrappedText::lineCount() const
{
    return m_shown;
}

void WrappedText::draw(QPainter& painter, const QRectF& rect, const QColor& color) const
{
    if (!m_layout)
        return;
    painter.save();
    painter.setPen(color);
    for (int i = 0; i < m_shown; ++i) {
        // The lines are centred in the laid-out width; centre that width in `rect`.
        const QTextLine line = m_layout->lineAt(i);
        // In a rect 300 wide, a layout 200 wide is shifted right by 50.
        line.draw(&painter, QPointF(rect.left() + (rect.width() - m_width) / 2, rect.top()));
    }
    painter.restore();
}
