#pragma once

#include <QRectF>
#include <QSizeF>

// The fixed columns of every line of the live lists (app rows and the rest row): a 40 pt icon, the
// flexible name column, two figure columns of 104 pt (compact) or 128 pt, and a 150 pt action slot;
// 14 pt of padding before, 12 after, 8 above and below; rows 58 pt tall, rounded by 22 pt.
struct LiveRowLayout {
    static constexpr qreal height = 58;
    static constexpr qreal radius = 22;
    static constexpr qreal iconSide = 40;
    static constexpr qreal actionWidth = 150;

    QRectF icon;
    QRectF text;
    QRectF cpu;
    QRectF memory;
    QRectF action;

    [[nodiscard]] static qreal figureWidth(bool compact) { return compact ? 104 : 128; }
    [[nodiscard]] static LiveRowLayout at(QSizeF size, bool compact);
};
