#pragma once

#include <QColor>
#include <QWidget>

// A rule 1 pt high across the width it is given, between the lines of a card.
class Hairline final : public QWidget {
    Q_OBJECT

public:
    explicit Hairline(const QColor& color, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
};
