#include "Views/Lighten/StepIcon.h"

#include "Design/AppIconView.h"

#include <QPainter>

#include <cmath>

StepIcon::StepIcon(const QIcon& icon, qreal size, QWidget* parent)
    : QWidget(parent)
    , m_icon(icon)
    , m_size(size)
{
    setFixedSize(sizeHint());
}

void StepIcon::setIcon(const QIcon& icon)
{
    if (icon.cacheKey() == m_icon.cacheKey())
        return;
    m_icon = icon;
    update();
}

void StepIcon::paint(QPainter& painter, const QRectF& frame, const QIcon& icon)
{
    // The session's apps are apps: without an icon they take the app tile, never the service one.
    AppIconView::paint(painter, frame, icon, AppIconView::Placeholder::app);
}

QSize StepIcon::sizeHint() const
{
    const int side = int(std::ceil(m_size));
    return {side, side};
}

void StepIcon::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, QRectF(0, 0, m_size, m_size), m_icon);
}
