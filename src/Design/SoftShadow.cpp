#include "Design/SoftShadow.h"

#include "Design/ShadowCache.h"
#include "Design/Theme.h"

#include <QImage>
#include <QPaintEvent>
#include <QResizeEvent>
#include <QPainter>

#include <cmath>
#include <vector>

namespace {

// The largest whole shadow a card keeps (a page-wide card at twice the density); a taller one, a long
// list's, is stretched from its short form at each paint.
constexpr qint64 stretchedBytes = 8LL << 20;

} // namespace

SoftShadow::SoftShadow(QWidget* target, const Style& style) : Overhang(target, reach(style)), m_style(style) {}

SoftShadow::Style SoftShadow::dialogCard()
{
    QColor shadow = Theme::ink;
    shadow.setAlphaF(0.25f);
    return {shadow, 30, QPointF(0, 24), 32};
}

void SoftShadow::setStyle(const Style& style)
{
    if (style == m_style)
        return;
    m_style = style;
    m_cache = QPixmap();
    setMargins(reach(style));
    update();
}


void SoftShadow::resizeEvent(QResizeEvent* event)
{
    Overhang::resizeEvent(event);
    // Sized before it is painted (a window laid out before its first frame, a card growing), the
    // shadow of the new size is made on the pool meanwhile; the paint takes it.
    if (!target())
        return;
    const qreal dpr = devicePixelRatioF();
    const QSize size = target()->size();
    if (size.isEmpty() || (!m_cache.isNull() && m_cacheSize == size && m_cacheDpr == dpr))
        return;
    const QRect inner = targetRect();
    const QMargins around(inner.left(), inner.top(), width() - inner.right() - 1, height() - inner.bottom() - 1);
    ShadowCache::prepare(size, around, m_style, dpr, stretchedBytes);
}

void SoftShadow::paintEvent(QPaintEvent* event)
{
    if (!target())
        return;
    const qreal dpr = devicePixelRatioF();
    const QSize size = target()->size();
    const QRect inner = targetRect();
    const QMargins around(inner.left(), inner.top(), width() - inner.right() - 1, height() - inner.bottom() - 1);
    if (m_cache.isNull() || m_cacheSize != size || m_cacheDpr != dpr) {
        m_cacheSize = size;
        m_cacheDpr = dpr;
        m_compact = compactSize(size, m_style);
        // A card's whole shadow is one copy; one too large to keep is stretched from its short form.
        m_cache = ShadowCache::stretched(size, around, m_style, dpr, stretchedBytes);
        m_whole = !m_cache.isNull();
        if (!m_whole)
            m_cache = ShadowCache::pixmap(m_compact, around, m_style, dpr);
    }
    QPainter painter(this);
    if (!m_whole) {
        ShadowCache::stretch(painter, rect(), m_cache, m_compact, around);
        return;
    }
    // Only the part a repaint exposes: a card that repaints a corner copies that corner.
    const QRect exposed = event->rect() & rect();
    painter.drawPixmap(QPointF(exposed.topLeft()), m_cache,
                       QRectF(QPointF(exposed.topLeft()) * dpr, QSizeF(exposed.size()) * dpr));
}
