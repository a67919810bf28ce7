/*
 * Breaks items into rows by the widths stored with them, then places each at its size hint. One
 * routine does both the measuring and the placing, so the height promised for a width is the
 * height the rows take when the geometry is set. Setting the geometry also records the usable
 * width, from which the current rows are worked out again on request.
 */
#include "Design/FlowLayout.h"

#include <QWidget>
#include <QWidgetItem>

#include <algorithm>
#include <cmath>
#include <numeric>

FlowLayout::FlowLayout(double spacing, QWidget* parent)
    : QLayout(parent)
    , m_spacing(spacing)
{
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    // The layout owns its items, so they are deleted here; deleting a QWidgetItem leaves its
    // widget alive, since that belongs to its parent widget.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void FlowLayout::addWidget(QWidget* widget, double itemWidth)
{
    addChildWidget(widget);
    m_entries.push_back({new QWidgetItem(widget), itemWidth});
    invalidate();
}

void FlowLayout::addItem(QLayoutItem* item)
{
    // The width is read once, here: a size hint that changes later moves the placing but not the
    // row breaks.
    m_entries.push_back({item, double(item->sizeHint().width())});
    invalidate();
}

double FlowLayout::itemWidth(int index) const
{
    return index >= 0 && index < int(m_entries.size()) ? m_entries[size_t(index)].width : 0;
}

int FlowLayout::count() const
{
    return int(m_entries.size());
}

QLayoutItem* FlowLayout::itemAt(int index) const
{
    return index >= 0 && index < count() ? m_entries[size_t(index)].item : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= count())
        return nullptr;
    QLayoutItem* item = m_entries[size_t(index)].item;
    m_entries.erase(m_entries.begin() + index);
    invalidate();
    return item;
}

Qt::Orientations FlowLayout::expandingDirections() const
{
    return Qt::Horizontal; // the flow takes all the width it is offered
}

std::vector<std::vector<int>> FlowLayout::rowsFor(double width) const
{
    std::vector<int> indices(m_entries.size());
    std::iota(indices.begin(), indices.end(), 0);
    return rows(indices, width, m_spacing, [this](int index) { return m_entries[size_t(index)].width; });
}

std::vector<std::vector<int>> FlowLayout::currentRows() const
{
    return rowsFor(m_availableWidth);
}

int FlowLayout::arrange(const QRect& rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    double y = area.top();
    bool first = true;
    for (const std::vector<int>& row : rowsFor(area.width())) {
        // Without items there is still one empty row, which must add neither height nor a gap.
        if (row.empty())
            continue;
        int rowHeight = 0;
        for (int index : row)
            rowHeight = std::max(rowHeight, m_entries[size_t(index)].item->sizeHint().height());
        if (!first)
            y += m_spacing;
        first = false;
        double x = area.left();
        for (int index : row) {
            QLayoutItem* item = m_entries[size_t(index)].item;
            const QSize size = item->sizeHint();
            if (apply) {
                // In a row 30 high, an item 20 high starts 5 below the row's top.
                const double top = y + (rowHeight - size.height()) / 2.0;
                // Only the final position is rounded; x and y stay fractional, so a fractional
                // spacing does not build up an error along the row.
                item->setGeometry(QRect(QPoint(int(std::lround(x)), int(std::lround(top))), size));
            }
            // Advances by the real width, not the stored one, so a row may end short of or past
            // the width it was broken for.
            x += size.width() + m_spacing;
        }
        y += rowHeight;
    }
    const QMargins margins = contentsMargins();
    return int(std::ceil(y - area.top())) + margins.top() + margins.bottom();
}

int FlowLayout::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

QSize FlowLayout::sizeHint() const
{
    // Before any width is known the flow is one row.
    double width = 0;
    for (size_t i = 0; i < m_entries.size(); ++i)
        width += m_entries[i].item->sizeHint().width() + (i > 0 ? m_spacing : 0);
    const QMargins margins = contentsMargins();
    // A zero width makes the row rule return everything in one row, so this is the height of the
    // tallest item plus margins.
    return {int(std::ceil(width)) + margins.left() + margins.right(), arrange(QRect(0, 0, 0, 0), false)};
}

QSize FlowLayout::minimumSize() const
{
    const QMargins margins = contentsMargins();
    // Only the margins are required, so a parent can narrow the layout freely and let the rows
    // wrap.
    return {margins.left() + margins.right(), margins.top() + margins.bottom()};
}

void FlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    // Must be the same margin-free width that arranging uses, or the reported rows would differ
    // from those on screen.
    m_availableWidth = rect.marginsRemoved(contentsMargins()).width();
    arrange(rect, true);
}
