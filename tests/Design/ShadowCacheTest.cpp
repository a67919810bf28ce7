#include "Design/ShadowCache.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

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

} // namespace
