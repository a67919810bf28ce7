#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

// A column of rows of one height with a gap between two (a hairline in it, or empty space). A list
// can hold thousands: it takes the height of all of them at once but makes a row only when it comes
// near the scroll area's view, and keeps shown only the rows near it, so opening, scrolling or
// replacing a big list costs what a screenful costs.
class LazyRows : public QWidget {
    Q_OBJECT

public:
    enum class Gap { hairline, space };

    // `make` builds the row at an index, a child of this list; the list places and shows it.
    // `scrolled` tells a row reached by moving the view from one the list brings (first shown, or
    // a new list), for rows that enter with an animation.
    using Maker = std::function<QWidget*(size_t index, bool scrolled)>;

    LazyRows(int gap, Gap kind, Maker make, QWidget* parent = nullptr);

    // A new list: one slot per row, holding a row already made (kept from before, now at that
    // index) or null for one to make when it comes near the view. Rows of the list before that are
    // not among the slots are the caller's: this list forgets them and leaves them as they are.
    void setSlots(std::vector<QWidget*> slots);
    // The row at `index`, made now wherever it lies.
    QWidget* rowAt(size_t index);
    void setRowHeight(int height);
    [[nodiscard]] int rowHeight() const { return m_rowHeight; }
    // The rows made so far, in the list's order.
    [[nodiscard]] std::vector<QWidget*> madeRows() const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void followScrollArea();
    void placeNearRows();
    void scrolled();
    void place(size_t index);
    [[nodiscard]] QRect visibleArea() const;
    [[nodiscard]] int step() const { return m_rowHeight + m_gap; }

    int m_gap;
    Gap m_kind;
    Maker m_make;
    int m_rowHeight = 0;
    std::vector<QWidget*> m_slots; // null until the row is made
    std::vector<QWidget*> m_shown; // the rows placed near the view, the only ones shown
    QPointer<QWidget> m_viewport;
    bool m_scrolling = false;
};
