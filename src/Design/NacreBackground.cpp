#include "Design/NacreBackground.h"

#include "Design/Theme.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>

namespace {

void halo(QPainter& painter, const QRectF& rect, uint32_t rgb, double opacity, QPointF center, qreal radius)
{
    const QRadialGradient gradient =
        Theme::elliptical(center, radius, {{0, Theme::srgb(rgb, opacity)}, {1, Theme::srgb(rgb, 0)}});
    painter.fillRect(rect, gradient);
}

} // namespace

NacreBackground::NacreBackground(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

NacreBackground* NacreBackground::behind(QWidget* host)
{
    auto* backdrop = new NacreBackground(host);
    backdrop->setGeometry(host->rect());
    backdrop->lower();
    host->installEventFilter(backdrop);
    backdrop->show();
    return backdrop;
}

void NacreBackground::paintLayers(QPainter& painter, const QRectF& rect)
{
    painter.fillRect(rect, Theme::background);
    halo(painter, rect, 0xCBBCF7, 0.55, {0, 0}, 0.63);
    halo(painter, rect, 0xB2CDF8, 0.5, {1, 0}, 0.63);
    halo(painter, rect, 0xF7C8E2, 0.45, {0.7, 1.0}, 0.66);
}

void NacreBackground::paintEvent(QPaintEvent* event)
{
    const qreal dpr = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * dpr).toSize();
    if (m_cache.size() != pixels || m_cache.devicePixelRatio() != dpr) {
        m_cache = QPixmap(pixels);
        m_cache.setDevicePixelRatio(dpr);
        QPainter cachePainter(&m_cache);
        paintLayers(cachePainter, QRectF(QPointF(0, 0), QSizeF(size())));
    }
    // A small repaint over it (a pulse, a hover) copies only its own part of the backdrop.
    QPainter painter(this);
    for (const QRect& part : event->region()) {
        const QRectF pixels(QPointF(part.topLeft()) * dpr, QSizeF(part.size()) * dpr);
        painter.drawPixmap(QRectF(part), m_cache, pixels);
    }
}

void NacreBackground::hideEvent(QHideEvent* event)
{
    // A window-sized picture: a closed window does not keep it.
    m_cache = QPixmap();
    QWidget::hideEvent(event);
}

bool NacreBackground::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}
