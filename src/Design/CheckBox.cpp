/*
 * Paints a three-state box, either as a widget or through the static paint calls that other
 * painting code can use without creating one. The widget holds a state and a side length; changing
 * the state schedules a repaint, and the paint event passes both to the static routine. That
 * routine draws fill, border and mark in that order, with its proportions taken from a style.
 */
#include "Design/CheckBox.h"

#include "Design/ContinuousShape.h"
#include "Design/Symbols.h"
#include "Design/Theme.h"

#include <QPainter>

#include <cmath>

namespace {

const QColor checkedFill = Theme::srgb(0x141417);
const QColor uncheckedBorder = Theme::srgb(0xC9C9D2);
constexpr double borderWidth = 1.5;
constexpr double barHeight = 2.5;

} // namespace

CheckBox::CheckBox(State state, double size, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_size(size)
{
    setAttribute(Qt::WA_TransparentForMouseEvents); // the caller's row takes the click
    setFixedSize(sizeHint());
}

void CheckBox::setState(State state)
{
    // An unchanged state returns early, so callers may set it repeatedly without causing repaints.
    if (state == m_state)
        return;
    m_state = state;
    update();
}

QSize CheckBox::sizeHint() const
{
    // Rounds up so a fractional box still fits: a side of 17.5 gives an 18-pixel widget.
    const int side = int(std::ceil(m_size));
    return {side, side};
}

const CheckBox::Style& CheckBox::standardStyle()
{
    // The ratio is written 1.0 / 3 because integer division would give a radius of 0.
    static const Style style{checkedFill, uncheckedBorder, 1.0 / 3, 0.5};
    return style;
}

const CheckBox::Style& CheckBox::listStyle()
{
    static const Style style{Theme::ink, Theme::srgb(0xC4C4CC), 0.25, 0.55};
    return style;
}

void CheckBox::paint(QPainter& painter, const QRectF& frame, State state)
{
    paint(painter, frame, state, standardStyle());
}

void CheckBox::paint(QPainter& painter, const QRectF& frame, State state, const Style& style)
{
    // The box is the largest centred square: a 30 by 20 frame gives a 20-wide box starting 5 from
    // the left.
    const double size = std::min(frame.width(), frame.height());
    QRectF box(0, 0, size, size);
    box.moveCenter(frame.center());
    const double radius = size * style.radiusRatio;
    const bool off = state == State::off;

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(ContinuousShape::roundedRect(box, radius), off ? QColor(Qt::white) : style.checkedFill);
    ContinuousShape::strokeInside(painter, box, radius, off ? style.uncheckedBorder : style.checkedFill, borderWidth);
    if (state == State::on) {
        Symbols::paint(painter, box, QStringLiteral("checkmark"), size * style.checkRatio, Qt::white, QFont::Bold);
    } else if (state == State::mixed) {
        // The bar's width follows the box, but its height is fixed at 2.5 for any size.
        QRectF bar(0, 0, size * 0.5, barHeight);
        bar.moveCenter(box.center());
        painter.fillPath(ContinuousShape::capsule(bar), Qt::white);
    }
    painter.restore();
}

void CheckBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, QRectF(0, 0, m_size, m_size), m_state);
}
