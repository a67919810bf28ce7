#include "Design/FloatingChip.h"

#include "Design/Exposed.h"

#include "Design/ContinuousShape.h"
#include "Design/LineText.h"
#include "Design/ShadowCache.h"
#include "Design/SoftShadow.h"
#include "Design/StillLayer.h"
#include "Design/Symbols.h"
#include "Design/Theme.h"

#include <QFontMetricsF>
#include <QHash>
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
            }, {}};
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
    : QWidget(parent), m_text(text), m_size(size), m_metrics(metrics(size)), m_ink(ink), m_fill(fill), m_rotation(rotation),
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

QSizeF FloatingChip::chipSize(const QString& text, Size size, const Leading& leading)
{
    const Metrics m = metrics(size);
    // A stage asks for its chips' sizes at every repaint, to place and to clip them; the texts are few.
    static QHash<QString, qreal> advances[3];
    QHash<QString, qreal>& known = advances[int(size)];
    auto advance = known.constFind(text);
    if (advance == known.constEnd()) {
        if (known.size() > 256)
            known.clear();
        advance = known.insert(text, QFontMetricsF(Theme::numberFont(m.textSize, QFont::DemiBold)).horizontalAdvance(text));
    }
    qreal width = 2 * m.padding + *advance;
    if (leading.paint)
        width += leading.size.width() + (text.isEmpty() ? 0 : m.spacing);
    return {width, m.height};
}

QSizeF FloatingChip::chipSize() const
{
    return chipSize(m_text, m_size, m_leading);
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
    QPainter painter(this);
    paint(painter, chipCenter(), m_text, m_size, m_ink, m_fill, m_rotation, m_leading);
}

void FloatingChip::paint(QPainter& painter, QPointF center, const QString& text, Size size, const QColor& ink,
                         const QColor& fill, qreal rotation, const Leading& leading)
{
    const Metrics m = metrics(size);
    const QFont font = Theme::numberFont(m.textSize, QFont::DemiBold);
    const QSizeF chip = chipSize(text, size, leading);
    const QRectF shape(-chip.width() / 2, -chip.height() / 2, chip.width(), chip.height());
    const SoftShadow::Style shadow = chipShadow();
    const QMargins reach = SoftShadow::reach(shadow);
    const QRectF painted = QTransform().translate(center.x(), center.y()).rotate(rotation).mapRect(shape + reach);
    if (!Exposed::touches(painter, painted))
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.translate(center);
    painter.rotate(rotation);

    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // Named by the exact bits of its size and scale: formatting the figures as decimals at every
    // paint cost more than the copy the name finds.
    const QRectF lead(shape.left() + m.padding, -leading.size.height() / 2, leading.size.width(),
                      leading.size.height());
    const bool stillLead = leading.paint && !leading.still.isEmpty();
    QString body = QStringLiteral("chip body ") + StillLayer::exactName(chip.width()) + QLatin1Char('x')
                   + StillLayer::exactName(chip.height()) + QLatin1Char('@') + StillLayer::exactName(dpr)
                   + QLatin1Char('|') + QString::number(fill.rgba(), 36);
    if (stillLead)
        body += QLatin1Char('|') + leading.still + QLatin1Char('@') + StillLayer::exactName(lead.left());
    // A chip whose text changes at every sample is repainted as often, and resampling the turned
    // shadow and filling the turned capsule are the costly part of its paint (Qt spreads them over
    // worker threads): its body is drawn once for its turn and copied after.
    StillLayer::paintTurned(painter, shape + reach, body, [&](QPainter& layer) {
        layer.drawPixmap(QPointF(shape.left() - reach.left(), shape.top() - reach.top()),
                         ShadowCache::pixmap(chip.toSize(), reach, shadow, dpr));
        layer.fillPath(ContinuousShape::capsule(shape), fill);
        ContinuousShape::strokeInside(layer, shape, -1, Theme::white(), 1);
        if (stillLead)
            leading.paint(layer, lead);
    });

    qreal x = lead.left();
    if (leading.paint) {
        // A mark stroked at each paint (a logo's curves, a symbol's glyph) costs as much as the rest of
        // a chip repainted under a moving ring.
        if (!stillLead)
            leading.paint(painter, lead);
        x += lead.width() + m.spacing;
    }
    painter.setPen(ink);
    painter.setFont(font);
    LineText::draw(painter, QRectF(x, shape.top(), shape.right() - x, shape.height()), LineText::Across::left, text);
    painter.restore();
}
