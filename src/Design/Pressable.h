#pragma once

#include <QAbstractButton>
#include <QPainterPath>

// The pointer states every clickable piece of the design shares: hover, press, disabled, the pointing
// hand over it, and activation from the keyboard (Space, Return or Enter while it has focus). The
// subclass paints the effects and may narrow where a click lands with hitShape().
class Pressable : public QAbstractButton {
    Q_OBJECT

public:
    explicit Pressable(QWidget* parent = nullptr);

    [[nodiscard]] bool isHovered() const { return m_hovered; }
    [[nodiscard]] bool isPressed() const { return isDown(); }

Q_SIGNALS:
    void hoveredChanged(bool hovered);

protected:
    // Where a click counts, in the widget's coordinates; the whole widget by default.
    [[nodiscard]] virtual QPainterPath hitShape() const;

    bool hitButton(const QPoint& pos) const override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void setHovered(bool hovered);

    bool m_hovered = false;
};
