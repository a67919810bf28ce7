#pragma once

#include "Views/Live/AppRowModel.h"

#include <QStaticText>
#include <QWidget>

// One figure of a live row: the value in the number font and its unit word on one line (shrinking
// together down to 0.8 before being cut), and under it a 5 pt bar, empty at a fraction of 0 or less,
// warm when the figure is high. Repaints only when what it shows changes; its text is shaped once per
// figure and width.
class UsageColumn final : public QWidget {
    Q_OBJECT

public:
    static constexpr qreal barHeight = 5;
    static constexpr qreal spacing = 5;

    explicit UsageColumn(const AppRowModel::Figure& figure = {}, QWidget* parent = nullptr);

    void setFigure(const AppRowModel::Figure& figure);
    [[nodiscard]] const AppRowModel::Figure& figure() const { return m_figure; }

    // The bar's rectangle in the widget.
    [[nodiscard]] QRectF barRect() const;

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    [[nodiscard]] static qreal textHeight();
    void layOutText();

    AppRowModel::Figure m_figure;
    // The figure's line as last laid out, for the width it was laid out in (-1: to do again).
    struct Line {
        int width = -1;
        QFont valueFont;
        QFont unitFont;
        QStaticText value;
        QStaticText unit;
        qreal unitLeft = 0;
        qreal valueTop = 0; // the texts' tops, for the baseline of the full-size figure
        qreal unitTop = 0;
        bool showsUnit = false;
    };
    Line m_line;
};
