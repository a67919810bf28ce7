#pragma once

#include "Stores/Screen.h"
#include "Design/Pressable.h"

class QPainter;

// One row of the sidebar: the screen's symbol and title, and for the notices row the unread count
// in a badge. The whole capsule takes the click; hovering a row that is not current lights it.
class NavRow final : public Pressable {
    Q_OBJECT

public:
    static constexpr qreal rowHeight = 44;

    explicit NavRow(Screen screen, QWidget* parent = nullptr);

    [[nodiscard]] Screen screen() const { return m_screen; }
    [[nodiscard]] bool isCurrent() const { return m_current; }
    [[nodiscard]] int badge() const { return m_badge; }
    void setCurrent(bool current);
    void setBadge(int badge);

    // What a screen reader says: the title, then the unread count in words when there is one.
    [[nodiscard]] static QString accessibleText(Screen screen, int badge);
    // The row's content in `rect`, in `color`: drawn by the row in ink and over the pill in white.
    static void paintLabel(QPainter& painter, const QRectF& rect, Screen screen, bool current, int badge,
                           const QColor& color);
    // The badge's capsule within a row of that rect; empty without a badge.
    [[nodiscard]] static QRectF badgeRect(const QRectF& rect, int badge);

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refreshAccessibility();

    Screen m_screen;
    bool m_current = false;
    int m_badge = 0;
};
