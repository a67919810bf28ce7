/*
 * Draws a turning arc from one animated angle: showing the widget starts the animation, each new
 * value asks for a repaint, and paintEvent hands the current angle to the static paint.
 */
#include "Views/Lighten/Spinner.h"

#include "Design/AnimatedValue.h"

#include <QPainter>

#include <cmath>

Spinner::Spinner(const QColor& color, qreal size, QWidget* parent)
    : QWidget(parent)
    , m_color(color)
    , m_size(size)
    , m_turn(new AnimatedValue(0, this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    const int side = int(std::ceil(size));
    setFixedSize(side, side);
    connect(m_turn, &AnimatedValue::valueChanged, this, qOverload<>(&QWidget::update));
}

void Spinner::setColor(const QColor& color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

void Spinner::setSize(qreal size)
{
    if (size == m_size)
        return;
    m_size = size;
    const int side = int(std::ceil(size));
    setFixedSize(side, side);
    update();
}

double Spinner::angle() const
{
    return m_turn->value();
}

bool Spinner::isSpinning() const
{
    return m_turn->isAnimating();
}

void Spinner::showEvent(QShowEvent*)
{
    // -360 lands where 0 began, so each repeat follows without a jump.
    if (!isSpinning())
        m_turn->repeat(0, -360, Animation::linear(1));
}

// At angle 0 the arc starts at 90 * 16 = 1440, the top, and its negative span runs clockwise; at
// -90 it starts at 2880, on the left.
void Spinner::paint(QPainter& painter, const QRectF& frame, const QColor& color, qreal lineWidth, qreal angle)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, lineWidth, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    // A stroke straddles its path, so moving the path in by half the line width keeps it within
    // `frame`.
    const QRectF ring = frame.adjusted(lineWidth / 2, lineWidth / 2, -lineWidth / 2, -lineWidth / 2);
    // Qt counts angles anticlockwise from 3 o'clock in sixteenths of a degree.
    painter.drawArc(ring, int(std::lround((90 - angle) * 16)), int(std::lround(-0.28 * 360 * 16)));
    painter.restore();
}

void Spinner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, QRectF(0, 0, m_size, m_size), m_color, lineWidth(), m_turn->value());
}
