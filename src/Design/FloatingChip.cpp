#include "Design/FloatingChip.h"

#include "Design/ContinuousShape.h"
#include "Design/SoftShadow.h"
#include "Design/Symbols.h"
#include "Design/Theme.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {

SoftShadow::Style chipShadow()
{
    QColor color = Theme::shadowColor;
    color.setAlphaF(float(Theme::chipShadowOpacity));
    return {color, 9, QPointF(0, 9), -1};
}

} // namespace

FloatingChip::Leading FloatingChip::symbol(const QString& name, qreal size, const QColor& color, int weight)
{
    return {QSizeF(size, size), [=](QPainter& painter, const QRectF& frame) {
                Symbols::paint(painter, frame, name, size, color, weight);
            }};
}

FloatingChip::Metrics FloatingChip::metrics(Size size)
{
    switch (size) {
    case Size::small: return {28, 5, 11, 12.5};
    case Size::medium: return {32, 5, 11, 13};
    case Size::large: break;
    }
    return {36, 8, 13, 13.5};
}

FloatingChip::FloatingChip(const QString& text, Size size, const QColor& ink, const QColor& fill, qreal rotation,
                           Leading leading, QWidget* parent)
    : QWidget(parent), m_text(text), m_metrics(metrics(size)), m_ink(ink), m_fill(fill), m_rotation(rotation),
      m_leading(std::move(leading))
{
    setFont(Theme::numberFont(m_metrics.textSize, QFont::DemiBold));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void FloatingChip::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    updateGeometry();
    update();
}

QSizeF FloatingChip::chipSize() const
{
    qreal width = 2 * m_metrics.padding + QFontMetricsF(font()).horizontalAdvance(m_text);
    if (m_leading.paint)
        width += m_leading.size.width() + (m_text.isEmpty() ? 0 : m_metrics.spacing);
    return {width, m_metrics.height};
}

int FloatingChip::margin() const
{
    // Room for the tilted corners and for the shadow below.
    const QSizeF chip = chipSize();
    const qreal turn = std::abs(std::sin(m_rotation * M_PI / 180)) * chip.width() / 2;
    const QMargins shadow = SoftShadow::reach(chipShadow());
    return int(std::ceil(turn)) + std::max({shadow.left(), shadow.bottom(), shadow.top()});
}

QPointF FloatingChip::chipCenter() const
{
    return QRectF(rect()).center();
}

QSize FloatingChip::sizeHint() const
{
    const QSizeF chip = chipSize();
    const int m = margin();
    return {int(std::ceil(chip.width())) + 2 * m, int(std::ceil(chip.height())) + 2 * m};
}

void FloatingChip::paintEvent(QPaintEvent*)
{
    const QSizeF chip = chipSize();
    const QRectF shape(-chip.width() / 2, -chip.height() / 2, chip.width(), chip.height());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.translate(chipCenter());
    painter.rotate(m_rotation);

    const SoftShadow::Style shadow = chipShadow();
    const QMargins reach = SoftShadow::reach(shadow);
    if (m_shadow.isNull() || m_shadowSize != chip || m_shadow.devicePixelRatio() != devicePixelRatioF()) {
        m_shadowSize = chip;
        m_shadow = SoftShadow::render(chip.toSize(), reach, shadow, devicePixelRatioF());
    }
    painter.drawImage(QPointF(shape.left() - reach.left(), shape.top() - reach.top()), m_shadow);

    painter.fillPath(ContinuousShape::capsule(shape), m_fill);
    ContinuousShape::strokeInside(painter, shape, -1, Theme::white(), 1);

    qreal x = shape.left() + m_metrics.padding;
    if (m_leading.paint) {
        const QSizeF size = m_leading.size;
        m_leading.paint(painter, QRectF(x, -size.height() / 2, size.width(), size.height()));
        x += size.width() + m_metrics.spacing;
    }
    painter.setPen(m_ink);
    painter.setFont(font());
    painter.drawText(QRectF(x, shape.top(), shape.right() - x, shape.height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip, m_text);
}
