#include "Views/Detail/SystemItemDetail.h"

#include "System/SystemMonitor.h"
#include "Views/Detail/DetailBody.h"

#include <QVBoxLayout>

SystemItemDetail::SystemItemDetail(const Stores& stores, const DetailTarget& target,
                                   const std::optional<AppUsage>& usage, DetailLayout layout, QWidget* parent)
    : DetailView(parent)
    , m_stores(stores)
{
    m_target = target;
    m_usage = usage;
    m_layout = layout;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_body = new DetailBody(stores.router, stores.preferences, SystemItemModel::make(inputs()), target.origin, layout,
                            false);
    column->addWidget(m_body);
}

SystemItemModel::Inputs SystemItemDetail::inputs() const
{
    SystemItemModel::Inputs in;
    in.target = m_target;
    in.usage = m_usage;
    const SystemMonitor& monitor = m_stores.monitor;
    if (const auto points = monitor.appHistory().constFind(m_target.key); points != monitor.appHistory().cend())
        in.history = *points;
    in.machineHistory = monitor.history();
    return in;
}

void SystemItemDetail::refresh()
{
    if (m_body)
        m_body->set(SystemItemModel::make(inputs()), m_target.origin, m_layout);
}
