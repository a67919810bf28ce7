#pragma once

#include "Design/OrbPainter.h"
#include "System/SystemSnapshot.h"

#include <QWidget>

class AnimatedValue;
class OrbReveal;

// The picture at the top of home: the load orb in the middle of a fixed 680 x 222 stage and around
// it either the heaviest apps (tilted icons, each with a chip saying why it weighs) with the memory
// a relief session would free, or two reassuring chips. Everything is painted in the stage's own
// space under one scale, min(width / 680, 1), the stage centred in the widget's width.
//
// The ring travels from the old load to the new one along Motion::ring when motion is on.
class OrbStage final : public QWidget {
    Q_OBJECT

public:
    static constexpr qreal stageWidth = 680;
    static constexpr qreal stageHeight = 222;
    static constexpr qreal orbSize = 196;
    static constexpr QPointF orbOrigin{242, 13};
    static constexpr QPointF freeableChip{500, 150};
    static constexpr QPointF stateChip{96, 70};
    static constexpr QPointF watchChip{488, 120};

    explicit OrbStage(const SystemSnapshot& snapshot, QWidget* parent = nullptr);

    void setSnapshot(const SystemSnapshot& snapshot);

    [[nodiscard]] qreal scale() const;
    // The stage's frame in the widget, and a stage point in widget coordinates.
    [[nodiscard]] QRectF stageRect() const;
    [[nodiscard]] QPointF toWidget(QPointF stagePoint) const;
    [[nodiscard]] double shownProgress() const;
    [[nodiscard]] const QString& loadText() const { return m_loadText; }
    [[nodiscard]] const std::vector<AppUsage>& placedApps() const { return m_placed; }
    // The chip texts on show, in drawing order.
    [[nodiscard]] QStringList chipTexts() const;

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void paintApps(QPainter& painter);
    void paintCalm(QPainter& painter);

    OrbPainter m_orb;
    OrbReveal* m_reveal;
    AnimatedValue* m_progress;
    MacState m_state = MacState::fluid;
    bool m_showsApps = false;
    QString m_loadText;
    std::vector<AppUsage> m_placed;
    uint64_t m_freeable = 0;
};
