#pragma once

#include "Stores/OnboardingModel.h"

#include <QWidget>

class SoftShadow;
class Spinner;

// One line of the first analysis: a disc telling whether its phase waits, runs or is done, its name
// and a short status, on a white capsule.
class AnalysisLine final : public QWidget {
    Q_OBJECT

public:
    static constexpr int width = 236;
    static constexpr int height = 52;

    struct Look {
        QColor disc;
        QString status;
    };
    [[nodiscard]] static Look look(OnboardingModel::StepState state);

    AnalysisLine(int index, OnboardingModel::StepState state, QWidget* parent = nullptr);

    void setState(OnboardingModel::StepState state);
    [[nodiscard]] OnboardingModel::StepState state() const { return m_state; }
    [[nodiscard]] int index() const { return m_index; }
    // The status disc, in the widget.
    [[nodiscard]] static QRectF discRect();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    void placeShadow();

    int m_index;
    OnboardingModel::StepState m_state;
    Spinner* m_spinner;
    SoftShadow* m_shadow = nullptr;
};
