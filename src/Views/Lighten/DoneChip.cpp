/*
 * Takes a fixed size from its constant text, then paints a capsule, a check mark and that text,
 * with no child widgets. The constructor and paintEvent add up the same padding, mark box and
 * spacing, so a change to one must be made in both.
 */
#include "Views/Lighten/DoneChip.h"

#include "Design/ContinuousShape.h"
#include "Design/Symbols.h"
#include "Design/Theme.h"

#include <QPainter>

#include <cmath>

namespace {
constexpr int chipHeight = 30;
constexpr qreal padding = 12;
constexpr qreal spacing = 6;
constexpr qreal markSize = 10.5;
constexpr qreal textSize = 13.5;
} // namespace

DoneChip::DoneChip(QWidget* parent)
    : QWidget(parent)
{
    setAccessibleName(text());
    // The sum is fractional and rounded up, so the chip is never narrower than its contents.
    setFixedSize(int(std::ceil(padding + Symbols::box(markSize) + spacing + Theme::textWidth(text(), textSize, QFont::DemiBold) + padding)),
                 chipHeight);
}

void DoneChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(ContinuousShape::capsule(QRectF(rect())), Theme::okSoft);
    // The box spans the chip's full height and has the width counted in the constructor, so the
    // text starts right after it and the spacing.
    const QRectF mark(padding, 0, Symbols::box(markSize), chipHeight);
    Symbols::paint(painter, mark, QStringLiteral("checkmark"), markSize, Theme::okInk, QFont::Bold);
    painter.setFont(Theme::sans(textSize, QFont::DemiBold));
    painter.setPen(Theme::okInk);
    painter.drawText(QRectF(mark.right() + spacing, 0, width(), chipHeight), Qt::AlignLeft | Qt::AlignVCenter, text());
}
