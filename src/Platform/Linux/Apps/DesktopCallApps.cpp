/*
 * Maps a desktop entry id to the identifier the program's table uses for the same app, by one
 * lookup in a fixed hash that ignores case. Several ids may share an identifier, as native
 * packages and flatpaks name one app differently.
 */
#include "Platform/Linux/Apps/DesktopCallApps.h"

#include <QHash>

// An id the table does not hold gives an empty optional, so a caller can tell an unlisted app from
// a listed one. The match is on the whole id, with no prefix or partial matching.
std::optional<QString> DesktopCallApps::tableIdentifier(const QString& bundleID) const
{
    // Built once, on the first call, and shared by all instances. Keys must be written in lower
    // case, because the lookup folds the id first and a key with a capital would never be found;
    // the values keep their own case. "OBS" is folded to "obs" and so finds its row.
    static const QHash<QString, QString> table{
        {QStringLiteral("zoom"), QStringLiteral("us.zoom.xos")},
        {QStringLiteral("us.zoom.zoom"), QStringLiteral("us.zoom.xos")},
        {QStringLiteral("teams"), QStringLiteral("com.microsoft.teams")},
        {QStringLiteral("teams-for-linux"), QStringLiteral("com.microsoft.teams")},
        {QStringLiteral("com.github.ismaelmartinez.teams_for_linux"), QStringLiteral("com.microsoft.teams")},
        {QStringLiteral("com.microsoft.teams"), QStringLiteral("com.microsoft.teams")},
        {QStringLiteral("skypeforlinux"), QStringLiteral("com.skype.skype")},
        {QStringLiteral("com.skype.client"), QStringLiteral("com.skype.skype")},
        {QStringLiteral("discord"), QStringLiteral("com.hnc.Discord")},
        {QStringLiteral("com.discordapp.discord"), QStringLiteral("com.hnc.Discord")},
        {QStringLiteral("telegramdesktop"), QStringLiteral("ru.keepcoder.Telegram")},
        {QStringLiteral("telegram-desktop"), QStringLiteral("ru.keepcoder.Telegram")},
        {QStringLiteral("org.telegram.desktop"), QStringLiteral("ru.keepcoder.Telegram")},
        {QStringLiteral("slack"), QStringLiteral("com.tinyspeck.slackmacgap")},
        {QStringLiteral("com.slack.slack"), QStringLiteral("com.tinyspeck.slackmacgap")},
        {QStringLiteral("com.obsproject.studio"), QStringLiteral("com.obsproject.obs-studio")},
        {QStringLiteral("obs"), QStringLiteral("com.obsproject.obs-studio")},
        {QStringLiteral("obs-studio"), QStringLiteral("com.obsproject.obs-studio")},
        {QStringLiteral("whatsapp-for-linux"), QStringLiteral("net.whatsapp.WhatsApp")},
        {QStringLiteral("com.github.eneshecan.whatsappforlinux"), QStringLiteral("net.whatsapp.WhatsApp")},
        {QStringLiteral("io.github.mimbrero.whatsappdesktop"), QStringLiteral("net.whatsapp.WhatsApp")},
        {QStringLiteral("webex"), QStringLiteral("Cisco-Systems.Spark")},
        {QStringLiteral("org.gnome.cheese"), QStringLiteral("com.apple.PhotoBooth")},
        {QStringLiteral("org.gnome.snapshot"), QStringLiteral("com.apple.PhotoBooth")},
    };
    // Desktop ids differ in case between packagings of the same app.
    const auto it = table.constFind(bundleID.toLower());
    // The second branch names its type because nullopt and a plain QString have no common type for
    // the conditional.
    return it == table.cend() ? std::nullopt : std::optional<QString>(*it);
}
