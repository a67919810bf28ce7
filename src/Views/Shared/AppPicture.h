#pragma once

#include "Design/AppIconView.h"
#include "Design/IconShadow.h"
#include "System/AppUsage.h"

class QPainter;
class QRectF;

// The one door of the home and live pages to the app picture: its icon or placeholder, and the
// shadow it casts.
namespace AppPicture {

// What stands in for a row without an icon: an app's tile, or the service tile for a task or a system item.
[[nodiscard]] AppIconView::Placeholder placeholder(const AppUsage& app);

void paint(QPainter& painter, const QRectF& frame, const AppUsage& app);
void paintShadow(QPainter& painter, const QRectF& frame, const AppUsage& app, const IconShadow::Style& style,
                 QPointF offset);

} // namespace AppPicture
