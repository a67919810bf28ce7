#pragma once

#include "Design/GlassPanel.h"

#include <functional>

// A glass card split into columns side by side, or into rows when `vertical`, by thin dividers. The
// card gives the columns no size: each column's widget sets its own.
class ColumnsCard final : public GlassPanel {
    Q_OBJECT

public:
    ColumnsCard(int count, bool vertical, const std::function<QWidget*(int)>& column, QWidget* parent = nullptr);

    [[nodiscard]] int count() const { return m_count; }
    [[nodiscard]] bool isVertical() const { return m_vertical; }

private:
    int m_count;
    bool m_vertical;
};
