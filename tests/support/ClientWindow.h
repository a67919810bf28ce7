#pragma once

#include "Stores/ToastCenter.h"
#include "Design/Theme.h"
#include "Views/Shell/ToastView.h"

#include <QVBoxLayout>
#include <QWidget>

// The window a program that drives a screen on a real display shows it in: the app's background, a
// column for the screen, and under it the current toast, which can be pressed as in the app.
class ClientWindow final : public QWidget {
public:
    explicit ClientWindow(ToastCenter& toasts)
        : m_toasts(toasts)
        , m_column(new QVBoxLayout(this))
    {
        setWindowTitle(QStringLiteral("Sorvel"));
        QPalette shade = palette();
        shade.setColor(QPalette::Window, Theme::background);
        setPalette(shade);
        setAutoFillBackground(true);
        QObject::connect(&toasts, &ToastCenter::currentChanged, this, [this] { showToast(); });
    }

    [[nodiscard]] QVBoxLayout* column() const { return m_column; }

private:
    void showToast()
    {
        delete m_toast;
        m_toast = nullptr;
        if (!m_toasts.current())
            return;
        m_toast = new ToastView(*m_toasts.current(), [this] { m_toasts.runAction(); }, this);
        m_column->addWidget(m_toast, 0, Qt::AlignHCenter);
    }

    ToastCenter& m_toasts;
    QVBoxLayout* m_column;
    ToastView* m_toast = nullptr;
};
