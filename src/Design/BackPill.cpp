/*
 * Lays out and paints a back button as one row: leading space, symbol slot, gap, title, trailing
 * space. The size hint and the painting add up the same constants, so a change to the row must be
 * made in both. Setting the label is what measures the pill and fixes its size, and the
 * constructor goes through it too.
 */
#include "Design/BackPill.h"

#include "Design/ContinuousShape.h"
#include "Design/StillLayer.h"
#include "Design/Symbols.h"
#include "Design/Theme.h"

#include <QPainter>

#include <cmath>

namespace {

constexpr qreal disabledOpacity = 0.5;

} // namespace

BackPill::BackPill(const BackPillStyle& style, const QString& label, QWidget* parent)
    : Pressable(parent)
    , m_style(style)
{
    setLabel(label);
}

void BackPill::setLabel(const QString& label)
{
    // The text must be set before the size is fixed, because sizeHint() measures text().
    setText(label);
    setAccessibleName(label);
    setToolTip(m_style.toolTip.isEmpty() ? QString() : m_style.toolTip.arg(label));
    setFixedSize(sizeHint());
    update();
}

qreal BackPill::slot() const
{
    return m_style.slot.value_or(Symbols::box(m_style.symbolSize));
}

QSize BackPill::sizeHint() const
{
    // A slot of 16 and a title of 60.2 give 10 + 16 + 6 + 60.2 + 14 = 106.2, rounded up to 107.
    const qreal width = leading + slot() + spacing + Theme::textWidth(text(), textSize, QFont::DemiBold) + trailing;
    return QSize(int(std::ceil(width)), int(pillHeight));
}

QPainterPath BackPill::hitShape() const
{
    return ContinuousShape::capsule(QRectF(rect()));
}

void BackPill::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Pressed wins over disabled. The opacity is set on the painter and not inside the layer, so
    // the kept capsule does not depend on the button's state.
    painter.setOpacity(isPressed() ? Theme::pressedOpacity : isEnabled() ? 1 : disabledOpacity);
    const QRectF frame(rect());
    // Every back pill of a width has the same capsule: copied, not filled again at each paint.
    StillLayer::paint(painter, frame, QStringLiteral("back pill"), [](QPainter& layer, const QRectF& area) {
        layer.fillPath(ContinuousShape::capsule(area), Theme::backPillFill);
        ContinuousShape::strokeInside(layer, area, -1, Theme::white(), 1);
    });
    const QColor ink = m_style.ink.value_or(palette().color(QPalette::WindowText));
    Symbols::paint(painter, QRectF(leading, 0, slot(), pillHeight), m_style.symbol, m_style.symbolSize, ink,
                   m_style.symbolWeight);
    painter.setFont(Theme::sans(textSize, QFont::DemiBold));
    painter.setPen(ink);
    const qreal x = leading + slot() + spacing;
    // One point more than the measured room: in a pill 107 wide with its text at 32, the title
    // gets 62.
    painter.drawText(QRectF(x, 0, width() - x - trailing + 1, pillHeight), Qt::AlignVCenter | Qt::AlignLeft, text());
}
