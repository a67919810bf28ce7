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

// A look drawn ahead on the pool is the one the paint copies, the same to the pixel as drawing it in
// place; a size that lands between device pixels is not drawn ahead, and the paint draws it.
TEST(StillLayer, ALookDrawnAheadIsTheOneThePaintCopies)
{
    const auto look = [](QPainter& painter, const QRectF& area) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor(40, 120, 200, 180));
        painter.setPen(QPen(Qt::white, 1));
        painter.drawRoundedRect(area.adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    };
    struct Case {
        const char* what;
        QSizeF size;
        qreal dpr;
        bool ahead;
    };
    const Case cases[] = {
        {"whole pixels", {150, 48}, 1, true},
        {"whole pixels at twice the density", {150, 48}, 2, true},
        {"half a pixel over", {150, 48.5}, 1, false},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString name = QStringLiteral("ahead test %1").arg(round++);
        StillLayer::prepare(c.size, c.dpr, {}, name, look);
        const auto target = [&] {
            QImage image((QSizeF(200, 100) * c.dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(c.dpr);
            image.fill(Qt::transparent);
            return image;
        };
        QImage copied = target();
        bool drawnOnPaint = false;
        {
            QPainter painter(&copied);
            StillLayer::paint(painter, QRectF(QPointF(10, 20), c.size), name, [&](QPainter& p, const QRectF& area) {
                drawnOnPaint = true;
                look(p, area);
            });
        }
        EXPECT_EQ(drawnOnPaint, !c.ahead);
        QImage inPlace = target();
        {
            QPainter painter(&inPlace);
            look(painter, QRectF(QPointF(10, 20), c.size));
        }
        EXPECT_EQ(copied, inPlace);
    }
}

} // namespace
