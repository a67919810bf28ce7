#pragma once

#include "Design/StageGlow.h"
#include "Views/Detail/DetailIcon.h"
#include "Views/Detail/StageChips.h"

#include <QImage>
#include <QWidget>

#include <array>

// The decorative stage of a solutions screen, drawn on a fixed 680 x 188 canvas: the glow, the
// subject's icon with its shadow, and the tilted chips around it. The glow runs past the canvas, so the
// widget hosting the stage paints it behind it (paintGlow). It spans the screen's width: the
// canvas is scaled down to it below 680 pt (never up) and centred, 14 pt lower on a narrow screen
// (below 700 pt). It takes no clicks.
class DetailStage final : public QWidget {
    Q_OBJECT

public:
    static constexpr qreal canvasHeight = 188;
    static constexpr QRectF glowRect{200, -46, 280, 280};
    static constexpr QRectF iconRect{274, 18, 132, 132};
    static constexpr qreal fallbackCircle = 104;
    static constexpr qreal fallbackSymbol = 42;

    explicit DetailStage(QWidget* parent = nullptr);

    void set(StageGlow glow, const StageChips& chips, const DetailIcon& icon);
    [[nodiscard]] StageGlow glow() const { return m_glow; }
    [[nodiscard]] const StageChips& chips() const { return m_chips; }
    [[nodiscard]] const DetailIcon& icon() const { return m_icon; }

    static constexpr qreal narrowTop = 14;

    // The glow, painted by `host` (an ancestor) under the stage.
    void paintGlow(QPainter& painter, const QWidget* host) const;

    [[nodiscard]] qreal scale() const;
    // The canvas in the widget.
    [[nodiscard]] QRectF canvasRect() const;
    // Where each chip's centre lies on the canvas.
    [[nodiscard]] static QPointF leftTopCenter(const QString& text);
    [[nodiscard]] static QPointF leftBottomCenter(const QString& text);
    [[nodiscard]] static QPointF memoryCenter(const QString& text);
    [[nodiscard]] static QPointF stateCenter(const QString& text);

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return {1, 1}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // One chip as last painted: turned, with its shadow, at the stage's scale and pixel ratio. A
    // sample that leaves a chip's words alone draws it back in one copy.
    struct ChipPicture {
        QString text;
        QColor ink;
        QColor fill;
        bool warm = false;
        qreal scale = 0;
        qreal ratio = 0;
        QImage image;
        QRect inked; // the image's pixels that hold anything
        QPointF topLeft; // on the canvas
    };
    enum Slot { leftTopSlot, leftBottomSlot, memorySlot, stateSlot, slotCount };
    // The icon with its shadow as last painted, likewise.
    struct IconPicture {
        DetailIcon icon;
        qreal scale = 0;
        qreal ratio = 0;
        QImage image;
        QRect inked;
        QPointF topLeft; // on the canvas
    };

    void paintIcon(QPainter& painter);
    static void drawSnapped(QPainter& painter, const QImage& image, const QRect& inked, QPointF at, qreal ratio);

    void paintChip(QPainter& painter, Slot slot, const QString& text, const QColor& ink, const QColor& fill, bool warm);

    StageGlow m_glow = StageGlow::cool;
    std::array<ChipPicture, slotCount> m_pictures;
    IconPicture m_iconPicture;
    StageChips m_chips;
    DetailIcon m_icon;
};
