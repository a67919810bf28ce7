#pragma once

#include "App/Screen.h"
#include "Design/Pressable.h"

class Router;

// The capsule at the top of a solutions screen that goes back to the screen the user came from: an
// arrow and that screen's title. Only the screen changes; the subject is kept.
class BackPill final : public Pressable {
    Q_OBJECT

public:
    static constexpr qreal pillHeight = 34;
    static constexpr qreal leading = 10;
    static constexpr qreal trailing = 14;
    static constexpr qreal spacing = 6;
    static constexpr qreal arrowSize = 12;
    static constexpr qreal textSize = 13.5;

    BackPill(Router& router, Screen origin, QWidget* parent = nullptr);

    [[nodiscard]] Screen origin() const { return m_origin; }
    void setOrigin(Screen origin);
    [[nodiscard]] QString text() const;

    [[nodiscard]] QSize sizeHint() const override;

protected:
    [[nodiscard]] QPainterPath hitShape() const override;
    void paintEvent(QPaintEvent* event) override;

private:
    void describe();

    Router& m_router;
    Screen m_origin;
};
