#pragma once

#include "Design/SkeletonPainter.h"

#include <QWidget>

class AnimatedValue;

// A placeholder for content still loading. It fills what its container gives it; the band of light
// sweeps across every 1.4 s once shown, restarting from the left at each resize, whatever the motion switch
// says, and stays hidden under Reduce Motion. The corner radius is fixed at creation.
class Skeleton final : public QWidget {
    Q_OBJECT

public:
    explicit Skeleton(double radius, QWidget* parent = nullptr);

    [[nodiscard]] bool isShining() const;
    [[nodiscard]] const SkeletonPainter& painter() const { return m_painter; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void restartSweep();

    SkeletonPainter m_painter;
    AnimatedValue* m_sweep;
};
