#pragma once

#include <QIcon>
#include <QWidget>

// An app's icon in a square of `size`, stretched to fill it, or, without one, the blue app tile with
// its dashed symbol centred in the square.
class StepIcon final : public QWidget {
    Q_OBJECT

public:
    StepIcon(const QIcon& icon, qreal size, QWidget* parent = nullptr);

    void setIcon(const QIcon& icon);
    [[nodiscard]] const QIcon& icon() const { return m_icon; }
    [[nodiscard]] qreal iconSize() const { return m_size; }

    // The icon or the tile in the `frame` square, for hosts that paint it themselves.
    static void paint(QPainter& painter, const QRectF& frame, const QIcon& icon);

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QIcon m_icon;
    qreal m_size;
};
