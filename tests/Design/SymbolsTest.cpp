/*
 * Checks that symbol names lead to icon files and that those files are drawn as asked. The names
 * come from two sides: a scan of the program's own source text gives those in use, and the symbol
 * table gives those on offer. Further tests follow a name and weight to an SVG path, and then to a
 * pixmap of the right size and colour, drawn on demand or ahead of time. Tests that need the icon
 * files check for them first and stop with a hint if they are absent.
 */
#include "TestPaths.h"
#include "Design/Symbols.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSet>
#include <QTextStream>

#include <gtest/gtest.h>

namespace {

// One well-known icon stands for the whole set, so a missing download gives a single clear failure
// and not one for each symbol.
bool iconsFetched()
{
    return QFileInfo::exists(Symbols::iconRoot() + QStringLiteral("/regular/check.svg"));
}

QString sourceRoot()
{
    // The path is joined at compile time, so the macro must expand to a string literal.
    return QStringLiteral(SORVEL_FIXTURES "/../../../src");
}

// The symbol names the code asks for: literals on a line that says "symbol", "systemName", "glyph" or
// "IconCircle", or inside a function whose name ends in Symbol.
QSet<QString> namesUsedInSources()
{
    // Matches a whole quoted string of lower-case parts joined by dots, such as "moon.zzz.fill".
    // Strings with spaces, slashes or capitals are passed over.
    static const QRegularExpression literal(QStringLiteral("\"([a-z][a-z0-9]*(?:\\.[a-z0-9]+)*)\""));
    static const QRegularExpression symbolLine(QStringLiteral("symbol|systemName|glyph|IconCircle"),
                                               QRegularExpression::CaseInsensitiveOption);
    // Only a line that starts in the first column counts, which tells a function's definition from
    // the indented calls to it.
    static const QRegularExpression symbolFunction(QStringLiteral("^\\S.*Symbol\\s*\\("));
    QSet<QString> names;
    QDirIterator it(sourceRoot(), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Names written in this file do not count as uses.
        if (path.endsWith(QLatin1String("Design/Symbols.cpp")))
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        bool insideSymbolFunction = false;
        QTextStream in(&file);
        while (!in.atEnd()) {
            const QString line = in.readLine();
            // A name mentioned in a comment line is not a use and must not require an icon.
            if (line.trimmed().startsWith(QLatin1String("//")))
                continue;
            // The state carries over from line to line, because a function that picks a symbol
            // often returns bare literals on lines without a telling word. A closing brace in the
            // first column ends it; inner braces are indented.
            if (symbolFunction.match(line).hasMatch())
                insideSymbolFunction = true;
            else if (line.startsWith(QLatin1Char('}')))
                insideSymbolFunction = false;
            if (!insideSymbolFunction && !symbolLine.match(line).hasMatch())
                continue;
            // One line may hold several names, as a conditional does. The capture leaves out the
            // quotes, and the set drops repeats.
            for (auto match = literal.globalMatch(line); match.hasNext();)
                names.insert(match.next().captured(1));
        }
    }
    return names;
}

TEST(Symbols, EveryNameTheCodeUsesHasAnEntry)
{
    const QSet<QString> used = namesUsedInSources();
    EXPECT_TRUE(used.contains(QStringLiteral("waveform.path.ecg"))); // the scan sees the screens' symbols
    for (const QString& name : used)
        EXPECT_TRUE(Symbols::contains(name)) << name.toStdString() << " has no icon";
}

TEST(Symbols, EveryEntryHasItsIconAtEveryWeight)
{
    ASSERT_TRUE(iconsFetched()) << "the icon assets are missing: scripts/setup fetches them";
    QSet<QString> seen;
    for (const Symbols::Entry& entry : Symbols::table()) {
        const QString name = QLatin1String(entry.name);
        EXPECT_FALSE(seen.contains(name)) << entry.name << " twice";
        seen.insert(name);
        // One weight for each of the thin, light, regular and bold folders, so a gap in any of
        // them is found.
        for (int weight : {int(QFont::Thin), int(QFont::Light), int(QFont::Normal), int(QFont::Bold)}) {
            const QString path = Symbols::svgPath(name, weight);
            EXPECT_TRUE(QFileInfo::exists(path)) << entry.name << " -> " << path.toStdString();
        }
    }
}

TEST(Symbols, WeightsAndFillPickTheIconFolder)
{
    struct Row {
        const char* name;
        int weight;
        const char* tail;
    };
    // Medium still takes the regular icon, and bold starts at DemiBold. A name ending in .fill
    // goes to the fill folder even at DemiBold, so there the fill outranks the weight.
    const Row rows[] = {
        {"checkmark", QFont::Normal, "/regular/check.svg"},  {"checkmark", QFont::Medium, "/regular/check.svg"},
        {"checkmark", QFont::DemiBold, "/bold/check-bold.svg"}, {"checkmark", QFont::Black, "/bold/check-bold.svg"},
        {"checkmark", QFont::Light, "/light/check-light.svg"}, {"checkmark", QFont::Thin, "/thin/check-thin.svg"},
        {"bolt.fill", QFont::Normal, "/fill/lightning-fill.svg"}, {"bolt", QFont::Normal, "/regular/lightning.svg"},
        {"moon.zzz.fill", QFont::DemiBold, "/fill/moon-stars-fill.svg"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(Symbols::svgPath(QLatin1String(row.name), row.weight).endsWith(QLatin1String(row.tail)));
    }
    // An unknown name gives an empty path and a null pixmap, which callers can test for.
    EXPECT_TRUE(Symbols::svgPath(QStringLiteral("no.such.symbol")).isEmpty());
    EXPECT_TRUE(Symbols::pixmap(QStringLiteral("no.such.symbol"), 12, Qt::black, QFont::Normal, 1).isNull());
}

TEST(Symbols, DrawnInTheColourAskedInsideItsBox)
{
    ASSERT_TRUE(iconsFetched()) << "the icon assets are missing: scripts/setup fetches them";
    const QColor color(0x2F, 0xA4, 0x8A);
    const QPixmap pixmap = Symbols::pixmap(QStringLiteral("bolt.fill"), 20, color, QFont::Normal, 2);
    ASSERT_FALSE(pixmap.isNull());
    EXPECT_EQ(pixmap.size(), QSize(48, 48)); // 20 pt -> a 24 pt box at twice the density
    EXPECT_DOUBLE_EQ(pixmap.devicePixelRatio(), 2);
    const QImage image = pixmap.toImage();
    int inked = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Edge pixels are partly transparent, and their colour can shift in rounding; only the
            // nearly opaque ones must match exactly.
            if (pixel.alpha() < 250)
                continue;
            ++inked;
            EXPECT_EQ(pixel.rgb(), color.rgb());
        }
    // Without a minimum of inked pixels, an empty picture would pass the colour check.
    EXPECT_GT(inked, 100);
}

TEST(Symbols, APictureDrawnAheadIsTheOneDrawnOnPaint)
{
    ASSERT_TRUE(iconsFetched()) << "the icon assets are missing: scripts/setup fetches them";
    const QColor color(0x8A, 0x2F, 0xA4);
    // 9 pt at one pixel a point and 4.5 pt at two make the same 11-pixel picture under two keys: one
    // drawn ahead on the pool, one drawn when painted.
    Symbols::prepare(QStringLiteral("cpu"), 9, color, QFont::Medium, 1);
    const QPixmap ahead = Symbols::pixmap(QStringLiteral("cpu"), 9, color, QFont::Medium, 1);
    // The box is 1.2 times the symbol's size, as 20 gives 24 above, so both requests come to 10.8
    // pixels and round up to 11.
    const QPixmap inPlace = Symbols::pixmap(QStringLiteral("cpu"), 4.5, color, QFont::Medium, 2);
    ASSERT_FALSE(ahead.isNull());
    EXPECT_DOUBLE_EQ(ahead.devicePixelRatio(), 1);
    // Comparing images looks at the pixels and not at the density, which differs between the two.
    EXPECT_EQ(ahead.toImage(), inPlace.toImage());

    // Preparing an unknown name must be harmless and leave nothing that a later request would take
    // for a picture.
    Symbols::prepare(QStringLiteral("no.such.symbol"), 9, color, QFont::Medium, 1);
    EXPECT_TRUE(Symbols::pixmap(QStringLiteral("no.such.symbol"), 9, color, QFont::Medium, 1).isNull());
}

} // namespace
