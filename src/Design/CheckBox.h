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

    static void paint(QPainter& painter, const QRectF& frame, State state);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    State m_state;
    double m_size;
};
