#pragma once

#include "Design/Animation.h"

#include <QGraphicsEffect>
#include <QPointer>

class AnimatedValue;

// How a section or a dialog enters: `appear` fades it up by 14 pt, staggered by its order in the
// screen; `popIn` fades it in from a slightly smaller scale; `arrive` fades in a piece that joins a
// list already on show, from `rise` below and from `scale`, along the list's own animation. Each
// runs once, the first time the widget is shown; with motion off the widget is shown as it is, with
// no effect installed. Under Reduce Motion the fades stay and the rise and the scaling go.
class Entrance final : public QGraphicsEffect {
    Q_OBJECT

public:
    static constexpr double rise = 14;
    static constexpr double popScale = 0.94;

    static void appear(QWidget* widget, int order);
    static void popIn(QWidget* widget);
    static void arrive(QWidget* widget, const Animation& animation, double rise, double scale);

    // The entrance still waiting or running on `widget`; none once it has entered.
    [[nodiscard]] static Entrance* of(const QWidget* widget);

    [[nodiscard]] double opacity() const;
    [[nodiscard]] double offsetY() const;
    [[nodiscard]] double scale() const;

protected:
    QRectF boundingRectFor(const QRectF& sourceRect) const override;
    void draw(QPainter* painter) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Entrance(QWidget* widget, const Animation& animation, double delaySeconds, double rise, double scale);
    void start();
    void finished();

    QPointer<QWidget> m_widget;
    Animation m_animation;
    double m_delay;
    double m_rise;
    double m_fromScale;
    bool m_started = false;
    bool m_reduceMotion = false;
    AnimatedValue* m_progress;
};
