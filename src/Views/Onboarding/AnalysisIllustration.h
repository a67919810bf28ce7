#pragma once

#include <QWidget>

#include <array>

class AnalysisLine;
class OnboardingModel;
class Orb;
class QLabel;

// The analysis step's picture: the progress ring with its percentage between the four analysis lines.
// A tick of the analysis repaints the ring alone.
class AnalysisIllustration final : public QWidget {
    Q_OBJECT

public:
    static constexpr double orbSize = 176;

    explicit AnalysisIllustration(OnboardingModel& model, QWidget* parent = nullptr);

    [[nodiscard]] static QString percentText(double progress);
    [[nodiscard]] static QString progressLabel(double progress);

    [[nodiscard]] Orb* orb() const { return m_orb; }
    [[nodiscard]] AnalysisLine* line(int index) const { return m_lines[size_t(index)]; }
    [[nodiscard]] QLabel* percentLabel() const { return m_percent; }
    [[nodiscard]] QLabel* captionLabel() const { return m_caption; }

private:
    void follow();

    OnboardingModel& m_model;
    std::array<AnalysisLine*, 4> m_lines{};
    Orb* m_orb;
    QLabel* m_percent;
    QLabel* m_caption;
};
