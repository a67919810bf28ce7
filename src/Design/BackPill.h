#pragma once

#include "Design/BackPillStyle.h"
#include "Design/Pressable.h"

// The capsule at the top left of a screen that leads back to another one: an arrow and the other
// screen's title on strong glass with a white edge. The whole capsule, its round ends included, is
// the hit area; the owner decides where a click leads.
class BackPill final : public Pressable {
    Q_OBJECT

public:
    static constexpr qreal pillHeight = 34;
    static constexpr qreal leading = 10;
    static constexpr qreal trailing = 14;
    static constexpr qreal spacing = 6;
    static constexpr qreal textSize = 13.5;

    BackPill(const BackPillStyle& style, const QString& label, QWidget* parent = nullptr);

    // The title shown, read back through text(); the pill takes the width it needs.
    void setLabel(const QString& label);

    [[nodiscard]] QSize sizeHint() const override;

protected:
    [[nodiscard]] QPainterPath hitShape() const override;
    void paintEvent(QPaintEvent* event) override;

private:
    [[nodiscard]] qreal slot() const;

    BackPillStyle m_style;
};
