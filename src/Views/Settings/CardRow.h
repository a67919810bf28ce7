#pragma once

#include <QWidget>

#include <vector>

// Cards side by side, `spacing` apart, each an equal share of the width and all as tall as the tallest
// needs at that width, so that a narrow window wraps their texts instead of moving a card to a new row.
class CardRow final : public QWidget {
    Q_OBJECT

public:
    explicit CardRow(double spacing, QWidget* parent = nullptr);

    // The card becomes the row's child.
    void add(QWidget* card);
    [[nodiscard]] const std::vector<QWidget*>& cards() const { return m_cards; }

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    [[nodiscard]] int shareOf(int width, size_t index) const;
    void place();

    double m_spacing;
    std::vector<QWidget*> m_cards;
};
