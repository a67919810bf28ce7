#pragma once

#include "System/Meter.h"

#include <QWidget>

// One meter of the home bar: a round icon, the meter's name, its short figure (shrinking to 0.8
// before being cut) and its detail line in the tone's ink (0.85).
class MeterCell final : public QWidget {
    Q_OBJECT

public:
    explicit MeterCell(const Meter& meter, QWidget* parent = nullptr);

    void setMeter(const Meter& meter);
    [[nodiscard]] const Meter& meter() const { return m_meter; }
    // Where the detail line is drawn.
    [[nodiscard]] QRectF detailRect() const;

    [[nodiscard]] QSize sizeHint() const override;
    // Every cell's height, whatever its meter.
    [[nodiscard]] static int cellHeight();
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Meter m_meter;
};
