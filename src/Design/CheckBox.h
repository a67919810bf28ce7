#pragma once

#include <QWidget>

class QPainter;

// A purely visual check box for a row or button that handles the click itself: a rounded square
// (corner radius a third of its side), white with a grey border when off, graphite with a white
// check when on and a white bar when mixed.
class CheckBox final : public QWidget {
    Q_OBJECT

public:
    enum class State { off, on, mixed };

    CheckBox(State state, double size, QWidget* parent = nullptr);

    [[nodiscard]] State state() const { return m_state; }
    void setState(State state);
    [[nodiscard]] double boxSize() const { return m_size; }

    [[nodiscard]] QSize sizeHint() const override;

    // The look: the standard box, or the lighter one of the add dialog's rows (ink fill, a paler border,
    // corners of 5 pt on a 20 pt box, an 11 pt check).
    struct Style {
        QColor checkedFill;
        QColor uncheckedBorder;
        double radiusRatio;     // of the side
        double checkRatio;      // the check's size, of the side
    };
    [[nodiscard]] static const Style& standardStyle();
    [[nodiscard]] static const Style& listStyle();

    static void paint(QPainter& painter, const QRectF& frame, State state);
    static void paint(QPainter& painter, const QRectF& frame, State state, const Style& style);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    State m_state;
    double m_size;
};
