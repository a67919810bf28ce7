#pragma once

#include "Design/ShadowPicture.h"

#include <QPainter>

#include <QMargins>
#include <QPixmap>
#include <QSize>

// Soft shadows blurred once for the whole program: a card built anew, or painted again, takes the
// shadow a card of the same size and look already cast. Main thread only.
class ShadowCache {
public:
    // ShadowPicture::render's picture for these facts, from the cache when it was made before.
    [[nodiscard]] static QPixmap pixmap(QSize size, QMargins margins, const ShadowPicture::Style& style, qreal dpr);
    // The shadow of a `size` shape at full size, made from the compact one ShadowPicture::compactSize
    // gives by stretching its middle lines: a paint is then one plain copy. None when it would weigh
    // more than `maxBytes`.
    [[nodiscard]] static QPixmap stretched(QSize size, QMargins margins, const ShadowPicture::Style& style, qreal dpr,
                                           qint64 maxBytes);
    // Starts making stretched()'s picture for these facts on the shared pool, unless it is kept or
    // being made already: the next stretched() for them takes it, waiting for it if need be. A card
    // sized before its first frame has its shadow made while the window is mapped.
    static void prepare(QSize size, QMargins margins, const ShadowPicture::Style& style, qreal dpr, qint64 maxBytes);
    // Paints `compact`, the shadow of a shape `compactSize` grown by `margins`, over `target` (the
    // shadow of a longer shape grown by the same margins), its middle lines stretched.
    static void stretch(QPainter& painter, const QRect& target, const QPixmap& compact, QSize compactSize,
                        QMargins margins);
    // Paints the shadow of `shape` (a continuous rounded rectangle of the style's radius, or a
    // capsule) where the shape lies in the painter's coordinates, at the painter's pixel density.
    static void paint(QPainter& painter, const QRectF& shape, const ShadowPicture::Style& style);
    // Lets go the pictures last asked for before `round` (see CacheRound); a card that still holds
    // one keeps it.
    static void dropUsedBefore(quint64 round);
    // The bytes of the pictures kept.
    [[nodiscard]] static qint64 keptBytes();
};
