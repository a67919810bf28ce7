/*
 * Keeps one child MeterCell per meter, in list order, and shares the bar's width between them.
 * setMeters hands new values to the existing cells, or rebuilds the list when the kinds differ,
 * and place sets the geometry. The dividers are painted from the cells' own positions, so they
 * follow whatever place decided.
 */
#include "Views/Home/MetersBar.h"

#include "Design/Theme.h"
#include "Views/Home/MeterCell.h"

#include <QPainter>

MetersBar::MetersBar(const std::vector<Meter>& meters, QWidget* parent)
    : GlassPanel(26, Theme::glass, true, parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMeters(meters);
}

void MetersBar::setMeters(const std::vector<Meter>& meters)
{
    bool sameKinds = meters.size() == m_cells.size();
    for (size_t i = 0; sameKinds && i < meters.size(); ++i)
        sameKinds = m_cells[i]->meter().kind == meters[i].kind;
    if (sameKinds) {
        for (size_t i = 0; i < meters.size(); ++i)
            m_cells[i]->setMeter(meters[i]);
        return;
    }
    // The kinds changed (rare): the cells follow the list's order again.
    std::vector<MeterCell*> cells;
    for (const Meter& meter : meters) {
        // A cell that is taken is nulled in the old list. A second meter of the same kind
        // therefore gets another cell, and what is left non-null matches no meter and is deleted
        // below.
        auto it = std::find_if(m_cells.begin(), m_cells.end(),
                               [&](MeterCell* cell) { return cell && cell->meter().kind == meter.kind; });
        if (it != m_cells.end()) {
            (*it)->setMeter(meter);
            cells.push_back(*it);
            *it = nullptr;
        } else {
            auto* cell = new MeterCell(meter, this);
            // A child added to a parent already on screen stays hidden until it is shown.
            cell->show();
            cells.push_back(cell);
        }
    }
    for (MeterCell* cell : m_cells)
        delete cell;
    m_cells = std::move(cells);
    place();
    updateGeometry();
    update();
}

QSize MetersBar::sizeHint() const
{
    return {720, MeterCell::cellHeight()};
}

void MetersBar::resizeEvent(QResizeEvent* event)
{
    GlassPanel::resizeEvent(event);
    place();
}

void MetersBar::place()
{
    const int n = int(m_cells.size());
    if (n == 0)
        return;
    const qreal cellWidth = (width() - (n - 1)) / qreal(n);
    for (int i = 0; i < n; ++i) {
        // Both edges are rounded from exact positions, which keeps one pixel free between
        // neighbours. At 720 wide with 4 cells of 179.25, the second runs from 180 to 360 and the
        // third starts at 361.
        const int left = int(std::round(i * (cellWidth + 1)));
        const int right = int(std::round(i * (cellWidth + 1) + cellWidth));
        m_cells[size_t(i)]->setGeometry(left, 0, right - left, height());
    }
}

void MetersBar::paintEvent(QPaintEvent* event)
{
    GlassPanel::paintEvent(event);
    QPainter painter(this);
    for (size_t i = 1; i < m_cells.size(); ++i)
        painter.fillRect(QRect(m_cells[i]->x() - 1, 0, 1, height()), Theme::divider);
}
