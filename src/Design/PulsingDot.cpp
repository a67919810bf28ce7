#include "Design/PulsingDot.h"

#include "Design/Overhang.h"
#include "Design/SteppedValue.h"
#include "Design/Theme.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>

namespace {

constexpr int dotSide = 9;
constexpr int ringSide = 23;
constexpr int overhang = (ringSide - dotSide) / 2; // 7 pt each side
constexpr int pulseMs = 900;

// The ease-out of a layer animation: a cubic Bézier through (0.0, 0.0) and (0.58, 1.0).
const Animation& pulseAnimation()
{
    static const Animation animation = Animation::timingCurve({0, 0}, {0.58, 1}, pulseMs / 1000.0);
    return animation;
}

// The ring, painted beside the dot so it can spread over the neighbours.
class Ring final : public Overhang {
public:
    explicit Ring(PulsingDot* dot) : Overhang(dot, QMargins(overhang, overhang, overhang, overhang)), m_dot(dot) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (m_dot->ringOpacity() <= 0)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(m_dot->ringOpacity());
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::ok);
        const qreal side = ringSide * m_dot->ringScale();
        const QPointF centre = QRectF(rect()).center();
        painter.drawEllipse(centre, side / 2, side / 2);
    }

private:
    PulsingDot* m_dot;
};

} // namespace

PulsingDot::PulsingDot(std::optional<QDateTime> trigger, QWidget* parent)
    : QWidget(parent), m_pulse(new SteppedValue(1, this))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(m_pulse, &SteppedValue::valueChanged, this, [this](double progress) {
        const qreal before = m_scale;
        ringAt(progress, m_scale, m_opacity);
        updateRing(std::max(before, m_scale));
    });
    placeRing();
    setTrigger(std::move(trigger));
}

PulsingDot::~PulsingDot()
{
    delete m_ring;
}

void PulsingDot::ringAt(qreal progress, qreal& scale, qreal& opacity)
{
    scale = 0.4 + 0.6 * progress;
    opacity = progress >= 1 ? 0 : 0.35 * (1 - progress);
}

bool PulsingDot::isPulsing() const
{
    return m_pulse->isAnimating();
}

qreal PulsingDot::pulseStep(qreal pixelRatio)
{
    // The ring grows by 0.6 of its 23 pt and fades by 0.35 over the pulse.
    return std::min(seenGrowth / (ringSide * 0.6 * pixelRatio), seenFade / 0.35);
}

void PulsingDot::setTrigger(std::optional<QDateTime> trigger)
{
    if (trigger == m_lastTrigger)
        return;
    m_lastTrigger = std::move(trigger);
    pulse();
}

void PulsingDot::pulse()
{
    // A new pulse replaces one still running, from its start.
    const qreal before = m_scale;
    m_pulse->setValue(0);
    ringAt(0, m_scale, m_opacity);
    updateRing(std::max(before, m_scale));
    m_pulse->animateTo(1, pulseAnimation(), pulseStep(m_pixelRatio));
    Q_EMIT pulsed();
}

void PulsingDot::updateRing(qreal scale)
{
    // Only the disc the ring covers, before or after the step, with a pixel for its antialiased rim:
    // everything under it repaints too.
    if (!m_ring)
        return;
    const qreal side = ringSide * scale + 2;
    const QPointF centre = QRectF(m_ring->rect()).center();
    m_ring->update(QRectF(centre.x() - side / 2, centre.y() - side / 2, side, side).toAlignedRect());
}

QSize PulsingDot::sizeHint() const
{
    return {dotSide, dotSide};
}

void PulsingDot::paintEvent(QPaintEvent*)
{
    m_pixelRatio = devicePixelRatioF();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::ok);
    painter.drawEllipse(QRectF(rect()).center(), dotSide / 2.0, dotSide / 2.0);
}

bool PulsingDot::event(QEvent* event)
{
    if (event->type() == QEvent::ParentChange)
        placeRing();
    return QWidget::event(event);
}

void PulsingDot::placeRing()
{
    if (!m_ring && parentWidget())
        m_ring = new Ring(this);
}
