#pragma once

#include "WaitUntil.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QScreen>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

// What the programs that drive a screen on a real display do at each step: wait for what the
// screen shows next, and find a shown button by what it reads or says to assistive tools.
inline bool waitFor(const std::function<bool()>& condition, int ms = 20000)
{
    return waitUntil(condition, ms);
}

inline QAbstractButton* buttonNamed(QWidget& root, const QString& name)
{
    for (QAbstractButton* button : root.findChildren<QAbstractButton*>())
        if (button->isVisible() && (button->accessibleName() == name || button->text() == name))
            return button;
    return nullptr;
}

// The program's arguments, the application named as the real one so that its folders are the app's;
// empty when fewer than `count` follow the program's name.
inline QStringList clientArguments(qsizetype count)
{
    QCoreApplication::setApplicationName(QStringLiteral("Sorvel"));
    const QStringList args = QCoreApplication::arguments();
    return args.size() > count ? args : QStringList();
}

// Until the window manager has placed the window and handed it the focus: a loaded machine may move
// a window after it shows, and a press whose place was taken before lands beside what it aimed at.
inline void waitPlaced(QWidget& window)
{
    QPoint placed = window.mapToGlobal(QPoint());
    QElapsedTimer still;
    still.start();
    waitFor([&] {
        const QPoint now = window.mapToGlobal(QPoint());
        if (now != placed) {
            placed = now;
            still.restart();
        }
        return window.isActiveWindow() && still.elapsed() >= 500;
    }, 15000);
}

// A picture of the window as the screen shows it, once what it shows has settled.
inline void saveShot(QWidget& window, const QString& path, int settleMs = 300)
{
    waitFor([] { return false; }, settleMs);
    window.screen()->grabWindow(window.winId()).save(path);
}

// The first widget of that type under `root` that shows and, when asked, fits; none when none does.
template <typename T>
T* shown(QWidget& root, const std::function<bool(const T*)>& fits = {})
{
    for (T* widget : root.findChildren<T*>())
        if (widget->isVisible() && (!fits || fits(widget)))
            return widget;
    return nullptr;
}
