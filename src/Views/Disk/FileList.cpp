#include "Views/Disk/FileList.h"

#include "Views/Disk/FileRow.h"

#include <algorithm>

namespace {

constexpr int hairline = 1;

} // namespace

FileList::FileList(DiskStore& store, std::shared_ptr<const CleanCategory> category, bool enabled, QWidget* parent)
    : LazyRows(hairline, Gap::hairline,
               [this](size_t index, bool) -> QWidget* {
                   return new FileRow(m_store, m_items[index], m_category->symbol, m_enabled, this);
               },
               parent)
    , m_store(store)
    , m_category(std::move(category))
    , m_items(m_category->items)
    , m_enabled(enabled)
{
    setSlots(std::vector<QWidget*>(m_items.size(), nullptr));
    if (m_items.empty())
        return;
    // Every row gets the height of the tallest layout a row can take (a warning chip beside the
    // name), measured once on the first item, so a row's place never depends on rows not made.
    // The chip's height doesn't depend on its text.
    QWidget* first = rowAt(0);
    CleanItem warned = m_items.front();
    if (!warned.warning)
        warned.warning = QStringLiteral("M");
    FileRow probe(m_store, warned, m_category->symbol, m_enabled);
    setRowHeight(std::max(first->sizeHint().height(), probe.sizeHint().height()));
}

QList<FileRow*> FileList::rows() const
{
    QList<FileRow*> made;
    for (QWidget* row : madeRows())
        made.append(static_cast<FileRow*>(row));
    return made;
}

void FileList::setRowsEnabled(bool enabled)
{
    m_enabled = enabled;
    for (QWidget* row : madeRows())
        static_cast<FileRow*>(row)->setRowEnabled(enabled);
}
