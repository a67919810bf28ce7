/*
 * Shows the categories of a disk report as rows of tiles under a title row. setReport stores a
 * report, then rebuildTiles filters its categories, cuts them into rows for the current width and
 * creates the tiles; a resize takes the same path. The title row follows the store's signals
 * instead: rebuildTitle replaces it when its wording changes, while refreshTrailing only rewrites
 * its right end. The layout rules are static and work from their arguments alone.
 */
#include "Views/Disk/FreeableSection.h"

#include "Stores/DiskStore.h"
#include "Core/Format.h"
#include "Design/Overhang.h"
#include "Design/SectionTitle.h"
#include "Design/Theme.h"
#include "Views/Disk/CategoryTile.h"
#include "Views/Lighten/Spinner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

FreeableSection::FreeableSection(DiskStore& store, Router& router, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_router(router)
    , m_column(new QVBoxLayout(this))
{
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(10);
    // The tiles' shadows fall past the section's edges.
    setProperty(Overhang::passThrough, true);
    // Runs before the connections, so the spinner and label that refreshTrailing writes to exist
    // when a signal arrives.
    rebuildTitle();
    connect(&m_store, &DiskStore::isScanningChanged, this, &FreeableSection::refreshTrailing);
    connect(&m_store, &DiskStore::selectionChanged, this, &FreeableSection::refreshTrailing);
    connect(&m_store, &DiskStore::lastFreedChanged, this, &FreeableSection::rebuildTitle);
}

int FreeableSection::tilesPerRow(qreal width)
{
    // A row of n tiles has n - 1 gaps, so one gap is added before dividing by the step: 534 gives
    // 546 / 182 = 3, while 533 gives 2. The floor of 1 also keeps the loop in rows advancing when
    // the width is 0.
    return std::max(1, int((width + gap) / tileStep));
}

bool FreeableSection::isInline(int tilesInRow, qreal width)
{
    const int n = std::max(1, tilesInRow);
    // What each tile gets once the gaps are taken out: two tiles in 892 get (892 - 12) / 2 = 440
    // and qualify, three get about 289 and do not.
    return (width - gap * (n - 1)) / n >= inlineWidth;
}

std::vector<std::vector<CleanCategory>> FreeableSection::rows(const std::vector<CleanCategory>& categories, qreal width)
{
    const size_t perRow = size_t(tilesPerRow(width));
    std::vector<std::vector<CleanCategory>> cut;
    // The last row takes what is left: five categories at three per row give rows of three and
    // two. An empty list gives no rows.
    for (size_t i = 0; i < categories.size(); i += perRow)
        cut.emplace_back(categories.begin() + qsizetype(i), categories.begin() + qsizetype(std::min(categories.size(), i + perRow)));
    return cut;
}

QString FreeableSection::plainTitle(bool cleaned)
{
    return cleaned ? QStringLiteral("Ce que Sorvel peut encore") : QStringLiteral("Ce que Sorvel peut");
}

QString FreeableSection::trailingText() const
{
    return m_store.isScanning() ? QStringLiteral("Analyse…")
                                : QStringLiteral("Sélection : ") + Format::disk(m_store.selectedTotal());
}

void FreeableSection::setReport(const DiskReport& report)
{
    m_report = report;
    // tilesPerRow is at least 1, so 0 cannot match it and rebuildTiles cannot return early. New
    // figures need new tiles even when the arrangement stays the same.
    m_builtPerRow = 0;
    rebuildTiles();
}

void FreeableSection::rebuildTitle()
{
    const bool cleaned = m_store.lastFreed().has_value();
    if (m_title && cleaned == m_titleCleaned)
        return;
    m_titleCleaned = cleaned;
    if (m_title) {
        m_column->removeWidget(m_title);
        // deleteLater keeps the old title alive until control returns to the event loop, so it is
        // hidden at once.
        m_title->hide();
        m_title->deleteLater();
    }
    m_trailing = new QWidget;
    auto* row = new QHBoxLayout(m_trailing);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_spinner = new Spinner(Theme::inkSecondary, 14, m_trailing);
    row->addWidget(m_spinner);
    m_trailingText = new QLabel(m_trailing);
    m_trailingText->setTextFormat(Qt::RichText);
    m_trailingText->setObjectName(QStringLiteral("selection"));
    row->addWidget(m_trailingText);
    m_title = new SectionTitle(plainTitle(cleaned), QStringLiteral("libérer"), 20, m_trailing, this);
    // Index 0 keeps the title above the grid, which may already be in the column.
    m_column->insertWidget(0, m_title);
    refreshTrailing();
}

void FreeableSection::refreshTrailing()
{
    if (!m_trailingText)
        return;
    const bool scanning = m_store.isScanning();
    m_spinner->setVisible(scanning);
    if (scanning) {
        m_trailingText->setFont(Theme::sans(14));
        m_trailingText->setText(QStringLiteral("<span style=\"color:%1\">Analyse…</span>").arg(Theme::inkSecondary.name()));
    } else {
        m_trailingText->setFont(Theme::numberFont(14));
        m_trailingText->setText(QStringLiteral("<span style=\"color:%1\">Sélection : </span><span style=\"color:%2;font-weight:600\">%3</span>")
                                    .arg(Theme::inkTertiary.name(), Theme::ink.name(), Format::disk(m_store.selectedTotal()).toHtmlEscaped()));
    }
    // The label's text is HTML, so the accessible name takes the plain wording.
    m_trailingText->setAccessibleName(trailingText());
    m_trailing->adjustSize();
    m_title->updateGeometry();
    m_title->update();
}

void FreeableSection::resizeEvent(QResizeEvent*)
{
    rebuildTiles();
}

void FreeableSection::rebuildTiles()
{
    const qreal w = width();
    const std::vector<std::vector<CleanCategory>> cut = rows(visibleCategories(m_report), w);
    std::vector<bool> inlines;
    for (const auto& row : cut)
        inlines.push_back(isInline(int(row.size()), w));
    // Most size changes alter nothing here: five categories at 534 or at 700 both give rows of
    // three and two, neither inline, and the tiles are kept.
    if (m_grid && m_builtPerRow == tilesPerRow(w) && inlines == m_builtInline)
        return;
    m_builtPerRow = tilesPerRow(w);
    m_builtInline = inlines;
    // The listed tiles are children of the old grid and die with it, so pointers taken from
    // tiles() do not outlast a rebuild.
    m_tiles.clear();
    if (m_grid) {
        m_column->removeWidget(m_grid);
        m_grid->hide();
        m_grid->deleteLater();
    }
    m_grid = new QWidget(this);
    auto* stack = new QVBoxLayout(m_grid);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(gap);
    for (size_t r = 0; r < cut.size(); ++r) {
        auto* row = new QHBoxLayout;
        row->setSpacing(gap);
        for (const CleanCategory& category : cut[r]) {
            auto* tile = new CategoryTile(m_store, m_router, category, inlines[r], m_grid);
            // Equal stretch shares the row evenly, so a short last row has wider tiles, which may
            // then pass the inline width.
            row->addWidget(tile, 1);
            m_tiles.append(tile);
        }
        stack->addLayout(row);
    }
    m_column->addWidget(m_grid);
    m_grid->show();
}

std::vector<CleanCategory> FreeableSection::visibleCategories(const DiskReport& report)
{
    std::vector<CleanCategory> kept;
    for (const CleanCategory& category : report.categories)
        if (category.accessDenied || category.totalSize() > 0)
            kept.push_back(category);
    return kept;
}
