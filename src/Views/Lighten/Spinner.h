#pragma once

#include <QColor>
#include <QWidget>

class AnimatedValue;

// The small busy ring of the status pills and step chips: 28 % of a circle turning anticlockwise
// once a second. It starts the first time it is shown and then turns for as long as it lives: a new
// colour or size only restrokes the ring, hiding and showing it again starts no second turn. Clicks
// pass through it.
class Spinner final : public QWidget {
    Q_OBJECT

public:
    Spinner(const QColor& color, qreal size, QWidget* parent = nullptr);

    [[nodiscard]] const QColor& color() const { return m_color; }
    [[nodiscard]] qreal spinnerSize() const { return m_size; }
    [[nodiscard]] qreal lineWidth() const { return lineWidth(m_size); }
    [[nodiscard]] static qreal lineWidth(qreal size) { return size >= 18 ? 3 : 2.5; }
    [[nodiscard]] double angle() const;
    void setColor(const QColor& color);
    void setSize(qreal size);
    [[nodiscard]] bool isSpinning() const;

    // The arc in `frame` at `angle` degrees, for hosts that paint it themselves.
    static void paint(QPainter& painter, const QRectF& frame, const QColor& color, qreal lineWidth, qreal angle);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QColor m_color;
    qreal m_size;
    AnimatedValue* m_turn;
};
