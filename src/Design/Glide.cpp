#include "Design/Glide.h"

#include "Design/AnimatedValue.h"
#include "Design/Motion.h"

#include <QHash>
#include <QWidget>

#include <cmath>

namespace {

// The glides under way by widget: a list asks after each of its rows at every sample, and a lookup
// among a row's children costs a cast per child.
QHash<const QWidget*, Glide*>& underWay()
{
    static QHash<const QWidget*, Glide*> glides;
    return glides;
}

int between(int from, int to, double progress)
{
    return int(std::lround(from + (to - from) * progress));
}

} // namespace

void Glide::to(QWidget* widget, const QRect& target, const Animation* animation)
{
    if (!widget)
        return;
    Glide* running = of(widget);
    if (running && running->m_target == target)
        return;
    const bool moves = animation && Motion::isEnabled() && !Motion::reduceMotion() && widget->isVisible();
    if (!moves) {
        delete running;
        place(widget, target);
        return;
    }
    const QRect from = widget->geometry();
    delete running;
    if (from == target)
        return;
    new Glide(widget, from, target, *animation);
}

void Glide::place(QWidget* widget, const QRect& target)
{
    if (widget->geometry() == target)
        return;
    // A move alone leaves the widget's size, and what it laid out for it, untouched.
    if (widget->size() == target.size())
        widget->move(target.topLeft());
    else
        widget->setGeometry(target);
}

Glide* Glide::of(const QWidget* widget)
{
    return widget ? underWay().value(widget) : nullptr;
}

QRect Glide::destination(const QWidget* widget)
{
    if (const Glide* glide = of(widget))
        return glide->m_target;
    return widget ? widget->geometry() : QRect();
}

Glide::Glide(QWidget* widget, const QRect& from, const QRect& target, const Animation& animation)
    : QObject(widget)
    , m_widget(widget)
    , m_from(from)
    , m_target(target)
    , m_progress(new AnimatedValue(0, this))
{
    underWay().insert(widget, this);
    connect(m_progress, &AnimatedValue::valueChanged, this, &Glide::step);
    // Landed: the glide goes once this step has returned (it owns the animation).
    connect(m_progress, &QAbstractAnimation::finished, this, &QObject::deleteLater);
    m_progress->animateTo(1, animation);
}

Glide::~Glide()
{
    if (underWay().value(m_widget) == this)
        underWay().remove(m_widget);
}

void Glide::step(double progress)
{
    m_widget->setGeometry(between(m_from.x(), m_target.x(), progress), between(m_from.y(), m_target.y(), progress),
                          between(m_from.width(), m_target.width(), progress),
                          between(m_from.height(), m_target.height(), progress));
}
