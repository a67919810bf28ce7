/*
 * Turns an animated angle into repaints of the ring: each new value goes to the painter, then
 * schedules an update. Showing and resizing both try to start the turn, so a loader first shown at
 * zero width starts once it gets one.
 */
#include "Design/NacreLoader.h"

#include "Design/AnimatedValue.h"
#include "Design/Motion.h"

#include <QPainter>

#include <cmath>

NacreLoader::NacreLoader(double size, double lineWidth, QWidget* parent)
    : QWidget(parent)
    , m_painter(lineWidth)
    , m_turn(new AnimatedValue(0, this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(QStringLiteral("Chargement"));
    setSize(size);
    connect(m_turn, &AnimatedValue::valueChanged, this, [this](double angle) {
        m_painter.setAngle(angle);
        update();
    });
}

void NacreLoader::setSize(double size)
{
    const int side = int(std::ceil(std::max(size, 0.0)));
    setFixedSize(side, side);
}

bool NacreLoader::isSpinning() const
{
    return m_turn->isAnimating();
}

void NacreLoader::startSpinning()
{
    // A resize during the turn stops here, so the angle does not restart from 0.
    if (!isVisible() || isSpinning() || width() <= 0)
        return;
    m_turnSeconds = Motion::reduceMotion() ? 2.4 : 1.1;
    m_turn->repeat(0, 360, Animation::linear(m_turnSeconds));
}

void NacreLoader::showEvent(QShowEvent*)
{
    startSpinning();
}

void NacreLoader::resizeEvent(QResizeEvent*)
{
    startSpinning();
}

void NacreLoader::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    m_painter.paint(painter, rect());
}
