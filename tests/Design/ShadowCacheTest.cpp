#include "Design/ShadowCache.h"
#include "Design/SoftShadow.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

// The height where the shadow's weight lies along one column: its centre of mass.
double weightCentre(const QImage& image, int column)
{
    double sum = 0;
    double weighted = 0;
    for (int y = 0; y < image.height(); ++y) {
        const double alpha = qAlpha(image.pixel(column, y));
        sum += alpha;
        weighted += alpha * (y + 0.5);
    }
    return sum > 0 ? weighted / sum : -1;
}

TEST(ShadowCache, ShadowFallsByItsOffsetUnderTheShapeAtEachDensity)
{
    const SoftShadow::Style style{QColor(20, 20, 60, 200), 8, QPointF(0, 18), 10};
    const QRectF shape(40, 40, 100, 60);
    for (const qreal dpr : {1.0, 2.0}) {
        SCOPED_TRACE(dpr);
        QImage image(QSize(200, 240) * dpr, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(dpr);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            ShadowCache::paint(painter, shape, style);
        }
        // The shape's middle is at 70 pt; the shadow's at 18 pt below it, not twice that.
        EXPECT_NEAR(weightCentre(image, int(90 * dpr)) / dpr, 70 + 18, 1.0);
        EXPECT_EQ(qAlpha(image.pixel(int(90 * dpr), int(2 * dpr))), 0) << "nothing far above the shape";
    }
}

TEST(ShadowCache, TheSameFactsGiveTheSamePictureAndOthersANewOne)
{
    const SoftShadow::Style style{QColor(0, 0, 0, 60), 18, QPointF(0, 18), 22};
    const QSize size(120, 80);
    const QMargins reach = SoftShadow::reach(style);
    const QPixmap first = ShadowCache::pixmap(size, reach, style, 2);
    EXPECT_EQ(ShadowCache::pixmap(size, reach, style, 2).cacheKey(), first.cacheKey()) << "blurred once";
    EXPECT_EQ(first.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
              SoftShadow::render(size, reach, style, 2)) << "exactly what the shadow renders";

    SoftShadow::Style darker = style;
    darker.color.setAlpha(90);
    const struct {
        const char* change;
        QPixmap picture;
    } others[] = {
        {"size", ShadowCache::pixmap(QSize(121, 80), reach, style, 2)},
        {"density", ShadowCache::pixmap(size, reach, style, 1)},
        {"colour", ShadowCache::pixmap(size, reach, darker, 2)},
        {"margins", ShadowCache::pixmap(size, reach + QMargins(1, 1, 1, 1), style, 2)},
    };
    for (const auto& other : others) {
        SCOPED_TRACE(other.change);
        EXPECT_NE(other.picture.cacheKey(), first.cacheKey());
    }
}

// A card sized before its first frame has its shadow made ahead on the pool: what its paint then takes
// is the picture made there and then would be, for a short shape and for a long one drawn from a short one.
TEST(ShadowCache, APictureMadeAheadIsTheOneMadeThereAndThen)
{
    const SoftShadow::Style style{QColor(10, 20, 50, 81), 20, QPointF(0, 13), 18};
    const QMargins reach = SoftShadow::reach(style);
    constexpr qint64 plenty = 64LL << 20;
    for (const QSize size : {QSize(90, 70), QSize(260, 1500)}) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        ShadowCache::prepare(size, reach, style, 2, plenty);
        const QPixmap taken = ShadowCache::stretched(size, reach, style, 2, plenty);
        EXPECT_EQ(ShadowCache::stretched(size, reach, style, 2, plenty).cacheKey(), taken.cacheKey()) << "kept once taken";

        const QSize compact = SoftShadow::compactSize(size, style);
        QImage there(QSize(size.grownBy(reach)) * 2, QImage::Format_ARGB32_Premultiplied);
        there.setDevicePixelRatio(2);
        there.fill(Qt::transparent);
        {
            QPainter painter(&there);
            ShadowCache::stretch(painter, QRect(QPoint(), size.grownBy(reach)), ShadowCache::pixmap(compact, reach, style, 2),
                                 compact, reach);
        }
        EXPECT_EQ(taken.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied), there);
    }
}

} // namespace
