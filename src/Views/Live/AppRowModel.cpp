/*
 * Decides what a live row says and offers, as pure functions of an app's reading and the Facts
 * about it. The badge, note and action each test their conditions in a fixed order and the first
 * match wins, so reordering the tests changes what users see. The text functions then turn the
 * chosen badge or action into French wording, with an empty string where there is nothing to say.
 */
#include "Views/Live/AppRowModel.h"

#include "Core/Format.h"

namespace AppRowModel {

namespace {

constexpr double unusedBadgeSeconds = 3600;
constexpr uint64_t fullMemoryBar = 2'684'354'560; // 2.5 GiB
constexpr uint64_t highMemory = 1'610'612'736;     // 1.5 GiB

// True from exactly 3600 seconds on, and only for the app kind. An app with no idle time known
// does not count as idle. Both the badge and the note use this test, so they change together.
bool idleAnHour(const AppUsage& app)
{
    return app.kind == AppUsage::Kind::app && app.idleFor && *app.idleFor >= unusedBadgeSeconds;
}

QString slowedEnding(SlowedBy reason)
{
    switch (reason) {
    case SlowedBy::slowdown:
        return QStringLiteral("le temps que l'ordinateur se libère");
    case SlowedBy::videoCall:
        return QStringLiteral("pendant votre visio");
    case SlowedBy::heat:
        return QStringLiteral("pour aider l'ordinateur à refroidir");
    }
    // Reached only by a value outside the enum; the switch has no default, which lets compilers
    // point out a reason added without its text.
    return {};
}

} // namespace

QString badgeHelp(const AppUsage& app, Badge badge)
{
    switch (badge) {
    case Badge::none: break;
    case Badge::throttle:
        return QStringLiteral("Sorvel l'a mise au ralenti : elle n'utilise le processeur que quand vos autres apps n'en "
                              "ont pas besoin. Elle retrouve sa vitesse dès que vous y revenez.");
    case Badge::unused:
        // A badge chosen by badge() always has an idle time here; the zero only covers a caller
        // passing Badge::unused for an app without one.
        return QStringLiteral("Vous ne vous en êtes pas servi depuis ") + Format::duration(app.idleFor.value_or(0))
            + QStringLiteral(". La quitter libère sa mémoire.");
    }
    return {};
}

QString badgeLabel(const AppUsage& app, Badge badge)
{
    switch (badge) {
    case Badge::none: break;
    case Badge::throttle: return QStringLiteral("Mise au ralenti par Sorvel");
    case Badge::unused: return QStringLiteral("Inutilisée depuis ") + Format::duration(app.idleFor.value_or(0));
    }
    return {};
}

// Closed beats throttle, which beats unused: an app slowed down and idle for two hours shows only
// the throttle badge.
Badge badge(const AppUsage& app, const Facts& facts)
{
    if (facts.closed)
        return Badge::none;
    if (facts.throttle)
        return Badge::throttle;
    if (idleAnHour(app))
        return Badge::unused;
    return Badge::none;
}

// The first matching rule gives the note: pause, slowdown, tab count, idleness, then the app's own
// status. A slowed browser with a fresh tab count therefore shows the slowdown. Pause and tab
// count are not tied to the row being open, whereas slowdown and idleness are skipped once it is
// closed.
QString note(const AppUsage& app, const Facts& facts)
{
    if (facts.pausable && facts.pauseEnd)
        return QStringLiteral("En pause jusqu'à ") + *facts.pauseEnd;
    if (!facts.closed && facts.throttle)
        return QStringLiteral("Mis au ralenti ") + slowedEnding(*facts.throttle);
    if (facts.tabNote)
        return *facts.tabNote;
    if (!facts.closed && idleAnHour(app)) {
        // A menu bar app is told apart before the hidden test, so it reads as having no window
        // even when it is also hidden.
        if (app.isMenuBarApp)
            return QStringLiteral("Sans fenêtre");
        if (app.runningApp && app.runningApp->isHidden)
            return QStringLiteral("Masquée");
        return QStringLiteral("Ouverte en arrière-plan");
    }
    return app.statusNote();
}

// Picks the single action by priority. A slowed app offers restore even if protected, and a
// protected app shows its chip even when it is the first suggestion. Anything that is not of the
// app kind leaves early, with pause, resume or the system chip, and so can never be offered a
// quit.
Action action(const AppUsage& app, const Facts& facts)
{
    if (facts.closed)
        return Action::closedChip;
    if (app.kind != AppUsage::Kind::app) {
        if (facts.pausable)
            return facts.pauseEnd ? Action::resume : Action::pause;
        return Action::systemChip;
    }
    if (facts.throttle)
        return Action::restore;
    if (app.isProtected)
        return Action::protectedChip;
    if (facts.primary)
        return Action::solutions;
    // Quitting needs a running app to act on; without one the slot stays empty.
    if (app.runningApp)
        return Action::quit;
    return Action::none;
}

Figure processor(double cpu, bool closed)
{
    const QString unit = QStringLiteral("processeur");
    if (closed)
        return {QStringLiteral("—"), unit, 0, cpu >= 15};
    // Scaled so that 40 % gives 40 * 2.5 / 100 = 1 and 20 % gives 0.5. The fraction is not capped
    // here: 60 % gives 1.5.
    return {Format::percent(cpu), unit, cpu * 2.5 / 100, cpu >= 15};
}

Figure memory(uint64_t bytes, bool closed)
{
    const QString unit = QStringLiteral("mémoire");
    if (closed)
        return {QStringLiteral("—"), unit, 0, bytes >= highMemory};
    // Both sides become doubles before dividing, as integer division would give 0 up to the full
    // mark. 1.25 GiB gives 0.5, and more than 2.5 GiB goes above 1.
    return {Format::memory(bytes), unit, double(bytes) / double(fullMemoryBar), bytes >= highMemory};
}

// The quitting flag matters only for Action::quit; the other texts ignore it.
QString actionText(Action action, bool quitting)
{
    switch (action) {
    case Action::closedChip:
        return QStringLiteral("Fermée");
    case Action::pause:
        return QStringLiteral("Mettre en pause");
    case Action::resume:
        return QStringLiteral("Reprendre");
    case Action::systemChip:
        return QStringLiteral("Système");
    case Action::restore:
        return QStringLiteral("Rétablir");
    case Action::protectedChip:
        return QStringLiteral("Protégée");
    case Action::solutions:
        return QStringLiteral("Solutions");
    case Action::quit:
        return quitting ? QStringLiteral("Fermeture…") : QStringLiteral("Quitter");
    case Action::none:
        break;
    }
    return {};
}

QString actionHelp(Action action, const QString& name)
{
    switch (action) {
    case Action::pause:
        // The hour promised here has to agree with pauseSeconds in the header.
        return QStringLiteral("Met la tâche en pause pendant une heure ; elle reprend toute seule ensuite.");
    case Action::resume:
        return QStringLiteral("La tâche est en pause : la reprendre maintenant");
    case Action::systemChip:
        return QStringLiteral("Fait partie du système : Sorvel n'y touche jamais.");
    case Action::restore:
        return QStringLiteral("Rend sa vitesse à ") + name
            + QStringLiteral(" tout de suite ; Sorvel le laisse tranquille pendant une heure.");
    case Action::protectedChip:
        return QStringLiteral("Protégée dans les Réglages : Sorvel ne propose pas de la quitter.");
    case Action::solutions:
        return QStringLiteral("Voir les solutions pour ") + name;
    case Action::quit:
        return QStringLiteral("Quitte ") + name
            + QStringLiteral(" normalement : l'app vous demandera d'enregistrer vos documents si besoin.");
    case Action::closedChip:
    case Action::none:
        break;
    }
    return {};
}

QString pauseRefusedText()
{
    return QStringLiteral("Le système n'a pas permis la mise en pause");
}

QString rowHelp(const AppUsage& app, bool closed)
{
    return closed ? QString() : QStringLiteral("Voir les solutions pour ") + app.name;
}

} // namespace AppRowModel
