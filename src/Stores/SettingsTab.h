#pragma once

#include <QString>

// The settings screen's tabs, in their order: routing vocabulary, since the router keeps the tab
// shown while the settings are left and entered again.
enum class SettingsTab { general, privacy, help, about };

[[nodiscard]] inline QString settingsTabText(SettingsTab tab)
{
    switch (tab) {
    case SettingsTab::general: return QStringLiteral("general");
    case SettingsTab::privacy: return QStringLiteral("privacy");
    case SettingsTab::help: return QStringLiteral("help");
    case SettingsTab::about: return QStringLiteral("about");
    }
    return {};
}
