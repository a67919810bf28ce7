/*
 * Fills a rounded rectangle with translucent white and strokes a 1-wide edge inside it. The static
 * paint does the work for any painter and restores its state, while paintEvent applies it to the
 * whole widget.
 */
#include "Views/MenuBar/PanelTile.h"

#include "Design/ContinuousShape.h"
#include "Design/Theme.h"

#include <QPainter>

namespace {
constexpr double tileOpacity = 0.8;
}

PanelTile::PanelTile(QWidget* parent)
    : QWidget(parent)
{
}

void PanelTile::paint(QPainter& painter, const QRectF& rect)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(ContinuousShape::roundedRect(rect, radius), Theme::white(tileOpacity));
    ContinuousShape::strokeInside(painter, rect, radius, Theme::white(), 1);
    painter.restore();
}

void PanelTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, rect());
}
