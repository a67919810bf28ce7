#pragma once

#include "Design/WrappedText.h"
#include "Platform/Timers.h"
#include "System/SystemSnapshot.h"

#include <QWidget>

#include <memory>
#include <optional>

class Clock;
class HeaderPill;
class OrbStage;
class PillButton;
class PulsingDot;

// The top of home: the live measurement line (its clock ticks on whole seconds), the orb stage, the
// headline "Votre ordinateur est" fluide/chargé, its explanation, the relief button when it applies and the
// link to the live page.
class HomeHero final : public QWidget {
    Q_OBJECT

public:
    static constexpr int reliefWidth = 278;

    HomeHero(const SystemSnapshot& snapshot, const Clock& clock, Timers& timers, QWidget* parent = nullptr);
    ~HomeHero() override;

    void setSnapshot(const SystemSnapshot& snapshot);
    // Whether a relief session runs: the button then reads "Voir l'allègement en cours".
    void setSessionRunning(bool running);

    [[nodiscard]] OrbStage* stage() const { return m_stage; }
    [[nodiscard]] HeaderPill* measuredLine() const { return m_line; }
    [[nodiscard]] PillButton* reliefButton() const { return m_relief; }
    [[nodiscard]] PillButton* liveLink() const { return m_live; }
    [[nodiscard]] QString headline() const { return m_headline.text().plainText(); }
    [[nodiscard]] QString explanation() const { return m_explanation.text().plainText(); }

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;

Q_SIGNALS:
    void reliefClicked();
    void liveClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    struct Geometry {
        int stageTop, stageHeight, headlineTop, headlineHeight, explanationTop, explanationHeight, reliefTop, liveTop,
            height;
    };
    [[nodiscard]] Geometry geometryFor(int width) const;
    void place();
    void tick();
    void updateRelief();

    const Clock& m_clock;
    Timers& m_timers;
    QDateTime m_date;
    MachineState m_state = MachineState::fluid;
    uint64_t m_freeable = 0;
    bool m_sessionRunning = false;
    PulsingDot* m_dot;
    HeaderPill* m_line;
    OrbStage* m_stage;
    mutable WrappedText m_headline;
    mutable WrappedText m_explanation;
    PillButton* m_relief;
    PillButton* m_live;
    std::unique_ptr<Timers::Pending> m_pending;
};
