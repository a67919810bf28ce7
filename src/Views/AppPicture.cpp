/*
 * Draws an app's picture and its shadow from the same icon and kind, so the shadow keeps to the
 * shape of the picture.
 */
#include "Views/AppPicture.h"

#include "Design/AppIconView.h"

namespace AppPicture {

void paint(QPainter& painter, const QRectF& frame, const AppUsage& app)
{
    AppIconView::paint(painter, frame, app.icon, app.kind);
}

void paintShadow(QPainter& painter, const QRectF& frame, const AppUsage& app, const IconShadow::Style& style,
                 QPointF offset)
{
    IconShadow::paint(painter, frame, app.icon, app.kind, style, offset);
}

} // namespace AppPicture
