/*
 * Connects a system item's readings to its screen. inputs gathers the subject, its usage and both
 * histories, SystemItemModel::make turns them into content, and the body shows it. The constructor
 * and refresh take this same path, so the first display and later ones follow the same rules.
 */
#include "Views/Detail/SystemItemDetail.h"

#include "System/SystemMonitor.h"
#include "Views/Detail/DetailBody.h"

SystemItemDetail::SystemItemDetail(const Needs& stores, const DetailTarget& target,
                                   const std::optional<AppUsage>& usage, DetailLayout layout, QWidget* parent)
    : DetailView(stores, target, usage, layout, parent)
{
    // inputs reads members that the base constructor has already set, so it can be called this
    // early.
    setBody(new DetailBody(stores.router, stores.preferences, SystemItemModel::make(inputs()), target.origin, layout,
                           false));
}

SystemItemModel::Inputs SystemItemDetail::inputs() const
{
    SystemItemModel::Inputs in;
    in.target = m_target;
    in.usage = m_usage;
    in.history = subjectHistory();
    in.machineHistory = m_stores.monitor.history();
    return in;
}

void SystemItemDetail::refresh()
{
    // The body is updated and not replaced, so the widget stays the same from one reading to the
    // next.
    if (m_body)
        m_body->set(SystemItemModel::make(inputs()), m_target.origin, m_layout);
}
