/*
 * Draws a rounded progress bar: setValue stores the value as given, paintEvent hands it to the
 * static paint, and paint asks fillWidth how far the gradient capsule runs over the track.
 */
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

qreal GradientBar::fillWidth(qreal width, qreal value, qreal height, bool canBeEmpty)
{
    // NaN is turned into 0 first, because std::clamp would let it through.
    const qreal v = std::isnan(value) ? 0.0 : std::clamp(value, 0.0, 1.0);
    if (canBeEmpty)
        return width * v;
    // The floor of one bar height keeps the fill a round dot: width 100, height 6 and value 0.02
    // give 2, raised to 6.
    return std::max(height, width * v);
}

void GradientBar::paint(QPainter& painter, const QRectF& bar, qreal value, bool warm, const QColor& track,
                        bool canBeEmpty)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(ContinuousShape::capsule(bar), track);
    const qreal width = fillWidth(bar.width(), value, bar.height(), canBeEmpty);
    if (width > 0) {
        const QRectF filled(bar.left(), bar.top(), width, bar.height());
        painter.fillPath(ContinuousShape::capsule(filled), QBrush(warm ? Theme::warmGradient() : Theme::softGradient()));
    }
    painter.restore();
}

QSize GradientBar::sizeHint() const
{
    return {int(std::ceil(m_height)) * 4, int(std::ceil(m_height))};
}

void GradientBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Centred vertically when the widget is taller than the bar: a height of 20 and a bar of 6
    // start it at y 7.
    paint(painter, QRectF(0, (height() - m_height) / 2, width(), m_height), m_value, m_warm, m_track);
}
