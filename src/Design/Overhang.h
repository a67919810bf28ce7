#pragma once

#include <QMargins>
#include <QPointer>
#include <QWidget>

#include <vector>

// A layer that paints beyond a widget's own bounds (a shadow, a pulse) without changing its layout:
// a child of the widget's parent, or of the outermost plain container around it below the scrolled
// content, that follows the widget's geometry and visibility grown by `margins`, lets every click
// through, and stays just under the widget. Make one only for a widget that has a parent; it goes
// away with the widget.
class Overhang : public QWidget {
    Q_OBJECT

public:
    // The property a container that only lays out cards sets to true, so that what overhangs its
    // cards is not cut at its edges.
    static constexpr const char* passThrough = "overhangsPass";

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
    [[nodiscard]] static QWidget* hostFor(QWidget* target);
    // Listens to the containers between the target and the host, whose moves move the target.
    void watchChain();
    void follow();

    QPointer<QWidget> m_target;
    std::vector<QPointer<QWidget>> m_chain;
    QMargins m_margins;
    bool m_above = false;
};
