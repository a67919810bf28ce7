#pragma once

#include "Stores/Toast.h"

#include <QWidget>

#include <functional>

class AnimatedValue;
class PillButton;
class SoftShadow;

// The toast on show, drawn as a dark capsule: a check mark, the one-line text and, when the toast has
// one, its button above a thin bar that shrinks while the toast lasts. Each toast gets its own view,
// so a replacing toast starts a fresh countdown.
class ToastView final : public QWidget {
    Q_OBJECT

public:
    static constexpr qreal height = 60;
    static constexpr qreal minimumWidth = 420;

    // `onAction` runs when the button is pressed; the host decides what that does.
    ToastView(const Toast& toast, std::function<void()> onAction, QWidget* parent = nullptr);

    [[nodiscard]] const Toast& toast() const { return m_toast; }
    // The part of the toast's time still to run, from 1 down to 0.
    [[nodiscard]] double remaining() const;
    [[nodiscard]] PillButton* button() const { return m_button; }
    // The text as it fits on its one line.
    [[nodiscard]] QString shownText() const;

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    [[nodiscard]] qreal trailingPadding() const;
    [[nodiscard]] QRectF textRect() const;
    [[nodiscard]] QRect buttonRect() const;

    Toast m_toast;
    PillButton* m_button = nullptr;
    AnimatedValue* m_remaining = nullptr;
    SoftShadow* m_shadow = nullptr;
    bool m_countdownStarted = false;
};
