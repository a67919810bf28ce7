/*
 * Drives the painter's band of light from one animated value: each change moves the band's centre
 * and asks for a repaint. Showing or resizing the widget starts the sweep again, because its end
 * points depend on the width.
 */
#include "Design/Skeleton.h"

#include "Design/AnimatedValue.h"
#include "Design/Motion.h"

#include <QPainter>

Skeleton::Skeleton(double radius, QWidget* parent)
    : QWidget(parent)
    , m_painter(radius)
    , m_sweep(new AnimatedValue(0, this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    connect(m_sweep, &AnimatedValue::valueChanged, this, [this](double x) {
        m_painter.setShineCenter(x);
        update();
    });
}

bool Skeleton::isShining() const
{
    return m_sweep->isAnimating();
}

void Skeleton::restartSweep()
{
    const double blockWidth = width();
    m_sweep->setValue(SkeletonPainter::restingCenter(blockWidth));
    m_painter.setShineCenter(m_sweep->value());
    // Returning here leaves the band at its resting centre, outside the left edge.
    if (blockWidth <= 0 || Motion::reduceMotion())
        return;
    // Both ends lie half a band outside the block: at width 200 the band is 120 wide and its
    // centre runs from -60 to 260.
    const double half = SkeletonPainter::shineWidth(blockWidth) / 2;
    m_sweep->repeat(-half, blockWidth + half, Animation::easeInOut(1.4));
}

void Skeleton::resizeEvent(QResizeEvent*)
{
    restartSweep();
}

void Skeleton::showEvent(QShowEvent*)
{
    restartSweep();
}

void Skeleton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    m_painter.paint(painter, rect());
}
