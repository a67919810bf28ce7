#pragma once

#include "Stores/LightenStep.h"
#include "Design/GlassPanel.h"

class CapsuleChip;
class ClampedText;
class LightenSession;
class PillButton;
class QGraphicsOpacityEffect;
class QHBoxLayout;

// One app the relief session handled, in the result screen's grid: its icon, name and a note, what
// became of it, and the one action that fits: "Afficher" for an app that waits for the user,
// "Rouvrir" for an app that was closed (off while its launch is under way), "Annulé" once it is back.
// Inline, all of it on one line; otherwise the result and the action go under the name.
class DoneTile final : public GlassPanel {
    Q_OBJECT

public:
    enum class Trailing { none, show, reopen, undone };

    static constexpr qreal iconFrame = 46;
    static constexpr qreal iconSize = 54;

    [[nodiscard]] static QString resultText(const LightenStep& step);
    [[nodiscard]] static QString note(const LightenStep& step);
    [[nodiscard]] static Trailing trailing(const LightenStep& step);

    DoneTile(const LightenStep& step, bool isInline, LightenSession& session, QWidget* parent = nullptr);

    // The session's newer copy of the step, changed in place.
    void setStep(const LightenStep& step);
    [[nodiscard]] const LightenStep& step() const { return m_step; }
    [[nodiscard]] bool isInline() const { return m_inline; }
    [[nodiscard]] ClampedText* nameText() const { return m_name; }
    [[nodiscard]] ClampedText* noteText() const { return m_note; }
    [[nodiscard]] QWidget* resultLabel() const { return m_result; }
    // What the trailing side shows; null for the cases not shown.
    [[nodiscard]] PillButton* actionButton() const { return m_action; }
    [[nodiscard]] CapsuleChip* undoneChip() const { return m_undone; }
    [[nodiscard]] qreal opacity() const;
    // Where the icon is drawn, in the tile.
    [[nodiscard]] QRectF iconRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showTrailing();
    void showReopening();

    LightenStep m_step;
    bool m_inline;
    LightenSession& m_session;
    QWidget* m_icon;
    ClampedText* m_name;
    ClampedText* m_note;
    QWidget* m_result;
    QHBoxLayout* m_trailingRow;
    QWidget* m_trailing = nullptr;
    PillButton* m_action = nullptr;
    CapsuleChip* m_undone = nullptr;
    Trailing m_shown = Trailing::none;
    QGraphicsOpacityEffect* m_dim = nullptr;
};
