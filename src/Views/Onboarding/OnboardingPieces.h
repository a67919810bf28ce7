#pragma once

#include "Design/SoftShadow.h"
#include "Core/Tone.h"

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QPixmap>
#include <QString>

#include <functional>

class GlassPanel;
class QPainter;
class QWidget;

// What the first-run illustrations share: their card look, the violet shadow under it, and the small
// pieces painted inside tilted cards where no child widget can turn.
namespace OnboardingPieces {

// The height of the slot every illustration is shown in, and how far an illustration may draw above
// and below it: tilted cards, cards taller than the slot and their shadows reach past it, as nothing
// there is clipped.
inline constexpr int slotHeight = 226;
inline constexpr int overhang = 56;

// The illustration cards' shadow: 5A50A0 at `opacity`, blur 18, 18 down.
[[nodiscard]] SoftShadow::Style shadow(double opacity, qreal radius);
// A glass card of the illustrations: radius, fill and the violet shadow at `shadowOpacity`.
[[nodiscard]] GlassPanel* glass(qreal radius, const QColor& fill, double shadowOpacity, QWidget* parent = nullptr);
// The same card painted: shadow, surface and hairline.
void paintGlass(QPainter& painter, const QRectF& rect, qreal radius, const QColor& fill, double shadowOpacity);
// A capsule with one line of text, as the status chips draw it; returns its width.
qreal paintChip(QPainter& painter, QPointF topLeft, const QString& text, const QFont& font, const QColor& ink,
                const QColor& fill, qreal height, qreal padding);
// The logo of `width` in `color`, centred on `center`.
void paintLogo(QPainter& painter, QPointF center, qreal width, const QColor& color);
// A tilted piece as a picture on a transparent `canvas` (points), the piece turned by `angle` degrees
// and scaled by `scaleY` about the canvas' middle. `paint` draws the untilted piece of size `piece`
// with its top leading corner at the origin. Painted once per `key` (everything the piece shows) and
// pixel ratio, then kept for every illustration that shows the same.
[[nodiscard]] QPixmap tilted(const QString& key, QSizeF piece, QSizeF canvas, double angle, double scaleY, qreal dpr,
                             const std::function<void(QPainter&)>& paint);

} // namespace OnboardingPieces
