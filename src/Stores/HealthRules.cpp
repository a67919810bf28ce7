/*
 * Turns the readings of one pass into worded checks: a status, a headline, an explanation and,
 * where something can be done, an action. Each rule tests its cases in a fixed order and returns
 * at the first match, so the order of the tests is part of the decision. A missing reading does
 * not warn by itself; it gives an unknown status, a neutral wording or no check. Nothing is kept
 * between calls, and the one rule that depends on the time receives it as an argument. HealthStore
 * matches the start of some headlines when it picks a notice, so those texts act as a contract.
 */
#include "Stores/HealthRules.h"

#include "Core/Format.h"
#include "System/HealthChecker.h"
#include "System/SystemSupport.h"

#include <cmath>

using Status = HealthCheck::Status;
using Action = HealthCheck::Action;
using Kind = HealthCheck::Kind;

namespace HealthRules {

namespace {

// Fills the result by position, so the order here has to follow the fields of HealthCheck. Titles
// arrive as narrow literals with accents, hence fromUtf8. Leaving out the action gives a check
// with nothing to press.
HealthCheck make(Kind kind, const char* title, Status status, QString headline, QString message,
                 std::optional<Action> action = std::nullopt)
{
    return {kind, QString::fromUtf8(title), status, std::move(headline), std::move(message), action};
}

} // namespace

// The comparison is exact and case-sensitive. Any text other than the two words, an empty one
// included, falls through to unknown rather than to a warning.
HealthCheck diskCheck(const HealthReadings& r)
{
    if (r.smartStatus == QStringLiteral("Verified"))
        return make(Kind::disk, "Disque", Status::ok, QStringLiteral("Le disque est en bonne santé"),
                    QStringLiteral("Le système ne signale aucun signe d'usure sur le disque de votre ordinateur."));
    if (r.smartStatus == QStringLiteral("Failing"))
        return make(Kind::disk, "Disque", Status::important, QStringLiteral("Le disque montre des signes de faiblesse"),
                    QStringLiteral("Le système signale que le disque pourrait lâcher. Sauvegardez vos documents dès "
                                   "maintenant, puis faites vérifier l'ordinateur."),
                    Action::openBackups);
    return make(Kind::disk, "Disque", Status::unknown, QStringLiteral("État du disque non disponible"),
                QStringLiteral("Le système ne donne pas l'état de ce disque. Ce n'est pas un problème en soi."));
}

// Goes from least to most knowledge: no readable backup tool, tool not set up, set up but no date,
// then the age of the last backup. Each test makes the next dereference valid, so they cannot be
// reordered.
HealthCheck backupCheck(const HealthReadings& r, const QDateTime& now)
{
    if (!r.backup)
        return make(Kind::backup, "Sauvegarde", Status::unknown, QStringLiteral("État des sauvegardes non disponible"),
                    QStringLiteral("Sorvel ne sait pas lire l'outil de sauvegarde de cet ordinateur. Vérifiez de temps en "
                                   "temps que vos documents sont bien sauvegardés."));
    const HealthReadings::BackupInfo& b = *r.backup;
    if (!b.configured)
        return make(Kind::backup, "Sauvegarde", Status::warn, QStringLiteral("Aucune sauvegarde Déjà Dup"),
                    QStringLiteral("Sur un ordinateur qui a quelques années, une sauvegarde protège vos photos et documents "
                                   "si le disque lâche. Un disque externe suffit."),
                    Action::openBackups);
    if (!b.last)
        return make(Kind::backup, "Sauvegarde", Status::unknown, QStringLiteral("Déjà Dup est configuré"),
                    QStringLiteral("Sorvel ne trouve pas la date de la dernière sauvegarde. Vous pouvez la voir dans "
                                   "Déjà Dup."),
                    Action::openBackups);
    // Whole days, the fraction dropped toward zero: a backup a little in the future is today's.
    const int64_t days = int64_t(std::trunc(double(b.last->msecsTo(now)) / 1000.0 / 86'400.0));
    // Days are spans of 24 hours, not calendar dates: 30 hours gives 1.25, cut to 1, shown as
    // "hier"; 50 hours gives 2.08, shown as "il y a 2 jours".
    const QString when = days == 0   ? QStringLiteral("aujourd'hui")
                         : days == 1 ? QStringLiteral("hier")
                                     : QStringLiteral("il y a %1 jours").arg(days);
    // HealthStore::notifyIfNeeded() recognises a dated backup by the words "Dernière sauvegarde"
    // and reuses this headline as the notice title. Rewording it here alone would silence that
    // notice.
    const QString headline = QStringLiteral("Dernière sauvegarde ") + when;
    // Tested on the truncated count: 13 days and 23 hours is still 13 and passes, while 14 full
    // days warns.
    if (days >= 14)
        return make(Kind::backup, "Sauvegarde", Status::warn, headline,
                    QStringLiteral("Branchez votre disque de sauvegarde pour que Déjà Dup se mette à jour."),
                    Action::openBackups);
    // An unknown automatic setting is taken as on. It only selects the message, since both
    // outcomes are ok.
    if (b.automatic.value_or(true))
        return make(Kind::backup, "Sauvegarde", Status::ok, headline,
                    QStringLiteral("Déjà Dup sauvegarde votre ordinateur régulièrement."));
    return make(Kind::backup, "Sauvegarde", Status::ok, headline,
                QStringLiteral("Les sauvegardes automatiques sont coupées : pensez à en lancer une de temps en temps."));
}

HealthCheck restartCheck(const HealthReadings& r)
{
    // A NaN, infinite, zero or negative uptime becomes 0 days; converting a non-finite double to
    // an integer would be undefined behaviour. Otherwise the fraction is dropped: 200000 s / 86400
    // = 2.31, so 2 days.
    const int64_t days = std::isfinite(r.uptime) && r.uptime > 0 ? int64_t(r.uptime / 86'400.0) : 0;
    const bool heavy = r.swapUsed >= heavySwap;
    const QString headline = days == 0   ? QStringLiteral("Redémarré aujourd'hui")
                             : days == 1 ? QStringLiteral("Allumé depuis hier")
                                         : QStringLiteral("Allumé depuis %1 jours").arg(days);
    // Thirty days warns whatever the swap, while heavy swap brings the limit down to seven. So 8
    // days with heavy swap warns, 8 days without it does not, and heavy swap after 2 days only
    // changes the message.
    const bool warn = days >= 30 || (days >= 7 && heavy);
    QString message;
    if (!warn)
        message = heavy ? QStringLiteral("Votre ordinateur emprunte un peu de place au disque pour la mémoire. Si ça dure, "
                                         "un redémarrage l'aidera.")
                        : QStringLiteral("Pas besoin de redémarrer pour l'instant.");
    else
        message = heavy ? QStringLiteral("Votre ordinateur emprunte ") + Format::memory(r.swapUsed)
                              + QStringLiteral(" au disque faute de mémoire, ce qui le ralentit. Un redémarrage "
                                               "remet les compteurs à zéro (menu Pomme › Redémarrer).")
                        : QStringLiteral("Un redémarrage de temps en temps vide la mémoire et installe les mises à "
                                         "jour en attente (menu Pomme › Redémarrer).");
    return make(Kind::restart, "Redémarrage", warn ? Status::warn : Status::ok, headline, message);
}

std::optional<HealthCheck> batteryCheck(const HealthReadings& r)
{
    // No battery means no check at all, so the list has no battery row instead of an unknown one.
    if (!r.battery)
        return std::nullopt;
    const BatteryStatus& b = *r.battery;
    // Halves away from zero; the literal keeps its ordinary space before "%".
    const QString capacity = b.health ? QStringLiteral("%1 % de sa capacité d'origine").arg(std::llround(*b.health * 100.0))
                                      : QStringLiteral("Capacité inconnue");
    // An absent cycle count leaves an empty string, so it can be appended below without a test.
    const QString cycles = b.cycleCount ? QStringLiteral(" · %1 cycles").arg(*b.cycleCount) : QString();
    // The system's own verdict comes before the capacity test: a battery at 95 % with a reported
    // condition still warns. HealthStore looks for "Réparation" at the start of this headline to
    // choose the notice title.
    if (r.batteryCondition)
        return make(Kind::battery, "Batterie", Status::warn, QStringLiteral("Réparation recommandée par le système"),
                    capacity + cycles
                        + QStringLiteral(". Le système conseille de remplacer la batterie : elle s'est usée ou signale un "
                                         "défaut, et peut tenir moins longtemps ou faire ralentir l'ordinateur. Un "
                                         "remplacement (chez le fabricant ou un réparateur) lui redonne de l'autonomie."),
                    Action::batteryScreen);
    // Compares the raw fraction, not the rounded figure in the text: 0.797 is displayed as 80 %
    // and still warns. An unknown capacity skips this case and ends as ok.
    if (b.health && *b.health < 0.8)
        return make(Kind::battery, "Batterie", Status::warn, capacity + cycles,
                    QStringLiteral("Elle s'est usée et tient moins longtemps. Remplacer la batterie (chez le fabricant ou un "
                                   "réparateur) redonne de l'autonomie à un ordinateur qui a quelques années."),
                    Action::batteryScreen);
    return make(Kind::battery, "Batterie", Status::ok, capacity + cycles,
                QStringLiteral("Pour la ménager, gardez « Recharge optimisée » activée dans les réglages de la "
                               "batterie."),
                Action::openBatterySettings);
}

// Has three outcomes once a last supported version is known: an upgrade is possible, the machine
// is at its last version and that is recent enough, or it is at its last version and that is too
// old.
HealthCheck systemCheck(const HealthReadings& r)
{
    const QString current = r.knownRelease ? SystemSupport::describe(*r.knownRelease, false) : r.systemName;
    // The version opens the headline, and is read inside a sentence elsewhere.
    const QString headline = current.isEmpty() ? current : current.front().toUpper() + current.mid(1);
    // Another system than macOS: the last version a model can run does not apply.
    const std::optional<int> latest = r.knownRelease ? HealthChecker::lastSupportedMajor(r.model, r.isMakersOwnChip)
                                              : std::nullopt;
    // Reached without a known release, or when no last version is given for the model. No
    // comparison is possible then, so the check stays ok and only the advice depends on the chip.
    if (!latest)
        return make(Kind::system, "Système", Status::ok, headline,
                    r.isMakersOwnChip ? QStringLiteral("Votre ordinateur reçoit les nouvelles versions du système.")
                                     : QStringLiteral("Gardez le système à jour : les mises à jour corrigent des failles "
                                                      "de sécurité."),
                    Action::openSoftwareUpdate);
    // latest is set only when knownRelease is, which makes this dereference valid. With release 11
    // and a last version of 12, the check proposes 12, even though 12 itself gets the warning
    // further down.
    if (r.knownRelease->major < *latest)
        return make(Kind::system, "Système", Status::warn,
                    QStringLiteral("Cet ordinateur peut passer à ") + SystemSupport::describe({*latest, 0, 0}, true),
                    QStringLiteral("Vous utilisez ") + current
                        + QStringLiteral(". Une version plus récente apporte des correctifs de sécurité. Faites "
                                         "d'abord une sauvegarde."),
                    Action::openSoftwareUpdate);
    // Here the machine already runs at least its last version. A last version of 13 gives ok; one
    // of 12 falls to the warning below, which carries no action because there is no newer version
    // to offer.
    if (*latest > 12)
        return make(Kind::system, "Système", Status::ok, headline,
                    QStringLiteral("C'est la dernière version du système pour cet ordinateur. Installez ses mises à jour quand "
                                   "elles arrivent."),
                    Action::openSoftwareUpdate);
    return make(Kind::system, "Système", Status::warn, headline + QStringLiteral(", dernière version pour cet ordinateur"),
                QStringLiteral("L'éditeur du système ne publie plus de correctifs de sécurité pour cette version. Gardez votre "
                               "navigateur à jour et méfiez-vous des pièces jointes inattendues."));
}

std::optional<HealthCheck> displayCheck(const HealthReadings& r)
{
    if (r.isMakersOwnChip)
        return std::nullopt;
    // A setting the desktop does not publish does not count either way.
    if (!r.reduceTransparency && !r.reduceMotion)
        return std::nullopt;
    // An absent setting counts as reduced, and the return above guarantees that at least one is
    // present. Absent with motion not reduced gives the tip; absent with motion reduced gives ok.
    if (r.reduceTransparency.value_or(true) && r.reduceMotion.value_or(true))
        return make(Kind::display, "Effets visuels", Status::ok, QStringLiteral("Effets visuels allégés"),
                    QStringLiteral("La transparence et les animations sont réduites : votre ordinateur a moins à dessiner."));
    return make(Kind::display, "Effets visuels", Status::tip, QStringLiteral("Alléger les effets visuels"),
                QStringLiteral("Réduire les animations et la transparence, dans les réglages d'accessibilité du bureau, "
                               "soulage la carte graphique : les fenêtres s'affichent plus vite."),
                Action::openDisplaySettings);
}

std::optional<HealthCheck> desktopCheck(const HealthReadings& r)
{
    // The limit itself is still accepted, and an unknown count gives no check instead of being
    // read as zero.
    if (!r.desktopItems || *r.desktopItems <= desktopLimit)
        return std::nullopt;
    return make(Kind::desktop, "Bureau", Status::tip, QStringLiteral("%1 éléments sur le bureau").arg(*r.desktopItems),
                QStringLiteral("Le gestionnaire de fichiers affiche chaque icône du bureau en permanence. Rangez-les "
                               "dans un dossier : le bureau s'affiche plus vite."));
}

} // namespace HealthRules
