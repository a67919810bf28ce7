#pragma once

#include "Design/Animation.h"

#include <QPixmap>
#include <QWidget>

class AnimatedValue;

// A piece leaving a list: a picture of it taken as it goes, fading out while it sinks by `drop` and
// shrinks to `scale` along the list's animation, so its owner can delete or hide the widget itself at
// once. The picture takes no clicks and goes when it has faded. With motion off, or for a hidden
// widget, nothing is left behind; under Reduce Motion it only fades.
class Departure final : public QWidget {
    Q_OBJECT

public:
    static Departure* leave(QWidget* widget, const Animation& animation, double drop, double scale);

    [[nodiscard]] double opacity() const;
    [[nodiscard]] double offsetY() const;
    [[nodiscard]] double scale() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Departure(QWidget* widget, const Animation& animation, double drop, double scale);

    QPixmap m_picture;
    QSize m_size;
    double m_drop;
    double m_toScale;
    AnimatedValue* m_progress;
};
