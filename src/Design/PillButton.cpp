/*
 * Draws a capsule button and measures it from the same label width, so the size hint and the
 * painting agree. The style sets the font, padding and size policy; the background goes through a
 * shared still layer, while the symbol and text are painted afresh over it, centred as one group.
 */
#include "Design/PillButton.h"

#include "Design/ContinuousShape.h"
#include "Design/Symbols.h"
#include "Design/StillLayer.h"
#include "Design/Theme.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {

// The grey of a disabled primary pill.
constexpr QColor primaryDisabledFill = Theme::srgb(0xA3A3AE);

QFont labelFont(const PillButtonStyle& style)
{
    return Theme::sans(style.fontSize, QFont::DemiBold);
}

} // namespace

PillButton::PillButton(const PillButtonStyle& style, const QString& text, QWidget* parent)
    : Pressable(parent), m_style(style)
{
    setText(text);
    setFont(labelFont(style));
    applySizePolicy();
}

void PillButton::setStyle(const PillButtonStyle& style)
{
    if (style == m_style)
        return;
    m_style = style;
    // The font comes before updateGeometry(), since the size hint measures the text with it.
    setFont(labelFont(style));
    applySizePolicy();
    updateGeometry();
    update();
}

void PillButton::setSymbol(const Symbol& symbol)
{
    m_symbol = symbol;
    updateGeometry();
    update();
}

qreal PillButton::opacity() const
{
    // Pressed wins over the enabled state. A disabled primary pill stays at full opacity because
    // its grey fill already marks it.
    if (isPressed())
        return 0.72;
    if (m_style.kind == PillButtonStyle::Kind::primary || isEnabled())
        return 1.0;
    return 0.5;
}

qreal PillButton::labelWidth() const
{
    qreal width = QFontMetricsF(font()).horizontalAdvance(text());
    // The gap counts only between a symbol and a text, so a lone symbol is centred without it.
    if (!m_symbol.name.isEmpty())
        width += m_symbol.size + (text().isEmpty() ? 0 : m_symbol.spacing);
    return width;
}

QSize PillButton::sizeHint() const
{
    const qreal width = labelWidth() + 2 * m_style.padding();
    // Rounds up so the label fits; the small subtraction keeps a floating-point excess, such as
    // 40.0000000001, from adding a whole point.
    return QSize(int(std::ceil(width - 1e-6)), int(std::ceil(m_style.height - 1e-6)));
}

QSize PillButton::minimumSizeHint() const
{
    // A full-width pill may shrink to its padding, its text elided: at height 40 with the default
    // 0.4 padding, that is 32.
    return m_style.fullWidth ? QSize(int(std::ceil(2 * m_style.padding())), sizeHint().height()) : sizeHint();
}

void PillButton::applySizePolicy()
{
    setSizePolicy(m_style.fullWidth ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QPainterPath PillButton::hitShape() const
{
    return ContinuousShape::capsule(rect());
}

// Static, so it can depend only on its arguments. The layer's key names just kind and enabled: any
// further input to the look must join that key, or pills would share the wrong picture.
void PillButton::paintBackground(QPainter& painter, const QRectF& rect, PillButtonStyle::Kind kind, bool enabled)
{
    using Kind = PillButtonStyle::Kind;
    const QPainterPath capsule = ContinuousShape::capsule(rect);
    switch (kind) {
    case Kind::primary:
        painter.fillPath(capsule, enabled ? QBrush(Theme::blackPill()) : QBrush(primaryDisabledFill));
        break;
    case Kind::secondary:
    case Kind::onAccent:
        painter.fillPath(capsule, Theme::surface);
        ContinuousShape::strokeInside(painter, rect, -1, Theme::buttonBorder, 1);
        break;
    case Kind::muted:
        painter.fillPath(capsule, Theme::control);
        break;
    case Kind::glass:
        painter.fillPath(capsule, Theme::surfaceMuted);
        ContinuousShape::strokeInside(painter, rect, -1, Theme::white(), 1);
        break;
    case Kind::text:
        break;
    }
}

void PillButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Set on the widget's painter, not inside the layer, so pressing needs no picture of its own.
    painter.setOpacity(opacity());
    const PillButtonStyle::Kind kind = m_style.kind;
    const bool enabled = isEnabled();
    // Every pill of a kind, size and state looks the same: its capsule is copied, not filled again.
    if (kind != PillButtonStyle::Kind::text)
        StillLayer::paint(painter, rect(), QStringLiteral("pill %1 %2").arg(int(kind)).arg(enabled),
                          [kind, enabled](QPainter& layer, const QRectF& area) {
                              paintBackground(layer, area, kind, enabled);
                          });

    const QColor ink = m_style.kind == PillButtonStyle::Kind::primary ? Theme::white() : Theme::ink;
    const qreal padding = m_style.padding();
    const QRectF inside = QRectF(rect()).adjusted(padding, 0, -padding, 0);
    // Capped at the room inside the padding: a label too wide starts at the left padding instead
    // of spilling out on both sides.
    const qreal width = std::min(labelWidth(), inside.width());
    qreal x = inside.center().x() - width / 2;
    if (!m_symbol.name.isEmpty()) {
        Symbols::paint(painter, QRectF(x, 0, m_symbol.size, height()), m_symbol.name, m_symbol.size, ink,
                       m_symbol.weight);
        x += m_symbol.size + m_symbol.spacing;
    }
    const QRectF textRect(x, 0, inside.right() - x, height());
    const QString shown = QFontMetricsF(font()).elidedText(text(), Qt::ElideRight, textRect.width());
    painter.setPen(ink);
    painter.setFont(font());
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}
