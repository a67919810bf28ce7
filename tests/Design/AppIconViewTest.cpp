#include "Design/AppIconView.h"
#include "Design/Symbols.h"
#include "Design/Theme.h"
#include "PixelProbe.h"
#include "WidgetPictures.h"

#include <QHBoxLayout>

#include <gtest/gtest.h>

namespace {

using Kind = AppUsage::Kind;

AppUsage usage(Kind kind, const QIcon& icon = {})
{
    AppUsage app;
    app.name = "Mail";
    app.kind = kind;
    app.icon = icon;
    return app;
}

QIcon solidIcon(QColor color)
{
    QPixmap pixmap(64, 64);
    pixmap.fill(color);
    return QIcon(pixmap);
}

TEST(AppIconViewTest, ThePlaceholderSymbolFollowsTheKind)
{
    EXPECT_EQ(AppIconView::placeholderSymbol(Kind::app), "app.dashed");
    EXPECT_EQ(AppIconView::placeholderSymbol(Kind::background), "gearshape.2");
    EXPECT_EQ(AppIconView::placeholderSymbol(Kind::system), "gearshape.2");
    EXPECT_TRUE(Symbols::contains("app.dashed"));
    EXPECT_TRUE(Symbols::contains("gearshape.2"));
}

TEST(AppIconViewTest, TheTileScalesWithTheSize)
{
    const QRectF tile = AppIconView::tileRect(48);
    EXPECT_NEAR(tile.width(), 34.56, 1e-9);
    EXPECT_NEAR(tile.left(), 6.72, 1e-9);
    EXPECT_NEAR(AppIconView::tileRadius(48), 8.64, 1e-9);
    EXPECT_NEAR(AppIconView::tileRadius(48) / tile.width(), 0.25, 1e-9);
}

TEST(AppIconViewTest, AnIconIsDrawnStretchedWhateverTheKind)
{
    for (Kind kind : {Kind::app, Kind::background, Kind::system}) {
        SCOPED_TRACE(int(kind));
        AppIconView view(usage(kind, solidIcon(QColor(200, 30, 40))), 48);
        EXPECT_EQ(view.size(), QSize(48, 48));
        const QImage image = WidgetPictures::render(view, Qt::white, view.size(), 2);
        EXPECT_EQ(PixelProbe::colorAt(image, {1, 1}), QColor(200, 30, 40)); // to the very corner
        EXPECT_EQ(PixelProbe::colorAt(image, {47, 47}), QColor(200, 30, 40));
    }
}

TEST(AppIconViewTest, WithoutAnIconABlueTileInsetFromTheSquare)
{
    AppIconView view(usage(Kind::background), 48);
    const QImage image = WidgetPictures::render(view, Qt::white, view.size(), 2);
    EXPECT_EQ(PixelProbe::colorAt(image, {5.5, 24}), QColor(Qt::white)); // outside the 6.72 pt inset
    const QColor edge = PixelProbe::colorAt(image, {8, 24});
    EXPECT_GT(edge.blue(), edge.red() + 60);
    // Darker towards the bottom-right.
    EXPECT_GT(PixelProbe::colorAt(image, {12, 12}).lightness(), PixelProbe::colorAt(image, {36, 36}).lightness());
    // The rounded corner leaves the tile's very corner empty.
    EXPECT_EQ(PixelProbe::colorAt(image, {7.2, 7.2}), QColor(Qt::white));

    // The white symbol sits in the middle.
    QImage crisp(96, 96, QImage::Format_ARGB32_Premultiplied);
    crisp.setDevicePixelRatio(2);
    crisp.fill(Qt::white);
    QPainter painter(&crisp);
    AppIconView::paint(painter, QRectF(0, 0, 48, 48), QIcon(), Kind::background);
    painter.end();
    int white = 0;
    for (int y = 30; y < 66; ++y)
        for (int x = 30; x < 66; ++x)
            white += crisp.pixelColor(x, y).lightness() > 240;
    EXPECT_GT(white, 30);
}

TEST(AppIconViewTest, ReviewSheet)
{
    QWidget sheet;
    auto* row = new QHBoxLayout(&sheet);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(16);
    row->addWidget(new AppIconView(usage(Kind::app), 48), 0, Qt::AlignVCenter);
    row->addWidget(new AppIconView(usage(Kind::background), 48), 0, Qt::AlignVCenter);
    row->addWidget(new AppIconView(usage(Kind::system), 32), 0, Qt::AlignVCenter);
    row->addWidget(new AppIconView(usage(Kind::app), 20), 0, Qt::AlignVCenter);
    row->addWidget(new AppIconView(usage(Kind::app, solidIcon(Theme::peach)), 48), 0, Qt::AlignVCenter);
    row->addWidget(new AppIconView(usage(Kind::app), 132), 0, Qt::AlignVCenter); // the detail heroes
    sheet.adjustSize();
    EXPECT_TRUE(WidgetPictures::save(WidgetPictures::render(sheet, Theme::background, sheet.size(), 2), "app-icons"));
}

} // namespace
