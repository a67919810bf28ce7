/*
 * Holds the main window's position and signals real changes only: each setter returns early when
 * nothing changes, and openDetail sets the subject before the screen, so the page opens on the
 * right app.
 */
#include "Stores/Router.h"

#include "System/AppHistoryKey.h"
#include "System/AppUsage.h"

Router::Router(QObject* parent)
    : QObject(parent)
{
}

PageDirection Router::directionBetween(Screen from, Screen to, PageDirection last)
{
    if (from == to)
        return last;
    // For example, home to appDetail is forward, appDetail to home is back, and appDetail to
    // uninstall or home to disk is lateral.
    const bool fromChild = isChildScreen(from);
    const bool toChild = isChildScreen(to);
    if (toChild && !fromChild)
        return PageDirection::forward;
    if (fromChild && !toChild)
        return PageDirection::back;
    return PageDirection::lateral;
}

void Router::setScreen(Screen screen)
{
    if (screen == m_screen)
        return;
    // Worked out from the old screen, so it must precede the assignment below.
    m_direction = directionBetween(m_screen, screen, m_direction);
    m_screen = screen;
    Q_EMIT screenChanged();
}

void Router::setModal(std::optional<Modal> modal)
{
    if (modal == m_modal)
        return;
    m_modal = modal;
    Q_EMIT modalChanged();
}

void Router::setSettingsTab(SettingsTab tab)
{
    if (tab == m_settingsTab)
        return;
    m_settingsTab = tab;
    Q_EMIT settingsTabChanged();
}

void Router::openDetail(const AppUsage& app, Screen origin)
{
    DetailTarget target{appHistoryKey(app), app.name, app.kind, origin};
    if (target != m_detail) {
        m_detail = std::move(target);
        Q_EMIT detailChanged();
    }
    setScreen(Screen::appDetail);
}
