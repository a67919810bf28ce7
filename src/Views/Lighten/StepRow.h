#pragma once

#include "Stores/LightenStep.h"

#include <QWidget>

#include <optional>

class ClampedText;
class LightenSession;
class PillButton;
class QHBoxLayout;

// One app of a relief session in the steps list: its icon, "Quitter" and its name, its note, and at
// the right end how it stands: waiting its turn, busy, waiting for the user (with "Afficher", which
// brings the app forward), done, not closed or reopened.
class StepRow final : public QWidget {
    Q_OBJECT

public:
    static constexpr qreal iconFrame = 44;
    static constexpr qreal iconSize = 50;

    // The status at the right end, as words.
    [[nodiscard]] static QString statusText(LightenStep::State state);

    StepRow(const LightenStep& step, LightenSession& session, QWidget* parent = nullptr);

    // The session's newer copy of the step; the status is made again only when the state changed.
    void setStep(const LightenStep& step);
    [[nodiscard]] const LightenStep& step() const { return m_step; }
    [[nodiscard]] ClampedText* title() const { return m_title; }
    [[nodiscard]] ClampedText* note() const { return m_note; }
    [[nodiscard]] QWidget* status() const { return m_status; }
    // "Afficher", while the step waits for the user.
    [[nodiscard]] PillButton* showButton() const { return m_show; }
    // Where the icon is drawn (its frame; the icon overflows it).
    [[nodiscard]] QRectF iconRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void makeStatus();

    LightenStep m_step;
    LightenSession& m_session;
    QHBoxLayout* m_row;
    ClampedText* m_title;
    ClampedText* m_note;
    QWidget* m_status = nullptr;
    PillButton* m_show = nullptr;
    std::optional<LightenStep::State> m_shownState;
};
