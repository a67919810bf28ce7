#pragma once

#include "System/DiskReport.h"

#include <QWidget>

#include <vector>

class CategoryTile;
class DiskStore;
class QGridLayout;
class QLabel;
class QVBoxLayout;
class Router;
class SectionTitle;
class Spinner;

// The disk screen's cleanable categories: a title row with the selected total (or the scan under
// way) and the visible categories as tiles, as many per row as the width holds, each row sharing
// its width and as tall as its tallest tile.
class FreeableSection final : public QWidget {
    Q_OBJECT

public:
    static constexpr int gap = 12;
    static constexpr int tileStep = 182;
    static constexpr int inlineWidth = 440;

    FreeableSection(DiskStore& store, Router& router, QWidget* parent = nullptr);

    void setReport(const DiskReport& report);
    [[nodiscard]] QList<CategoryTile*> tiles() const { return m_tiles; }
    [[nodiscard]] SectionTitle* title() const { return m_title; }
    // The title row's right end as words: "Analyse…" or "Sélection : " and the total.
    [[nodiscard]] QString trailingText() const;

    // The pure rules of the section.
    // The categories the section shows: those with something in them, or that could not be read.
    [[nodiscard]] static std::vector<CleanCategory> visibleCategories(const DiskReport& report);
    [[nodiscard]] static int tilesPerRow(qreal width);
    [[nodiscard]] static bool isInline(int tilesInRow, qreal width);
    [[nodiscard]] static std::vector<std::vector<CleanCategory>> rows(const std::vector<CleanCategory>& categories, qreal width);
    [[nodiscard]] static QString plainTitle(bool cleaned);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuildTiles();
    void rebuildTitle();
    void refreshTrailing();

    DiskStore& m_store;
    Router& m_router;
    DiskReport m_report;
    QVBoxLayout* m_column;
    SectionTitle* m_title = nullptr;
    QWidget* m_trailing = nullptr;
    Spinner* m_spinner = nullptr;
    QLabel* m_trailingText = nullptr;
    QWidget* m_grid = nullptr;
    QList<CategoryTile*> m_tiles;
    int m_builtPerRow = 0;
    std::vector<bool> m_builtInline;
    bool m_titleCleaned = false;
};
