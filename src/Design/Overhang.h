#pragma once

#include <QMargins>
#include <QPointer>
#include <QWidget>

// A layer that paints beyond a widget's own bounds (a shadow, a pulse) without changing its layout:
// a sibling of the widget, in the same parent, that follows the widget's geometry and visibility
// grown by `margins`, lets every click through, and stays just under the widget. Make one only for a
// widget that has a parent; it goes away with the widget.
class Overhang : public QWidget {
    Q_OBJECT

public:
    Overhang(QWidget* target, QMargins margins);

    [[nodiscard]] QWidget* target() const { return m_target; }
    void setMargins(QMargins margins);

    // Sits just under the target (the default) or over every sibling.
    void setAboveTarget(bool above);

protected:
    // The target's rectangle in this layer's coordinates.
    [[nodiscard]] QRect targetRect() const;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow();

    QPointer<QWidget> m_target;
    QMargins m_margins;
    bool m_above = false;
};
