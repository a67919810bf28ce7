/*
 * Keeps a charge and a power state, and derives from them the arc's length, its colour and the
 * symbol at each paint. Nothing derived is stored, so setValue is the only place where the state
 * changes, and it repaints nothing: the host must do that. The drawing is scaled from its nominal
 * side to the frame's shorter side and centred.
 */
#include "Design/BatteryGaugePainter.h"

#include "Design/Symbols.h"
#include "Design/Theme.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

void BatteryGaugePainter::setValue(int percent, bool onBattery)
{
    // Clamped here, so the arc can never pass a full turn.
    m_percent = std::clamp(percent, 0, 100);
    m_onBattery = onBattery;
}

qreal BatteryGaugePainter::fraction() const
{
    // 0, 1 and 2 % all show as 2 %, and from 3 % on the arc is exact, so it never shrinks as the
    // charge rises.
    return (m_percent < 3 ? 2 : m_percent) / 100.0;
}

QColor BatteryGaugePainter::arcColor() const
{
    // A plugged-in machine is never a worry, whatever its charge.
    return m_onBattery && m_percent <= 20 ? Theme::warn : Theme::ok;
}

QString BatteryGaugePainter::symbol() const
{
    return m_onBattery ? QStringLiteral("battery.100") : QStringLiteral("bolt.fill");
}

QColor BatteryGaugePainter::symbolColor() const
{
    return m_onBattery ? Theme::ink : Theme::okInk;
}

void BatteryGaugePainter::paint(QPainter& painter, const QRectF& frame) const
{
    const qreal scale = std::min(frame.width(), frame.height()) / side;
    const QRectF square(frame.center().x() - side * scale / 2, frame.center().y() - side * scale / 2, side * scale,
                        side * scale);
    // A pen is centred on its path, so the ring moves in by half the stroke to stay inside the
    // square. At a scale of 0.5 the stroke is 6 and the inset 3.
    const qreal inset = lineWidth * scale / 2;
    const QRectF ring = square.adjusted(inset, inset, -inset, -inset);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Theme::track, lineWidth * scale, Qt::SolidLine, Qt::FlatCap));
    painter.drawEllipse(ring);
    // The arc starts at the top, and its negative span runs clockwise: half a charge is -2880, or
    // 180 degrees.
    painter.setPen(QPen(arcColor(), lineWidth * scale, Qt::SolidLine, Qt::RoundCap));
    // Qt's angles run anticlockwise from three o'clock, in sixteenths of a degree.
    painter.drawArc(ring, 90 * 16, -int(std::lround(fraction() * 360 * 16)));
    painter.restore();

    const QString systemName = symbol();
    Symbols::paint(painter, square, systemName, symbolSize * scale, symbolColor(), QFont::Medium);
}
