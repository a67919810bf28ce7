#pragma once

#include "Design/OrbStageCanvas.h"
#include "Design/StageCanvas.h"
#include "System/SystemSnapshot.h"

class SteppedValue;

// The picture at the top of home: the load orb in the middle of a fixed 680 x 222 stage and around
// it either the heaviest apps (tilted icons, each with a chip saying why it weighs) with the memory
// a relief session would free, or two reassuring chips. Everything is painted in the stage's own
// space under one scale, min(width / 680, 1), the stage centred in the widget's width.
//
// The ring travels from the old load to the new one along Motion::ring when motion is on.
class OrbStage final : public OrbStageCanvas {
    Q_OBJECT

public:
    static constexpr qreal stageWidth = StageCanvas::width;
    static constexpr qreal stageHeight = StageCanvas::height;
    static constexpr qreal orbSize = StageCanvas::orbSize;
    static constexpr QPointF orbOrigin = StageCanvas::orbOrigin;
    static constexpr QPointF freeableChip{500, 150};
    static constexpr QPointF stateChip{96, 70};
    static constexpr QPointF watchChip{488, 120};

    explicit OrbStage(const SystemSnapshot& snapshot, QWidget* parent = nullptr);

    void setSnapshot(const SystemSnapshot& snapshot);

    [[nodiscard]] double shownProgress() const;
    [[nodiscard]] const QString& loadText() const { return m_loadText; }
    [[nodiscard]] const std::vector<AppUsage>& placedApps() const { return m_placed; }
    // The chip texts on show, in drawing order.
    [[nodiscard]] QStringList chipTexts() const;

protected:
    void paintStage(QPainter& painter, const QRectF& orb) override;

private:
    void paintApps(QPainter& painter);
    void paintCalm(QPainter& painter);

    SteppedValue* m_progress;
    MachineState m_state = MachineState::fluid;
    bool m_showsApps = false;
    QString m_loadText;
    Centre m_centre; // the load over "de charge", measured when the load changes
    std::vector<AppUsage> m_placed;
    uint64_t m_freeable = 0;
};
