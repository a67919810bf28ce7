/*
 * Builds the design widgets and checks them from outside, by their laid-out sizes, their reaction
 * to events and the pixels they paint. Most looks are rendered over a known colour and sampled at
 * chosen points, then compared within a small tolerance with the colour that blending should give
 * there. Layouts are activated by hand and input events are sent directly, so results can be read
 * at once without running an event loop. The nacre backdrop is also compared with itself, painted
 * by different routes.
 */
#include "Design/Card.h"
#include "Design/GlassPanel.h"
#include "Design/NacreBackground.h"
#include "Design/PillButton.h"
#include "Design/ScrollColumn.h"
#include "Design/Theme.h"

#include "WidgetPictures.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

using Kind = PillButtonStyle::Kind;
using WidgetPictures::distance;
using WidgetPictures::over;

namespace {

// A middle tone lets both white and dark fills stand out, and makes a change of opacity
// measurable: white at half opacity over it lands near 0xC0.
const QColor grey(0x80, 0x80, 0x80);

int clicksAt(PillButton& pill, QPoint at)
{
    int clicks = 0;
    QObject::connect(&pill, &QAbstractButton::clicked, [&] { ++clicks; });
    // The last button argument is what is held after the event: left on the press, none on the
    // release. sendEvent delivers synchronously, so the count is final when the function returns.
    QMouseEvent press(QEvent::MouseButtonPress, at, pill.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
    QMouseEvent release(QEvent::MouseButtonRelease, at, pill.mapToGlobal(at), Qt::LeftButton, Qt::NoButton, {});
    QApplication::sendEvent(&pill, &press);
    QApplication::sendEvent(&pill, &release);
    return clicks;
}

TEST(PillButton, PaddingAndSizeFollowTheStyle)
{
    struct Row {
        const char* what;
        PillButtonStyle style;
        qreal padding;
    };
    // An explicit padding wins, even zero, which is why the field is optional and not a number
    // with a special value. Without one, a text pill takes 12 and the other kinds 0.4 of the
    // height: 52 gives 20.8.
    const Row rows[] = {
        {"primary 40 takes 0.4 x height", {Kind::primary, 40, 15, false, std::nullopt}, 16},
        {"secondary 52", {Kind::secondary, 52, 16, false, std::nullopt}, 20.8},
        {"text pill 12 whatever its height", {Kind::text, 52, 16, false, std::nullopt}, 12},
        {"text pill small", {Kind::text, 24, 12, false, std::nullopt}, 12},
        {"explicit zero", {Kind::glass, 36, 13.5, false, 0.0}, 0},
        {"explicit zero text", {Kind::text, 36, 13.5, false, 0.0}, 0},
        {"explicit 14", {Kind::onAccent, 34, 13.5, false, 14.0}, 14},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_DOUBLE_EQ(row.style.padding(), row.padding);
        PillButton pill(row.style, QStringLiteral("Quitter"));
        const qreal label = QFontMetricsF(Theme::sans(row.style.fontSize, QFont::DemiBold)).horizontalAdvance(pill.text());
        // The tiny subtraction absorbs floating-point noise before rounding up: a sum of
        // 75.0000000001 has to give 75, not 76.
        EXPECT_EQ(pill.sizeHint().width(), int(std::ceil(label + 2 * row.padding - 1e-6)));
        EXPECT_EQ(pill.sizeHint().height(), int(std::ceil(row.style.height)));
        EXPECT_EQ(pill.font().weight(), QFont::DemiBold);
    }
}

TEST(PillButton, FullWidthStretchesAcrossTheColumn)
{
    QWidget column;
    auto* layout = new QVBoxLayout(&column);
    layout->setContentsMargins(0, 0, 0, 0);
    // The fourth style field asks for the full width. Both pills become children of the column
    // when added to its layout, and are deleted with it.
    auto* wide = new PillButton({Kind::primary, 52, 16, true, std::nullopt}, QStringLiteral("Forcer à quitter"));
    auto* narrow = new PillButton({Kind::secondary, 52, 16, false, std::nullopt}, QStringLiteral("Attendre"));
    layout->addWidget(wide);
    // The alignment keeps this pill at its size hint and centres it, in contrast to the stretched
    // one above.
    layout->addWidget(narrow, 0, Qt::AlignHCenter);
    column.resize(300, 200);
    // The column is not shown, so its layout has to be applied by hand before the sizes are read.
    layout->activate();
    EXPECT_EQ(wide->width(), 300);
    EXPECT_EQ(wide->height(), 52);
    EXPECT_EQ(narrow->size(), narrow->sizeHint());
}

TEST(PillButton, EachKindPaintsItsBackgroundAndDims)
{
    struct Row {
        const char* what;
        Kind kind;
        bool enabled;
        bool pressed;
        QColor expected; // at the middle of the leading padding, over grey
        qreal opacity;
    };
    const QColor sheen = QColor(0x14, 0x14, 0x17);
    // Pressing dims to 0.72 and disabling to 0.5, except for primary, which turns to an opaque
    // grey instead and still dims when pressed. For white over the 128 grey, 0.72 gives 128 + 127
    // x 0.72, about 219.
    const Row rows[] = {
        {"secondary", Kind::secondary, true, false, Qt::white, 1},
        {"secondary disabled", Kind::secondary, false, false, over(Qt::white, grey, 0.5), 0.5},
        {"secondary pressed", Kind::secondary, true, true, over(Qt::white, grey, 0.72), 0.72},
        {"onAccent disabled", Kind::onAccent, false, false, over(Qt::white, grey, 0.5), 0.5},
        {"muted", Kind::muted, true, false, over(Theme::control, grey, 1), 1},
        {"glass", Kind::glass, true, false, over(Theme::surfaceMuted, grey, 1), 1},
        {"glass disabled", Kind::glass, false, false, over(Theme::surfaceMuted, grey, 0.5), 0.5},
        {"text", Kind::text, true, false, grey, 1},
        {"primary disabled stays opaque and grey", Kind::primary, false, false, Theme::srgb(0xA3A3AE), 1},
        {"primary disabled pressed", Kind::primary, false, true, over(Theme::srgb(0xA3A3AE), grey, 0.72), 0.72},
        {"primary", Kind::primary, true, false, sheen, 1},
        {"primary pressed", Kind::primary, true, true, over(sheen, grey, 0.72), 0.72},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        PillButton pill({row.kind, 40, 15, false, std::nullopt}, QStringLiteral("Ok"));
        pill.setEnabled(row.enabled);
        // Sets the pressed look directly, with no mouse event and no click.
        pill.setDown(row.pressed);
        EXPECT_DOUBLE_EQ(pill.opacity(), row.opacity);
        const QImage image = WidgetPictures::render(pill, grey);
        // Low in the padding, where the primary's sheen has faded to its dark stop.
        const QColor pixel = image.pixelColor(int(image.width() / 2 - 2), image.height() - 4);
        // Eight pixels in is inside the padding of these kinds, 12 for text and 16 for the others
        // at height 40, so no letter touches the sample. At half height the rounded end does not
        // cut it off either.
        const QColor side = image.pixelColor(8, image.height() / 2);
        // The enabled primary is a gradient, so it is read near the bottom with a wider tolerance.
        // The flat fills are read at the side and must match almost exactly.
        if (row.kind == Kind::primary && row.enabled)
            EXPECT_LE(distance(pixel, row.expected), 12) << pixel.name().toStdString();
        else
            EXPECT_LE(distance(side, row.expected), 2) << side.name().toStdString();
        // The corner lies outside the capsule.
        EXPECT_EQ(image.pixelColor(0, 0), grey);
    }
}

TEST(PillButton, LabelIsWhiteOnPrimaryAndInkElsewhere)
{
    // Letter edges are blended with the background and so come out lighter than the ink; the
    // darkest pixel is the closest to the label's true colour. An image with nothing darker gives
    // white.
    auto darkest = [](const QImage& image) {
        QColor best = Qt::white;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y).lightness() < best.lightness())
                    best = image.pixelColor(x, y);
        return best;
    };
    PillButton secondary({Kind::secondary, 40, 15, false, std::nullopt}, QStringLiteral("Annuler"));
    // The pill and what lies behind it are both white, which leaves the label as the source of
    // dark pixels.
    EXPECT_LE(distance(darkest(WidgetPictures::render(secondary, Qt::white)), Theme::ink), 12);

    PillButton primary({Kind::primary, 40, 15, false, std::nullopt}, QStringLiteral("Annuler"));
    const QImage image = WidgetPictures::render(primary, Qt::white);
    int whiteInside = 0;
    // Skips the 16 of padding at both ends, so the white backdrop around the pill cannot be
    // counted as part of the label.
    for (int x = 16; x < image.width() - 16; ++x)
        whiteInside += image.pixelColor(x, image.height() / 2).lightness() > 240;
    EXPECT_GT(whiteInside, 0);
}

TEST(PillButton, TheWholeCapsuleTakesClicksAndOnlyIt)
{
    struct Row {
        const char* what;
        Kind kind;
        QPoint at;
        bool enabled;
        int clicks;
    };
    // At height 40 the rounded ends have a radius of 20 around (20, 20) on the left. The point (5,
    // 20) is 15 away and hits; (1, 1) is about 27 away and misses, though it lies within the
    // widget's rectangle.
    const Row rows[] = {
        {"centre", Kind::secondary, {40, 20}, true, 1},
        {"in the padding", Kind::secondary, {5, 20}, true, 1},
        {"on a text pill's clear padding", Kind::text, {3, 20}, true, 1},
        {"outside the rounded end", Kind::secondary, {1, 1}, true, 0},
        {"disabled", Kind::secondary, {40, 20}, false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        PillButton pill({row.kind, 40, 15, false, std::nullopt}, QStringLiteral("Réglages"));
        // No layout sizes this pill, and the clickable shape depends on its size, so the hint is
        // applied before the clicks are sent.
        pill.resize(pill.sizeHint());
        pill.setEnabled(row.enabled);
        EXPECT_EQ(clicksAt(pill, row.at), row.clicks);
    }
}

TEST(PillButton, KeyboardActivatesItAndThePointerShowsAHand)
{
    PillButton pill({Kind::primary, 40, 15, false, std::nullopt}, QStringLiteral("Alléger"));
    int clicks = 0;
    QObject::connect(&pill, &QAbstractButton::clicked, [&] { ++clicks; });
    // Return and the keypad's Enter are separate keys in Qt, and both must click. No release is
    // sent, so the press alone has to do it.
    for (int key : {int(Qt::Key_Return), int(Qt::Key_Enter)}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(&pill, &press);
    }
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(pill.cursor().shape(), Qt::PointingHandCursor);
    pill.setEnabled(false);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(&pill, &press);
    // The count stays at the two clicks made while enabled.
    EXPECT_EQ(clicks, 2);
    EXPECT_NE(pill.cursor().shape(), Qt::PointingHandCursor);
}

TEST(GlassPanel, CastsItsShadowOnlyWhenAsked)
{
    for (bool shadow : {true, false}) {
        SCOPED_TRACE(shadow);
        QWidget host;
        // The host owns the panel and deletes it at the end of the round.
        auto* panel = new GlassPanel(24, Theme::glass, shadow, &host);
        panel->setGeometry(40, 20, 200, 100);
        panel->show();
        // The panel covers x from 40 to 240 and y from 20 to 120. The picture leaves 60 rows below
        // it for the shadow to fall on, and the sample at y 132 lies 12 rows under the edge.
        const QImage image = WidgetPictures::render(host, Theme::background, QSize(280, 180));
        // Under the panel's bottom edge, where the 18 pt drop lands.
        const QColor below = image.pixelColor(140, 132);
        if (shadow)
            EXPECT_LT(below.lightness(), Theme::background.lightness() - 4) << below.name().toStdString();
        else
            EXPECT_EQ(below.rgb(), Theme::background.rgb());
        // Inside: the fill over the backdrop (and over the shadow, which shows through the glass); on
        // the edge: the white hairline.
        if (!shadow) {
            // Checked without the shadow only, because a shadow seen through the glass would
            // change the blend.
            EXPECT_LE(distance(image.pixelColor(140, 70), over(Theme::glass, Theme::background, 1)), 2);
        }
        EXPECT_GT(image.pixelColor(140, 20).lightness(), image.pixelColor(140, 70).lightness());
    }
}

// A page's scrolling column lets the window's backdrop show through it.
TEST(ScrollColumn, LetsTheBackdropShowThrough)
{
    QWidget window;
    window.setAutoFillBackground(true);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, QColor(200, 40, 40));
    window.setPalette(palette);
    auto* page = new QWidget(&window);
    QVBoxLayout* column = ScrollColumn::fill(page, 0, 0);
    // Longer than the 300 of the page, so the sample is taken through a column that has to scroll.
    column->addSpacing(400);
    page->setGeometry(0, 0, 300, 300);
    window.resize(300, 300);
    window.show();
    const QImage image = window.grab().toImage();
    EXPECT_EQ(image.pixelColor(150, 150), QColor(200, 40, 40));
}

TEST(Card, PadsItsContentAndTakesTheFullWidth)
{
    QWidget column;
    auto* layout = new QVBoxLayout(&column);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* card = new Card(QMargins(20, 18, 18, 22), 26, Theme::glass);
    auto* label = new QLabel(QStringLiteral("Apps à ne jamais toucher"));
    card->content()->addWidget(label);
    layout->addWidget(card);
    // Takes the height left over in the column, so the card stays at the height its content asks
    // for.
    layout->addStretch();
    column.resize(420, 300);
    // The outer layout goes first because it gives the card its size; only then can the card's own
    // layout place the label within it.
    layout->activate();
    card->layout()->activate();
    EXPECT_EQ(card->width(), 420);
    EXPECT_EQ(label->pos(), QPoint(20, 18));
    // Top margin, label and bottom margin, with nothing added: a label 16 high would make a card
    // of 56.
    EXPECT_EQ(card->height(), 18 + label->sizeHint().height() + 22);
    // The constructor call above says nothing about a shadow, so having one is the default.
    EXPECT_TRUE(card->hasShadow());
}

// The largest picture of a first frame is painted in bands of rows at once, or ahead of its window: it
// must match the layers painted in one go, with no seam where two bands meet, at every density.
TEST(NacreBackground, PaintedInBandsOrAheadAsInOneGo)
{
    // The largest gap in a single colour channel over the whole picture, so one bad row cannot be
    // averaged away. It reads both images at the same coordinates and needs them equal in size.
    const auto maxDifference = [](const QImage& a, const QImage& b) {
        int worst = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
                worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                  std::abs(qBlue(p) - qBlue(q))});
            }
        return worst;
    };
    // The third case gives a fractional device height, 701 x 1.25 = 876.25, which is rounded to
    // 876 rows.
    const struct {
        QSize size;
        qreal dpr;
    } cases[] = {{{1240, 860}, 1}, {{1240, 860}, 2}, {{980, 701}, 1.25}, {{200, 90}, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.width() << "x" << c.size.height() << " @" << c.dpr);
        QImage whole((QSizeF(c.size) * c.dpr).toSize(), QImage::Format_RGB32);
        // With the density set, the layers are painted in points and scaled to the pixels, so the
        // rectangle below is the unscaled size.
        whole.setDevicePixelRatio(c.dpr);
        {
            QPainter painter(&whole);
            NacreBackground::paintLayers(painter, QRectF(QPointF(0, 0), QSizeF(c.size)));
        }
        const QImage banded = NacreBackground::render(c.size, c.dpr);
        // Stops here on a mismatch, since the comparison would read outside the smaller picture.
        ASSERT_EQ(banded.size(), whole.size());
        // One level of difference is left for rounding.
        EXPECT_LE(maxDifference(banded, whole), 1);
    }

    // Prepared ahead for a window's size, the backdrop that shows at that size is the same picture.
    const QSize size(640, 420);
    NacreBackground::prepare(size, 1);
    NacreBackground backdrop;
    // Any part the backdrop failed to cover would stay black and show as a large difference.
    const QImage shown = WidgetPictures::render(backdrop, Qt::black, size);
    EXPECT_LE(maxDifference(shown.convertToFormat(QImage::Format_RGB32), NacreBackground::render(size, 1)), 1);
}

TEST(NacreBackground, HalosOverTheBaseAndClicksGoThrough)
{
    NacreBackground backdrop;
    EXPECT_TRUE(backdrop.testAttribute(Qt::WA_TransparentForMouseEvents));
    const QImage image = WidgetPictures::render(backdrop, Qt::black, QSize(400, 300));
    struct Row {
        const char* where;
        QPoint at;
        QColor expected;
    };
    // At its centre a halo has its full opacity over the base colour. The pink one sits at 70 % of
    // the width, 400 x 0.7 = 280, on the last row.
    const Row rows[] = {
        {"top-left: the lilac halo at its centre", {0, 0}, over(Theme::srgb(0xCBBCF7), Theme::background, 0.55)},
        {"top-right: the blue halo", {399, 0}, over(Theme::srgb(0xB2CDF8), Theme::background, 0.5)},
        {"bottom at 70 %: the pink halo", {280, 299}, over(Theme::srgb(0xF7C8E2), Theme::background, 0.45)},
        {"bottom-left: beyond every halo", {0, 299}, Theme::background},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.where);
        EXPECT_LE(distance(image.pixelColor(row.at), row.expected), 3) << image.pixelColor(row.at).name().toStdString();
    }

    QWidget host;
    host.resize(200, 100);
    NacreBackground* behind = NacreBackground::behind(&host);
    // Shown before the second resize because Qt holds back resize events for a hidden widget; the
    // backdrop has to follow this one at once.
    host.show();
    host.resize(320, 240);
    EXPECT_EQ(behind->geometry(), QRect(0, 0, 320, 240));
}

} // namespace
