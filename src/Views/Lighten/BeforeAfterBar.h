#pragma once

#include "Stores/LightenSession.h"
#include "Views/Lighten/CompareCell.h"

#include <array>
#include <optional>
#include <utility>

#include "Design/GlassPanel.h"

// The comparison under the result hero: memory, processor and global load before and after the
// session, and the documents left intact. One row of four on a wide page, two by two otherwise.
class BeforeAfterBar final : public GlassPanel {
    Q_OBJECT

public:
    static constexpr int wideWidth = 820;

    // The four cells for the measures.
    [[nodiscard]] static std::array<CompareCell::Content, 4> cells(const LightenSession::Measure& before,
                                                                   const std::optional<LightenSession::Measure>& after);
    // The two memory figures, the unit written once, after the second, when both share it.
    [[nodiscard]] static std::pair<QString, std::optional<QString>> memoryPair(uint64_t before, std::optional<uint64_t> after);

    BeforeAfterBar(const LightenSession::Measure& before, const std::optional<LightenSession::Measure>& after, bool wide,
                   QWidget* parent = nullptr);

    // Changes the figures in place; a change of layout lays the same cells out again.
    void setMeasures(const LightenSession::Measure& before, const std::optional<LightenSession::Measure>& after);
    void setWide(bool wide);
    [[nodiscard]] bool isWide() const { return m_wide; }
    [[nodiscard]] const std::array<CompareCell*, 4>& cellWidgets() const { return m_cells; }

private:
    void layOut();

    std::array<CompareCell*, 4> m_cells{};
    bool m_wide;
    QWidget* m_frame = nullptr;
};
