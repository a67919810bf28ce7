#pragma once

#include "Stores/OnboardingModel.h"

#include <QWidget>

#include <vector>

class FindingRow;
class GlassPanel;

// The summary's picture: one row per finding on a glass card, a thin rule between rows.
class SummaryIllustration final : public QWidget {
    Q_OBJECT

public:
    static constexpr int cardWidth = 500;

    explicit SummaryIllustration(const std::vector<OnboardingModel::Finding>& findings, QWidget* parent = nullptr);

    [[nodiscard]] GlassPanel* card() const { return m_card; }
    [[nodiscard]] const std::vector<FindingRow*>& rows() const { return m_rows; }
    [[nodiscard]] int dividerCount() const { return m_dividers; }

private:
    GlassPanel* m_card;
    std::vector<FindingRow*> m_rows;
    int m_dividers = 0;
};
