#pragma once

#include "Design/Animation.h"

#include <QObject>
#include <QRect>

class AnimatedValue;
class QWidget;

// A widget travelling to its new place in a list: from where it shows now to `target` along the
// list's animation, its geometry stepped on Qt's animation timer. With motion off, under Reduce
// Motion, without an animation or while the widget is hidden it lands at once. Asked again for the
// same place, with or without an animation, it keeps going; for another place it turns from where it
// is, or lands there at once when no animation is asked.
class Glide final : public QObject {
    Q_OBJECT

public:
    static void to(QWidget* widget, const QRect& target, const Animation* animation);
    // Puts a widget that is not gliding at `target` at once. A widget already there is left alone, and
    // one whose size holds is only moved: told its geometry again, it would lay itself out again.
    static void place(QWidget* widget, const QRect& target);
    ~Glide() override;

    // The glide under way on `widget`, none once it has landed.
    [[nodiscard]] static Glide* of(const QWidget* widget);
    // Where `widget` is going: its glide's target, else where it is.
    [[nodiscard]] static QRect destination(const QWidget* widget);

    [[nodiscard]] QRect target() const { return m_target; }

private:
    Glide(QWidget* widget, const QRect& from, const QRect& target, const Animation& animation);
    void step(double progress);

    QWidget* m_widget;
    QRect m_from;
    QRect m_target;
    AnimatedValue* m_progress;
};
