#pragma once

#include "Design/Pressable.h"

#include <QString>

// A white circle holding a symbol in ink, bordered inside its edge by a 1 pt line. Only the circle
// takes clicks; the whole button dims while pressed.
class CircleButton final : public Pressable {
    Q_OBJECT

public:
    CircleButton(int diameter, QString symbol, qreal symbolSize, int weight, QWidget* parent = nullptr);

protected:
    QPainterPath hitShape() const override;
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    qreal m_symbolSize;
    int m_weight;
};
