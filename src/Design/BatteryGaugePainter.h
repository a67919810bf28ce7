#pragma once

#include <QColor>
#include <QRectF>
#include <QString>

class QPainter;

// The battery's charge as a ring 86 pt across: a faint track, the charge as an arc from the top
// growing clockwise (warm at 20 % or less on battery), and the power symbol in the middle.
class BatteryGaugePainter {
public:
    static constexpr qreal side = 86;
    static constexpr qreal lineWidth = 12;
    static constexpr qreal symbolSize = 24;

    void setValue(int percent, bool onBattery);
    [[nodiscard]] QSizeF size() const { return {side, side}; }
    // The share of the ring the arc covers: a nearly empty battery still shows a short arc.
    [[nodiscard]] qreal fraction() const;
    [[nodiscard]] QColor arcColor() const;
    [[nodiscard]] QString symbol() const;
    [[nodiscard]] QColor symbolColor() const;

    void paint(QPainter& painter, const QRectF& frame) const;

private:
    int m_percent = 0;
    bool m_onBattery = false;
};
