#pragma once

#include "Stores/OnboardingModel.h"
#include "Design/StyledText.h"
#include "Views/Onboarding/OnboardingPieces.h"

#include <QPixmap>
#include <QPointer>
#include <QWidget>

class CentredText;
class PagePills;
class PillButton;
class QVBoxLayout;
class SummaryOptions;
class TrafficLights;
struct MachineInfo;

// The whole content of the first-run window: its backdrop, its own window buttons, the step's
// illustration, the page pills, the title and text, the primary button and the secondary element.
// Every part follows the model's step (and, in the guide, its phase); the view keeps no state.
class OnboardingView final : public QWidget {
    Q_OBJECT

public:
    using Step = OnboardingModel::Step;

    static constexpr int illustrationHeight = OnboardingPieces::slotHeight;
    static constexpr int illustrationOverhang = OnboardingPieces::overhang;
    static constexpr int primaryWidth = 340;
    static constexpr int primaryHeight = 52;
    static constexpr double fadeSeconds = 0.2;

    struct Primary {
        QString label;
        bool enabled = true;
        bool operator==(const Primary&) const = default;
    };

    explicit OnboardingView(OnboardingModel& model, QWidget* parent = nullptr);
    ~OnboardingView() override;

    [[nodiscard]] static QString titlePlain(Step step);
    [[nodiscard]] static QString titleAccent(Step step);
    [[nodiscard]] static StyledText title(Step step);
    // The step's sentence; the summary's is summaryText().
    [[nodiscard]] static QString text(Step step);
    [[nodiscard]] static QString summaryText(int improvable, const QString& macName);
    // The machine's name that never breaks across lines: the name before any detail in brackets,
    // then its year in brackets when known.
    [[nodiscard]] static QString macName(const MachineInfo& mac);
    [[nodiscard]] static Primary primary(Step step, OnboardingModel::GuidePhase phase);
    // The secondary button's label; empty where the step has no button there.
    [[nodiscard]] static QString secondaryLabel(Step step);
    [[nodiscard]] static int pageIndex(Step step);

    [[nodiscard]] TrafficLights* trafficLights() const { return m_lights; }
    [[nodiscard]] QWidget* illustrationSlot() const { return m_slot; }
    // The step's illustration: its contents rectangle is the slot, and it draws past it by the
    // overhang above and below.
    [[nodiscard]] QWidget* illustration() const { return m_illustration; }
    [[nodiscard]] PagePills* pagePills() const { return m_pills; }
    [[nodiscard]] CentredText* titleText() const { return m_title; }
    [[nodiscard]] CentredText* bodyText() const { return m_text; }
    [[nodiscard]] PillButton* primaryButton() const { return m_primary; }
    [[nodiscard]] QWidget* secondarySlot() const { return m_secondarySlot; }
    [[nodiscard]] PillButton* secondaryButton() const { return m_secondary; }
    [[nodiscard]] SummaryOptions* summaryOptions() const { return m_options; }

    // Presses the primary button, when it is enabled (Return and Enter).
    void pressPrimary();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showStep();
    void followPhase();
    void buildIllustration();
    void placeIllustration();
    void buildSecondary();
    void runPrimary();
    void fadeFrom(const QPixmap& before);

    OnboardingModel& m_model;
    Step m_shownStep;
    TrafficLights* m_lights;
    QWidget* m_content;
    QWidget* m_slot;
    QWidget* m_illustration = nullptr;
    PagePills* m_pills;
    CentredText* m_title;
    CentredText* m_text;
    PillButton* m_primary;
    QWidget* m_secondarySlot;
    QVBoxLayout* m_secondaryLayout;
    PillButton* m_secondary = nullptr;
    SummaryOptions* m_options = nullptr;
    QPointer<QWidget> m_fade;
    QPixmap m_backdrop;
};
