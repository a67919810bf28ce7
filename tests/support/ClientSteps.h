#pragma once

#include "WaitUntil.h"

#include <QAbstractButton>
#include <QString>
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
