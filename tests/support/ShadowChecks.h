#pragma once

#include "Design/OrbStageCanvas.h"
#include "Design/Overhang.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QRegion>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

// Whether the soft shadows under `root` show whole. A shadow's layer is clipped by every widget it
// lies in; a container that draws, or scrolled content shorter than its viewport, cuts what reaches
// past it into a hard straight line. What a scroll area's viewport hides (content scrolled away, or
// past the viewport's sides) is no cut: the viewport is the frame of the page.
namespace ShadowChecks {

// The widget that holds the scrolled content of a scroll area, or none.
inline bool isScrolledContent(const QWidget* widget)
{
    const QWidget* viewport = widget->parentWidget();
    const auto* area = viewport ? qobject_cast<const QAbstractScrollArea*>(viewport->parentWidget()) : nullptr;
    return area && area->viewport() == viewport;
}

// The strongest alpha (0-255) of a widget's own picture along each edge: left, top, right, bottom.
inline std::array<int, 4> edgeAlphas(QWidget& widget)
{
    // Drawn over nothing: the window's ground would fill what the widget leaves clear.
    QImage picture(widget.size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    widget.render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    std::array<int, 4> edges{0, 0, 0, 0};
    const int w = picture.width();
    const int h = picture.height();
    for (int y = 0; y < h; ++y) {
        edges[0] = std::max(edges[0], qAlpha(picture.pixel(0, y)));
        edges[2] = std::max(edges[2], qAlpha(picture.pixel(w - 1, y)));
    }
    for (int x = 0; x < w; ++x) {
        edges[1] = std::max(edges[1], qAlpha(picture.pixel(x, 0)));
        edges[3] = std::max(edges[3], qAlpha(picture.pixel(x, h - 1)));
    }
    return edges;
}

// One line per layer that paints past its widget (a shadow, a glow, a pulse) whose pixels, darker
// than `alphaLimit` (0-255), fall outside the widgets that clip it: the layer's target and the
// container that cuts it, with the strongest alpha lost.
inline QStringList cutShadows(const QWidget& root, int alphaLimit = 6)
{
    QStringList faults;
    for (Overhang* shadow : root.findChildren<Overhang*>()) {
        const QWidget* target = shadow->target();
        if (!target || !shadow->isVisibleTo(&root) || !target->isVisibleTo(&root) || shadow->size().isEmpty())
            continue;
        // The widgets that clip the layer, up to the content of its page or the root, and the frame
        // the page's viewport (or the root) gives.
        std::vector<std::pair<const QWidget*, QRect>> clips;
        QRect frame;
        for (const QWidget* up = shadow->parentWidget(); up; up = up->parentWidget()) {
            clips.emplace_back(up, QRect(shadow->mapFrom(up, QPoint(0, 0)), up->size()));
            if (isScrolledContent(up)) {
                frame = QRect(shadow->mapFrom(up->parentWidget(), QPoint(0, 0)), up->parentWidget()->size());
                break;
            }
            if (up == &root || up->isWindow()) {
                frame = clips.back().second;
                break;
            }
        }
        const QRect seen = shadow->rect() & frame;
        QRect open = seen;
        const QWidget* cutter = nullptr;
        for (const auto& [clip, bounds] : clips) {
            if (!cutter && !bounds.contains(open))
                cutter = clip;
            open &= bounds;
        }
        if (open == seen)
            continue;
        const QImage picture = shadow->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        const qreal dpr = picture.devicePixelRatio();
        int lost = 0;
        for (int y = 0; y < picture.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
            for (int x = 0; x < picture.width(); ++x)
                if (qAlpha(line[x]) > lost) {
                    const QPoint at(int(x / dpr), int(y / dpr));
                    if (seen.contains(at) && !open.contains(at))
                        lost = qAlpha(line[x]);
                }
        }
        if (lost > alphaLimit)
            faults << QStringLiteral("the shadow of %1 %2 is cut by %3 %4 (alpha %5 lost)")
                          .arg(QLatin1String(target->metaObject()->className()), target->objectName(),
                               QLatin1String(cutter ? cutter->metaObject()->className() : "?"),
                               cutter ? cutter->objectName() : QString())
                          .arg(lost);
    }
    // An orb stage whose glow or shadow reaches its edge continues past it in a layer of its own.
    for (OrbStageCanvas* stage : root.findChildren<OrbStageCanvas*>()) {
        if (!stage->isVisibleTo(&root) || stage->size().isEmpty())
            continue;
        const std::array<int, 4> edges = edgeAlphas(*stage);
        QMargins spilled;
        for (const Overhang* layer : root.findChildren<Overhang*>())
            if (layer->target() == stage && layer->isVisibleTo(&root)) {
                const QWidget* window = stage->window();
                const QRect reach(stage->mapFrom(window, layer->mapTo(window, QPoint(0, 0))), layer->size());
                spilled = QMargins(-reach.left(), -reach.top(), reach.right() - stage->width() + 1,
                                   reach.bottom() - stage->height() + 1);
            }
        const int reaches[4] = {spilled.left(), spilled.top(), spilled.right(), spilled.bottom()};
        const char* sides[4] = {"left", "top", "right", "bottom"};
        for (int side = 0; side < 4; ++side)
            if (edges[size_t(side)] > alphaLimit && reaches[side] <= 0)
                faults << QStringLiteral("%1 ends its picture at its %2 edge (alpha %3)")
                              .arg(QLatin1String(stage->metaObject()->className()), QLatin1String(sides[side]))
                              .arg(edges[size_t(side)]);
    }
    return faults;
}

} // namespace ShadowChecks
