#include "Design/LazyRows.h"

#include "Design/Theme.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>
#include <QSet>

#include <algorithm>

LazyRows::LazyRows(int gap, Gap kind, Maker make, QWidget* parent)
    : QWidget(parent)
    , m_gap(gap)
    , m_kind(kind)
    , m_make(std::move(make))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFixedHeight(0);
}

QSize LazyRows::sizeHint() const
{
    const int count = int(m_slots.size());
    return {0, count == 0 || m_rowHeight <= 0 ? 0 : count * m_rowHeight + (count - 1) * m_gap};
}

void LazyRows::setRowHeight(int height)
{
    if (height == m_rowHeight)
        return;
    m_rowHeight = height;
    for (QWidget* row : m_slots)
        if (row)
            row->setFixedHeight(m_rowHeight);
    setFixedHeight(sizeHint().height());
    placeNearRows();
}

void LazyRows::setSlots(std::vector<QWidget*> slots)
{
    // The rows shown before that stay in the list may now lie far from the view: they are hidden
    // below unless placed again. The others are the caller's and are left alone.
    QSet<QWidget*> kept;
    for (QWidget* row : slots)
        if (row)
            kept.insert(row);
    std::erase_if(m_shown, [&kept](QWidget* row) { return !kept.contains(row); });
    m_slots = std::move(slots);
    setFixedHeight(sizeHint().height());
    placeNearRows();
}

std::vector<QWidget*> LazyRows::madeRows() const
{
    std::vector<QWidget*> made;
    for (QWidget* row : m_slots)
        if (row)
            made.push_back(row);
    return made;
}

QWidget* LazyRows::rowAt(size_t index)
{
    QWidget* row = m_slots[index];
    if (row)
        return row;
    row = m_make(index, m_scrolling);
    // A row made before the list is first shown would otherwise show with it, wherever it lies.
    row->setVisible(false);
    if (m_rowHeight > 0)
        row->setFixedHeight(m_rowHeight);
    row->setGeometry(0, int(index) * step(), width(), m_rowHeight);
    m_slots[index] = row;
    return row;
}

void LazyRows::place(size_t index)
{
    QWidget* row = rowAt(index);
    const QRect frame(0, int(index) * step(), width(), m_rowHeight);
    if (row->geometry() != frame)
        row->setGeometry(frame);
    if (row->isHidden())
        row->show();
}

QRect LazyRows::visibleArea() const
{
    if (!m_viewport)
        return rect();
    return QRect(mapFrom(m_viewport, QPoint(0, 0)), m_viewport->size());
}

void LazyRows::placeNearRows()
{
    // Inside a scroll area the rows near its view are made at once, shown or not, so that a list
    // made on a shown page has its first rows before the page's next turn of the event loop shows
    // it. Without one, the list waits to be shown: until then every row would count as near.
    followScrollArea();
    if ((!isVisible() && !m_viewport) || m_rowHeight <= 0)
        return;
    std::vector<QWidget*> shown;
    QRect area = visibleArea();
    // A screenful above and below, so a wheel turn finds its rows made.
    area.adjust(0, -area.height(), 0, area.height());
    area = area.intersected(rect());
    if (!area.isEmpty() && !m_slots.empty()) {
        const size_t first = size_t(std::max(0, area.top() / step()));
        const size_t last = std::min(m_slots.size() - 1, size_t(std::max(0, area.bottom() / step())));
        for (size_t i = first; i <= last; ++i) {
            place(i);
            shown.push_back(m_slots[i]);
        }
    }
    for (QWidget* row : m_shown)
        if (std::find(shown.begin(), shown.end(), row) == shown.end())
            row->hide();
    m_shown = std::move(shown);
}

void LazyRows::followScrollArea()
{
    if (m_viewport)
        return;
    for (QWidget* up = parentWidget(); up; up = up->parentWidget()) {
        auto* area = qobject_cast<QAbstractScrollArea*>(up);
        if (!area)
            continue;
        m_viewport = area->viewport();
        m_viewport->installEventFilter(this);
        connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, &LazyRows::scrolled);
        return;
    }
}

void LazyRows::scrolled()
{
    m_scrolling = true;
    placeNearRows();
    m_scrolling = false;
}

bool LazyRows::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_viewport && event->type() == QEvent::Resize)
        scrolled();
    return QWidget::eventFilter(watched, event);
}

void LazyRows::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    followScrollArea();
    placeNearRows();
}

void LazyRows::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    followScrollArea();
    placeNearRows();
}

// The page's layout moves the list when what lies above it changes: other rows come near the view.
void LazyRows::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    placeNearRows();
}

void LazyRows::paintEvent(QPaintEvent* event)
{
    if (m_kind != Gap::hairline || m_gap <= 0 || m_rowHeight <= 0)
        return;
    QPainter painter(this);
    const QRect dirty = event->rect();
    const int first = std::max(1, dirty.top() / step());
    const int last = std::min(int(m_slots.size()) - 1, dirty.bottom() / step() + 1);
    for (int i = first; i <= last; ++i)
        painter.fillRect(QRect(0, i * step() - m_gap, width(), m_gap), Theme::divider);
}
