/*
 * Passes an app's icon, with the placeholder chosen from its kind, to the icon and shadow
 * painters, so both draw from the same pair.
 */
#include "Views/Shared/AppPicture.h"

#include "Design/AppIconView.h"

namespace AppPicture {

AppIconView::Placeholder placeholder(const AppUsage& app)
{
    // Every kind but `app` gets the service tile, a newly added one included.
    return app.kind == AppUsage::Kind::app ? AppIconView::Placeholder::app : AppIconView::Placeholder::service;
}

void paint(QPainter& painter, const QRectF& frame, const AppUsage& app)
{
    AppIconView::paint(painter, frame, app.icon, placeholder(app));
}

void paintShadow(QPainter& painter, const QRectF& frame, const AppUsage& app, const IconShadow::Style& style,
                 QPointF offset)
{
    IconShadow::paint(painter, frame, app.icon, placeholder(app), style, offset);
}

} // namespace AppPicture
