/*
 * Keeps the reveal in one animated value and forwards its changes; that value also records whether
 * the sweep is done, since at 1 later shows do nothing.
 */
#include "Design/OrbReveal.h"

#include "Design/AnimatedValue.h"
#include "Design/Motion.h"

OrbReveal::OrbReveal(QObject* parent)
    : QObject(parent)
    , m_value(new AnimatedValue(Motion::isEnabled() ? 0 : 1, this))
{
    connect(m_value, &AnimatedValue::valueChanged, this, &OrbReveal::changed);
}

double OrbReveal::value() const
{
    return m_value->value();
}

void OrbReveal::shown()
{
    if (m_value->value() >= 1 || m_value->isAnimating())
        return;
    if (Motion::reduceMotion())
        m_value->setValue(1);
    else
        m_value->animateTo(1, Motion::ring(), delay);
}
