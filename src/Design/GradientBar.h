#pragma once

#include <QColor>
#include <QWidget>

// A capsule bar as wide as offered and `height` tall: the track, then from the leading edge a capsule
// of the warm or soft gradient in proportion to `value` (0...1), never narrower than a round dot.
class GradientBar final : public QWidget {
    Q_OBJECT

public:
    GradientBar(qreal value, qreal height, bool warm, const QColor& track, QWidget* parent = nullptr);

    void setValue(qreal value);
    [[nodiscard]] qreal value() const { return m_value; }

    // The filled width in a bar `width` wide: max(height, width x value clamped to 0...1); with
    // `canBeEmpty`, no dot: 0 at a value of 0 or less.
    [[nodiscard]] static qreal fillWidth(qreal width, qreal value, qreal height, bool canBeEmpty = false);
    // The track and the fill in `bar`, for hosts that paint it themselves.
    static void paint(QPainter& painter, const QRectF& bar, qreal value, bool warm, const QColor& track,
                      bool canBeEmpty = false);

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_value;
    qreal m_height;
    bool m_warm;
    QColor m_track;
};
