#pragma once

#include "Views/Detail/DetailLayout.h"

#include <QWidget>

// A curve card beside a figures card on a wide screen (the curve taking 1.35 parts of the width left
// after the 14 pt gap, the figures 1), one above the other on a narrow one.
class BottomRow final : public QWidget {
    Q_OBJECT

public:
    static constexpr qreal gap = 14;

    BottomRow(QWidget* curve, QWidget* figures, DetailLayout layout, QWidget* parent = nullptr);

    void setLayoutWidth(DetailLayout layout);
    // The curve's width beside the figures on a wide screen.
    [[nodiscard]] static qreal curveWidth(qreal width);

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();

    QWidget* m_curve;
    QWidget* m_figures;
    DetailLayout m_layout;
};
