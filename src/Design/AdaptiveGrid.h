#pragma once

#include <QLayout>

#include <vector>

// Cards in as many columns as fit, each at least `minimumColumn` wide, sharing the width equally;
// `spacing` between columns and between rows. A row is as tall as its tallest card (for its width),
// and every card of the row takes that height.
class AdaptiveGrid final : public QLayout {
    Q_OBJECT

public:
    AdaptiveGrid(int minimumColumn, int spacing, QWidget* parent = nullptr);
    ~AdaptiveGrid() override;

    // max(1, ⌊(width + spacing) / (minimumColumn + spacing)⌋).
    [[nodiscard]] static int columns(int width, int minimumColumn, int spacing);
    [[nodiscard]] int columnCount() const { return columns(m_width, m_minimum, m_spacing); }

    void addItem(QLayoutItem* item) override;
    [[nodiscard]] int count() const override;
    [[nodiscard]] QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    [[nodiscard]] Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    // Places the items in `rect` when `apply`; returns the height the rows take.
    int arrange(const QRect& rect, bool apply) const;

    std::vector<QLayoutItem*> m_items;
    int m_minimum;
    int m_spacing;
    int m_width = 0;
};
