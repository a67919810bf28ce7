#pragma once

#include <QString>

#include <array>

// The main window's screens, in the order the app lists them.
enum class Screen {
    home,
    live,
    disk,
    diskCategory,
    diskCleaning,
    startup,
    history,
    settings,
    notifications,
    lighten,
    lightenDone,
    appDetail,
    battery,
    health,
    uninstall,
};

inline constexpr std::array allScreens{
    Screen::home,          Screen::live,        Screen::disk,      Screen::diskCategory, Screen::diskCleaning,
    Screen::startup,       Screen::history,     Screen::settings,  Screen::notifications, Screen::lighten,
    Screen::lightenDone,   Screen::appDetail,   Screen::battery,   Screen::health,       Screen::uninstall,
};

// The title the sidebar and the back buttons show.
[[nodiscard]] QString screenTitle(Screen screen);
// The name of the screen's symbol in the icon set.
[[nodiscard]] QString screenSymbol(Screen screen);
// A child screen is reached from another screen and left by going back to it.
[[nodiscard]] bool isChildScreen(Screen screen);
