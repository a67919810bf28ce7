#pragma once

#include "Stores/HealthCheck.h"
#include "Design/GlassPanel.h"

#include <vector>

class HealthStore;
class IconCircle;
class PillButton;
class QLabel;
class Router;

// The home screen's card while some health check needs attention: how many points, the most severe
// one's headline, and "Voir". A click anywhere on it opens the health screen. Hidden, and taking no
// room, while nothing needs attention.
class HealthHomeCard final : public GlassPanel {
    Q_OBJECT

public:
    HealthHomeCard(HealthStore& store, Router& router, QWidget* parent = nullptr);

    // Shows the checks that need attention, most severe first, as the store gives them; none
    // hides the card. The store's changes come here by themselves.
    void setAttention(const std::vector<HealthCheck>& attention);

    [[nodiscard]] bool hasContent() const { return m_hasContent; }
    [[nodiscard]] QLabel* summaryLabel() const { return m_summary; }
    [[nodiscard]] QString headline() const { return m_headline; }
    // The headline as drawn in the width it has: cut with "…" when too long.
    [[nodiscard]] QString shownHeadline() const;
    [[nodiscard]] QWidget* headlineLine() const { return m_headlineLine; }
    [[nodiscard]] IconCircle* icon() const { return m_icon; }
    [[nodiscard]] PillButton* button() const { return m_button; }

    [[nodiscard]] QSize sizeHint() const override;

Q_SIGNALS:
    // The card came or went.
    void presenceChanged();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    HealthStore& m_store;
    Router& m_router;
    bool m_hasContent = false;
    bool m_pressed = false;
    QString m_headline;
    IconCircle* m_icon;
    QLabel* m_summary;
    QWidget* m_headlineLine;
    PillButton* m_button;
};
