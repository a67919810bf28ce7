#pragma once

#include "Design/IconShadow.h"
#include "System/AppUsage.h"

class QPainter;
class QRectF;

// The one door of the home and live pages to the app picture: its icon or placeholder, and the
// shadow it casts.
namespace AppPicture {

void paint(QPainter& painter, const QRectF& frame, const AppUsage& app);
void paintShadow(QPainter& painter, const QRectF& frame, const AppUsage& app, const IconShadow::Style& style,
                 QPointF offset);

} // namespace AppPicture
