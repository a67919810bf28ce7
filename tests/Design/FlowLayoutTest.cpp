/*
 * Checks how items are broken into rows, first as plain numbers through the static
 * FlowLayout::rows, then with real widgets in a laid-out view. The widths given to addWidget
 * decide the breaks, while the widgets' own sizes decide the geometry. Both paths use a spacing of
 * 8, and the widget tests call activate() so that positions are up to date before they are read.
 */
#include "Design/FlowLayout.h"
#include "Design/Theme.h"
#include "PixelProbe.h"
#include "WidgetPictures.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace {

using Rows = std::vector<std::vector<double>>;

// Each item is its own width here, so the measuring function returns its argument and the
// resulting rows can be compared directly with lists of widths.
Rows flow(const std::vector<double>& widths, double width, double spacing = 8)
{
    return FlowLayout::rows(widths, width, spacing, [](double w) { return w; });
}

TEST(FlowLayoutTest, BreaksARowOnlyWhenTheNextItemWouldPassTheWidth)
{
    struct Row {
        const char* name;
        std::vector<double> widths;
        double width;
        Rows expected;
    };
    // Spacing counts between items only: 150 + 8 + 142 = 300 still fits, while 100 + 8 + 100 + 8 +
    // 100 = 316 passes 300 and moves the third item down. A width of zero or less means no
    // breaking at all, and an empty list still gives one empty row.
    const Row rows[] = {
        {"third item passes", {100, 100, 100}, 300, {{100, 100}, {100}}},
        {"exactly full", {150, 142}, 300, {{150, 142}}},
        {"wide item alone", {400, 50}, 300, {{400}, {50}}},
        {"wide item after others", {50, 400, 60}, 300, {{50}, {400}, {60}}},
        {"not measured", {100, 100, 100, 100}, 0, {{100, 100, 100, 100}}},
        {"negative width", {100, 100}, -5, {{100, 100}}},
        {"no items", {}, 300, {{}}},
        {"no items, no width", {}, 0, {{}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(flow(row.widths, row.width), row.expected);
    }
}

QWidget* chip(const QString& text, int width)
{
    auto* label = new QLabel(text);
    label->setAlignment(Qt::AlignCenter);
    label->setFixedSize(width, 26);
    label->setStyleSheet("background: #DDE6FB; border-radius: 13px; color: #2F4FA8;");
    return label;
}

TEST(FlowLayoutTest, PlacesWidgetsAtTheirSizeAndReflowsOnResize)
{
    QWidget view;
    auto* layout = new FlowLayout(8, &view);
    const int widths[] = {100, 100, 100, 60};
    const char* names[] = {"Mail", "Musique", "Photos", "Notes"};
    for (int i = 0; i < 4; ++i)
        layout->addWidget(chip(names[i], widths[i]), widths[i]);

    view.resize(300, layout->heightForWidth(300));
    view.show();
    layout->activate();
    EXPECT_EQ(layout->currentRows(), (std::vector<std::vector<int>>{{0, 1}, {2, 3}}));
    // The second chip starts at 100 + 8 = 108, and the second row at 26 + 8 = 34. Two rows
    // therefore need 26 + 8 + 26 = 60.
    EXPECT_EQ(layout->itemAt(1)->geometry(), QRect(108, 0, 100, 26));
    EXPECT_EQ(layout->itemAt(2)->geometry(), QRect(0, 34, 100, 26));
    EXPECT_EQ(layout->itemAt(3)->geometry(), QRect(108, 34, 60, 26));
    EXPECT_EQ(layout->heightForWidth(300), 60);
    WidgetPictures::save(WidgetPictures::render(view, Theme::background, view.size(), 2), "flow-layout-300");

    view.resize(350, layout->heightForWidth(350));
    layout->activate();
    // At 350 the first three take 316 and fit, but the fourth would bring the row to 316 + 8 + 60
    // = 384. At 600 all four share one row, so the height falls to 26.
    EXPECT_EQ(layout->currentRows(), (std::vector<std::vector<int>>{{0, 1, 2}, {3}}));
    EXPECT_EQ(layout->heightForWidth(350), 60);
    EXPECT_EQ(layout->heightForWidth(600), 26);
    WidgetPictures::save(WidgetPictures::render(view, Theme::background, view.size(), 2), "flow-layout-350");
}

TEST(FlowLayoutTest, TheCallersWidthsDecideTheRowsNotTheWidgets)
{
    QWidget view;
    auto* layout = new FlowLayout(8, &view);
    layout->addWidget(chip("a", 40), 150);
    layout->addWidget(chip("b", 40), 150);
    view.resize(300, 100);
    layout->activate();
    EXPECT_EQ(layout->currentRows().size(), 2u); // 150 + 8 + 150 > 300, though the chips are 40 wide
    EXPECT_EQ(layout->itemAt(1)->geometry().topLeft(), QPoint(0, 34));
}

} // namespace
