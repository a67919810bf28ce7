#pragma once

#include <QWidget>

// The page indicator of a multi-page flow: one upright capsule per page, 6 pt apart; the current one
// Theme::ink and 26 pt tall, the others light and 18 pt. The row is 26 pt tall even with no page.
class PagePills final : public QWidget {
    Q_OBJECT

public:
    PagePills(int count, int current, QWidget* parent = nullptr);

    void setCurrent(int current);
    [[nodiscard]] int count() const { return m_count; }
    [[nodiscard]] int current() const { return m_current; }

    // The capsule of page `index`, in the widget.
    [[nodiscard]] QRectF pillRect(int index) const;

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_count;
    int m_current;
};
