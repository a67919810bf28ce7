#pragma once

#include "Design/GlassPanel.h"
#include "System/Meter.h"

#include <vector>

class MeterCell;

// The glass strip of the snapshot's meters side by side, sharing the width, a hairline between them.
// Cells are kept by kind and updated in place.
class MetersBar final : public GlassPanel {
    Q_OBJECT

public:
    explicit MetersBar(const std::vector<Meter>& meters, QWidget* parent = nullptr);

    void setMeters(const std::vector<Meter>& meters);
    [[nodiscard]] const std::vector<MeterCell*>& cells() const { return m_cells; }

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();

    std::vector<MeterCell*> m_cells;
};
