/*
 * Shows one widget at the top of a column and keeps it matched to the router's subject. Snapshots,
 * subject changes and resizes all lead to refresh, which works out the wanted Shown value and the
 * subject's usage afresh. If that value equals m_shown, the present view only receives new
 * readings; otherwise the old widget is dropped and another one built.
 */
#include "Views/Detail/AppDetailView.h"

#include "Stores/BackgroundPauser.h"
#include "Stores/Router.h"
#include "Design/ScrollColumn.h"
#include "System/AppHistoryKey.h"
#include "System/SystemMonitor.h"
#include "Views/Detail/AppSolutions.h"
#include "Design/BackPill.h"
#include "Views/Detail/DetailBackPill.h"
#include "Views/Detail/BackgroundTaskDetail.h"
#include "Views/Detail/SystemItemDetail.h"

#include <QVBoxLayout>

AppDetailView::Shown AppDetailView::shownFor(const std::optional<DetailTarget>& target)
{
    if (!target)
        return Shown::backOnly;
    switch (target->kind) {
    case AppUsage::Kind::app: return Shown::app;
    case AppUsage::Kind::background:
        // A background subject gets the task view only if its name is among those that can be
        // paused.
        return BackgroundPauser::pausable().contains(target->name) ? Shown::task : Shown::systemItem;
    case AppUsage::Kind::system: return Shown::systemItem;
    }
    return Shown::backOnly;
}

std::optional<AppUsage> AppDetailView::usageFor(const std::optional<DetailTarget>& target,
                                               const std::optional<SystemSnapshot>& snapshot)
{
    if (!target || !snapshot)
        return std::nullopt;
    for (const AppUsage& row : snapshot->apps)
        if (appHistoryKey(row) == target->key)
            return row;
    // A subject without a row is not an error: its view is still built or updated, with an empty
    // usage.
    return std::nullopt;
}

AppDetailView::AppDetailView(const DetailView::Needs& stores, QWidget* parent)
    : QWidget(parent)
    , m_stores(stores)
    , m_column(ScrollColumn::fill(this, 10, 16))
{
    // The stretch stays last, as widgets are inserted at index 0, and takes up the free height
    // below them.
    m_column->addStretch(1);
    connect(&m_stores.monitor, &SystemMonitor::snapshotChanged, this, &AppDetailView::refresh);
    connect(&m_stores.router, &Router::detailChanged, this, &AppDetailView::refresh);
    refresh();
}

void AppDetailView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    refresh();
}

void AppDetailView::refresh()
{
    const std::optional<DetailTarget>& target = m_stores.router.detail();
    const Shown shown = shownFor(target);
    const std::optional<AppUsage> usage = usageFor(target, m_stores.monitor.snapshot());
    const DetailLayout layout = detailLayout();
    // m_shown starts as backOnly, so without m_built a first call with no subject would return
    // here and never create the home pill.
    if (m_built && shown == m_shown) {
        // A view exists only for a Shown value that shownFor gives to a set target, so the
        // dereference holds.
        if (m_view)
            m_view->setReading(*target, usage, layout);
        return;
    }
    m_built = true;
    m_shown = shown;
    for (QWidget* old : {static_cast<QWidget*>(m_view), static_cast<QWidget*>(m_homePill)}) {
        if (!old)
            continue;
        old->hide();
        // Leaving the parent takes the old widget out of the column now, while its deletion waits
        // for the event loop.
        old->setParent(nullptr);
        old->deleteLater();
    }
    m_view = nullptr;
    m_homePill = nullptr;
    switch (shown) {
    case Shown::backOnly:
        m_homePill = new BackPill(detailBackPill, screenTitle(Screen::home));
        connect(m_homePill, &QAbstractButton::clicked, this, [this] { m_stores.router.setScreen(Screen::home); });
        m_column->insertWidget(0, m_homePill, 0, Qt::AlignLeft);
        break;
    case Shown::app: m_view = new AppSolutions(m_stores, *target, usage, layout); break;
    case Shown::task: m_view = new BackgroundTaskDetail(m_stores, *target, usage, layout); break;
    case Shown::systemItem: m_view = new SystemItemDetail(m_stores, *target, usage, layout); break;
    }
    if (m_view)
        m_column->insertWidget(0, m_view);
}
