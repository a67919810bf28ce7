#pragma once

#include <QImage>
#include <QPainterPath>
#include <QRectF>

#include <functional>

class QPainter;

// The dark pill of the sidebar as a drop of liquid: its leading end (head) and trailing end (tail)
// move on their own springs; at rest it is one capsule, while they part it stretches into two blobs
// joined by a neck that the blur and threshold melt together, and when the tail overtakes the head it
// squashes. The drop is an alpha mask over the blobs' bounds only, so the blur never runs over the
// whole sidebar. Coordinates are those of the row frames.
class LiquidPillPainter {
public:
    static constexpr double blurRadius = 9;
    static constexpr double threshold = 0.5;

    enum class Case { rest, squash, stretch };

    // The shapes of one frame, before blurring.
    struct Shape {
        Case kind = Case::rest;
        QRectF head;       // the capsule at rest, the squashed capsule, or the head blob
        QRectF tail;       // the tail blob (stretch only)
        QPainterPath neck; // stretch only
        QRectF gloss;      // the rectangle the sheen follows
    };

    // One frame of the drop, ready to paint.
    struct Drop {
        Shape shape;
        QRectF bounds; // where `mask` lies
        QImage mask;   // alpha 1 inside the drop
        double width = 0;
    };

    // head and tail: vertical centres of the two ends; row: the frame of the row the pill belongs
    // to; direction: +1 when the last move went down, -1 up.
    [[nodiscard]] static Shape shape(double head, double tail, const QRectF& row, double direction);
    [[nodiscard]] static Drop drop(double head, double tail, const QRectF& row, double direction, qreal dpr);

    // The graphite fill with its sheen, through the drop.
    static void paint(QPainter& painter, const Drop& drop);
    // Whatever `content` draws (in the same coordinates), kept only inside the drop.
    static void paintThrough(QPainter& painter, const Drop& drop, const std::function<void(QPainter&)>& content);

    [[nodiscard]] static double smoothstep(double u);
};
