/*
 * Wraps a text to a width, limits the number of lines and paints them. The same wrapping routine
 * answers the layout's height question and supplies the lines to paint, so the reserved height and
 * the drawn lines agree. Wrapped strings are cached for two widths, and shaped layouts for the
 * width and resolution last painted; a new text discards both.
 */
#include "Design/ClampedText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <cmath>
#include <utility>

// A limit below 1 is raised to 1. With 0, the last-line test in lines() would compare the count
// with -1, never match, and leave the text unlimited.
ClampedText::ClampedText(const QString& text, const QFont& font, const QColor& color, int maxLines, QWidget* parent)
    : QWidget(parent)
    , m_text(text)
    , m_font(font)
    , m_color(color)
    , m_maxLines(std::max(maxLines, 1))
{
    setAccessibleName(text);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ClampedText::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    // Resets both cached widths to -1, so no positive width can match lines of the old text.
    m_lines = {};
    m_shaped.clear();
    m_shapedWidth = -1;
    setAccessibleName(text);
    // The new text may need a different number of lines, so the layout has to ask for the height
    // again.
    updateGeometry();
    update();
}

QStringList ClampedText::lines(qreal width) const
{
    if (width == m_lines[0].width)
        return m_lines[0].lines;
    // The first slot holds the latest width and the second the one before. Asking for 300, 200 and
    // then 300 again swaps the slots without wrapping anew.
    if (width == m_lines[1].width) {
        std::swap(m_lines[0], m_lines[1]);
        return m_lines[0].lines;
    }
    QStringList shown;
    if (m_text.isEmpty() || width <= 0)
        return shown;
    QTextLayout layout(m_text, m_font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        // With a limit of 3, this is reached once two lines are stored. The third then takes the
        // remaining text with its line breaks and runs of spaces reduced to single spaces.
        if (shown.size() == m_maxLines - 1) {
            // The last line allowed takes the rest of the text, cut when it is too long.
            const QString rest = m_text.mid(line.textStart()).simplified();
            shown << QFontMetricsF(m_font).elidedText(rest, Qt::ElideRight, width);
            break;
        }
        // Trimming drops the space at which the line was broken.
        shown << m_text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    // The former latest entry moves to the second slot, and what was there is discarded.
    m_lines[1] = std::exchange(m_lines[0], Lines{width, shown});
    return shown;
}

int ClampedText::heightForWidth(int width) const
{
    // Empty text still counts as one line, so the widget keeps a row's height. Rounding comes
    // after multiplying: three lines of 17.4 give 53, not 54.
    const qsizetype count = std::max<qsizetype>(lines(width).size(), 1);
    return int(std::ceil(count * QFontMetricsF(m_font).lineSpacing()));
}

QSize ClampedText::sizeHint() const
{
    const int natural = int(std::ceil(QFontMetricsF(m_font).horizontalAdvance(m_text)));
    return {natural, int(std::ceil(QFontMetricsF(m_font).lineSpacing()))};
}

QSize ClampedText::minimumSizeHint() const
{
    // A minimum width of 0 lets a layout squeeze the text below its one-line width, which then
    // makes it wrap.
    return {0, int(std::ceil(QFontMetricsF(m_font).lineSpacing()))};
}

void ClampedText::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(m_font);
    painter.setPen(m_color);
    // Each line is shaped once per text and width, then drawn as QPainter::drawText draws one line
    // vertically centred in its row: on whole pixels, clipped to the row.
    const QFont font(painter.font(), painter.device());
    const int dpi = painter.device()->logicalDpiY();
    // The resolution is part of the key because the font is resolved for the paint device; the
    // same width on another device may need new shaping.
    if (m_shapedWidth != width() || m_shapedDpi != dpi) {
        m_shaped.clear();
        for (const QString& line : lines(width())) {
            auto layout = std::make_shared<QTextLayout>(line, font);
            QTextOption option;
            option.setAlignment(Qt::AlignLeft);
            option.setFlags(QTextOption::IncludeTrailingSpaces);
            layout->setTextOption(option);
            layout->setCacheEnabled(true);
            layout->beginLayout();
            QTextLine shaped = layout->createLine();
            if (shaped.isValid()) {
                // The string is already wrapped, so the line gets a huge width to keep it from
                // breaking a second time.
                shaped.setLineWidth(0x01000000);
                shaped.setPosition(QPointF(0, 0));
            }
            layout->endLayout();
            m_shaped.push_back(std::move(layout));
        }
        m_shapedWidth = width();
        m_shapedDpi = dpi;
    }
    const qreal step = QFontMetricsF(m_font).lineSpacing();
    qreal y = 0;
    for (const auto& layout : m_shaped) {
        const QRectF row(0, y, width(), step);
        // Advanced before the check below, so a row without a shaped line still takes up its
        // height.
        y += step;
        if (layout->lineCount() == 0)
            continue;
        painter.save();
        painter.setClipRect(row, Qt::IntersectClip);
        // The line's unrounded height, as drawText centres it.
        const QTextLine line = layout->lineAt(0);
        const qreal height = line.ascent() + line.descent();
        // Splits the spare height evenly: a 17-high line in a 20-high row starts 1.5 down.
        layout->draw(&painter, QPointF(row.x(), row.y() + (row.height() - height) / 2));
        painter.restore();
    }
}
