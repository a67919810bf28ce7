#pragma once

#include <QObject>

// The desktop's display preferences that the interface follows. The object lives on the main
// thread; it answers at once from what it last learnt, and announces changes.
class DesktopSettings : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // The user asked the desktop for less movement on screen; false while unknown.
    [[nodiscard]] virtual bool reduceMotion() const = 0;

Q_SIGNALS:
    void reduceMotionChanged(bool reduceMotion);
};
