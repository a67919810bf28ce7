#pragma once

#include "Design/OrbPainter.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class OrbReveal;
class Overhang;

// The stage the orb screens share: the fixed 680 x 222 canvas with a 196 pt orb in its middle, scaled
// down to the widget's width (never up) and centred in it. The orb sweeps in the first time the
// stage shows; a stage paints what lies on and around it in canvas space.
class OrbStageCanvas : public QWidget {
    Q_OBJECT

public:
    // Paints the centre of the orb on the canvas; given the orb's frame.
    using Centre = std::function<void(QPainter&, const QRectF&)>;

    // A figure in number 46 semibold over a caption in `captionFont`, 4 pt apart, the pair centred on
    // the orb.
    [[nodiscard]] static Centre figureOver(const QString& figure, const QString& caption, const QFont& captionFont);
    // Where the orb lies on the canvas.
    [[nodiscard]] static QRectF orbFrame();

    [[nodiscard]] const OrbPainter& orb() const { return m_orb; }
    [[nodiscard]] qreal scale() const;
    // The canvas's frame in the widget, and a canvas point in widget coordinates.
    [[nodiscard]] QRectF stageRect() const;
    [[nodiscard]] QPointF toWidget(QPointF stagePoint) const;
    [[nodiscard]] QRect toWidget(const QRectF& stageRect) const;

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;

    ~OrbStageCanvas() override;

protected:
    explicit OrbStageCanvas(QWidget* parent = nullptr);

    // The orb's looks and values, for the stage to set; it calls update() itself.
    [[nodiscard]] OrbPainter& orbLook() { return m_orb; }
    // Moves the progress arc while it travels: repaints only the stretch it covered since the last
    // repaint, and only once that stretch reaches a device pixel or the arc comes to rest, so a
    // gauge drifting by a point of load costs a few small repaints instead of a frame of the stage
    // at every animation tick.
    void moveRing(double progress, bool atRest);
    // The change of progress that moves the arc's end by a device pixel: a travelling arc
    // need not wake more often.
    [[nodiscard]] double ringStep() const;
    static constexpr double seenTravel = 1; // device pixels along the ring
    // Repaints the orb's frame alone, for a new figure in its centre.
    void updateOrb();
    // Paints the rest of the stage over the orb, the painter in canvas space.
    virtual void paintStage(QPainter& painter, const QRectF& orb) = 0;

    void paintEvent(QPaintEvent* event) final;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The canvas, the painter in widget coordinates.
    void paintCanvas(QPainter& painter);
    // How far the glow and the disc's shadow reach past the widget's edges.
    [[nodiscard]] QMargins spillMargins() const;
    void placeSpill();

    OrbPainter m_orb;
    OrbReveal* m_reveal;
    // What the glow and the disc's shadow paint past the stage's own edges, drawn beside it once
    // the stage has a parent to draw in.
    QPointer<Overhang> m_spill;
    OrbPainter::Glow m_spillGlow = OrbPainter::Glow::cool;
    double m_ringShown = 0;   // the progress the last repaint of the arc asked for
    double m_deviceScale = 1; // device pixels per canvas point at the last paint
};
