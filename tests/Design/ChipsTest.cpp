/*
 * Checks the small design widgets, from chips and pills to bars, page marks and section titles, by
 * their sizes and by the pixels they draw. Expected widths are added up from paddings, gaps and
 * the text's own advance, so they follow the font in use. Colours are mostly compared by distance
 * with a tolerance, because blending and anti-aliasing shift them. Where a widget keeps a finished
 * drawing, the kept one is compared with one made anew, so that a picture reused for the wrong
 * case shows up.
 */
#include "Design/FloatingChip.h"
#include "Design/GradientBar.h"
#include "Design/HeaderPill.h"
#include "Design/IconCircle.h"
#include "Design/LogoMark.h"
#include "Design/PagePills.h"
#include "Design/SectionTitle.h"
#include "Design/StatusChip.h"
#include "Design/Symbols.h"
#include "Design/Theme.h"

#include "WidgetPictures.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

using WidgetPictures::distance;
using WidgetPictures::over;

namespace {

// A fixed-size widget standing for any leading or trailing view.
class Box final : public QWidget {
public:
    explicit Box(QSize size) : m_size(size) {}
    QSize sizeHint() const override { return m_size; }
    void grow(QSize size)
    {
        m_size = size;
        // Tells the parent's layout that the size hint changed; without it the new size would go
        // unnoticed.
        updateGeometry();
    }

private:
    QSize m_size;
};

QColor darkest(const QImage& image, QRect area)
{
    // The search starts from white, so an area with nothing darker gives white. The bounds of a
    // QRect are inclusive, hence the "<=" in both loops.
    QColor best = Qt::white;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixelColor(x, y).lightness() < best.lightness())
                best = image.pixelColor(x, y);
    return best;
}

TEST(StatusChip, ToneSetsDotInkAndFill)
{
    struct Row {
        Tone tone;
        QColor dot, ink, fill;
    };
    const Row rows[] = {
        {Tone::ok, Theme::ok, Theme::okInk, Theme::okSoft},
        {Tone::warn, Theme::warn, Theme::warnInk, Theme::warnSoft},
        {Tone::neutral, Theme::inkSecondary, Theme::inkTertiary, Theme::control},
    };
    for (const Row& row : rows) {
        for (bool withDot : {true, false}) {
            // Tone and dot share one number: the tone times ten, plus one when there is a dot.
            SCOPED_TRACE(int(row.tone) * 10 + withDot);
            StatusChip chip(QStringLiteral("Tout va bien"), row.tone, withDot, 12, nullptr);
            const QImage image = WidgetPictures::render(chip, Qt::white);
            const int middle = image.height() / 2;
            // Five pixels in lies within the leading padding of 10, where only the fill shows. The
            // expected fill is laid over white first, since the picture was rendered on white.
            EXPECT_LE(distance(image.pixelColor(5, middle), over(row.fill, Qt::white, 1)), 2);
            if (withDot) {
                // The dot is 7 wide after a padding of 10, so its middle is at 13.5.
                EXPECT_LE(distance(image.pixelColor(13, middle), row.dot), 2);
            }
            // Padding 10, dot 7 and gap 6 put the text at 23; without a dot it starts right after
            // the padding.
            const int textLeft = withDot ? 23 : 10;
            // The darkest text pixel reaches the ink (anti-aliasing only lightens it).
            const QColor text = darkest(image, QRect(textLeft, 0, image.width() - textLeft - 10, image.height()));
            // A wider tolerance than for the flat areas, because thin strokes may not contain a
            // single fully covered pixel.
            EXPECT_LE(distance(text, row.ink), 24) << text.name().toStdString();
        }
    }
}

TEST(StatusChip, HeightFollowsTheFontSizeAndWidthTheText)
{
    for (qreal size : {11.0, 12.0, 13.5}) {
        SCOPED_TRACE(size);
        StatusChip chip(QStringLiteral("Conseil"), Tone::neutral, true, size);
        const qreal text = QFontMetricsF(Theme::sans(size, QFont::DemiBold)).horizontalAdvance(chip.text());
        // The height is 2.08 times the font size and is not rounded, 24.96 for 12. The size hint
        // rounds it up to 25, so the widget is never smaller than the chip.
        EXPECT_NEAR(chip.chipSize().height(), 2.08 * size, 1e-9);
        // Padding, dot, gap, text and padding, in that order.
        EXPECT_NEAR(chip.chipSize().width(), 10 + 7 + 6 + text + 10, 1e-9);
        EXPECT_EQ(chip.sizeHint().height(), int(std::ceil(2.08 * size)));
    }
    EXPECT_NEAR(StatusChip(QStringLiteral("x"), Tone::ok, false, 12).chipSize().height(), 24.96, 1e-9);
}

TEST(HeaderPill, LeadingViewTextAndPaddings)
{
    const QFont number = Theme::numberFont(13, QFont::Medium);
    const qreal text = QFontMetricsF(number).horizontalAdvance(QStringLiteral("12 apps"));
    struct Row {
        const char* what;
        bool leading;
        const char* text;
        qreal width;
    };
    // The gap of 8 counts only between a leading view and a text. The dot alone takes 10 + 9 + 12
    // = 31, and a text alone has neither dot nor gap.
    const Row rows[] = {
        {"dot and text", true, "12 apps", 10 + 9 + 8 + text + 12},
        {"dot only", true, "", 10 + 9 + 12},
        {"text only", false, "12 apps", 10 + text + 12},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        auto* leading = row.leading ? new Box(QSize(9, 9)) : nullptr;
        HeaderPill pill(QString::fromUtf8(row.text), leading);
        EXPECT_EQ(pill.sizeHint(), QSize(int(std::ceil(row.width)), 28));
        EXPECT_EQ(pill.font(), number);
        pill.resize(pill.sizeHint());
        pill.show();
        if (leading) {
            // Centred in the height of 28, the box would start at 9.5 and lands on the whole pixel
            // 9.
            EXPECT_EQ(leading->geometry(), QRect(10, 9, 9, 9));
        }
        const QImage image = WidgetPictures::render(pill, Theme::background);
        // Six pixels from the right edge is inside the trailing padding of 12, so no glyph can be
        // hit. The corner pixel checked next lies outside the rounded end.
        EXPECT_LE(distance(image.pixelColor(image.width() - 6, 14), over(Theme::surfaceMuted, Theme::background, 1)), 2);
        EXPECT_EQ(image.pixelColor(0, 0), Theme::background);

        // A new text or font is measured anew.
        const QString longer = QString::fromUtf8(row.text) + QStringLiteral(" de plus");
        pill.setText(longer);
        // The longer text is not empty in any row, so the pill that had only a dot now gets the
        // gap of 8 as well.
        const qreal leadingWidth = row.leading ? 10 + 9 + 8 : 10;
        EXPECT_EQ(pill.sizeHint().width(), int(std::ceil(leadingWidth + QFontMetricsF(number).horizontalAdvance(longer) + 12)));
        QFont larger = number;
        larger.setPointSizeF(20);
        // A font set from outside replaces the pill's own number font, and the width must follow
        // it at once.
        pill.setFont(larger);
        EXPECT_EQ(pill.sizeHint().width(), int(std::ceil(leadingWidth + QFontMetricsF(larger).horizontalAdvance(longer) + 12)));
    }
}

TEST(FloatingChip, SizesSetItsMetrics)
{
    struct Row {
        FloatingChip::Size size;
        FloatingChip::Metrics metrics;
    };
    const Row rows[] = {
        {FloatingChip::Size::small, {28, 5, 11, 12.5}},
        {FloatingChip::Size::medium, {32, 5, 11, 13}},
        {FloatingChip::Size::large, {36, 8, 13, 13.5}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(int(row.size));
        const FloatingChip::Metrics m = FloatingChip::metrics(row.size);
        EXPECT_EQ(m.height, row.metrics.height);
        EXPECT_EQ(m.spacing, row.metrics.spacing);
        EXPECT_EQ(m.padding, row.metrics.padding);
        EXPECT_EQ(m.textSize, row.metrics.textSize);
        FloatingChip chip(QStringLiteral("4,2 Go"), row.size, Theme::ink, Theme::white(0.92), 0,
                          FloatingChip::symbol(QStringLiteral("internaldrive"), 12, Theme::ink, QFont::Normal));
        const qreal text = QFontMetricsF(Theme::numberFont(m.textSize, QFont::DemiBold)).horizontalAdvance(chip.text());
        // Padding on both sides, the 12-point symbol, the gap and the text add up to the width.
        EXPECT_NEAR(chip.chipSize().width(), 2 * m.padding + 12 + m.spacing + text, 1e-9);
        EXPECT_EQ(chip.chipSize().height(), m.height);
    }
}

TEST(FloatingChip, GrowsWithItsTextAndTiltsAboutItsCentre)
{
    FloatingChip shortChip(QStringLiteral("Safari"), FloatingChip::Size::large, Theme::ink, Qt::white, -6);
    FloatingChip longChip(QStringLiteral("Ordinateur très sollicité, vraiment très sollicité"), FloatingChip::Size::large,
                          Theme::ink, Qt::white, -6);
    EXPECT_GT(longChip.chipSize().width(), shortChip.chipSize().width() + 150);
    // The chip's size is that of the body before it is turned; the size hint has to hold the
    // tilted body, so it cannot be narrower.
    EXPECT_GE(longChip.sizeHint().width(), longChip.chipSize().width());

    // With -6 degrees the top edge climbs towards the trailing side.
    const QColor grey(0x80, 0x80, 0x80);
    const QImage image = WidgetPictures::render(longChip, grey);
    // The first near-white pixel from the top of a column. A column without one gives the image's
    // height, which is below any real edge.
    auto topOfFill = [&](int x) {
        for (int y = 0; y < image.height(); ++y)
            if (image.pixelColor(x, y).lightness() > 250)
                return y;
        return image.height();
    };
    const QPointF centre = longChip.chipCenter();
    // The chip is over 150 wide, so the two columns are at least 74 pixels apart. At 6 degrees the
    // edge then differs by about 74 × 0.105 = 7.8 pixels, well over the 4 asked for.
    const int quarter = int(longChip.chipSize().width() / 4);
    EXPECT_LT(topOfFill(int(centre.x()) + quarter), topOfFill(int(centre.x()) - quarter) - 4);
    // The shadow falls below the chip.
    const int below = int(centre.y() + longChip.chipSize().height() / 2 + 8);
    EXPECT_LT(image.pixelColor(int(centre.x()), below).lightness(), grey.lightness());
}

// A turned chip's body is drawn once and copied after, with its leading mark when that is the same at
// every paint. Each copy must match drawing in place (a painter at a hair under full opacity always draws
// in place): the same body for another fill, size, turn, mark or place within a pixel would show.
TEST(FloatingChip, AKeptBodyMatchesDrawingInPlace)
{
    struct Case {
        QString text;
        QColor fill;
        qreal rotation;
        QPointF center;
        qreal ratio;
        FloatingChip::Leading leading = {};
    };
    // The rows after the first change one or two properties of it: fill, place within the pixel,
    // turn, text, pixel ratio, or the mark and its colour. A body kept for one row and wrongly
    // copied for another would then differ from the drawing in place.
    const Case cases[] = {
        {QStringLiteral("1,2 Go"), Qt::white, -6, {80, 40}, 1},
        {QStringLiteral("1,2 Go"), Theme::chipFill, -6, {80, 40}, 1},
        {QStringLiteral("1,2 Go"), Qt::white, -6, {80.5, 40.25}, 1},
        {QStringLiteral("1,2 Go"), Qt::white, 5, {80, 40}, 1},
        {QStringLiteral("12,4 Go"), Qt::white, -6, {80, 40}, 1},
        {QStringLiteral("1,2 Go"), Qt::white, -6, {80.25, 40}, 2},
        {QStringLiteral("1,2 Go"), Qt::white, -6, {80, 40}, 1, LogoMark::leading(16, 18, Theme::ink)},
        {QStringLiteral("1,2 Go"), Qt::white, -6, {80, 40}, 1, LogoMark::leading(16, 18, Theme::warnInk)},
        {QStringLiteral("1,2 Go"), Qt::white, -6, {80, 40}, 2, LogoMark::leading(12, 18, Theme::ink)},
        {QStringLiteral("1,2 Go"), Qt::white, -6, {80, 40}, 1,
         FloatingChip::symbol(QStringLiteral("internaldrive"), 12, Theme::ink, QFont::Normal)},
    };
    auto draw = [](const Case& c, qreal opacity) {
        // The canvas is 160 by 80 points at any ratio, so a ratio of 2 gives 320 by 160 pixels
        // while the centres stay in points.
        QImage image(QSize(160, 80) * c.ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(c.ratio);
        image.fill(QColor(0x80, 0x80, 0x80));
        QPainter painter(&image);
        painter.setOpacity(opacity);
        FloatingChip::paint(painter, c.center, c.text, FloatingChip::Size::large, Theme::ink, c.fill, c.rotation,
                            c.leading);
        return image;
    };
    for (int round = 0; round < 2; ++round) { // the second round is served from what the first kept
        for (const Case& c : cases) {
            SCOPED_TRACE(QStringLiteral("%1 %2 %3 at %4,%5 x%6 round %7 %8")
                             .arg(c.text, c.fill.name(QColor::HexArgb))
                             .arg(c.rotation)
                             .arg(c.center.x())
                             .arg(c.center.y())
                             .arg(c.ratio)
                             .arg(round)
                             .arg(c.leading.still)
                             .toStdString());
            const QImage kept = draw(c, 1);
            // The opacity just under 1 forces drawing in place and changes the colours by next to
            // nothing.
            const QImage inPlace = draw(c, 0.999);
            // The largest difference over the whole picture is kept, so one wrong pixel is enough
            // to fail; an average would hide it.
            int worst = 0;
            for (int y = 0; y < kept.height(); ++y)
                for (int x = 0; x < kept.width(); ++x)
                    worst = std::max(worst, distance(kept.pixelColor(x, y), inPlace.pixelColor(x, y)));
            EXPECT_LE(worst, 3);
        }
    }
}

TEST(IconCircle, SymbolOnAFilledCircle)
{
    IconCircle circle(QStringLiteral("bell"), 64, 24, Theme::okSoft, Theme::okInk, QFont::Normal);
    EXPECT_EQ(circle.sizeHint(), QSize(64, 64));
    const QImage image = WidgetPictures::render(circle, Qt::white);
    EXPECT_EQ(image.pixelColor(1, 1), QColor(Qt::white));
    // Near the top of the circle, above the 24-point symbol, only the fill shows.
    EXPECT_LE(distance(image.pixelColor(32, 4), Theme::okSoft), 2);
    // Checked before the ink, so that missing icons fail with their own message and not as a wrong
    // colour.
    ASSERT_FALSE(Symbols::pixmap(QStringLiteral("bell"), 24, Qt::black, QFont::Normal, 1).isNull())
        << "the icon assets are missing: scripts/setup fetches them";
    // The middle 32 by 32 pixels hold the whole symbol and none of the white corners.
    EXPECT_LE(distance(darkest(image, QRect(16, 16, 32, 32)), Theme::okInk), 8);
}

TEST(GradientBar, FillIsProportionalButNeverBelowADot)
{
    struct Row {
        qreal width, value, height, filled;
    };
    // The value is held between 0 and 1 and the fill is at least as wide as the bar is high, which
    // leaves a round dot. For 0.01 of 200 the share is 2, raised to 8; 1.7 fills all 200; a value
    // that is not a number gives the dot.
    const Row rows[] = {
        {200, -0.5, 8, 8}, {200, 0, 8, 8}, {200, 1.7, 8, 200}, {200, 0.5, 8, 100},
        {200, 0.01, 8, 8}, {300, 1, 12, 300}, {200, std::nan(""), 8, 8},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.value);
        EXPECT_DOUBLE_EQ(GradientBar::fillWidth(row.width, row.value, row.height), row.filled);
    }
    GradientBar bar(0.5, 8, false, Theme::trackSmall);
    const QImage image = WidgetPictures::render(bar, Qt::white, QSize(200, 8));
    // Half of 200 is filled, so 60 lies in the fill and 150 on the bare track. The tolerance is
    // wide because the gradient has already moved on from its first colour at 60.
    EXPECT_LE(distance(image.pixelColor(60, 4), Theme::gradientStart), 30);
    EXPECT_LE(distance(image.pixelColor(150, 4), Theme::trackSmall), 2);
}

TEST(PagePills, CurrentPageStandsTaller)
{
    PagePills pills(4, 1);
    pills.resize(pills.sizeHint());
    // Four pills of 10 with three gaps of 6 make 58. The height is that of the tall pill even when
    // no page is current.
    EXPECT_EQ(pills.sizeHint(), QSize(58, 26));
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pills.pillRect(i).size(), QSizeF(10, i == 1 ? 26 : 18));
        // Tall and short pills share one middle line, half of 26.
        EXPECT_EQ(pills.pillRect(i).center().y(), 13);
    }
    const QImage image = WidgetPictures::render(pills, Qt::white);
    // The second pill spans 16 to 26, so 21 is its middle; 5 is the middle of the first.
    EXPECT_LE(distance(image.pixelColor(21, 13), Theme::ink), 2);
    EXPECT_LE(distance(image.pixelColor(5, 13), Theme::srgb(0xD6D6DE)), 2);

    // No pages give a width of zero, not the negative width that counting one gap fewer than pills
    // would produce.
    EXPECT_EQ(PagePills(0, 0).sizeHint(), QSize(0, 26));
    // A current page outside the range is accepted and leaves all pills short.
    PagePills outside(3, 5);
    outside.resize(outside.sizeHint());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(outside.pillRect(i).height(), 18);
}

TEST(SectionTitle, LongHeadlineIsCutAndTheTrailingViewKeepsItsGap)
{
    auto* trailing = new Box(QSize(60, 24));
    SectionTitle title(QStringLiteral("Ce qui ralentit votre ordinateur en ce moment, et depuis longtemps"),
                       QStringLiteral("maintenant"), 22, trailing);
    // 300 is too narrow for this headline beside the trailing view, which forces the cut.
    title.resize(300, title.sizeHint().height());
    title.show();
    const StyledText shown = title.shownHeadline();
    EXPECT_TRUE(shown.plainText().endsWith(QChar(0x2026)));
    // Left margin 4, the headline as cut, then a gap of at least 12 before the trailing view; the
    // half pixel allows for rounding to whole positions.
    EXPECT_LE(4 + shown.width() + 12, trailing->x() + 0.5);
    // The right() of a QRect is its last pixel inside, so a margin of 4 in a width of 300 gives
    // 295.
    EXPECT_EQ(trailing->geometry().right(), 300 - 4 - 1);

    // A trailing text that grows (a selection total) stays right-aligned, whole.
    trailing->grow(QSize(110, 24));
    // The new layout is only requested by grow(); delivering the posted events carries it out
    // before the geometry is read.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(trailing->width(), 110);
    EXPECT_EQ(trailing->geometry().right(), 300 - 4 - 1);

    // The headline is cut again for the room the wider trailing text leaves.
    const StyledText recut = title.shownHeadline();
    EXPECT_LT(recut.width(), shown.width());
    EXPECT_LE(4 + recut.width() + 12, trailing->x() + 0.5);

    // At its own size hint and without a trailing view nothing is cut, and the two parts are
    // joined by a space.
    SectionTitle fits(QStringLiteral("Vos"), QStringLiteral("apps"), 22, nullptr);
    fits.resize(fits.sizeHint());
    EXPECT_EQ(fits.shownHeadline().plainText(), QStringLiteral("Vos apps"));
}

// The headline is cut and shaped once per width and kept: a title resized must draw exactly as one
// built at its new width, whichever width it had before.
TEST(SectionTitle, DrawsAsATitleBuiltAtItsNewWidth)
{
    const auto make = [] {
        return std::make_unique<SectionTitle>(QStringLiteral("Ce qui ralentit votre ordinateur"),
                                              QStringLiteral("maintenant"), 22, new Box(QSize(40, 24)));
    };
    auto title = make();
    // The widths shrink and then return to 520, so a cut kept from a narrower width, or one that
    // never grows back, would be seen.
    for (const int width : {520, 180, 90, 520}) {
        SCOPED_TRACE(width);
        const QImage drawn = WidgetPictures::render(*title, Theme::background, QSize(width, 30));
        // This title has never had another width, so it shows what the resized one must match
        // pixel for pixel.
        auto fresh = make();
        EXPECT_EQ(drawn, WidgetPictures::render(*fresh, Theme::background, QSize(width, 30)));
        EXPECT_EQ(title->shownHeadline().plainText(), fresh->shownHeadline().plainText());
    }
}

} // namespace
