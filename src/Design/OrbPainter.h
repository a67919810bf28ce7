#pragma once

#include <QColor>
#include <QPixmap>
#include <QRectF>
#include <QString>

#include <optional>
#include <vector>

class QPainter;

// The round gauge of the stage screens: a soft coloured glow, a pearly disc with its shadow, a faint
// track and, on the track, a gradient progress arc or a ring of coloured segments. Every measure
// follows the orb's size S; the ring is 160 pt across with a 12 pt line at S = 196. The glow and the
// shadow reach beyond the S x S frame. The still layers are painted once per size, glow and pixel
// ratio; the ring is drawn at each paint.
class OrbPainter {
public:
    struct Segment {
        QString id;
        double fraction = 0; // share of the full circle
        QColor color;
        bool operator==(const Segment&) const = default;
    };
    enum class Glow { warm, cool, lilac };

    // A stretch of the ring, as shares of the circle clockwise from 12 o'clock.
    struct Arc {
        double from = 0;
        double to = 0;
        bool operator==(const Arc&) const = default;
    };

    [[nodiscard]] static double ringDiameter(double size);
    [[nodiscard]] static double lineWidth(double size);
    // How far the arc reaches at full reveal: never under 2 % of the circle, never past all of it.
    [[nodiscard]] static double progressExtent(double progress);
    // One arc per segment, laid end to end from 12 o'clock, each ending 3 pt of outline short of its
    // share; a segment too small for that gets an empty arc and draws nothing.
    [[nodiscard]] static std::vector<Arc> segmentArcs(const std::vector<Segment>& segments, double ringDiameter,
                                                      double reveal);
    [[nodiscard]] static std::vector<QColor> glowColors(Glow glow);
    // How far the glow and the disc's shadow reach beyond the S x S frame, on every side.
    [[nodiscard]] static int overflow(double size);

    double progress = 0;
    bool warm = false;
    std::optional<std::vector<Segment>> segments;
    Glow glow = Glow::cool;
    double reveal = 1;

    // Paints the orb of `frame`'s width centred on `frame`; glow and shadow spill beyond it.
    void paint(QPainter& painter, const QRectF& frame);
    // What the progress arc covers, round caps included, between the ends it reaches at `from` and
    // at `to` (at the present reveal), for the orb of `frame`: the part a move of the arc repaints.
    // Also how long that stretch is along the ring, in the frame's units.
    [[nodiscard]] QRectF progressSweep(const QRectF& frame, double from, double to) const;
    [[nodiscard]] double progressTravel(const QRectF& frame, double from, double to) const;

private:
    [[nodiscard]] QPixmap stillLayers(double size, double pixelRatio);
    void paintRing(QPainter& painter, const QRectF& ring, double size) const;

    QPixmap m_still;
    double m_stillSize = 0;
    Glow m_stillGlow = Glow::cool;
};
