/*
 * Draws a capsule with an optional dot and one line of text, coloured by a tone. The measurements
 * come from chipSize(): sizeHint() rounds them up for the layout and paintEvent() centres the
 * capsule by them. A new text therefore asks for a new layout, while a new tone only repaints.
 */
#include "Design/StatusChip.h"
#include "Design/ToneColors.h"

#include "Design/ContinuousShape.h"
#include "Design/Theme.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {

constexpr qreal padding = 10;
constexpr qreal dotSide = 7;
constexpr qreal spacing = 6;

} // namespace

StatusChip::StatusChip(const QString& text, Tone tone, bool withDot, qreal fontSize, QWidget* parent)
    : QWidget(parent), m_text(text), m_tone(tone), m_withDot(withDot), m_fontSize(fontSize)
{
    // Set on the widget because chipSize() and paintEvent() both read font(), so measuring and
    // drawing agree.
    setFont(Theme::sans(fontSize, QFont::DemiBold));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void StatusChip::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    updateGeometry();
    update();
}

void StatusChip::setTone(Tone tone)
{
    if (tone == m_tone)
        return;
    m_tone = tone;
    update();
}

QSizeF StatusChip::chipSize() const
{
    const qreal text = QFontMetricsF(font()).horizontalAdvance(m_text);
    // At font size 10 with a dot this gives 10 + 7 + 6 + text + 10 wide and 20.8 tall.
    return {padding + (m_withDot ? dotSide + spacing : 0) + text + padding, 2.08 * m_fontSize};
}

QSize StatusChip::sizeHint() const
{
    const QSizeF size = chipSize();
    return {int(std::ceil(size.width())), int(std::ceil(size.height()))};
}

void StatusChip::paintEvent(QPaintEvent*)
{
    const ToneColors colors = toneColors(m_tone);
    const QSizeF size = chipSize();
    // The capsule spans the widget's width but keeps its exact height: 20.8 in a 21 high widget
    // leaves 0.1 above and below.
    const QRectF chip(0, (height() - size.height()) / 2, width(), size.height());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(ContinuousShape::capsule(chip), colors.fill);
    qreal x = padding;
    if (m_withDot) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors.dot);
        painter.drawEllipse(QRectF(x, chip.center().y() - dotSide / 2, dotSide, dotSide));
        x += dotSide + spacing;
    }
    painter.setPen(colors.ink);
    painter.setFont(font());
    // The extra unit leaves slack, so a text that just fits is not elided.
    const QRectF textRect(x, chip.top(), chip.right() - padding - x + 1, chip.height());
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     QFontMetricsF(font()).elidedText(m_text, Qt::ElideRight, textRect.width()));
}
