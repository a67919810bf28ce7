#pragma once

#include "Stores/LightenSession.h"
#include "Design/StyledText.h"

#include <QWidget>

#include <optional>

class BeforeAfterBar;
class CentredText;
class DoneSection;
class LightenStage;
class LightenStatusPill;
class PillButton;
class QVBoxLayout;
class Router;

// What a relief session achieved: the hero with the new global load in the orb, a headline and a
// summary, the way home or to the live screen; the before-and-after bar once the session has its
// first measure; and every app it handled with its result and a way to reopen it. Everything follows
// the session as it publishes: the new measure, an app that quits late, an app reopened.
class LightenResultView final : public QWidget {
    Q_OBJECT

public:
    [[nodiscard]] static QString summary(uint64_t freed);
    [[nodiscard]] static QString caption(const std::optional<LightenSession::Measure>& before,
                                         const std::optional<LightenSession::Measure>& after);
    [[nodiscard]] static StyledText headline(uint64_t freed);
    // The orb's figure, and what the centre reads aloud.
    [[nodiscard]] static QString figure(const std::optional<LightenSession::Measure>& after);
    [[nodiscard]] static QString centreLabel(const std::optional<LightenSession::Measure>& before,
                                             const std::optional<LightenSession::Measure>& after);

    LightenResultView(LightenSession& session, Router& router, QWidget* parent = nullptr);

    [[nodiscard]] LightenStatusPill* pill() const { return m_pill; }
    [[nodiscard]] LightenStage* stage() const { return m_stage; }
    [[nodiscard]] CentredText* headlineText() const { return m_headline; }
    [[nodiscard]] CentredText* summaryText() const { return m_summary; }
    [[nodiscard]] PillButton* homeButton() const { return m_home; }
    [[nodiscard]] PillButton* liveButton() const { return m_live; }
    // Null while the session has no first measure.
    [[nodiscard]] BeforeAfterBar* bar() const { return m_bar; }
    // Hidden while the session has no step.
    [[nodiscard]] DoneSection* doneSection() const { return m_done; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();

    LightenSession& m_session;
    Router& m_router;
    QVBoxLayout* m_column;
    QWidget* m_hero;
    LightenStatusPill* m_pill;
    LightenStage* m_stage;
    CentredText* m_headline;
    CentredText* m_summary;
    PillButton* m_home;
    PillButton* m_live;
    BeforeAfterBar* m_bar = nullptr;
    DoneSection* m_done;
};
