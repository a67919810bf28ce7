#pragma once

#include "Design/OrbPainter.h"
#include "Design/OrbReveal.h"

#include <QPointer>
#include <QWidget>


// The orb gauge as a widget, with any widget the caller gives sitting in its centre. The widget is
// the orb's S x S frame grown by the reach of its glow and shadow on every side (`orbRect()` is the
// frame), so neighbours in a layout keep clear of the glow.
//
// The first time the orb is shown its ring sweeps from nothing to its value (Motion::ring, after
// 0.12 s); under Reduce Motion it is complete at once, and with motion off it is complete from the
// start. The sweep runs once per orb: later changes of value are drawn at once.
class Orb final : public QWidget {
    Q_OBJECT

public:
    using Segment = OrbPainter::Segment;
    using Glow = OrbPainter::Glow;

    static constexpr double revealDelay = OrbReveal::delay;

    Orb(double progress, bool warm, std::optional<std::vector<Segment>> segments, Glow glow, double size,
        QWidget* center = nullptr, QWidget* parent = nullptr);

    [[nodiscard]] double progress() const { return m_painter.progress; }
    [[nodiscard]] bool isWarm() const { return m_painter.warm; }
    [[nodiscard]] const std::optional<std::vector<Segment>>& segments() const { return m_painter.segments; }
    [[nodiscard]] Glow glow() const { return m_painter.glow; }
    [[nodiscard]] double orbSize() const { return m_size; }
    [[nodiscard]] double reveal() const;
    [[nodiscard]] QRectF orbRect() const;
    [[nodiscard]] QWidget* center() const { return m_center; }

    void setProgress(double progress);
    void setWarm(bool warm);
    void setSegments(std::optional<std::vector<Segment>> segments);
    void setGlow(Glow glow);
    void setCenter(QWidget* center);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void placeCenter();

    OrbPainter m_painter;
    double m_size;
    OrbReveal* m_reveal;
    QPointer<QWidget> m_center;
};
