/*
 * Draws the switch from `position` alone: two track fills weighted by it, then the knob's shadow
 * and the knob on top. The shadow is rendered to a pixmap at the first paint and kept, so sliding
 * the knob only moves it.
 */
#include "Design/SwitchPainter.h"

#include "Design/ContinuousShape.h"
#include "Design/SoftShadow.h"
#include "Design/Theme.h"

#include <QPainter>

#include <algorithm>

namespace {

const QColor offTrack = Theme::srgb(0xDCDCE4);
const SoftShadow::Style knobShadow{Theme::srgb(0x000000, 0.18), 3, QPointF(0, 2), -1};

} // namespace

// In a frame 54 wide the knob travels 54 - 26 - 2 * 3 = 22, so position 0.5 puts its left edge at
// 3 + 11 = 14.
QRectF SwitchPainter::knobRect(double position, const QRectF& frame)
{
    const double travel = frame.width() - knobSize - 2 * knobInset;
    return {frame.left() + knobInset + position * travel, frame.top() + (frame.height() - knobSize) / 2, knobSize,
            knobSize};
}

void SwitchPainter::paint(QPainter& painter, const QRectF& frame)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Only the cross-fade is clamped; the knob is placed from `position` as it stands.
    const double on = std::clamp(position, 0.0, 1.0);
    const QPainterPath track = ContinuousShape::capsule(frame);
    // Both fades multiply the caller's opacity, so a switch inside a dimmed row stays dimmed.
    const double opacity = painter.opacity();
    if (on < 1) {
        painter.setOpacity(opacity * (1 - on));
        painter.fillPath(track, offTrack);
    }
    if (on > 0) {
        painter.setOpacity(opacity * on);
        painter.fillPath(track, QBrush(Theme::blackPill()));
    }
    painter.setOpacity(opacity);

    const QRectF knob = knobRect(position, frame);
    const double ratio = painter.device()->devicePixelRatioF();
    const QMargins reach = SoftShadow::reach(knobShadow);
    // The pixmap depends on nothing but the pixel ratio, so moving to a screen with another ratio
    // is what renders it again.
    if (m_knobShadow.isNull() || m_knobShadow.devicePixelRatio() != ratio)
        m_knobShadow = QPixmap::fromImage(SoftShadow::render(QSize(int(knobSize), int(knobSize)), reach, knobShadow, ratio));
    // The shadow picture is larger than the knob by `reach`, so it starts that much further up and
    // left.
    painter.drawPixmap(knob.topLeft() - QPointF(reach.left(), reach.top()), m_knobShadow);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(knob);
    painter.restore();
}
