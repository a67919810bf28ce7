/*
 * Cuts the steps into rows of equal tiles for the width it is given, and keeps the widgets for as
 * long as that cut holds. The static functions work out columns, rows and tile style from numbers
 * alone; setSteps combines them into a Shape and compares it with the last one. The same shape
 * updates the tiles in place, another rebuilds every row.
 */
#include "Views/Lighten/DoneSection.h"

#include "Design/SectionTitle.h"
#include "Design/TextLabel.h"
#include "Design/Theme.h"
#include "Views/Lighten/DoneTile.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

// n tiles need n minimums and n - 1 gaps, so adding one gap to the width makes the division exact.
// With a minimum of 200 and a gap of 10, for example, a width of 620 gives 630 / 210 = 3. The
// result is at least 1, even with no steps, and rows relies on that to advance its loop.
int DoneSection::columns(qreal width, size_t steps)
{
    int n = int((width + spacing) / (tileMinimum + spacing));
    n = std::min(n, int(std::min<size_t>(steps, size_t(std::numeric_limits<int>::max()))));
    return n < 2 ? 1 : n;
}

std::vector<std::vector<LightenStep>> DoneSection::rows(const std::vector<LightenStep>& steps, qreal width)
{
    const size_t n = size_t(columns(width, steps.size()));
    std::vector<std::vector<LightenStep>> cut;
    // Five steps in three columns give rows of three and two; the min stops the last row at the
    // end of the list.
    for (size_t i = 0; i < steps.size(); i += n)
        cut.emplace_back(steps.begin() + long(i), steps.begin() + long(std::min(i + n, steps.size())));
    return cut;
}

// Judged by the row's own count, so a shorter last row, with its wider tiles, can be inline while
// the rows above are not. A count of 0 is treated as 1 to avoid dividing by zero.
bool DoneSection::isInline(qreal width, size_t count)
{
    const qreal n = qreal(std::max<size_t>(count, 1));
    return (width - spacing * (n - 1)) / n >= inlineWidth;
}

bool DoneSection::isReversible(const std::vector<LightenStep>& steps)
{
    return std::any_of(steps.begin(), steps.end(),
                       [](const LightenStep& step) { return step.state == LightenStep::State::done && step.bundleURL; });
}

DoneSection::DoneSection(LightenSession& session, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    m_reversible = TextLabel::make(QStringLiteral("Tout est réversible"), Theme::sans(13.5), Theme::inkSecondary);
    column->addWidget(new SectionTitle(QStringLiteral("Ce qui a été"), QStringLiteral("fait"), 20, m_reversible, this));
    m_grid = new QVBoxLayout;
    m_grid->setSpacing(int(spacing));
    column->addLayout(m_grid);
}

// The pointer holds only until setSteps next rebuilds the rows. An unknown id gives null.
DoneTile* DoneSection::tile(int32_t stepID) const
{
    for (const auto& row : m_tiles)
        for (DoneTile* tile : row)
            if (tile->step().id == stepID)
                return tile;
    return nullptr;
}

void DoneSection::setSteps(const std::vector<LightenStep>& steps, qreal width)
{
    m_reversible->setVisible(isReversible(steps));
    const auto cut = rows(steps, width);
    Shape shape;
    for (const auto& row : cut) {
        std::vector<int32_t> ids;
        for (const LightenStep& step : row)
            ids.push_back(step.id);
        shape.ids.push_back(std::move(ids));
        shape.inlineRows.push_back(isInline(width, row.size()));
    }
    // Equal shapes mean the same ids at the same places, so the indexes of the new cut are valid
    // in m_tiles.
    if (shape == m_shape) {
        for (size_t r = 0; r < cut.size(); ++r)
            for (size_t i = 0; i < cut[r].size(); ++i)
                m_tiles[r][i]->setStep(cut[r][i]);
        return;
    }
    for (QWidget* row : m_rowWidgets) {
        // Deletion waits for the event loop, so the old row is hidden now to leave its place to
        // the new ones.
        row->hide();
        row->deleteLater(); // a press may still be under way inside it
    }
    m_rowWidgets.clear();
    m_tiles.clear();
    m_shape = shape;
    for (size_t r = 0; r < cut.size(); ++r) {
        auto* rowWidget = new QWidget(this);
        auto* row = new QHBoxLayout(rowWidget);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(int(spacing));
        std::vector<DoneTile*> tiles;
        for (const LightenStep& step : cut[r]) {
            // The inline style is handed over when the tile is created, which is why Shape records
            // it: a change of style must rebuild.
            auto* tile = new DoneTile(step, shape.inlineRows[r], m_session, rowWidget);
            row->addWidget(tile, 1);
            tiles.push_back(tile);
        }
        m_grid->addWidget(rowWidget);
        rowWidget->show();
        m_rowWidgets.push_back(rowWidget);
        m_tiles.push_back(std::move(tiles));
    }
}
