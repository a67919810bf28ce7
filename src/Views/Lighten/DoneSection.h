#pragma once

#include "Stores/LightenStep.h"

#include <QWidget>

#include <vector>

class DoneTile;
class LightenSession;
class QLabel;
class QVBoxLayout;

// The last block of the result screen: "Ce qui a été fait", saying everything is reversible while a
// closed app can still be reopened, over a grid of one tile per app of the session. The number of
// columns follows the page's width; a row whose tiles get 560 pt or more lays each on one line.
class DoneSection final : public QWidget {
    Q_OBJECT

public:
    static constexpr qreal spacing = 14;
    static constexpr qreal tileMinimum = 270;
    static constexpr qreal inlineWidth = 560;

    // Tiles per row for a page width and a number of steps: at least 1, never more than the steps.
    [[nodiscard]] static int columns(qreal width, size_t steps);
    // The steps cut into rows, in their order.
    [[nodiscard]] static std::vector<std::vector<LightenStep>> rows(const std::vector<LightenStep>& steps, qreal width);
    // Whether the tiles of a row of `count` lie on one line each.
    [[nodiscard]] static bool isInline(qreal width, size_t count);
    [[nodiscard]] static bool isReversible(const std::vector<LightenStep>& steps);

    DoneSection(LightenSession& session, QWidget* parent = nullptr);

    // Shows the steps at a page width; tiles change in place while the grid keeps its shape.
    void setSteps(const std::vector<LightenStep>& steps, qreal width);
    [[nodiscard]] QLabel* reversibleLabel() const { return m_reversible; }
    [[nodiscard]] const std::vector<std::vector<DoneTile*>>& tiles() const { return m_tiles; }
    [[nodiscard]] DoneTile* tile(int32_t stepID) const;

private:
    struct Shape {
        std::vector<std::vector<int32_t>> ids;
        std::vector<bool> inlineRows;
        bool operator==(const Shape&) const = default;
    };

    LightenSession& m_session;
    QLabel* m_reversible;
    QVBoxLayout* m_grid;
    std::vector<QWidget*> m_rowWidgets;
    std::vector<std::vector<DoneTile*>> m_tiles;
    Shape m_shape;
};
