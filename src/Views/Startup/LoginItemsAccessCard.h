#pragma once

#include "Design/GlassPanel.h"

class PillButton;
class QLabel;
class StartupStore;

// Asks for the right to list the login items, or says it was refused and where to give it. Follows
// the store's access and loading state in place.
class LoginItemsAccessCard final : public GlassPanel {
    Q_OBJECT

public:
    explicit LoginItemsAccessCard(StartupStore& store, QWidget* parent = nullptr);

    void refresh();

    [[nodiscard]] QLabel* textLabel() const { return m_text; }
    // The button on show for the current state.
    [[nodiscard]] PillButton* button() const;

private:
    StartupStore& m_store;
    QLabel* m_text;
    PillButton* m_allow;
    PillButton* m_settings;
};
