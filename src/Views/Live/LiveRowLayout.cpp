/*
 * Computes the columns from both edges inwards, so the name column takes whatever width is left
 * between the icon and the figures.
 */
#include "Views/Live/LiveRowLayout.h"

#include <algorithm>

LiveRowLayout LiveRowLayout::at(QSizeF size, bool compact)
{
    const qreal spacing = compact ? 12 : 16;
    const qreal top = 8;
    const qreal inner = size.height() - 2 * top;
    const qreal figure = figureWidth(compact);
    LiveRowLayout layout;
    const qreal right = size.width() - 12;
    layout.action = QRectF(right - actionWidth, top, actionWidth, inner);
    layout.memory = QRectF(layout.action.left() - spacing - figure, top, figure, inner);
    layout.cpu = QRectF(layout.memory.left() - spacing - figure, top, figure, inner);
    layout.icon = QRectF(14, (size.height() - iconSide) / 2, iconSide, iconSide);
    const qreal textLeft = layout.icon.right() + spacing;
    // At 720 wide and not compact, cpu starts at 270 and the text at 70, leaving 184; a row too
    // narrow gets 0 rather than a negative width.
    layout.text = QRectF(textLeft, top, std::max<qreal>(0, layout.cpu.left() - spacing - textLeft), inner);
    return layout;
}
