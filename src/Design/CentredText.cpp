/*
 * Wraps a text within the smaller of the widget's width and the maximum, and centres that block.
 * The wrapped text holds one layout at a time, so each method lays it out for its own width before
 * reading lines, scale or height, or drawing.
 */
#include "Design/CentredText.h"

#include <QPainter>

#include <cmath>

CentredText::CentredText(const StyledText& text, const QColor& color, qreal lineSpacing, qreal maxWidth, QWidget* parent,
                         int maxLines, qreal floor)
    : QWidget(parent)
    , m_text(text, lineSpacing, maxLines, floor)
    , m_color(color)
    , m_maxWidth(maxWidth)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAccessibleName(text.plainText());
}

void CentredText::setText(const StyledText& text)
{
    // The same runs again cost no new layout or repaint.
    if (text.runs() == m_text.text().runs())
        return;
    m_text.setText(text);
    setAccessibleName(text.plainText());
    updateGeometry();
    update();
}

int CentredText::lineCount() const
{
    m_text.layout(textWidth(width()));
    return m_text.lineCount();
}

qreal CentredText::textScale() const
{
    m_text.layout(textWidth(width()));
    return m_text.scale();
}

qreal CentredText::textWidth(int width) const
{
    // At least 1, so a widget without width still gives a valid line width.
    return std::max<qreal>(1, std::min<qreal>(width, m_maxWidth));
}

int CentredText::heightForWidth(int width) const
{
    return int(std::ceil(m_text.layout(textWidth(width))));
}

QSize CentredText::sizeHint() const
{
    // Rounded up so that a text on one line keeps its full width: 320.4 asks for 321.
    const int width = int(std::ceil(std::min<qreal>(m_text.text().width(), m_maxWidth)));
    return QSize(width, heightForWidth(width));
}

void CentredText::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal w = textWidth(width());
    m_text.layout(w);
    // In a widget 600 wide with a maximum of 400, the block starts at 100.
    m_text.draw(painter, QRectF((width() - w) / 2, 0, w, height()), m_color);
}
