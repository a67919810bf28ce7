#pragma once

#include "Design/Theme.h"

#include <QColor>
#include <QWidget>

class Pressable;

// The app's own close, minimise and full-screen buttons for windows without a title bar: three 12 pt
// circles, 8 pt apart, acting on the window that hosts them. Away from the pointer in an inactive
// window they turn grey; over the row they show their colours and glyphs.
class TrafficLights final : public QWidget {
    Q_OBJECT

public:
    // The three lights' colours, in their order: close, minimise, full screen.
    static constexpr QColor closeColor = Theme::srgb(0xFF5F57);
    static constexpr QColor minimizeColor = Theme::srgb(0xFEBC2E);
    static constexpr QColor fullScreenColor = Theme::srgb(0x28C840);

    explicit TrafficLights(QWidget* parent = nullptr);

    [[nodiscard]] bool isHovering() const { return m_hovering; }
    // Grey: the window is not active and the pointer is away.
    [[nodiscard]] bool isDimmed() const;

    [[nodiscard]] Pressable* closeButton() const { return m_close; }
    [[nodiscard]] Pressable* minimizeButton() const { return m_minimize; }
    [[nodiscard]] Pressable* fullScreenButton() const { return m_fullScreen; }

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    [[nodiscard]] QWidget* hostWindow() const;
    void setHovering(bool hovering);

    bool m_hovering = false;
    Pressable* m_close;
    Pressable* m_minimize;
    Pressable* m_fullScreen;
};
