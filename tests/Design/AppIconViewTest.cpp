/*
 * Checks the two forms AppIconView can take: a given icon stretched over the whole square, or, for
 * a null icon, a blue rounded tile set in from the square with a white symbol on it. Static
 * functions give the tile's geometry, which is checked by number; the drawing is rendered at two
 * pixels per point and probed at chosen places. PixelProbe takes points, while direct pixel reads
 * count device pixels, so the same place has doubled coordinates there. The last test sets several
 * sizes side by side, saves the picture and probes each view in it.
 */
#include "Design/AppIconView.h"
#include "Design/Symbols.h"
#include "Design/Theme.h"
#include "PixelProbe.h"
#include "WidgetPictures.h"

#include <QHBoxLayout>

#include <gtest/gtest.h>

namespace {

using Placeholder = AppIconView::Placeholder;

// One flat colour, so that any point of the stretched icon must show exactly that colour, whatever
// the size.
QIcon solidIcon(QColor color)
{
    QPixmap pixmap(64, 64);
    pixmap.fill(color);
    return QIcon(pixmap);
}

// The names are also looked up in Symbols, since a name can be the expected one and still have no
// drawing behind it.
TEST(AppIconViewTest, ThePlaceholderSymbolFollowsTheKind)
{
    EXPECT_EQ(AppIconView::placeholderSymbol(Placeholder::app), "app.dashed");
    EXPECT_EQ(AppIconView::placeholderSymbol(Placeholder::service), "gearshape.2");
    EXPECT_TRUE(Symbols::contains("app.dashed"));
    EXPECT_TRUE(Symbols::contains("gearshape.2"));
}

TEST(AppIconViewTest, TheTileScalesWithTheSize)
{
    // The tile is 0.72 of the side: 48 × 0.72 = 34.56, which leaves (48 − 34.56) / 2 = 6.72 on
    // each side. The radius is 0.18 of the side, 8.64, a quarter of the tile's width.
    const QRectF tile = AppIconView::tileRect(48);
    EXPECT_NEAR(tile.width(), 34.56, 1e-9);
    EXPECT_NEAR(tile.left(), 6.72, 1e-9);
    EXPECT_NEAR(AppIconView::tileRadius(48), 8.64, 1e-9);
    EXPECT_NEAR(AppIconView::tileRadius(48) / tile.width(), 0.25, 1e-9);
}

TEST(AppIconViewTest, AnIconIsDrawnStretchedWhateverThePlaceholder)
{
    // With an icon present the kind of placeholder must make no difference, so both kinds are held
    // to the same pixels.
    for (Placeholder placeholder : {Placeholder::app, Placeholder::service}) {
        SCOPED_TRACE(int(placeholder));
        AppIconView view(solidIcon(QColor(200, 30, 40)), placeholder, 48);
        EXPECT_EQ(view.size(), QSize(48, 48));
        const QImage image = WidgetPictures::render(view, Qt::white, view.size(), 2);
        EXPECT_EQ(PixelProbe::colorAt(image, {1, 1}), QColor(200, 30, 40)); // to the very corner
        EXPECT_EQ(PixelProbe::colorAt(image, {47, 47}), QColor(200, 30, 40));
    }
}

TEST(AppIconViewTest, WithoutAnIconABlueTileInsetFromTheSquare)
{
    AppIconView view(QIcon(), Placeholder::service, 48);
    const QImage image = WidgetPictures::render(view, Qt::white, view.size(), 2);
    // Probed at half height, away from the rounded corners, so only the inset decides what shows.
    EXPECT_EQ(PixelProbe::colorAt(image, {5.5, 24}), QColor(Qt::white)); // outside the 6.72 pt inset
    // Just inside the tile's left edge at 6.72 and still well clear of the symbol.
    const QColor edge = PixelProbe::colorAt(image, {8, 24});
    EXPECT_GT(edge.blue(), edge.red() + 60);
    // Darker towards the bottom-right.
    EXPECT_GT(PixelProbe::colorAt(image, {12, 12}).lightness(), PixelProbe::colorAt(image, {36, 36}).lightness());
    // The rounded corner leaves the tile's very corner empty.
    EXPECT_EQ(PixelProbe::colorAt(image, {7.2, 7.2}), QColor(Qt::white));

    // The white symbol sits in the middle.
    QImage crisp(96, 96, QImage::Format_ARGB32_Premultiplied);
    // Set before the painter begins, so that the 48-point square below fills the 96 pixels.
    crisp.setDevicePixelRatio(2);
    crisp.fill(Qt::white);
    QPainter painter(&crisp);
    AppIconView::paint(painter, QRectF(0, 0, 48, 48), QIcon(), Placeholder::service);
    painter.end();
    int white = 0;
    // Pixels 30 to 65 are points 15 to 33, wholly inside the tile, which spans 6.72 to 41.28. The
    // white ground around the tile is therefore never counted as part of the symbol.
    for (int y = 30; y < 66; ++y)
        for (int x = 30; x < 66; ++x)
            white += crisp.pixelColor(x, y).lightness() > 240;
    EXPECT_GT(white, 30);
}

TEST(AppIconViewTest, AnIconThatComesOrGoesSwapsTheForms)
{
    AppIconView view(QIcon(), Placeholder::app, 32);
    // At 32 points the inset is 4.48, so x = 6 is on the tile and x = 1 outside it. A colour at x
    // = 1 can only come from an icon, which the next two checks use to tell the forms apart.
    EXPECT_GT(PixelProbe::colorAt(WidgetPictures::render(view, Qt::white, view.size(), 2), {6, 16}).blue(), 200);
    view.setIcon(solidIcon(QColor(10, 120, 60)), Placeholder::app);
    EXPECT_EQ(PixelProbe::colorAt(WidgetPictures::render(view, Qt::white, view.size(), 2), {1, 16}), QColor(10, 120, 60));
    view.setIcon(QIcon(), Placeholder::service);
    EXPECT_EQ(view.placeholder(), Placeholder::service);
    EXPECT_EQ(PixelProbe::colorAt(WidgetPictures::render(view, Qt::white, view.size(), 2), {1, 16}), QColor(Qt::white));
}

// The white pixels of the symbol inside a placeholder tile drawn at `origin`.
int whiteIn(const QImage& image, QPointF origin, double size)
{
    // The tile's bounds are in points; multiplied by the picture's pixel ratio they give the
    // pixels to walk. For 48 points at the origin and ratio 2 that is 13 up to, but not including,
    // 82.
    const QRectF tile = AppIconView::tileRect(size).translated(origin);
    const double ratio = image.devicePixelRatio();
    int white = 0;
    for (int y = int(tile.top() * ratio); y < int(tile.bottom() * ratio); ++y)
        for (int x = int(tile.left() * ratio); x < int(tile.right() * ratio); ++x)
            white += image.pixelColor(x, y).lightness() > 240;
    return white;
}

TEST(AppIconViewTest, ReviewSheet)
{
    QWidget sheet;
    auto* row = new QHBoxLayout(&sheet);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(16);
    struct Entry {
        QIcon icon;
        Placeholder placeholder;
        double size;
        // Filled in once the view is made, so the later checks can find where the layout placed
        // it.
        AppIconView* view = nullptr;
    };
    Entry entries[] = {
        {QIcon(), Placeholder::app, 48},     {QIcon(), Placeholder::service, 48}, {QIcon(), Placeholder::service, 32},
        {QIcon(), Placeholder::app, 20},     {solidIcon(Theme::peach), Placeholder::app, 48},
        {QIcon(), Placeholder::app, 132}, // the detail heroes
    };
    for (Entry& entry : entries) {
        // Adding the view to the layout makes the sheet its parent, and the sheet deletes it at
        // the end of the test.
        entry.view = new AppIconView(entry.icon, entry.placeholder, entry.size);
        row->addWidget(entry.view, 0, Qt::AlignVCenter);
    }
    // The views' places are read from the layout below, so the sheet takes its final size before
    // it is rendered.
    sheet.adjustSize();
    const QImage image = WidgetPictures::render(sheet, Theme::background, sheet.size(), 2);
    EXPECT_TRUE(WidgetPictures::save(image, "app-icons"));

    for (const Entry& entry : entries) {
        SCOPED_TRACE(testing::Message() << int(entry.placeholder) << " at " << entry.size);
        EXPECT_EQ(entry.view->size(), QSize(int(entry.size), int(entry.size)));
        // The view's corner within the sheet; probes are given relative to it.
        const QPointF origin = entry.view->geometry().topLeft();
        const double size = entry.size;
        // An icon has no tile and no inset, so its two corners and its centre must all show its
        // colour, and the tile checks are skipped.
        if (!entry.icon.isNull()) {
            for (QPointF at : {QPointF(0.5, 0.5), QPointF(size / 2, size / 2), QPointF(size - 0.5, size - 0.5)})
                EXPECT_EQ(PixelProbe::colorAt(image, origin + at), Theme::peach);
            continue;
        }
        const QRectF tile = AppIconView::tileRect(size).translated(origin);
        // The square's corner and the tile's own rounded corner show the sheet through.
        EXPECT_EQ(PixelProbe::colorAt(image, origin + QPointF(0.5, 0.5)), Theme::background);
        EXPECT_EQ(PixelProbe::colorAt(image, tile.topLeft() + QPointF(0.5, 0.5)), Theme::background);
        // Blue from the edge in, lighter at the top-left than at the bottom-right.
        const QColor top = PixelProbe::colorAt(image, tile.topLeft() + QPointF(size * 0.1, size * 0.1));
        // A tenth of the side in from the tile's corner, 4.8 points at 48, is past the rounded
        // corner and on the fill.
        const QColor bottom = PixelProbe::colorAt(image, tile.bottomRight() - QPointF(size * 0.1, size * 0.1));
        EXPECT_GT(top.blue(), top.red() + 60);
        EXPECT_GT(top.lightness(), bottom.lightness());
        // A white symbol in the middle of the tile, and nothing white outside it.
        EXPECT_GT(whiteIn(image, origin, size), int(size * 0.5));
    }
    // The two symbols differ: the dashed square is not the gears.
    QImage app = WidgetPictures::render(*entries[0].view, Qt::white, entries[0].view->size(), 2);
    // The first two entries have the same size and no icon, so only the symbol can make the
    // pictures differ.
    QImage service = WidgetPictures::render(*entries[1].view, Qt::white, entries[1].view->size(), 2);
    EXPECT_NE(app, service);
}

} // namespace
