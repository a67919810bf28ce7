/*
 * Keeps a segmented control of three pills in step with a sort order held in m_sort. A click
 * leaves m_sort alone and only emits the chosen key; the texts and arrows follow once the owner
 * calls setSort. label() rewrites every pill from m_sort, then refits the control.
 */
#include "Views/Live/SortPills.h"

#include "Design/Pressable.h"
#include "Design/SegmentedPills.h"

namespace {

// The position here is the pill's index: indexOf must give the same order, or a click would report
// another key than the one shown.
constexpr LiveList::SortKey keys[] = {LiveList::SortKey::name, LiveList::SortKey::cpu, LiveList::SortKey::memory};

int indexOf(LiveList::SortKey key)
{
    return key == LiveList::SortKey::name ? 0 : key == LiveList::SortKey::cpu ? 1 : 2;
}

} // namespace

SortPills::SortPills(LiveList::Sort sort, QWidget* parent)
    : QWidget(parent)
    , m_sort(sort)
    , m_pills(new SegmentedPills({LiveList::pillTitle(keys[0], sort), LiveList::pillTitle(keys[1], sort),
                                  LiveList::pillTitle(keys[2], sort)},
                                 indexOf(sort.key), SegmentedPillsStyle{SegmentedPillsStyle::Kind::segments, 32, 13.5, false, 14}, this))
{
    m_pills->setAccessibleName(QStringLiteral("Trier par"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(m_pills, &SegmentedPills::selectionChanged, this, [this](int index) { Q_EMIT chosen(keys[index]); });
    label();
}

void SortPills::setSort(LiveList::Sort sort)
{
    if (sort == m_sort)
        return;
    m_sort = sort;
    m_pills->setSelectedIndex(indexOf(sort.key));
    label();
}

void SortPills::label()
{
    for (int i = 0; i < 3; ++i) {
        const LiveList::SortKey key = keys[i];
        m_pills->setOption(i, LiveList::pillTitle(key, m_sort), LiveList::pillArrow(key, m_sort).value_or(QString()));
        Pressable* segment = m_pills->segment(i);
        segment->setToolTip(LiveList::pillHelp(key, key == m_sort.key));
        segment->setAccessibleName(LiveList::pillAccessibility(key, m_sort));
    }
    // No layout manages the pills, so they are resized by hand when their texts change, and
    // updateGeometry makes the parent's layout read sizeHint again.
    m_pills->resize(m_pills->sizeHint());
    updateGeometry();
}

QSize SortPills::sizeHint() const
{
    return m_pills->sizeHint();
}

void SortPills::resizeEvent(QResizeEvent*)
{
    m_pills->resize(m_pills->sizeHint());
}
