#pragma once

#include "Stores/DetailTarget.h"
#include "Stores/Modal.h"
#include "Stores/Screen.h"
#include "Stores/SettingsTab.h"
#include "Core/PageDirection.h"

#include <QObject>

#include <optional>

struct AppUsage;

// Where the main window is: its screen, the way the last page change went, the dialog over it, the
// subject of the solutions screen and the settings tab.
class Router final : public QObject {
    Q_OBJECT

public:
    explicit Router(QObject* parent = nullptr);

    [[nodiscard]] Screen screen() const { return m_screen; }
    // Sets the way of the page change before anyone hears of the new screen.
    void setScreen(Screen screen);

    [[nodiscard]] PageDirection direction() const { return m_direction; }

    [[nodiscard]] std::optional<Modal> modal() const { return m_modal; }
    void setModal(std::optional<Modal> modal);

    // Kept after the solutions screen is left.
    [[nodiscard]] const std::optional<DetailTarget>& detail() const { return m_detail; }

    [[nodiscard]] SettingsTab settingsTab() const { return m_settingsTab; }
    void setSettingsTab(SettingsTab tab);

    // Shows the solutions screen of `app`, whose back button returns to `origin`.
    void openDetail(const AppUsage& app, Screen origin);

    // forward into a child screen, back out of one, lateral otherwise; `last` when nothing moves.
    [[nodiscard]] static PageDirection directionBetween(Screen from, Screen to, PageDirection last);

Q_SIGNALS:
    void screenChanged();
    void modalChanged();
    void detailChanged();
    void settingsTabChanged();

private:
    Screen m_screen = Screen::home;
    PageDirection m_direction = PageDirection::lateral;
    std::optional<Modal> m_modal;
    std::optional<DetailTarget> m_detail;
    SettingsTab m_settingsTab = SettingsTab::general;
};
