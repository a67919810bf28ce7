#include "Design/CapsuleChip.h"

#include "Design/ContinuousShape.h"
#include "Design/Symbols.h"
#include "Design/Theme.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

CapsuleChip::Style CapsuleChip::rowChip(const QColor& fill, const QColor& ink)
{
    Style style;
    style.fill = fill;
    style.ink = ink;
    style.font = Theme::sans(12.5, QFont::DemiBold);
    return style;
}

CapsuleChip::Style CapsuleChip::unusedBadge()
{
    Style style;
    style.fill = Theme::violetSoft;
    style.ink = Theme::violetInk;
    style.font = Theme::numberFont(11.5, QFont::DemiBold);
    style.height = 20;
    style.leadingPadding = style.trailingPadding = 8;
    style.symbol = QStringLiteral("moon.zzz.fill");
    style.symbolSize = 9;
    style.symbolWeight = QFont::DemiBold;
    return style;
}

CapsuleChip::Style CapsuleChip::throttleBadge()
{
    Style style = unusedBadge();
    style.fill = Theme::okSoft;
    style.ink = Theme::okInk;
    style.font = Theme::sans(11.5, QFont::DemiBold);
    style.symbol = QStringLiteral("tortoise.fill");
    return style;
}

CapsuleChip::Style CapsuleChip::freedChip()
{
    Style style;
    style.fill = Theme::okSoft;
    style.ink = Theme::okInk;
    style.font = Theme::numberFont(13, QFont::DemiBold);
    style.height = 28;
    style.leadingPadding = 6;
    style.trailingPadding = 12;
    style.symbol = QStringLiteral("checkmark");
    style.symbolSize = 9;
    style.symbolWeight = QFont::Black;
    style.symbolBox = 16;
    style.spacing = 6;
    return style;
}

CapsuleChip::CapsuleChip(const Style& style, const QString& text, QWidget* parent)
    : QWidget(parent)
    , m_style(style)
    , m_text(text)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void CapsuleChip::setText(const QString& text)
{
    if (text == m_text)
        return;
    const QSize before = sizeHint();
    m_text = text;
    if (sizeHint() != before)
        updateGeometry();
    update();
}

void CapsuleChip::setStyle(const Style& style)
{
    m_style = style;
    updateGeometry();
    update();
}

namespace {

qreal symbolBox(const CapsuleChip::Style& style)
{
    if (style.symbol.isEmpty())
        return 0;
    return style.symbolBox > 0 ? style.symbolBox : Symbols::box(style.symbolSize);
}

} // namespace

QSizeF CapsuleChip::chipSize(const Style& style, const QString& text)
{
    qreal width = style.leadingPadding + style.trailingPadding + QFontMetricsF(style.font).horizontalAdvance(text);
    if (!style.symbol.isEmpty())
        width += symbolBox(style) + style.spacing;
    return {width, style.height};
}

void CapsuleChip::paint(QPainter& painter, const QRectF& frame, const Style& style, const QString& text)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(ContinuousShape::capsule(frame), style.fill);
    qreal x = frame.left() + style.leadingPadding;
    if (!style.symbol.isEmpty()) {
        const qreal box = symbolBox(style);
        Symbols::paint(painter, QRectF(x, frame.center().y() - box / 2, box, box), style.symbol, style.symbolSize,
                       style.ink, style.symbolWeight);
        x += box + style.spacing;
    }
    painter.setPen(style.ink);
    painter.setFont(style.font);
    painter.drawText(QRectF(x, frame.top(), frame.right() - x, frame.height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip, text);
    painter.restore();
}

QSize CapsuleChip::sizeHint() const
{
    const QSizeF size = chipSize(m_style, m_text);
    return {int(std::ceil(size.width())), int(std::ceil(size.height()))};
}

void CapsuleChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QSizeF size = chipSize(m_style, m_text);
    paint(painter, QRectF(QPointF(0, (height() - size.height()) / 2), size), m_style, m_text);
}
