/*
 * Lays items out in rows, with a column count that follows the width. arrange() does the row
 * computation for both measuring and placing, so heightForWidth() and setGeometry() agree.
 * setGeometry() also remembers the width, which sizeHint() then measures with.
 */
#include "Design/AdaptiveGrid.h"

#include <QWidget>

#include <algorithm>

AdaptiveGrid::AdaptiveGrid(int minimumColumn, int spacing, QWidget* parent)
    : QLayout(parent)
    , m_minimum(minimumColumn)
    , m_spacing(spacing)
{
    setContentsMargins(0, 0, 0, 0);
}

AdaptiveGrid::~AdaptiveGrid()
{
    // QLayout leaves stored items to the subclass, so they are deleted here.
    for (QLayoutItem* item : m_items)
        delete item;
}

int AdaptiveGrid::columns(int width, int minimumColumn, int spacing)
{
    // Each column brings one spacing except the last, hence the spacing added to the width: 620
    // wide with columns of 200 and spacing 10 gives 630 / 210 = 3.
    return std::max(1, (width + spacing) / (minimumColumn + spacing));
}

void AdaptiveGrid::addItem(QLayoutItem* item)
{
    m_items.push_back(item);
    invalidate();
}

int AdaptiveGrid::count() const
{
    return int(m_items.size());
}

QLayoutItem* AdaptiveGrid::itemAt(int index) const
{
    // Qt walks a layout by index until it gets null, so an index past the end must return null.
    return index >= 0 && index < count() ? m_items[size_t(index)] : nullptr;
}

QLayoutItem* AdaptiveGrid::takeAt(int index)
{
    if (index < 0 || index >= count())
        return nullptr;
    QLayoutItem* item = m_items[size_t(index)];
    m_items.erase(m_items.begin() + index);
    invalidate();
    return item;
}

int AdaptiveGrid::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

QSize AdaptiveGrid::sizeHint() const
{
    // Before the first setGeometry() m_width is 0, and the hint is measured at one minimum column.
    const int width = std::max(m_width, m_minimum);
    return {width, heightForWidth(width)};
}

QSize AdaptiveGrid::minimumSize() const
{
    return {m_minimum, 0};
}

void AdaptiveGrid::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    m_width = rect.width();
    arrange(rect, true);
}

int AdaptiveGrid::arrange(const QRect& rect, bool apply) const
{
    std::vector<QLayoutItem*> shown;
    // Items with a hidden widget count as empty; skipping them lets the other cards close up.
    std::copy_if(m_items.begin(), m_items.end(), std::back_inserter(shown),
                 [](QLayoutItem* item) { return !item->isEmpty(); });
    if (shown.empty())
        return 0;
    const int cols = columns(rect.width(), m_minimum, m_spacing);
    // The width shared out; the last pixels left by the division go to the first columns.
    const int free = std::max(0, rect.width() - m_spacing * (cols - 1));
    // Multiplying before dividing keeps rounding from adding up: 302 free pixels over 3 columns
    // give widths of 100, 101 and 101, with none lost.
    const auto left = [&](int column) { return rect.x() + column * m_spacing + free * column / cols; };
    int y = rect.y();
    for (size_t first = 0; first < shown.size(); first += size_t(cols)) {
        const size_t end = std::min(shown.size(), first + size_t(cols));
        int height = 0;
        for (size_t i = first; i < end; ++i) {
            const int column = int(i - first);
            // left(column + 1) lies one spacing past this card's right edge, for the last column
            // too.
            const int width = left(column + 1) - m_spacing - left(column);
            QLayoutItem* item = shown[i];
            const int wanted = item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
            height = std::max({height, wanted, item->minimumSize().height()});
        }
        if (apply) {
            for (size_t i = first; i < end; ++i) {
                const int column = int(i - first);
                shown[i]->setGeometry(QRect(left(column), y, left(column + 1) - m_spacing - left(column), height));
            }
        }
        y += height + m_spacing;
    }
    // Every row added a spacing below itself, so the last one is taken off.
    return y - m_spacing - rect.y();
}
