#pragma once

#include "Design/GlassPanel.h"

class PillButton;
class Router;

// The disk screen's last card: the way into the uninstall screen.
class UninstallEntryCard final : public GlassPanel {
    Q_OBJECT

public:
    explicit UninstallEntryCard(Router& router, QWidget* parent = nullptr);

    [[nodiscard]] PillButton* button() const { return m_button; }

private:
    PillButton* m_button;
};
