#pragma once

#include "System/Meter.h"
#include "Views/MenuBar/PanelTile.h"

class QLabel;

// One gauge of the panel: its label, the main figure with a short secondary text, and a bar at the
// bottom of the tile.
class MeterTile final : public PanelTile {
    Q_OBJECT

public:
    explicit MeterTile(const Meter& meter, QWidget* parent = nullptr);

    // The status for the heat, the value for the others.
    [[nodiscard]] static QString mainFigure(const Meter& meter);
    // Empty when there is nothing to add beside the figure.
    [[nodiscard]] static QString secondaryText(const Meter& meter);

    [[nodiscard]] QLabel* figureLabel() const { return m_figure; }
    [[nodiscard]] QLabel* secondaryLabel() const { return m_secondary; }

private:
    QLabel* m_figure;
    QLabel* m_secondary = nullptr;
};
