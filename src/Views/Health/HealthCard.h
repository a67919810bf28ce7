#pragma once

#include "Stores/HealthCheck.h"
#include "Design/GlassPanel.h"

class IconCircle;
class PillButton;
class QLabel;
class QVBoxLayout;
class StatusChip;

// One check of the health screen on glass: its kind's symbol in the colours of its status, its title
// over its headline, the status chip, the advice, and the check's button when the store can carry
// it out. Updated in place when a pass brings the same kind again.
class HealthCard final : public GlassPanel {
    Q_OBJECT

public:
    HealthCard(const HealthCheck& check, bool canPerform, QWidget* parent = nullptr);

    void setCheck(const HealthCheck& check, bool canPerform);

    [[nodiscard]] const HealthCheck& check() const { return m_check; }
    [[nodiscard]] IconCircle* icon() const { return m_icon; }
    [[nodiscard]] QLabel* titleLabel() const { return m_title; }
    [[nodiscard]] QLabel* headlineLabel() const { return m_headline; }
    [[nodiscard]] QLabel* messageLabel() const { return m_message; }
    [[nodiscard]] StatusChip* chip() const { return m_chip; }
    // Null when the card has no button.
    [[nodiscard]] PillButton* button() const { return m_button; }

Q_SIGNALS:
    void performRequested(HealthCheck::Action action);

private:
    HealthCheck m_check;
    QVBoxLayout* m_column;
    IconCircle* m_icon;
    QLabel* m_title;
    QLabel* m_headline;
    StatusChip* m_chip;
    QLabel* m_message;
    PillButton* m_button = nullptr;
};
