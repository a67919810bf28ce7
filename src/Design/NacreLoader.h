#pragma once

#include "Design/NacreLoaderPainter.h"

#include <QWidget>

class AnimatedValue;

// The spinning loading ring. It turns whatever the motion switch says: once shown in a window with
// a positive width it starts, one turn per 1.1 s (2.4 s under Reduce Motion, chosen at the start),
// and never stops on its own. The line width is fixed at creation; the size may change.
class NacreLoader final : public QWidget {
    Q_OBJECT

public:
    NacreLoader(double size, double lineWidth, QWidget* parent = nullptr);

    void setSize(double size);
    [[nodiscard]] bool isSpinning() const;
    [[nodiscard]] double turnSeconds() const { return m_turnSeconds; }
    [[nodiscard]] const NacreLoaderPainter& painter() const { return m_painter; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void startSpinning();

    NacreLoaderPainter m_painter;
    AnimatedValue* m_turn;
    double m_turnSeconds = 0;
};
