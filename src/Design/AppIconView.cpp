/*
 * Draws an icon, or a tile with a symbol when the icon is null, centred in the largest square that
 * fits a frame. The widget only keeps the icon, placeholder and size, and its paint event hands
 * them to the static paint, which other hosts can call with their own painter. The tile's measures
 * are all shares of the side, so it keeps its proportions at any size.
 */
#include "Design/AppIconView.h"

#include "Design/ContinuousShape.h"
#include "Design/StillLayer.h"
#include "Design/Symbols.h"
#include "Design/Theme.h"

#include <QLinearGradient>
#include <QPainter>

#include <cmath>

namespace {

const QColor tileTop = Theme::srgb(0x8FB3F5);
const QColor tileBottom = Theme::srgb(0x6D8EE8);

} // namespace

AppIconView::AppIconView(const QIcon& icon, Placeholder placeholder, double size, QWidget* parent)
    : QWidget(parent)
    , m_icon(icon)
    , m_placeholder(placeholder)
    , m_size(std::max(size, 0.0))
{
    // The size never changes after this, which is why setIcon repaints without touching the
    // geometry.
    setFixedSize(sizeHint());
}

void AppIconView::setIcon(const QIcon& icon, Placeholder placeholder)
{
    m_icon = icon;
    m_placeholder = placeholder;
    update();
}

QSize AppIconView::sizeHint() const
{
    // Rounded up so that a fractional size is not cut: 22.5 gives a widget of 23, in which the
    // picture still takes 22.5.
    const int side = int(std::ceil(m_size));
    return {side, side};
}

QString AppIconView::placeholderSymbol(Placeholder placeholder)
{
    return placeholder == Placeholder::app ? QStringLiteral("app.dashed") : QStringLiteral("gearshape.2");
}

QRectF AppIconView::tileRect(double size)
{
    // The two insets and the tile add up to the whole side: a side of 50 gives an inset of 7 and a
    // tile of 36.
    const double inset = 0.14 * size;
    return {inset, inset, 0.72 * size, 0.72 * size};
}

double AppIconView::tileRadius(double size)
{
    return 0.18 * size;
}

void AppIconView::paint(QPainter& painter, const QRectF& frame, const QIcon& icon, Placeholder placeholder)
{
    const double size = std::min(frame.width(), frame.height());
    // An empty frame leaves before save(), so the painter's saves and restores stay paired.
    if (size <= 0)
        return;
    QRectF square(0, 0, size, size);
    square.moveCenter(frame.center());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!icon.isNull()) {
        // The icon is asked for in device pixels to stay sharp: a 32 pt square at a ratio of 1.5
        // asks for 48. The whole pixmap is then the source, so one of another size is stretched to
        // the square.
        const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
        const QPixmap pixmap = icon.pixmap((square.size() * ratio).toSize());
        painter.drawPixmap(square, pixmap, QRectF(pixmap.rect()));
    } else {
        // Rows and cards without an icon all draw the same tile: drawn once, then copied.
        const QString name = QStringLiteral("placeholder ") + placeholderSymbol(placeholder);
        // The name includes the symbol because the app and service tiles differ in nothing else.
        StillLayer::paint(painter, square, name, [&](QPainter& layer, const QRectF& area) {
            // The tile is placed from the layer's own area, not from the square, since the layer
            // may have another origin.
            const QRectF tile = tileRect(size).translated(area.topLeft());
            QLinearGradient fill(tile.topLeft(), tile.bottomRight());
            fill.setColorAt(0, tileTop);
            fill.setColorAt(1, tileBottom);
            layer.fillPath(ContinuousShape::roundedRect(tile, tileRadius(size)), fill);
            Symbols::paint(layer, tile, placeholderSymbol(placeholder), 0.36 * size, Qt::white, QFont::Normal);
        });
    }
    painter.restore();
}

void AppIconView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, QRectF(0, 0, m_size, m_size), m_icon, m_placeholder);
}
