#include "Views/Disk/FileList.h"

#include "Design/Theme.h"
#include "Views/Disk/FileRow.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>

#include <algorithm>

namespace {

constexpr int hairline = 1;

} // namespace

FileList::FileList(DiskStore& store, std::shared_ptr<const CleanCategory> category, bool enabled, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_category(std::move(category))
    , m_items(m_category->items)
    , m_enabled(enabled)
    , m_rows(m_items.size(), nullptr)
{
    if (!m_items.empty()) {
        // Every row gets the height of the tallest layout a row can take (a warning chip beside the
        // name), measured once on the first item, so a row's place never depends on rows not made.
        // The chip's height doesn't depend on its text.
        FileRow* first = makeRow(0);
        CleanItem warned = m_items.front();
        if (!warned.warning)
            warned.warning = QStringLiteral("M");
        FileRow probe(m_store, warned, m_category->symbol, m_enabled);
        m_rowHeight = std::max(first->sizeHint().height(), probe.sizeHint().height());
        first->setFixedHeight(m_rowHeight);
    }
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFixedHeight(sizeHint().height());
}

QSize FileList::sizeHint() const
{
    const int count = int(m_items.size());
    return {0, count == 0 ? 0 : count * m_rowHeight + (count - 1) * hairline};
}

QList<FileRow*> FileList::rows() const
{
    QList<FileRow*> made;
    for (FileRow* row : m_rows)
        if (row)
            made.append(row);
    return made;
}

void FileList::setRowsEnabled(bool enabled)
{
    m_enabled = enabled;
    for (FileRow* row : m_rows)
        if (row)
            row->setRowEnabled(enabled);
}

FileRow* FileList::makeRow(size_t index)
{
    auto* row = new FileRow(m_store, m_items[index], m_category->symbol, m_enabled, this);
    if (m_rowHeight > 0)
        row->setFixedHeight(m_rowHeight);
    row->setGeometry(0, int(index) * (m_rowHeight + hairline), width(), m_rowHeight);
    m_rows[index] = row;
    if (isVisible())
        row->show();
    return row;
}

QRect FileList::visibleArea() const
{
    if (!m_viewport)
        return rect();
    const QPoint origin = mapFrom(m_viewport, QPoint(0, 0));
    return QRect(origin, m_viewport->size()).intersected(rect());
}

void FileList::makeVisibleRows()
{
    if (m_items.empty() || m_rowHeight <= 0)
        return;
    QRect area = visibleArea();
    if (area.isEmpty())
        return;
    // A screenful above and below, so a wheel turn finds its rows made.
    area.adjust(0, -area.height(), 0, area.height());
    const int step = m_rowHeight + hairline;
    const size_t first = size_t(std::max(0, area.top() / step));
    const size_t last = std::min(m_items.size() - 1, size_t(std::max(0, area.bottom() / step)));
    for (size_t i = first; i <= last; ++i)
        if (!m_rows[i])
            makeRow(i);
}

void FileList::followScrollArea()
{
    if (m_viewport)
        return;
    for (QWidget* up = parentWidget(); up; up = up->parentWidget()) {
        auto* area = qobject_cast<QAbstractScrollArea*>(up);
        if (!area)
            continue;
        m_viewport = area->viewport();
        m_viewport->installEventFilter(this);
        connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, &FileList::makeVisibleRows);
        return;
    }
}

bool FileList::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_viewport && event->type() == QEvent::Resize)
        makeVisibleRows();
    return QWidget::eventFilter(watched, event);
}

void FileList::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    followScrollArea();
    makeVisibleRows();
}

void FileList::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    for (FileRow* row : m_rows)
        if (row)
            row->resize(width(), m_rowHeight);
    followScrollArea();
    makeVisibleRows();
}

void FileList::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const int step = m_rowHeight + hairline;
    if (step <= hairline)
        return;
    const QRect dirty = event->rect();
    const int first = std::max(1, dirty.top() / step);
    const int last = std::min(int(m_items.size()) - 1, dirty.bottom() / step + 1);
    for (int i = first; i <= last; ++i)
        painter.fillRect(QRect(0, i * step - hairline, width(), hairline), Theme::divider);
}
