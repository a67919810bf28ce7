/*
 * Turns a program's file name, or the kernel's shortened name for its process, into a French
 * display name and, where the program alone settles it, a kind. A constant table is searched from
 * the top and the first match is copied into a new Component. The process table asks here before
 * it turns to unit descriptions, so a program listed here keeps this name whatever its unit says.
 */
#include "Platform/Linux/Processes/DesktopComponents.h"

#include <array>

namespace {

using Kind = ProcessRole::Kind;

// The program is plain ASCII and is compared as Latin-1; the name is UTF-8, because of its
// accents, and is decoded only for the entry that matches. An empty kind leaves the choice to the
// caller, which decides by where the process runs.
struct Entry {
    const char* program;
    const char* name;
    std::optional<Kind> kind;
};

// The kernel keeps a process's name in 16 bytes, its final zero included.
constexpr qsizetype commLength = 15;

const auto& table()
{
    // Change the size together with the rows: a row too many does not compile, but a size too
    // large leaves entries with null pointers at the end. Names of 15 characters or more must also
    // differ within their first 15, as "gnome-session-binary" and "gnome-session-ctl" do by their
    // 15th, b and c.
    static const std::array<Entry, 60> entries = {{
        {"Xorg", "Serveur d'affichage", Kind::systemItem},
        {"X", "Serveur d'affichage", Kind::systemItem},
        {"Xwayland", "Serveur d'affichage", Kind::systemItem},
        {"Xvfb", "Serveur d'affichage", Kind::systemItem},
        {"Xephyr", "Serveur d'affichage", Kind::systemItem},
        {"gnome-shell", "Bureau", Kind::systemItem},
        {"mutter", "Bureau", Kind::systemItem},
        {"gnome-flashback", "Bureau", Kind::systemItem},
        {"plasmashell", "Bureau", Kind::systemItem},
        {"kwin_x11", "Bureau", Kind::systemItem},
        {"kwin_wayland", "Bureau", Kind::systemItem},
        {"xfwm4", "Bureau", Kind::systemItem},
        {"xfce4-panel", "Bureau", Kind::systemItem},
        {"xfdesktop", "Bureau", Kind::systemItem},
        {"cinnamon", "Bureau", Kind::systemItem},
        {"marco", "Bureau", Kind::systemItem},
        {"mate-panel", "Bureau", Kind::systemItem},
        {"budgie-wm", "Bureau", Kind::systemItem},
        {"budgie-panel", "Bureau", Kind::systemItem},
        {"lxpanel", "Bureau", Kind::systemItem},
        {"lxqt-panel", "Bureau", Kind::systemItem},
        {"openbox", "Bureau", Kind::systemItem},
        {"metacity", "Bureau", Kind::systemItem},
        {"sway", "Bureau", Kind::systemItem},
        {"weston", "Bureau", Kind::systemItem},
        {"gnome-session-binary", "Session", Kind::systemItem},
        {"gnome-session-ctl", "Session", Kind::systemItem},
        {"ksmserver", "Session", Kind::systemItem},
        {"xfce4-session", "Session", Kind::systemItem},
        {"mate-session", "Session", Kind::systemItem},
        {"cinnamon-session", "Session", Kind::systemItem},
        {"lxsession", "Session", Kind::systemItem},
        {"lxqt-session", "Session", Kind::systemItem},
        {"pipewire", "Son", Kind::backgroundTask},
        {"pipewire-pulse", "Son", Kind::backgroundTask},
        {"wireplumber", "Son", Kind::backgroundTask},
        {"pulseaudio", "Son", Kind::backgroundTask},
        {"tracker-miner-fs-3", "Indexation des fichiers", Kind::backgroundTask},
        {"localsearch-3", "Indexation des fichiers", Kind::backgroundTask},
        {"baloo_file", "Indexation des fichiers de KDE", Kind::backgroundTask},
        {"dunst", "Notifications", Kind::backgroundTask},
        {"mako", "Notifications", Kind::backgroundTask},
        {"notification-daemon", "Notifications", Kind::backgroundTask},
        {"xfce4-notifyd", "Notifications", Kind::backgroundTask},
        {"dbus-daemon", "Bus de messages", std::nullopt},
        {"dbus-broker", "Bus de messages", std::nullopt},
        {"dbus-broker-launch", "Bus de messages", std::nullopt},
        {"systemd", "Gestionnaire de services", std::nullopt},
        {"systemd-journald", "Journal du système", Kind::systemItem},
        {"systemd-logind", "Sessions des utilisateurs", Kind::systemItem},
        {"systemd-udevd", "Périphériques", Kind::systemItem},
        {"NetworkManager", "Réseau", Kind::systemItem},
        {"wpa_supplicant", "Wi-Fi", Kind::systemItem},
        {"bluetoothd", "Bluetooth", Kind::systemItem},
        {"cupsd", "Impression", Kind::systemItem},
        {"udisksd", "Disques", Kind::systemItem},
        {"upowerd", "Énergie", Kind::systemItem},
        {"polkitd", "Autorisations", Kind::systemItem},
        {"gdm", "Écran de connexion", Kind::systemItem},
        {"lightdm", "Écran de connexion", Kind::systemItem},
    }};
    return entries;
}

} // namespace

std::optional<DesktopComponents::Component> DesktopComponents::find(const QString& program, bool commCut)
{
    if (program.isEmpty())
        return std::nullopt;
    // A cut name matches every program it is the start of; the table holds no two such.
    const bool cut = commCut && program.size() == commLength;
    for (const Entry& entry : table()) {
        const QLatin1String known(entry.program);
        // With commCut, "systemd-journal" (15 characters) finds "systemd-journald"; without it the
        // same text has to equal a whole name and finds nothing. A shorter name such as "sway"
        // cannot have been cut, so it is compared whole either way. The size is tested first
        // because first(15) needs at least 15 characters.
        if (cut ? known.size() >= commLength && QStringView(program) == known.first(commLength) : program == known)
            return Component{QString::fromUtf8(entry.name), entry.kind};
    }
    return std::nullopt;
}
