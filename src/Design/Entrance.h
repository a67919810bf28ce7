#pragma once

#include <QGraphicsEffect>
#include <QPointer>

class AnimatedValue;

// How a section or a dialog enters: `appear` fades it up by 14 pt, staggered by its order in the
// screen; `popIn` fades it in from a slightly smaller scale. Each runs once, the first time the
// widget is shown; with motion off the widget is shown as it is, with no effect installed. Under
// Reduce Motion the fades stay and the rise and the scaling go.
class Entrance final : public QGraphicsEffect {
    Q_OBJECT

public:
    static constexpr double rise = 14;
    static constexpr double popScale = 0.94;

    static void appear(QWidget* widget, int order);
    static void popIn(QWidget* widget);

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
    enum class Kind { appear, popIn };

    Entrance(QWidget* widget, Kind kind, int order);
    void start();
    void finished();

    QPointer<QWidget> m_widget;
    Kind m_kind;
    int m_order;
    bool m_started = false;
    bool m_reduceMotion = false;
    AnimatedValue* m_progress;
};
