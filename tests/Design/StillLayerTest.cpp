#include "Design/StillLayer.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// Where each paint of a layer was drawn: on a kept picture of the layer's size, or in place on the
// target. A kept picture is drawn once, then copied.
struct Drawn {
    int count = 0;
    QSize on;
};

Drawn paintTwice(const QString& name, const QRectF& rect, qreal opacity = 1)
{
    QImage target(200, 200, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::white);
    Drawn drawn;
    for (int i = 0; i < 2; ++i) {
        QPainter painter(&target);
        painter.setOpacity(opacity);
        StillLayer::paint(painter, rect, name, [&](QPainter& layer, const QRectF& area) {
            ++drawn.count;
            drawn.on = QSize(layer.device()->width(), layer.device()->height());
            layer.fillRect(area, Qt::blue);
        });
    }
    const QColor painted = target.pixelColor(10, 10);
    EXPECT_GT(painted.blue(), painted.red() + 100) << "painted either way";
    return drawn;
}

TEST(StillLayer, SmallLooksAreKeptAndLongCardsOrOddPlacesDrawnInPlace)
{
    struct Case {
        const char* what;
        QRectF rect;
        qreal opacity;
        int draws;
        QSize on;
    };
    const Case cases[] = {
        {"a row's surface: drawn once, copied after", {0, 0, 180, 60}, 1, 1, {180, 60}},
        {"a card as tall as ten thousand rows", {0, 0, 180, 600'000}, 1, 2, {200, 200}},
        {"half a pixel off the grid", {0.5, 0, 180, 60}, 1, 2, {200, 200}},
        {"faded", {0, 0, 180, 61}, 0.5, 2, {200, 200}},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Drawn drawn = paintTwice(QStringLiteral("still test %1").arg(round++), c.rect, c.opacity);
        EXPECT_EQ(drawn.count, c.draws);
        EXPECT_EQ(drawn.on, c.on);
    }
}

} // namespace
