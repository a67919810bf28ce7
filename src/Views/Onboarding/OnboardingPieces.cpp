#include "Views/Onboarding/OnboardingPieces.h"

#include "Design/ContinuousShape.h"
#include "Design/GlassPanel.h"
#include "Design/OnboardingPalette.h"
#include "Design/SorvelLogoPath.h"
#include "Design/Theme.h"

#include <QFontMetricsF>
#include <QPainter>

namespace OnboardingPieces {

SoftShadow::Style shadow(double opacity, qreal radius)
{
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
    const SoftShadow::Style style = shadow(shadowOpacity, radius);
    const QMargins reach = SoftShadow::reach(style);
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1;
    const QImage image = SoftShadow::render(rect.size().toSize(), reach, style, dpr);
    painter.drawImage(rect.topLeft() + style.offset - QPointF(reach.left(), reach.top()), image);
    GlassPanel::paintSurface(painter, rect, radius, fill);
}

qreal paintChip(QPainter& painter, QPointF topLeft, const QString& text, const QFont& font, const QColor& ink,
                const QColor& fill, qreal height, qreal padding)
{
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
    const qreal height = width * box.height() / box.width();
    const SorvelLogoPath::Fitted logo = SorvelLogoPath::path(QRectF(center - QPointF(width / 2, height / 2), QSizeF(width, height)));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(color, logo.lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(logo.path);
    painter.restore();
}

} // namespace OnboardingPieces
