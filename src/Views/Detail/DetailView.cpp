/*
 * Keeps what the solutions views share: the stores, the subject, its latest usage and the layout.
 * The constructor builds no body, so a derived constructor has to call setBody itself; until then
 * body() is null.
 */
#include "Views/Detail/DetailView.h"

#include "Views/Detail/DetailBody.h"

#include <QVBoxLayout>

DetailView::DetailView(const Needs& stores, const DetailTarget& target, const std::optional<AppUsage>& usage,
                       DetailLayout layout, QWidget* parent)
    : QWidget(parent)
    , m_stores(stores)
    , m_target(target)
    , m_usage(usage)
    , m_layout(layout)
{
}

void DetailView::setBody(DetailBody* body)
{
    // Creating the layout on this widget installs it, and a widget takes one layout, hence a
    // single call.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(body);
    m_body = body;
}

std::vector<SystemMonitor::AppPoint> DetailView::subjectHistory() const
{
    const SystemMonitor& monitor = m_stores.monitor;
    if (const auto points = monitor.appHistory().constFind(m_target.key); points != monitor.appHistory().cend())
        return *points;
    return {};
}
