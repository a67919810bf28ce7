/*
 * Strokes the logo path at a width fixed on creation, from which the height, the line width and
 * the widget's fixed size follow. A colour change therefore needs a repaint but no new layout.
 */
#include "Design/SorvelLogo.h"

#include "Design/SorvelLogoPath.h"

#include <QPainter>

#include <cmath>

SorvelLogo::SorvelLogo(double width, const QColor& color, QWidget* parent)
    : QWidget(parent)
    , m_width(width)
    , m_color(color)
{
    setAccessibleName(QStringLiteral("Sorvel"));
    setFixedSize(sizeHint());
}

double SorvelLogo::logoHeight() const
{
    // A width of 100 gives 68.6 * 100 / 77.4, about 88.63, which sizeHint rounds up to 89.
    const QRectF box = SorvelLogoPath::box();
    return box.height() * m_width / box.width();
}

double SorvelLogo::lineWidth() const
{
    return SorvelLogoPath::designLineWidth * m_width / SorvelLogoPath::box().width();
}

void SorvelLogo::setColor(const QColor& color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

QSize SorvelLogo::sizeHint() const
{
    // The widget covers whole pixels; the logo keeps its exact height inside.
    return {int(std::ceil(m_width)), int(std::ceil(logoHeight()))};
}

void SorvelLogo::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // This frame has the box's own proportions, so path() scales both axes alike and lineWidth()
    // agrees with the fitted width.
    const QRectF frame(0, 0, m_width, logoHeight());
    const SorvelLogoPath::Fitted fitted = SorvelLogoPath::path(frame);
    QPen pen(m_color, lineWidth(), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    pen.setMiterLimit(10);
    painter.setPen(pen);
    painter.drawPath(fitted.path);
}
