#pragma once

#include <QHash>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <vector>

class AnimatedValue;

// The protected apps' chips, left to right in rows broken by FlowLayout's rule on the widths the
// caller reckons, each chip at its own ideal size, centred in its row, rows and chips `spacing` apart.
// A new list of chips travels there with Motion::chipChange when motion is on: chips kept glide from
// where they stood, new ones fade in at their place, chips left out fade out where they were and go;
// the flow's height follows. Motion off: everything is in place at once.
class ChipFlow final : public QWidget {
    Q_OBJECT

public:
    struct Item {
        QWidget* widget;
        double width; // the width the rows are broken on
    };

    explicit ChipFlow(double spacing, QWidget* parent = nullptr);

    // Takes the chips in their order; a widget of the previous list left out leaves and is deleted.
    void setItems(std::vector<Item> items);
    [[nodiscard]] const std::vector<Item>& items() const { return m_items; }
    // The rows as item indices, for the flow's width.
    [[nodiscard]] std::vector<std::vector<int>> currentRows() const;
    [[nodiscard]] bool isMoving() const;
    // Where each chip comes to rest at `width`, in the list's order, with the rows' height.
    [[nodiscard]] std::vector<QRect> targets(int width, int* height = nullptr) const;

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Puts every chip where the change under way has brought it.
    void place();
    void settle();

    double m_spacing;
    std::vector<Item> m_items;
    QHash<QWidget*, QRect> m_from; // where each kept chip stood when the change began
    std::vector<QPointer<QWidget>> m_leaving;
    int m_fromHeight = 0;
    AnimatedValue* m_progress;
};
