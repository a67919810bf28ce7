#pragma once

#include "Stores/LightenStep.h"
#include "Design/FloatingChip.h"
#include "Design/OrbStageCanvas.h"

#include <array>
#include <optional>
#include <vector>

// The relief stage: the orb in the middle of the fixed 680 x 222 canvas with the caller's centre, the
// session's first three apps around it (tilted icons, each with a chip saying how it stands) and,
// once some memory came back, a chip of the memory freed. Everything is painted on the canvas under
// one scale, never above 1, the canvas centred in the widget's width. Nothing on it takes clicks.
class LightenStage final : public OrbStageCanvas {
    Q_OBJECT

public:
    // Where an app of the stage goes: its icon's top-left corner, side and tilt, and its chip's
    // top-left corner with the x the chip must not end past.
    struct Spot {
        QPointF icon;
        qreal size = 0;
        qreal rotation = 0;
        QPointF chip;
        qreal maxRight = 0;
    };
    // What a step's chip says, in which ink, after which symbol (none when empty).
    struct StepChip {
        QString text;
        QColor ink;
        QString symbol;
        int symbolWeight = QFont::Normal;

        bool operator==(const StepChip&) const = default;
    };
    static constexpr qreal chipSymbolSize = 9.5;
    static constexpr QPointF freedSpot{500, 150};
    static constexpr qreal freedMaxRight = 676;

    [[nodiscard]] static const std::array<Spot, 3>& spots();
    [[nodiscard]] static StepChip stepChip(const LightenStep& step, bool first);
    [[nodiscard]] static QString freedText(uint64_t freed);
    // Where the chips lie on the canvas, untilted.
    [[nodiscard]] static QRectF stepChipRect(const LightenStep& step, size_t spot);
    [[nodiscard]] static QRectF freedChipRect(uint64_t freed);
    // How bright a step's icon is drawn.
    [[nodiscard]] static qreal iconOpacity(LightenStep::State state);

    explicit LightenStage(QWidget* parent = nullptr);

    // The session's steps: the first three go on the stage.
    void setSteps(const std::vector<LightenStep>& steps);
    void setFreed(uint64_t freed);
    // None shows the orb's ring without any arc.
    void setProgress(std::optional<double> progress);
    void setCentre(Centre centre);

    [[nodiscard]] const std::vector<LightenStep>& placed() const { return m_placed; }
    [[nodiscard]] uint64_t freed() const { return m_freed; }
    // The chip texts on show, in drawing order.
    [[nodiscard]] QStringList chipTexts() const;

    [[nodiscard]] QSize minimumSizeHint() const override { return {1, 1}; }

protected:
    void paintStage(QPainter& painter, const QRectF& orb) override;

private:
    Centre m_centre;
    std::vector<LightenStep> m_placed;
    uint64_t m_freed = 0;
};
