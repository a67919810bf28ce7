/*
 * Drawing helpers shared by the onboarding pictures: shadows, glass cards, chips, the logo and
 * tilted pictures. The painting functions save and restore the painter around their own settings,
 * so callers can chain them without resetting pens or clips. tilted() is the only one with a
 * memory: it renders a piece once through a callback and then serves it from a cache shared by all
 * callers.
 */
#include "Views/Onboarding/OnboardingPieces.h"

#include "Design/ContinuousShape.h"
#include "Design/GlassPanel.h"
#include "Design/OnboardingPalette.h"
#include "Design/ShadowCache.h"
#include "Design/SorvelLogoPath.h"
#include "Design/Theme.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPainterPath>

namespace OnboardingPieces {

SoftShadow::Style shadow(double opacity, qreal radius)
{
    // A copy, so changing the alpha leaves the palette's colour as it was. The opacity runs from 0
    // to 1 and replaces any alpha the palette gave.
    QColor color = OnboardingPalette::cardShadow;
    color.setAlphaF(float(opacity));
    return {color, 18, QPointF(0, 18), radius};
}

GlassPanel* glass(qreal radius, const QColor& fill, double shadowOpacity, QWidget* parent)
{
    auto* panel = new GlassPanel(radius, fill, false, parent);
    panel->setShadowStyle(shadow(shadowOpacity, radius));
    return panel;
}

void paintGlass(QPainter& painter, const QRectF& rect, qreal radius, const QColor& fill, double shadowOpacity)
{
    // The glass lets through what lies under it: its own shadow there would grey it to the tone of
    // the pale ring track drawn on it. The shadow shows around the card, the backdrop through it.
    const SoftShadow::Style style = shadow(shadowOpacity, radius);
    QPainterPath around;
    // The outer rectangle must hold the shadow's whole reach, or the clip would cut its soft edge
    // straight.
    around.addRect(rect.marginsAdded(QMarginsF(SoftShadow::reach(style))));
    painter.save();
    // Subtracting the card leaves a frame around it as the only place to paint. Intersecting keeps
    // a clip the caller has already set.
    painter.setClipPath(around.subtracted(ContinuousShape::roundedRect(rect, radius)), Qt::IntersectClip);
    ShadowCache::paint(painter, rect, style);
    // The clip has to go before the surface is painted, since it excludes exactly the card's area.
    painter.restore();
    GlassPanel::paintSurface(painter, rect, radius, fill);
}

qreal paintChip(QPainter& painter, QPointF topLeft, const QString& text, const QFont& font, const QColor& ink,
                const QColor& fill, qreal height, qreal padding)
{
    // Returned at the end so that the caller can place what follows: a text 60 wide with a padding
    // of 10 makes a chip of 80.
    const qreal width = QFontMetricsF(font).horizontalAdvance(text) + 2 * padding;
    const QRectF rect(topLeft, QSizeF(width, height));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(ContinuousShape::capsule(rect), fill);
    painter.setFont(font);
    painter.setPen(ink);
    painter.drawText(rect, Qt::AlignCenter, text);
    painter.restore();
    return width;
}

void paintLogo(QPainter& painter, QPointF center, qreal width, const QColor& color)
{
    const QRectF box = SorvelLogoPath::box();
    // The height follows the logo's own proportions: a box of 100 by 50 drawn 48 wide is 24 high.
    const qreal height = width * box.height() / box.width();
    const SorvelLogoPath::Fitted logo = SorvelLogoPath::path(QRectF(center - QPointF(width / 2, height / 2), QSizeF(width, height)));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    // The stroke width comes with the fitted path, so the line keeps its weight relative to the
    // logo at each size.
    painter.setPen(QPen(color, logo.lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(logo.path);
    painter.restore();
}

// Returns the piece drawn turned around the centre of a transparent canvas. On a cache hit paint
// is not called, so it must do nothing but draw. The cache is static and has no lock, so calls
// belong on the GUI thread, as QPixmap itself does.
QPixmap tilted(const QString& key, QSizeF piece, QSizeF canvas, double angle, double scaleY, qreal dpr,
               const std::function<void(QPainter&)>& paint)
{
    // A handful of states per piece; a new snapshot makes a new one, so the store starts again when full.
    static QHash<QString, QPixmap> cache;
    constexpr qsizetype limit = 16;
    // Piece size, angle, vertical scale and what paint draws are not part of this, so the caller's
    // key must differ whenever one of them does.
    const QString fullKey = key + QLatin1Char('@') + QString::number(dpr) + QLatin1Char('@') + QString::number(canvas.width())
        + QLatin1Char('x') + QString::number(canvas.height());
    if (const auto it = cache.constFind(fullKey); it != cache.constEnd())
        return *it;
    // Allocated in device pixels, then given the ratio so that drawing stays in logical units: 400
    // by 300 at 1.5 is 600 by 450 pixels.
    QPixmap picture((canvas * dpr).toSize());
    picture.setDevicePixelRatio(dpr);
    picture.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is stored and returned.
        QPainter p(&picture);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(canvas.width() / 2, canvas.height() / 2);
        p.rotate(angle);
        // Comes after the rotation, so the piece is squashed along its own vertical axis and
        // tilted afterwards; the other order would skew it.
        p.scale(1, scaleY);
        p.translate(-piece.width() / 2, -piece.height() / 2);
        paint(p);
    }
    // Checked just before inserting, so the cache holds at most 16 pictures; the seventeenth
    // empties it and becomes its only entry.
    if (cache.size() >= limit)
        cache.clear();
    cache.insert(fullKey, picture);
    return picture;
}

} // namespace OnboardingPieces
