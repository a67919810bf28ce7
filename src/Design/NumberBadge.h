#pragma once

#include <QWidget>

// A step number in white equal-width digits on a dark pill-filled circle, 28 pt across.
class NumberBadge final : public QWidget {
    Q_OBJECT

public:
    static constexpr qreal side = 28;
    static constexpr qreal textSize = 14;

    explicit NumberBadge(int number, QWidget* parent = nullptr);

    [[nodiscard]] int number() const { return m_number; }
    static void paint(QPainter& painter, const QRectF& frame, int number);

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_number;
};
