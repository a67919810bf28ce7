#pragma once

#include "Design/GlassPanel.h"
#include "Views/Detail/DetailContent.h"

#include <vector>

class QLabel;
class SteadyLabel;
class QVBoxLayout;

// The key figures of a subject under the headline "En chiffres": one label and value per row, the
// value whole at the far end, thin dividers between the rows. Rows with the same labels change
// their values in place.
class FiguresCard final : public GlassPanel {
    Q_OBJECT

public:
    explicit FiguresCard(const DetailContent::Figures& rows, QWidget* parent = nullptr);

    void set(const DetailContent::Figures& rows);
    [[nodiscard]] const DetailContent::Figures& rows() const { return m_rows; }
    [[nodiscard]] const std::vector<SteadyLabel*>& values() const { return m_values; }
    [[nodiscard]] const std::vector<QWidget*>& dividers() const { return m_dividers; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();

    DetailContent::Figures m_rows;
    QVBoxLayout* m_column;
    QVBoxLayout* m_list;
    std::vector<QWidget*> m_parts;
    std::vector<QLabel*> m_labels;
    std::vector<SteadyLabel*> m_values;
    std::vector<QWidget*> m_dividers;
};
