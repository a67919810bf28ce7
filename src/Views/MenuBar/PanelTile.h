#pragma once

#include <QWidget>

class QPainter;

// The translucent white tile behind the panel's rows and meters.
class PanelTile : public QWidget {
    Q_OBJECT

public:
    static constexpr qreal radius = 18;

    explicit PanelTile(QWidget* parent = nullptr);

    static void paint(QPainter& painter, const QRectF& rect);

protected:
    void paintEvent(QPaintEvent* event) override;
};
