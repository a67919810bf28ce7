#include "Design/SorvelLogo.h"
#include "Design/SorvelLogoPath.h"
#include "Design/Theme.h"
#include "PixelProbe.h"
#include "WidgetPictures.h"

#include <QHBoxLayout>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Compares the four edges rather than position and size, so the tolerance applies to each side
// separately.
void expectRectNear(const QRectF& actual, const QRectF& expected, double tolerance)
{
    EXPECT_NEAR(actual.left(), expected.left(), tolerance);
    EXPECT_NEAR(actual.top(), expected.top(), tolerance);
    EXPECT_NEAR(actual.right(), expected.right(), tolerance);
    EXPECT_NEAR(actual.bottom(), expected.bottom(), tolerance);
}

TEST(LogoTest, ThreeStrokesOfCurveAndCurlWithinTheirBox)
{
    const QPainterPath& base = SorvelLogoPath::base();
    int moves = 0;
    for (int i = 0; i < base.elementCount(); ++i) {
        // Each move opens a new subpath, so the number of moves is the number of strokes.
        moves += base.elementAt(i).isMoveTo();
        EXPECT_FALSE(base.elementAt(i).isLineTo()) << "element " << i; // each curl starts where its curve ends
    }
    EXPECT_EQ(moves, 3);
    expectRectNear(base.boundingRect(), QRectF(QPointF(16.5, 16.4), QPointF(88.1, 79.2)), 0.05);
    // The box is the tight bounds grown by half the design line.
    expectRectNear(SorvelLogoPath::box(), base.boundingRect().adjusted(-2.9, -2.9, 2.9, 2.9), 0.05);
    // Worked out from the bounds: 16.5 - 2.9 = 13.6 on the left, 88.1 + 2.9 = 91 on the right,
    // hence a width of 77.4. The height follows likewise, from 13.5 to 82.1.
    EXPECT_EQ(SorvelLogoPath::box(), QRectF(13.6, 13.5, 77.4, 68.6));
}

TEST(LogoTest, FittingKeepsProportionsAndCentres)
{
    struct Row {
        QRectF rect;
        double scale;
    };
    // The scale is the smaller of width / 77.4 and height / 68.6. For 200 x 100 the height decides
    // (1.458 against 2.584), for 17 x 16 the width does (0.220 against 0.233).
    const Row rows[] = {
        {{0, 0, 77.4, 68.6}, 1},
        {{0, 0, 200, 100}, 100 / 68.6},
        {{10, 20, 17, 16}, std::min(17 / 77.4, 16 / 68.6)},
        {{0, 0, 38.7, 500}, 0.5},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.rect.width() << "x" << row.rect.height());
        const SorvelLogoPath::Fitted fitted = SorvelLogoPath::path(row.rect);
        EXPECT_NEAR(fitted.lineWidth, 5.8 * row.scale, 1e-9);
        const QRectF bounds = fitted.path.boundingRect();
        EXPECT_NEAR(bounds.center().x(), row.rect.center().x(), 0.05 * row.scale);
        EXPECT_NEAR(bounds.center().y(), row.rect.center().y(), 0.05 * row.scale);
        // The path is the bare centre line without its stroke, so its width is 77.4 - 5.8 = 71.6
        // before scaling.
        EXPECT_NEAR(bounds.width(), 71.6 * row.scale, 0.05 * row.scale);
    }
    EXPECT_NEAR(SorvelLogoPath::path({0, 0, 17, 16}).lineWidth, 1.274, 0.001);
}

TEST(LogoTest, TemplateImageIsRoundedUpInHeightAndStrokedInBlack)
{
    const QImage image = SorvelLogoPath::templateImage(17, 2);
    WidgetPictures::save(image, "logo-template-17");
    // At 17 wide the exact height is 17 x 68.6 / 77.4 = 15.07, rounded up to 16 points, which
    // makes 32 pixels at ratio 2.
    EXPECT_EQ(image.deviceIndependentSize(), QSizeF(17, 16));
    EXPECT_EQ(image.size(), QSize(34, 32));
    EXPECT_EQ(image.text("Description"), "Sorvel");
    EXPECT_EQ(SorvelLogoPath::templateImage(77.4).deviceIndependentSize().height(), 69);

    int inked = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Fully transparent pixels are left out, since only the ink has to be black.
            if (pixel.alpha() > 0) {
                ++inked;
                EXPECT_LE(pixel.red() + pixel.green() + pixel.blue(), 0);
            }
        }
    EXPECT_GT(inked, 60);
    // Half a point of free space above and below.
    for (int x = 0; x < image.width(); ++x) {
        // The spare 0.93 point is shared between top and bottom, nearly one pixel row each. The
        // alpha limit lets a little antialiasing spill into that row.
        EXPECT_LT(image.pixelColor(x, 0).alpha(), 40);
        EXPECT_LT(image.pixelColor(x, image.height() - 1).alpha(), 40);
    }
}

TEST(LogoTest, TheViewDrawsAtItsDesignSize)
{
    SorvelLogo logo(77.4, Theme::ink);
    EXPECT_DOUBLE_EQ(logo.logoHeight(), 68.6);
    EXPECT_DOUBLE_EQ(logo.lineWidth(), 5.8);
    // The widget's size is in whole points, so 77.4 x 68.6 is rounded up to 78 x 69 while the
    // drawing keeps the exact measures.
    EXPECT_EQ(logo.size(), QSize(78, 69));
    EXPECT_EQ(logo.accessibleName(), "Sorvel");
    SorvelLogo small(40, Theme::ink);
    EXPECT_NEAR(small.logoHeight(), 35.452, 0.001); // fractional height kept in the view

    const QImage image = WidgetPictures::render(logo, Qt::white, logo.size(), 2);
    // The middle stroke's curl reaches furthest right, at its 3 o'clock: (88.1 - 2.9 / 2, 41.9) in
    // the logo's space, moved by the box's origin.
    EXPECT_LT(PixelProbe::colorAt(image, {88.1 - 13.6 - 1.5, 41.9 - 13.5}).red(), 60);
    EXPECT_EQ(PixelProbe::colorAt(image, {5, 5}), QColor(Qt::white));

    // The layout makes this widget the parent of the logos, so it deletes them. The vector only
    // borrows the pointers.
    QWidget sizes;
    auto* row = new QHBoxLayout(&sizes);
    std::vector<SorvelLogo*> logos;
    for (double width : {17.0, 28.0, 40.0, 77.4, 120.0}) {
        logos.push_back(new SorvelLogo(width, Theme::ink));
        row->addWidget(logos.back(), 0, Qt::AlignVCenter);
    }
    // Must come before the render, which takes its image size from the sheet.
    sizes.adjustSize();
    const QImage sheet = WidgetPictures::render(sizes, Theme::background, sizes.size(), 2);
    WidgetPictures::save(sheet, "logo-sizes");
    for (const SorvelLogo* each : logos) {
        SCOPED_TRACE(each->width());
        EXPECT_EQ(each->height(), int(std::ceil(each->logoHeight())));
        // Strokes in ink inside its box, the sheet's colour at its corner.
        int inked = 0;
        // Geometry is in points and the sheet has two pixels per point, hence the doubling.
        const QRect box(each->geometry().topLeft() * 2, each->size() * 2);
        // The right and bottom of a QRect are the last column and row inside it, so the loops
        // include them.
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                inked += WidgetPictures::distance(sheet.pixelColor(x, y), Theme::ink) <= 30;
        // The threshold is a fortieth of the box, so it grows with the logo: the 17 point one, 34
        // x 32 pixels, needs more than 27 inked pixels.
        EXPECT_GT(inked, box.width() * box.height() / 40);
        EXPECT_EQ(sheet.pixelColor(box.topLeft()), Theme::background);
    }
}

} // namespace
