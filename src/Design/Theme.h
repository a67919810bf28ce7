#pragma once

#include "Design/StyledText.h"

#include <QColor>
#include <QFont>
#include <QLinearGradient>
#include <QList>
#include <QRadialGradient>
#include <QString>

#include <cstdint>

class FontBook;

// The one source of the app's colours, gradients and text styles: a light, pearly palette with soft
// blue, lilac, pink and peach accents, near-black ink, "Instrument Sans" for text and the italic
// "Instrument Serif" for the accented word of headlines. The palette is fixed (no dark variants).
//
// Sizes are design points (one device-independent pixel each).
namespace Theme {

// An sRGB colour from its six hexadecimal digits, at an opacity.
constexpr QColor srgb(uint32_t hex, double opacity = 1.0)
{
    auto channel = [](uint32_t byte) { return ushort(byte * 0x101); };
    return QColor(QColor::Rgb, ushort(opacity * 65535.0 + 0.5), channel((hex >> 16) & 0xFF),
                  channel((hex >> 8) & 0xFF), channel(hex & 0xFF));
}
constexpr QColor white(double opacity = 1.0) { return srgb(0xFFFFFF, opacity); }

inline constexpr QColor background = srgb(0xF2F2F5);
inline constexpr QColor surface = white();
inline constexpr QColor glass = white(0.66);
inline constexpr QColor glassStrong = white(0.8);
inline constexpr QColor glassBorder = white(0.95);
inline constexpr QColor surfaceMuted = white(0.75);
inline constexpr QColor control = srgb(0x111114, 0.05);
inline constexpr QColor divider = srgb(0x111114, 0.06);
inline constexpr QColor buttonBorder = srgb(0xE4E4EA);
inline constexpr QColor ink = srgb(0x111114);
inline constexpr QColor inkSecondary = srgb(0x66666F);
inline constexpr QColor inkTertiary = srgb(0x4A4A52);
inline constexpr QColor inkSoft = srgb(0x3A3A42);
inline constexpr QColor track = srgb(0x111114, 0.05);
inline constexpr QColor trackSmall = srgb(0xECECF2);
inline constexpr QColor warn = srgb(0xF3A06F);
inline constexpr QColor warnSoft = srgb(0xFCE3D6);
inline constexpr QColor warnInk = srgb(0xA8430E);
inline constexpr QColor warnText = srgb(0xB4460F);
inline constexpr QColor ok = srgb(0x2FA48A);
inline constexpr QColor okSoft = srgb(0xDDF2EE);
inline constexpr QColor okInk = srgb(0x0F6E5E);
inline constexpr QColor blueSoft = srgb(0xDDE6FB);
inline constexpr QColor blueInk = srgb(0x2F4FA8);
inline constexpr QColor violetSoft = srgb(0xECE5FB);
inline constexpr QColor violetInk = srgb(0x5B3FB8);
inline constexpr QColor lavenderInk = srgb(0x4B3FA8);
inline constexpr QColor gradientStart = srgb(0xA7C1F7);
inline constexpr QColor gradientEnd = srgb(0xC9B3F5);
inline constexpr QColor pink = srgb(0xF5BFD9);
inline constexpr QColor peach = srgb(0xF7B58E);
inline constexpr QColor rose = srgb(0xF49AC1);
inline constexpr QColor shadowColor = srgb(0x463C82);

// Opacities of the soft shadows.
inline constexpr double glassShadowOpacity = 0.13;
inline constexpr double chipShadowOpacity = 0.22;

// The track under a usage bar.
inline constexpr QColor usageTrack = srgb(0x111114, 0.06);
// The white of the floating chips around the home orb.
inline constexpr QColor chipFill = white(0.92);
// The rest row's glass is Theme::glass at this opacity: paler than an app row.
inline constexpr double restGlassOpacity = 0.6;
// A greyed (closed) row.
inline constexpr double closedRowOpacity = 0.6;
// The soft yellow behind the startup symbol of the journal.
inline constexpr QColor yellowSoft = srgb(0xF3E46B);
// The ink of a closing note's grey capsule in the journal.
inline constexpr QColor tagInk = srgb(0x4A4A55);
// A journal line that was undone.
inline constexpr double undoneRowOpacity = 0.6;
// The relief screens: an app not started yet, or brought back, sits dimmed on the stage and in the
// list; a tile of an app brought back fades to this.
inline constexpr double waitingIconOpacity = 0.55;
inline constexpr double reopenedTileOpacity = 0.6;

// The solutions screens: the curves' strokes (leading to trailing) and fills (top to bottom), the
// circle behind a missing icon, the shadow under the stage's icon and the capsule of the back pill.
inline constexpr QColor memoryLineStart = srgb(0x7F9CEB);
inline constexpr QColor memoryLineEnd = srgb(0xC472C8);
inline constexpr QColor memoryFillTop = srgb(0xB9A6F2, 0.45);
inline constexpr QColor memoryFillBottom = srgb(0xF5BFD9, 0);
inline constexpr QColor cpuLineStart = srgb(0xF3A06F);
inline constexpr QColor cpuLineEnd = srgb(0xE77FB0);
inline constexpr QColor cpuFillTop = srgb(0xF49AC1, 0.38);
inline constexpr QColor cpuFillBottom = srgb(0xF7B58E, 0);
inline constexpr QColor fallbackIconFill = white(0.9);
inline constexpr double stageIconShadowOpacity = 0.32;
inline constexpr QColor backPillFill = white(0.8);
inline constexpr double pressedOpacity = 0.72;

// Gradients in the unit space of the shape they fill ((0, 0) top-left, (1, 1) bottom-right): give
// them to a brush as they are, whatever the shape's size. Built once.
[[nodiscard]] const QLinearGradient& softGradient();
[[nodiscard]] const QLinearGradient& warmGradient();
[[nodiscard]] const QLinearGradient& lavenderGradient();
// A dark graphite fill with a lighter sheen along the top, for primary pills and selected segments.
[[nodiscard]] const QRadialGradient& blackPill();

// An elliptical gradient in unit space: centre, radius as a fraction of the shape's size on each axis.
[[nodiscard]] QRadialGradient elliptical(QPointF center, qreal endRadius, const QGradientStops& stops);

// The progress ring's colours: [peach, rose, gradientEnd] when warm, else [gradientStart, gradientEnd, pink].
[[nodiscard]] QList<QColor> ringColors(bool warm);

// Font state, computed once: the first read registers the bundled fonts.
[[nodiscard]] bool hasBrandFont();
[[nodiscard]] bool hasSerifFont();
[[nodiscard]] const FontBook& fonts();

// The sans rule: every text of the app, at a size and weight (QFont::Weight).
[[nodiscard]] QFont sans(qreal size, int weight = QFont::Normal);
// The sans rule with equal-width digits.
[[nodiscard]] QFont numberFont(qreal size, int weight = QFont::Normal);

// The headline: `plain` and a space in sans semibold (kerning -0.03 x size), `accent` in the italic
// serif at 1.12 x size (kerning -0.01 x size), then a space and `after` in sans semibold when given.
[[nodiscard]] StyledText title(const QString& plain, const QString& accent, const QString& after, qreal size);

// The width of a one-line text in the sans rule, raised to a whole number of points.
[[nodiscard]] int textWidth(const QString& text, qreal size, int weight);

} // namespace Theme
