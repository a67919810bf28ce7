#pragma once

#include "Design/FloatingChip.h"
#include "Design/OrbStageCanvas.h"
#include "Design/Theme.h"

#include <vector>

// The picture at the top of the disk screens: an orb of 196 pt in the middle of the fixed 680 x 222
// canvas, texts painted in its centre, and tilted chips around it, each kept left of its right
// limit. The canvas is scaled down to the widget's width (never up) and centred in it.
class DiskStage final : public OrbStageCanvas {
    Q_OBJECT

public:
    struct Chip {
        QString text;
        FloatingChip::Size size = FloatingChip::Size::medium;
        qreal rotation = 0;
        FloatingChip::Leading leading;
        QPointF spot;       // top-left corner asked for
        qreal maxRight = 0; // the chip never ends past it
        QColor ink = Theme::ink;
        QColor fill = Theme::chipFill;
    };
    explicit DiskStage(QWidget* parent = nullptr);

    void setOrb(double progress, std::optional<std::vector<OrbPainter::Segment>> segments);
    // The ring's warmth and the glow behind it (lilac and cool unless set).
    void setLook(bool warm, OrbPainter::Glow glow);
    void setCentre(Centre centre);
    // A widget sitting in the middle of the orb (a loader), placed at the scaled centre.
    void setCentreWidget(QWidget* widget, qreal offsetY = 0);
    void setChips(std::vector<Chip> chips);

    [[nodiscard]] const std::vector<Chip>& chips() const { return m_chips; }
    // Where a chip's untilted capsule lies on the canvas.
    [[nodiscard]] static QRectF chipRect(const Chip& chip);
    // A point on the ring's line at `fraction` of the circle clockwise from 12 o'clock, on the canvas.
    [[nodiscard]] static QPointF ringPoint(double fraction);

    [[nodiscard]] QSize minimumSizeHint() const override { return {1, 1}; }

protected:
    void paintStage(QPainter& painter, const QRectF& orb) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeCentreWidget();

    Centre m_centre;
    QWidget* m_centreWidget = nullptr;
    qreal m_centreOffset = 0;
    std::vector<Chip> m_chips;
};
