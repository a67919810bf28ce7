#pragma once

#include <QColor>
#include <QWidget>

#include <optional>

// A plain coloured ground for other widgets: the widget's whole rectangle with continuous corners of
// `radius`, or a capsule when there is none.
class ShapeFill final : public QWidget {
public:
    ShapeFill(const QColor& fill, std::optional<qreal> radius, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_fill;
    std::optional<qreal> m_radius;
};
