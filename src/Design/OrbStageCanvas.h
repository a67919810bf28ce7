#pragma once

#include "Design/OrbPainter.h"

#include <QWidget>

#include <functional>

class OrbReveal;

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

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;

protected:
    explicit OrbStageCanvas(QWidget* parent = nullptr);

    // The orb's looks and values, for the stage to set; it calls update() itself.
    [[nodiscard]] OrbPainter& orbLook() { return m_orb; }
    // Paints the rest of the stage over the orb, the painter in canvas space.
    virtual void paintStage(QPainter& painter, const QRectF& orb) = 0;

    void paintEvent(QPaintEvent* event) final;
    void showEvent(QShowEvent* event) override;

private:
    OrbPainter m_orb;
    OrbReveal* m_reveal;
};
