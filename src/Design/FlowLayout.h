#pragma once

#include <QLayout>

#include <vector>

// Lays small items (chips) left to right and wraps them onto further rows, like words in a
// paragraph. Rows break on the widths the caller reckons for its items (text widths plus the chip's
// fixed parts), not on measures of the widgets; each widget is then placed at its own ideal size,
// centred in its row, rows and items `spacing` apart. An item wider than the layout gets a row of
// its own and overflows. Until it is given a width, everything stands in one row.
class FlowLayout final : public QLayout {
    Q_OBJECT

public:
    explicit FlowLayout(double spacing, QWidget* parent = nullptr);
    ~FlowLayout() override;

    // The greedy row-breaking rule. A width not above zero gives one row of every item; the
    // result always holds at least one row (an empty one when there are no items).
    template <typename Item, typename WidthOf>
    [[nodiscard]] static std::vector<std::vector<Item>> rows(const std::vector<Item>& items, double width,
                                                             double spacing, WidthOf itemWidth);

    void addWidget(QWidget* widget, double itemWidth);
    [[nodiscard]] double itemWidth(int index) const;
    [[nodiscard]] double flowSpacing() const { return m_spacing; }
    // The rows as item indices, for the width last given to the layout.
    [[nodiscard]] std::vector<std::vector<int>> currentRows() const;

    void addItem(QLayoutItem* item) override; // reckoned at its size hint's width
    [[nodiscard]] int count() const override;
    [[nodiscard]] QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    [[nodiscard]] Qt::Orientations expandingDirections() const override;
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    struct Entry {
        QLayoutItem* item;
        double width;
    };

    [[nodiscard]] std::vector<std::vector<int>> rowsFor(double width) const;
    // Places the items in `rect` when `apply`; returns the height the rows take.
    int arrange(const QRect& rect, bool apply) const;

    std::vector<Entry> m_entries;
    double m_spacing;
    double m_availableWidth = 0;
};

template <typename Item, typename WidthOf>
std::vector<std::vector<Item>> FlowLayout::rows(const std::vector<Item>& items, double width, double spacing,
                                                WidthOf itemWidth)
{
    if (width <= 0)
        return {items};
    std::vector<std::vector<Item>> result(1);
    double x = 0;
    for (const Item& item : items) {
        const double w = itemWidth(item);
        const double needed = result.back().empty() ? w : x + spacing + w;
        if (needed > width && !result.back().empty()) {
            result.push_back({item});
            x = w;
        } else {
            result.back().push_back(item);
            x = needed;
        }
    }
    return result;
}
