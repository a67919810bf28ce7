#pragma once

#include <QObject>
#include <QString>

#include <optional>

// The desktop's display preferences that the interface follows. The object lives on the main
// thread; it answers at once from what it last learnt, and announces changes.
class DesktopSettings : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // The user asked the desktop for less movement on screen; false while unknown.
    [[nodiscard]] virtual bool reduceMotion() const = 0;
    // The same setting as far as the desktop has told it: none while it has said nothing.
    [[nodiscard]] virtual std::optional<bool> knownReduceMotion() const { return std::nullopt; }
    // What a double click on a window's title bar does, in the words the core knows: "Minimize",
    // "None"; no value when the desktop says nothing the core knows (the window is then zoomed).
    [[nodiscard]] virtual std::optional<QString> titleBarDoubleClickAction() const = 0;

Q_SIGNALS:
    void reduceMotionChanged(bool reduceMotion);
};
