#include "Views/Detail/CurveCard.h"

#include "Design/Theme.h"

#include "WidgetPictures.h"

#include <gtest/gtest.h>

namespace {

CurveContent curve(std::vector<double> values, DetailCurvePalette palette)
{
    CurveContent content;
    content.plain = QStringLiteral("Mémoire");
    content.accent = QStringLiteral("récente");
    content.values = std::move(values);
    content.maxValue = 10;
    content.palette = palette;
    return content;
}

// The curve is kept as a picture between paints: a card given new readings must show them exactly
// as a card built with them, at each density, and not the picture of the old ones.
TEST(CurveCard, ANewReadingIsDrawnAsACardBuiltWithIt)
{
    const CurveContent first = curve({1, 4, 2, 8, 3}, DetailCurvePalette::memory);
    const struct {
        const char* change;
        CurveContent content;
    } changes[] = {
        {"values", curve({9, 2, 6, 1, 7}, DetailCurvePalette::memory)},
        {"palette", curve({1, 4, 2, 8, 3}, DetailCurvePalette::cpu)},
        {"too few points", curve({5}, DetailCurvePalette::memory)},
    };
    const QSize size(420, 180);
    for (const qreal dpr : {1.0, 2.0})
        for (const auto& change : changes) {
            SCOPED_TRACE(change.change);
            SCOPED_TRACE(dpr);
            CurveCard card(first);
            const QImage before = WidgetPictures::render(card, Theme::background, size, dpr);
            card.set(change.content);
            const QImage after = WidgetPictures::render(card, Theme::background, size, dpr);
            CurveCard fresh(change.content);
            EXPECT_EQ(after, WidgetPictures::render(fresh, Theme::background, size, dpr));
            EXPECT_NE(after, before);
            // Back to the first readings, and at a new width.
            card.set(first);
            CurveCard again(first);
            EXPECT_EQ(WidgetPictures::render(card, Theme::background, size, dpr), before);
            EXPECT_EQ(WidgetPictures::render(card, Theme::background, QSize(300, 180), dpr),
                      WidgetPictures::render(again, Theme::background, QSize(300, 180), dpr));
        }
}

} // namespace
