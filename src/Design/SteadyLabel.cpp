/*
 * Paints one line of text and remembers its width, rounded up to whole pixels, to tell whether a
 * new text concerns the layout. The font must be set before the first measurement, since advance()
 * reads it from the widget.
 */
#include "Design/SteadyLabel.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

SteadyLabel::SteadyLabel(const QString& text, const QFont& font, const QColor& ink, Qt::Alignment alignment,
                         QWidget* parent)
    : QWidget(parent)
    , m_text(text)
    , m_ink(ink)
    , m_alignment(alignment)
{
    setFont(font);
    m_width = advance(text);
    setAccessibleName(text);
}

int SteadyLabel::advance(const QString& text) const
{
    return int(std::ceil(QFontMetricsF(font()).horizontalAdvance(text)));
}

void SteadyLabel::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    setAccessibleName(text);
    const int width = advance(text);
    // Widths of 41.2 and 41.9 both round up to 42, so such a change skips the layout and only
    // repaints.
    if (width != m_width) {
        m_width = width;
        updateGeometry();
    }
    update();
}

QSize SteadyLabel::sizeHint() const
{
    return {m_width, QFontMetrics(font()).height()};
}

void SteadyLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(m_ink);
    painter.setFont(font());
    // Vertical flags are dropped, as they would conflict with the fixed centring below.
    const Qt::Alignment across = m_alignment & Qt::AlignHorizontal_Mask;
    painter.drawText(rect(), int(across | Qt::AlignVCenter) | Qt::TextSingleLine, m_text);
}
