#include "Design/NacreBackground.h"

#include "Design/Bands.h"
#include "Design/MadeAhead.h"
#include "Design/Theme.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>

#include <optional>
#include <utility>

namespace {

void halo(QPainter& painter, const QRectF& rect, uint32_t rgb, double opacity, QPointF center, qreal radius)
{
    const QRadialGradient gradient =
        Theme::elliptical(center, radius, {{0, Theme::srgb(rgb, opacity)}, {1, Theme::srgb(rgb, 0)}});
    // Past its radius a halo is fully transparent and leaves the pixels as they were: only the box
    // around its ellipse is filled, the gradient still laid over the whole rectangle.
    const QRectF reach(rect.x() + (center.x() - radius) * rect.width(), rect.y() + (center.y() - radius) * rect.height(),
                       2 * radius * rect.width(), 2 * radius * rect.height());
    const QRect box = reach.toAlignedRect().adjusted(-1, -1, 1, 1);
    painter.save();
    painter.setClipRect(box, Qt::IntersectClip);
    painter.fillRect(rect, gradient);
    painter.restore();
}

struct Backdrop {
    QSize size;
    qreal dpr = 0;
    bool operator==(const Backdrop&) const = default;
};

size_t qHash(const Backdrop& key, size_t seed = 0)
{
    return qHashMulti(seed, key.size.width(), key.size.height(), key.dpr);
}

// The backdrop painted ahead on the shared pool, for the next backdrop of its size to show: one at a
// time, a window made at another size letting the last one go.
MadeAhead<Backdrop, QImage>& ahead()
{
    static MadeAhead<Backdrop, QImage> pictures(1);
    return pictures;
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

QImage NacreBackground::render(QSize size, qreal dpr)
{
    const QSize pixels = (QSizeF(size) * dpr).toSize();
    QImage image(pixels, QImage::Format_RGB32); // opaque: the base colour fills it first
    image.setDevicePixelRatio(dpr);
    if (image.isNull())
        return image;
    // A window's backdrop is the largest picture of its first frame: its rows are painted in bands at
    // once, each band a view of its own rows of the one picture.
    const QRectF whole(QPointF(0, 0), QSizeF(size));
    uchar* const bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    Bands::split(pixels.height(), 128, [&](int first, int end) {
        QImage band(bits + first * stride, pixels.width(), end - first, stride, image.format());
        band.setDevicePixelRatio(dpr);
        QPainter painter(&band);
        painter.translate(0, -first / dpr);
        paintLayers(painter, whole);
    });
    return image;
}

void NacreBackground::prepare(QSize size, qreal dpr)
{
    if (!ahead().contains({size, dpr}))
        ahead().start({size, dpr}, [size, dpr] { return render(size, dpr); });
}

void NacreBackground::paintEvent(QPaintEvent* event)
{
    const qreal dpr = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * dpr).toSize();
    if (m_cache.size() != pixels || m_cache.devicePixelRatio() != dpr) {
        std::optional<QImage> painted = ahead().take({size(), dpr});
        m_cache = QPixmap::fromImage(painted ? std::move(*painted) : render(size(), dpr));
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
