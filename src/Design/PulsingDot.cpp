#include "Design/PulsingDot.h"

#include "Design/Overhang.h"
#include "Design/Theme.h"

#include <QEasingCurve>
#include <QEvent>
#include <QPainter>
#include <QVariantAnimation>

namespace {

constexpr int dotSide = 9;
constexpr int ringSide = 23;
constexpr int overhang = (ringSide - dotSide) / 2; // 7 pt each side
constexpr int pulseMs = 900;

// The ease-out of a layer animation: a cubic Bézier through (0.0, 0.0) and (0.58, 1.0).
QEasingCurve easeOut()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
    return curve;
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
    : QWidget(parent), m_animation(new QVariantAnimation(this))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(pulseMs);
    m_animation->setEasingCurve(easeOut());
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        ringAt(value.toReal(), m_scale, m_opacity);
        if (m_ring)
            m_ring->update();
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
    return m_animation->state() == QAbstractAnimation::Running;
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
    m_animation->stop();
    ringAt(0, m_scale, m_opacity);
    m_animation->start();
    if (m_ring)
        m_ring->update();
    Q_EMIT pulsed();
}

QSize PulsingDot::sizeHint() const
{
    return {dotSide, dotSide};
}

void PulsingDot::paintEvent(QPaintEvent*)
{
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
