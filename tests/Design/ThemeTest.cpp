/*
 * Checks the theme's colours, gradients, fonts and text measures against fixed expectations.
 * Colours are compared by value, gradients are also painted into small images whose pixels are
 * read back, and fonts are checked both as requested and as Qt resolves them. The rules for
 * choosing a font run on FontBook objects built from invented catalogues, so they need no font
 * files. The tests that depend on the real brand fonts first assert that the assets folder is
 * there. Most tests walk a table of rows, with a trace that names the failing one.
 */
#include "Design/Assets.h"
#include "Design/FontBook.h"
#include "Design/TabularFont.h"
#include "Design/Theme.h"

#include <QDir>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Looks only for the package's folder, not for the font files inside it. Tests that need the real
// fonts assert this first, so a checkout without them stops with a clear message instead of
// failing on a family name.
bool brandFontsFetched()
{
    return QDir(Assets::root() + QStringLiteral("/@expo-google-fonts/instrument-sans")).exists();
}

// The largest difference on a single channel, alpha included, so a limit of 3 bounds each channel
// on its own. Opaque (10, 20, 30) against opaque (12, 20, 25) gives 5.
int channelDistance(QColor a, QColor b)
{
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue()),
                     std::abs(a.alpha() - b.alpha())});
}

// Blends each channel linearly: t = 0 gives a and t = 1 gives b. It does not clamp t, so the
// caller must keep it between 0 and 1. The alpha of both colours is dropped and the result is
// opaque.
QColor mix(QColor a, QColor b, double t)
{
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t));
}

// The filled rectangle is the whole image, so the unit square of an object-mode gradient maps
// exactly onto the picture.
QImage filled(const QBrush& brush, QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    // A new QImage holds uninitialised pixels. Clearing them keeps leftovers from blending with a
    // translucent brush.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.fillRect(QRectF(QPointF(0, 0), size), brush);
    return image;
}

TEST(Theme, PaletteEntriesCarryTheirHexAndOpacity)
{
    struct Row {
        const char* name;
        QColor color;
        QRgb rgb;
        double opacity;
    };
    const Row rows[] = {
        {"background", Theme::background, 0xF2F2F5, 1},     {"surface", Theme::surface, 0xFFFFFF, 1},
        {"glass", Theme::glass, 0xFFFFFF, 0.66},            {"glassStrong", Theme::glassStrong, 0xFFFFFF, 0.8},
        {"glassBorder", Theme::glassBorder, 0xFFFFFF, 0.95}, {"surfaceMuted", Theme::surfaceMuted, 0xFFFFFF, 0.75},
        {"control", Theme::control, 0x111114, 0.05},        {"divider", Theme::divider, 0x111114, 0.06},
        {"inkSecondary", Theme::inkSecondary, 0x66666F, 1}, {"track", Theme::track, 0x111114, 0.05},
        {"warnText", Theme::warnText, 0xB4460F, 1},         {"okInk", Theme::okInk, 0x0F6E5E, 1},
        {"lavenderInk", Theme::lavenderInk, 0x4B3FA8, 1},   {"shadowColor", Theme::shadowColor, 0x463C82, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // rgb() reports an opaque alpha in its top byte even for a translucent colour; the mask
        // leaves the six hex digits to compare.
        EXPECT_EQ(row.color.rgb() & 0xFFFFFF, row.rgb);
        // Tight enough to notice an opacity stored in 8 bits: 0.66 would become 168 / 255 =
        // 0.6588, which is off by 0.0012.
        EXPECT_NEAR(row.color.alphaF(), row.opacity, 1e-4);
    }
    EXPECT_EQ(Theme::control, Theme::track);
}

TEST(Theme, RingColoursFollowTheWarmFlag)
{
    // The lists are compared in order, since gradientEnd belongs to both: last in the warm ring,
    // in the middle of the other.
    EXPECT_EQ(Theme::ringColors(true), (QList<QColor>{Theme::peach, Theme::rose, Theme::gradientEnd}));
    EXPECT_EQ(Theme::ringColors(false), (QList<QColor>{Theme::gradientStart, Theme::gradientEnd, Theme::pink}));
}

TEST(Theme, LinearGradientsSpanTheShapeTheyFill)
{
    struct Row {
        const char* name;
        const QLinearGradient& gradient;
        QPointF from, to;
        QColor first, last;
    };
    const Row rows[] = {
        {"soft", Theme::softGradient(), {0, 0.5}, {1, 0.5}, Theme::gradientStart, Theme::gradientEnd},
        {"warm", Theme::warmGradient(), {0, 0.5}, {1, 0.5}, Theme::peach, Theme::rose},
        {"lavender", Theme::lavenderGradient(), {0, 0}, {1, 1}, Theme::srgb(0xE3DAFB), Theme::srgb(0xD2E1FB)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.gradient.coordinateMode(), QGradient::ObjectMode);
        EXPECT_EQ(row.gradient.start(), row.from);
        EXPECT_EQ(row.gradient.finalStop(), row.to);
        // Whatever the shape's size, its leading and trailing ends take the first and last colours.
        for (QSize size : {QSize(300, 24), QSize(60, 60)}) {
            const QImage image = filled(QBrush(row.gradient), size);
            // A gradient that starts at y = 0 runs corner to corner, so it is read at opposite
            // corners; the others are read at mid-height. At 300 x 24 a horizontal one is read at
            // (0, 12) and (299, 12).
            const QPoint start = row.from.y() == 0 ? QPoint(0, 0) : QPoint(0, size.height() / 2);
            const QPoint end(size.width() - 1, row.from.y() == 0 ? size.height() - 1 : size.height() / 2);
            // The centre of an end pixel lies half a pixel inside the shape, so its colour is
            // already slightly along the gradient; hence a small tolerance rather than equality.
            EXPECT_LE(channelDistance(image.pixelColor(start), row.first), 3);
            EXPECT_LE(channelDistance(image.pixelColor(end), row.last), 3);
        }
    }
}

TEST(Theme, BlackPillSheenComesFromAboveTheTopEdge)
{
    const QRadialGradient& pill = Theme::blackPill();
    EXPECT_EQ(pill.coordinateMode(), QGradient::ObjectMode);
    EXPECT_EQ(pill.center(), QPointF(0.5, -0.4));
    EXPECT_DOUBLE_EQ(pill.radius(), 2.7);
    // The radius is a fraction of each axis: points at the same unit distance share a colour whatever
    // the capsule's width.
    const QColor light = Theme::srgb(0x4A4A52), dark = Theme::srgb(0x141417);
    // Same height, two widths: the expected colour below depends on the unit y alone, so both must
    // give the same values down the middle.
    for (QSize size : {QSize(200, 40), QSize(80, 40)}) {
        SCOPED_TRACE(size.width());
        const QImage image = filled(QBrush(pill), size);
        // At 40 px high these fall on rows 0, 20 and 39. The first and last are the unit positions
        // of those rows' centres: 0.5 / 40 and 39.5 / 40.
        for (double uy : {0.0125, 0.5, 0.9875}) {
            const double distance = (uy + 0.4) / 2.7; // straight below the centre
            // The dark colour is reached at 0.55 of the radius. On the top row the distance is
            // 0.4125 / 2.7 = 0.153, so the blend is 28 % dark; on the bottom row it is 0.514, so
            // 93 %.
            const QColor expected = mix(light, dark, std::min(1.0, distance / 0.55));
            EXPECT_LE(channelDistance(image.pixelColor(size.width() / 2, int(uy * size.height())), expected), 3)
                << "at unit y " << uy;
        }
        EXPECT_GT(image.pixelColor(size.width() / 2, 0).lightness(),
                  image.pixelColor(size.width() / 2, size.height() - 1).lightness());
    }
}

TEST(Theme, WeightsMapToTheBrandStyles)
{
    // With all four styles present, the nine weights collapse onto them: those lighter than Normal
    // go up to Regular and those heavier than Bold come down to Bold.
    const FontBook all(FontBook::Catalogue{{"Regular", "Medium", "SemiBold", "Bold"}, {}, true});
    struct Row {
        int weight;
        const char* style;
    };
    const Row rows[] = {
        {QFont::Thin, "Regular"},   {QFont::ExtraLight, "Regular"}, {QFont::Light, "Regular"},
        {QFont::Normal, "Regular"}, {QFont::Medium, "Medium"},      {QFont::DemiBold, "SemiBold"},
        {QFont::Bold, "Bold"},      {QFont::ExtraBold, "Bold"},     {QFont::Black, "Bold"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.weight);
        EXPECT_EQ(all.sansInstance(row.weight), QString::fromLatin1(row.style));
    }
    const FontBook noMedium(FontBook::Catalogue{{"Regular", "Bold"}, {}, false});
    // A missing style gives no instance instead of the nearest one. sans() still returns the brand
    // family and keeps the requested weight on the font.
    EXPECT_EQ(noMedium.sansInstance(QFont::Medium), std::nullopt);
    const QFont medium = noMedium.sans(13, QFont::Medium);
    EXPECT_EQ(medium.family(), QStringLiteral("Instrument Sans"));
    EXPECT_EQ(medium.weight(), QFont::Medium);
}

TEST(Theme, WithoutBrandFontsEveryRuleUsesTheSystemFonts)
{
    const FontBook none{FontBook::Catalogue{}};
    EXPECT_FALSE(none.hasBrandFont());
    EXPECT_FALSE(none.hasSerifFont());
    // The family Qt picks for a default font, read at run time so that the test holds on machines
    // with different system fonts.
    const QString system = QFontInfo(QFont()).family();
    for (int weight : {int(QFont::Light), int(QFont::DemiBold), int(QFont::Black)}) {
        SCOPED_TRACE(weight);
        const QFont font = none.sans(13, weight);
        // QFontInfo tells which font is really used, where QFont::family() would only repeat the
        // request.
        EXPECT_EQ(QFontInfo(font).family(), system);
        EXPECT_EQ(font.weight(), weight);
        EXPECT_DOUBLE_EQ(font.pointSizeF(), FontBook::pointSize(13));
    }
    // Without the serif, the accent keeps its italic, normal weight and size; only the family
    // changes.
    const QFont accent = none.accent(33.6);
    EXPECT_TRUE(accent.italic());
    EXPECT_EQ(accent.weight(), QFont::Normal);
    EXPECT_DOUBLE_EQ(accent.pointSizeF(), FontBook::pointSize(33.6));
    EXPECT_NE(QFontInfo(accent).family(), QStringLiteral("Instrument Serif"));
}

// A title is split into runs: plain text, accent, then the text after it. The joining spaces
// belong to the outer runs, never to the accent. An empty plain text keeps its run, without a
// space, so the accent stays at index 1; an empty ending adds no run.
TEST(Theme, HeadlineRunsKeepTheirSpacingRules)
{
    struct Row {
        const char* plain;
        const char* accent;
        const char* after;
        QStringList texts;
    };
    const Row rows[] = {
        {"Votre ordinateur est", "fluide", "", {"Votre ordinateur est ", "fluide"}},
        {"", "Bonjour", "", {"", "Bonjour"}},
        {"Ce qui", "pèse", "le plus", {"Ce qui ", "pèse", " le plus"}},
        {"", "seul", "après", {"", "seul", " après"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.plain);
        const StyledText text = Theme::title(QString::fromUtf8(row.plain), QString::fromUtf8(row.accent),
                                             QString::fromUtf8(row.after), 30);
        QStringList texts;
        for (const StyledText::Run& run : text.runs())
            texts << run.text;
        EXPECT_EQ(texts, row.texts);
        const QList<StyledText::Run>& runs = text.runs();
        EXPECT_NEAR(runs[0].font.letterSpacing(), -0.9, 1.0 / 64); // Qt keeps 1/64 px steps
        EXPECT_EQ(runs[0].font.letterSpacingType(), QFont::AbsoluteSpacing);
        EXPECT_NEAR(runs[1].font.letterSpacing(), -0.3, 1.0 / 64);
        // The accent is set larger than the text around it: 30 x 1.12 = 33.6.
        EXPECT_NEAR(runs[1].font.pointSizeF(), FontBook::pointSize(33.6), 1e-9);
        EXPECT_TRUE(runs[1].font.italic());
        EXPECT_EQ(runs[0].font.family(), Theme::sans(30, QFont::DemiBold).family());
        EXPECT_EQ(runs[0].font.weight(), QFont::DemiBold);
        // The ending goes back to the font of the opening, with none of the accent's size, slant
        // or spacing.
        if (runs.size() == 3) {
            EXPECT_EQ(runs[2].font, runs[0].font);
        }
    }
}

TEST(Theme, TextWidthsAreWholePointsOfTheDrawingFont)
{
    struct Row {
        const char* text;
        qreal size;
        int weight;
    };
    const Row rows[] = {{"abc", 13, QFont::Normal}, {"Ajouter", 15, QFont::Medium}, {"Mail", 15, QFont::Normal}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        const qreal exact = QFontMetricsF(Theme::sans(row.size, row.weight)).horizontalAdvance(QString::fromUtf8(row.text));
        const int width = Theme::textWidth(QString::fromUtf8(row.text), row.size, row.weight);
        // Together the two bounds mean rounding up: an exact width of 30.2 must give 31. A width
        // rounded down would be too narrow for its text. The small slack absorbs floating-point
        // error when the exact width is already whole.
        EXPECT_GE(width, exact - 1e-6);
        EXPECT_LT(width, exact + 1);
    }
    EXPECT_EQ(Theme::textWidth(QString(), 13, QFont::Normal), 0);
}

TEST(Theme, BrandFontsAreRegisteredOnFirstUse)
{
    ASSERT_TRUE(brandFontsFetched()) << "the font assets are missing: scripts/setup fetches them";
    EXPECT_TRUE(Theme::hasSerifFont()); // registers first when read first
    EXPECT_TRUE(Theme::hasBrandFont());
    EXPECT_EQ(QFontInfo(Theme::sans(13, QFont::DemiBold)).family(), QStringLiteral("Instrument Sans"));
    // The family alone would also match another weight, so the style name checks that DemiBold
    // reaches the SemiBold cut.
    EXPECT_EQ(QFontInfo(Theme::sans(13, QFont::DemiBold)).styleName(), QStringLiteral("SemiBold"));
    EXPECT_EQ(QFontInfo(Theme::fonts().accent(20)).family(), QStringLiteral("Instrument Serif"));
    EXPECT_TRUE(QFontInfo(Theme::fonts().accent(20)).italic());
}

TEST(Theme, NumberFontDrawsFiguresOfEqualWidth)
{
    ASSERT_TRUE(brandFontsFetched()) << "the font assets are missing: scripts/setup fetches them";
    // Collects the distinct widths of the ten digits, so a set of one means they all line up.
    // Rounding to hundredths keeps floating-point noise from splitting equal widths.
    auto advances = [](const QFont& font) {
        QFontMetricsF metrics(font);
        QSet<qreal> widths;
        for (char c = '0'; c <= '9'; ++c)
            widths.insert(std::round(metrics.horizontalAdvance(QString(QChar(c))) * 100) / 100);
        return widths;
    };
    for (int weight : {int(QFont::Normal), int(QFont::Medium), int(QFont::DemiBold), int(QFont::Bold)}) {
        SCOPED_TRACE(weight);
        EXPECT_GT(advances(Theme::sans(22, weight)).size(), 1); // the brand's figures are proportional
        EXPECT_EQ(advances(Theme::numberFont(22, weight)).size(), 1);
        // Letters keep the brand's shapes and widths.
        EXPECT_DOUBLE_EQ(QFontMetricsF(Theme::numberFont(22, weight)).horizontalAdvance(QStringLiteral("Go")),
                         QFontMetricsF(Theme::sans(22, weight)).horizontalAdvance(QStringLiteral("Go")));
    }
}

// An empty result is how derive() refuses its input, so callers must check for it before using the
// bytes as a font.
TEST(Theme, TabularCopyRefusesWhatItCannotEdit)
{
    EXPECT_TRUE(TabularFont::derive(QByteArray(), "Instrument Sans", "Instrument Tnum").isEmpty());
    EXPECT_TRUE(TabularFont::derive(QByteArray(400, '\xFF'), "Instrument Sans", "Instrument Tnum").isEmpty());
    // The length is given because the bytes start with a zero: read as a C string they would be
    // empty and repeat the first case.
    QByteArray truncated("\x00\x01\x00\x00\x00\x05", 6);
    EXPECT_TRUE(TabularFont::derive(truncated, "Instrument Sans", "Instrument Tnum").isEmpty());
    // Here the new name also differs in length from the old one, 4 characters against 15; the
    // other cases pair names of 15.
    EXPECT_TRUE(TabularFont::derive(QByteArray(64, '\0'), "Instrument Sans", "Tnum").isEmpty());
}

} // namespace
