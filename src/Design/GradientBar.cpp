#include "Design/GradientBar.h"

#include "Design/ContinuousShape.h"
#include "Design/Theme.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

GradientBar::GradientBar(qreal value, qreal height, bool warm, const QColor& track, QWidget* parent)
    : QWidget(parent), m_value(value), m_height(height), m_warm(warm), m_track(track)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void GradientBar::setValue(qreal value)
{
    if (value == m_value)
        return;
    m_value = value;
    update();
}

qreal GradientBar::fillWidth(qreal width, qreal value, qreal height)
{
    const qreal v = std::isnan(value) ? 0.0 : std::clamp(value, 0.0, 1.0);
    return std::max(height, width * v);
}

QSize GradientBar::sizeHint() const
{
    return {int(std::ceil(m_height)) * 4, int(std::ceil(m_height))};
}

void GradientBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bar(0, (height() - m_height) / 2, width(), m_height);
    painter.fillPath(ContinuousShape::capsule(bar), m_track);
    const QRectF filled(bar.left(), bar.top(), fillWidth(bar.width(), m_value, m_height), m_height);
    painter.fillPath(ContinuousShape::capsule(filled), QBrush(m_warm ? Theme::warmGradient() : Theme::softGradient()));
}
