/*
 * Fixes its size once from the text given at construction, then paints a capsule and the text
 * beside a child Spinner. The text has no setter, so the size and the accessible name stay true to
 * it.
 */
#include "Views/Lighten/BusyChip.h"

#include "Design/ContinuousShape.h"
#include "Design/Theme.h"
#include "Views/Lighten/Spinner.h"

#include <QPainter>

namespace {
constexpr int chipHeight = 30;
constexpr int padding = 12;
constexpr int spacing = 7;
constexpr int spinnerSize = 13;
constexpr qreal textSize = 13.5;
} // namespace

BusyChip::BusyChip(const QString& text, QWidget* parent)
    : QWidget(parent)
    , m_text(text)
{
    setAccessibleName(text);
    auto* spinner = new Spinner(Theme::violetInk, spinnerSize, this);
    spinner->move(padding, (chipHeight - spinnerSize) / 2);
    // The text begins at 12 + 13 + 7 = 32, the same sum that paintEvent uses; change both
    // together.
    setFixedSize(padding + spinnerSize + spacing + Theme::textWidth(text, textSize, QFont::DemiBold) + padding, chipHeight);
}

void BusyChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(ContinuousShape::capsule(QRectF(rect())), Theme::violetSoft);
    painter.setFont(Theme::sans(textSize, QFont::DemiBold));
    painter.setPen(Theme::violetInk);
    // The box is wider than what remains of the chip, so the text is not held to a tight measured
    // width.
    painter.drawText(QRect(padding + spinnerSize + spacing, 0, width(), chipHeight), Qt::AlignLeft | Qt::AlignVCenter, m_text);
}
