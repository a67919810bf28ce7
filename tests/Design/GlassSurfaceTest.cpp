/*
 * Compares GlassPanel::paintSurface, which may copy a picture it drew earlier, with the same
 * surface drawn directly by drawnInPlace. Each case paints both onto equal backdrops through
 * paintedAt and measures how far apart the pixels are. The cases run in one process, so a picture
 * kept from one case can be met again by a later one.
 */
#include "Design/ContinuousShape.h"
#include "Design/GlassPanel.h"
#include "Design/Theme.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace {

// The image holds 320 x 120 points, so at a ratio of 2 it has 640 x 240 pixels while the painting
// code keeps using points. The opaque backdrop lets a difference in the translucency of the fill
// show up as a difference in colour.
QImage paintedAt(qreal dpr, const std::function<void(QPainter&)>& paint)
{
    QImage image(QSize(320, 120) * dpr, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(QColor(0x80, 0x70, 0x90));
    QPainter painter(&image);
    paint(painter);
    return image;
}

// The largest difference of a channel between two pictures of the same size.
int largestDifference(const QImage& a, const QImage& b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return largest;
}

// The reference drawing: the fill, then a border of width 1 kept inside the same outline. The
// painter's state is restored so that the antialiasing hint does not outlast the call.
void drawnInPlace(QPainter& painter, const QRectF& rect, qreal radius, const QColor& fill)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(ContinuousShape::roundedRect(rect, radius), fill);
    ContinuousShape::strokeInside(painter, rect, radius, Theme::glassBorder, 1);
    painter.restore();
}

} // namespace

TEST(GlassPanel, ASurfaceLooksTheSameWhereverItIsDrawnFromAndEachFillKeepsItsOwn)
{
    QColor pale = Theme::glass;
    pale.setAlphaF(pale.alphaF() * 0.6f);
    struct Row {
        const char* trace;
        qreal dpr;
        QRectF rect;
        QColor fill;
        qreal opacity;
    };
    // The paler fill follows a case with the same size and ratio, so a picture reused by size
    // alone would show the wrong colour. At 2x, 10.5 and 20.5 points land on whole pixels 21 and
    // 41, whereas 10.25 at 1x falls between pixels. The last case checks that the painter's
    // opacity reaches the surface too.
    const Row rows[] = {
        {"whole points", 1, {10, 10, 280, 58}, Theme::glass, 1},
        {"whole points at 2x", 2, {10, 10, 280, 58}, Theme::glass, 1},
        {"same size, paler fill", 2, {10, 10, 280, 58}, pale, 1},
        {"half points at 2x", 2, {10.5, 20.5, 200, 58}, Theme::glass, 1},
        {"between pixels", 1, {10.25, 10, 200, 58}, Theme::glass, 1},
        {"under a fade", 1, {10, 10, 280, 58}, Theme::glass, 0.5},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.trace);
        const QImage expected = paintedAt(row.dpr, [&](QPainter& painter) {
            painter.setOpacity(row.opacity);
            drawnInPlace(painter, row.rect, 22, row.fill);
        });
        for (int time = 0; time < 2; ++time) { // the first draws the picture, the second copies it
            const QImage surface = paintedAt(row.dpr, [&](QPainter& painter) {
                painter.setOpacity(row.opacity);
                GlassPanel::paintSurface(painter, row.rect, 22, row.fill);
            });
            // One step per channel is tolerated, since blending a finished picture can round
            // differently from drawing straight onto the backdrop.
            EXPECT_LE(largestDifference(surface, expected), 1) << time;
        }
    }
}
