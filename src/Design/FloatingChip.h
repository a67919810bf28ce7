#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

#include <functional>

// A tilted label chip scattered around the orb gauges: a leading mark, then a figure or short text
// in the number font semibold, on a capsule with a white inner hairline and a soft shadow, the whole
// turned by `rotation` degrees (clockwise) about its centre. The chip grows to fit its text.
//
// The widget is larger than the chip so the tilt and the shadow fit in it: place it by its centre
// (the chip's centre), and lay out around chipSize().
class FloatingChip final : public QWidget {
    Q_OBJECT

public:
    enum class Size { small, medium, large };

    // A mark drawn before the text (it turns with the chip, so it is painted, not a child widget).
    struct Leading {
        QSizeF size;
        std::function<void(QPainter&, const QRectF&)> paint;
        // Names the mark when it is drawn the same at every paint: it is then drawn once with the
        // chip's body and copied with it. Empty: drawn at each paint.
        QString still;
    };
    // A symbol as leading mark.
    [[nodiscard]] static Leading symbol(const QString& name, qreal size, const QColor& color, int weight);

    struct Metrics {
        qreal height;
        qreal spacing;
        qreal padding;
        qreal textSize;
    };
    [[nodiscard]] static Metrics metrics(Size size);

    FloatingChip(const QString& text, Size size, const QColor& ink, const QColor& fill, qreal rotation,
                 Leading leading = {}, QWidget* parent = nullptr);

    void setText(const QString& text);
    [[nodiscard]] const QString& text() const { return m_text; }
    [[nodiscard]] qreal rotation() const { return m_rotation; }

    // The chip itself, untilted.
    [[nodiscard]] QSizeF chipSize() const;
    // Where the chip's centre lies in the widget.
    [[nodiscard]] QPointF chipCenter() const;

    [[nodiscard]] QSize sizeHint() const override;

    // The chip centred on `center` and turned, for hosts that paint it themselves (a scaled stage).
    static void paint(QPainter& painter, QPointF center, const QString& text, Size size, const QColor& ink,
                      const QColor& fill, qreal rotation, const Leading& leading = {});
    // The untilted chip of a text.
    [[nodiscard]] static QSizeF chipSize(const QString& text, Size size, const Leading& leading = {});

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    [[nodiscard]] int margin() const;

    QString m_text;
    Size m_size;
    Metrics m_metrics;
    QColor m_ink;
    QColor m_fill;
    qreal m_rotation;
    Leading m_leading;
};
