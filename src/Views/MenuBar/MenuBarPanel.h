#pragma once

#include <QWidget>

class MenuBarPanelView;
class SoftShadow;

// The borderless window of the tray panel. As a popup it takes the pointer: a click elsewhere, left
// or right, closes it, and that click is not handed on, so a click on the tray icon while it is
// open only closes it. Escape closes it too. With a compositor it is transparent around the card,
// leaving room for its shadow; without one it is cut to the card's shape.
class MenuBarPanel final : public QWidget {
    Q_OBJECT

public:
    static constexpr int margin = 24;

    MenuBarPanel(MenuBarPanelView* view, bool translucent, QWidget* parent = nullptr);

    [[nodiscard]] MenuBarPanelView* view() const { return m_view; }
    [[nodiscard]] bool isTranslucent() const { return m_translucent; }
    [[nodiscard]] int contentMargin() const { return m_translucent ? margin : 0; }
    // Brings the view up to date, then sizes the panel to its height.
    void fit();

Q_SIGNALS:
    void hidden();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void cutToCard();

    MenuBarPanelView* m_view;
    bool m_translucent;
};
