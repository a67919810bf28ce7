#pragma once

#include <QColor>
#include <QWidget>

// The logo stroked in one colour at a given width; its height follows the logo's proportions
// (77.4 x 68.6), unrounded.
class SorvelLogo final : public QWidget {
    Q_OBJECT

public:
    SorvelLogo(double width, const QColor& color, QWidget* parent = nullptr);

    [[nodiscard]] double logoWidth() const { return m_width; }
    [[nodiscard]] double logoHeight() const;
    [[nodiscard]] double lineWidth() const;
    [[nodiscard]] QColor color() const { return m_color; }
    void setColor(const QColor& color);

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_width;
    QColor m_color;
};
