/*
 * Lays out and paints a fixed-size row of upright capsules. The width depends on the count alone,
 * so moving the current page needs a repaint but no new layout.
 */
#include "Design/PagePills.h"

#include "Design/ContinuousShape.h"
#include "Design/Theme.h"

#include <QPainter>

#include <algorithm>

namespace {

constexpr qreal pillWidth = 10;
constexpr qreal spacing = 6;
constexpr qreal currentHeight = 26;
constexpr qreal otherHeight = 18;
constexpr QColor otherFill = Theme::srgb(0xD6D6DE);

} // namespace

PagePills::PagePills(int count, int current, QWidget* parent)
    : QWidget(parent), m_count(std::max(0, count)), m_current(current)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// The index is not clamped: one outside the row leaves every pill short and light.
void PagePills::setCurrent(int current)
{
    if (current == m_current)
        return;
    m_current = current;
    update();
}

QRectF PagePills::pillRect(int index) const
{
    const qreal h = index == m_current ? currentHeight : otherHeight;
    // In a 26 pt row, pill 2 starts at x = 32; a short one sits at y = 4.
    return {index * (pillWidth + spacing), (height() - h) / 2, pillWidth, h};
}

QSize PagePills::sizeHint() const
{
    // No gap follows the last pill: three take 30 + 12 = 42.
    const qreal width = m_count * pillWidth + std::max(0, m_count - 1) * spacing;
    return {int(width), int(currentHeight)};
}

void PagePills::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < m_count; ++i)
        painter.fillPath(ContinuousShape::capsule(pillRect(i)), i == m_current ? Theme::ink : otherFill);
}
