#pragma once

#include "Design/Pressable.h"

// A text link at the foot of the panel: one line in sans semibold 14 pt in its colour, 36 pt high,
// dimmed while pressed.
class PanelLink final : public Pressable {
    Q_OBJECT

public:
    static constexpr qreal linkHeight = 36;
    static constexpr qreal pressedOpacity = 0.6;

    PanelLink(const QString& text, const QColor& color, QWidget* parent = nullptr);

    [[nodiscard]] QColor color() const { return m_color; }
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
};
