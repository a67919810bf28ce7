#pragma once

#include <QWidget>

class AnimatedValue;
class OnboardingModel;

// The guide step's picture: the settings mock, tilted, beside the three instructions. Reads the access
// again each time it comes on screen.
class GuideIllustration final : public QWidget {
    Q_OBJECT

public:
    static constexpr double tilt = -3;
    static constexpr int columnWidth = 290;

    explicit GuideIllustration(OnboardingModel& model, QWidget* parent = nullptr);

    // The preview's rectangle (untilted) in the widget.
    [[nodiscard]] QRectF previewRect() const;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    OnboardingModel& m_model;
    QWidget* m_previewSlot;
    AnimatedValue* m_turn;
};
