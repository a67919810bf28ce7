#pragma once

#include "Stores/LightenStep.h"
#include "Design/StyledText.h"
#include "Views/Lighten/LightenStatusPill.h"

#include <QWidget>

#include <vector>

class CentredText;
class GlassPanel;
class LightenSession;
class LightenStage;
class PillButton;
class QLabel;
class QVBoxLayout;
class Router;
class StepRow;

// Follows a relief session app by app: the status pill, the stage with the share done in the orb and
// the first three apps around it, a headline and a sentence, "Annuler" while it runs or the way to
// the result and home once it is over, and every app of the session with its state. It never starts
// a session and keeps nothing of its own: everything follows the session as it publishes.
class LighteningView final : public QWidget {
    Q_OBJECT

public:
    // What the hero says, by whether the session is over and what it freed.
    struct Texts {
        LightenStatusPill::State pill;
        QString pillText;
        QString caption; // under the orb's figure
        StyledText headline;
        QString sentence;
    };
    [[nodiscard]] static Texts texts(bool finished, uint64_t freed);
    [[nodiscard]] static QString percentText(double progress);
    // The steps no longer waiting their turn nor running.
    [[nodiscard]] static int handledCount(const std::vector<LightenStep>& steps);
    [[nodiscard]] static QString countText(const std::vector<LightenStep>& steps);

    LighteningView(LightenSession& session, Router& router, QWidget* parent = nullptr);

    [[nodiscard]] LightenStatusPill* pill() const { return m_pill; }
    [[nodiscard]] LightenStage* stage() const { return m_stage; }
    [[nodiscard]] CentredText* headline() const { return m_headline; }
    [[nodiscard]] CentredText* sentence() const { return m_sentence; }
    [[nodiscard]] PillButton* cancelButton() const { return m_cancel; }
    [[nodiscard]] PillButton* resultButton() const { return m_result; }
    [[nodiscard]] PillButton* homeButton() const { return m_home; }
    // The steps section, hidden while the session has no step.
    [[nodiscard]] QWidget* stepsSection() const { return m_steps; }
    [[nodiscard]] QLabel* countLabel() const { return m_count; }
    [[nodiscard]] const std::vector<StepRow*>& rows() const { return m_rows; }

private:
    void refresh();
    void refreshSteps();

    LightenSession& m_session;
    Router& m_router;
    LightenStatusPill* m_pill;
    LightenStage* m_stage;
    CentredText* m_headline;
    CentredText* m_sentence;
    PillButton* m_cancel;
    QWidget* m_endButtons;
    PillButton* m_result;
    PillButton* m_home;
    QWidget* m_steps;
    QLabel* m_count;
    GlassPanel* m_list;
    QVBoxLayout* m_lines;
    std::vector<StepRow*> m_rows;
    std::vector<QWidget*> m_dividers;
};
