#include "Design/Theme.h"

#include "Design/Assets.h"
#include "Design/FontBook.h"

#include <QFontMetricsF>

#include <cmath>

namespace Theme {
namespace {

QLinearGradient linear(QPointF from, QPointF to, const QColor& first, const QColor& last)
{
    QLinearGradient gradient(from, to);
    gradient.setCoordinateMode(QGradient::ObjectMode);
    gradient.setColorAt(0, first);
    gradient.setColorAt(1, last);
    return gradient;
}

QFont kerned(QFont font, qreal kerning)
{
    font.setLetterSpacing(QFont::AbsoluteSpacing, kerning);
    return font;
}

} // namespace

const QLinearGradient& softGradient()
{
    static const QLinearGradient gradient = linear({0, 0.5}, {1, 0.5}, gradientStart, gradientEnd);
    return gradient;
}

const QLinearGradient& warmGradient()
{
    static const QLinearGradient gradient = linear({0, 0.5}, {1, 0.5}, peach, rose);
    return gradient;
}

const QLinearGradient& lavenderGradient()
{
    static const QLinearGradient gradient = linear({0, 0}, {1, 1}, srgb(0xE3DAFB), srgb(0xD2E1FB));
    return gradient;
}

const QRadialGradient& blackPill()
{
    static const QRadialGradient gradient =
        elliptical({0.5, -0.4}, 2.7, {{0, srgb(0x4A4A52)}, {0.55, srgb(0x141417)}});
    return gradient;
}

QRadialGradient elliptical(QPointF center, qreal endRadius, const QGradientStops& stops)
{
    // In object mode the unit circle is stretched to the shape, so the radius is a fraction of its
    // width across and of its height down.
    QRadialGradient gradient(center, endRadius);
    gradient.setCoordinateMode(QGradient::ObjectMode);
    gradient.setStops(stops);
    return gradient;
}

QList<QColor> ringColors(bool warm)
{
    if (warm)
        return {peach, rose, gradientEnd};
    return {gradientStart, gradientEnd, pink};
}

const FontBook& fonts()
{
    // A function-local static: initialised once even when first read from two threads.
    static const FontBook book = FontBook::registerFonts(Assets::root());
    return book;
}

bool hasBrandFont()
{
    return fonts().hasBrandFont();
}

bool hasSerifFont()
{
    return fonts().hasSerifFont();
}

QFont sans(qreal size, int weight)
{
    return fonts().sans(size, weight);
}

QFont numberFont(qreal size, int weight)
{
    return fonts().number(size, weight);
}

StyledText title(const QString& plain, const QString& accent, const QString& after, qreal size)
{
    const QFont body = kerned(sans(size, QFont::DemiBold), -0.03 * size);
    QList<StyledText::Run> runs;
    runs.append({plain.isEmpty() ? QString() : plain + QLatin1Char(' '), body});
    runs.append({accent, kerned(fonts().accent(1.12 * size), -0.01 * size)});
    if (!after.isEmpty())
        runs.append({QLatin1Char(' ') + after, body});
    return StyledText(std::move(runs));
}

int textWidth(const QString& text, qreal size, int weight)
{
    // Measured in the font that draws the text, so a flow of chips breaks where the chips really end.
    return int(std::ceil(QFontMetricsF(sans(size, weight)).horizontalAdvance(text) - 1e-9));
}

} // namespace Theme
