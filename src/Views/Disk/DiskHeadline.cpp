/*
 * Lets a layout size a wrapped text by the width it gives. heightForWidth() and paintEvent() wrap
 * to the same clamped width, so the height asked for matches the lines drawn.
 */
#include "Views/Disk/DiskHeadline.h"

#include <QPainter>

#include <cmath>

DiskHeadline::DiskHeadline(const StyledText& text, const QColor& color, qreal lineSpacing, qreal maxWidth, QWidget* parent)
    : QWidget(parent)
    , m_text(text, lineSpacing)
    , m_color(color)
    , m_maxWidth(maxWidth)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAccessibleName(text.plainText());
}

void DiskHeadline::setText(const StyledText& text)
{
    if (text.runs() == m_text.text().runs())
        return;
    m_text.setText(text);
    setAccessibleName(text.plainText());
    updateGeometry();
    update();
}

// Keeps the width between 1 and the maximum: with a maximum of 540, a width of 800 gives 540 and 0
// gives 1.
qreal DiskHeadline::textWidth(int width) const
{
    return std::max<qreal>(1, std::min<qreal>(width, m_maxWidth));
}

int DiskHeadline::heightForWidth(int width) const
{
    return int(std::ceil(m_text.layout(textWidth(width))));
}

QSize DiskHeadline::sizeHint() const
{
    const int width = int(std::ceil(std::min<qreal>(m_text.text().width(), m_maxWidth)));
    return QSize(width, heightForWidth(width));
}

void DiskHeadline::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal w = textWidth(width());
    // Wrapped again before drawing, as the last height query may have been for another width.
    m_text.layout(w);
    m_text.draw(painter, QRectF((width() - w) / 2, 0, w, height()), m_color);
}
