/*
 * Turns the store's checks into what the health screen and the home card show, without touching a
 * widget or the clock. caseOf sorts each situation into one of four cases, and the title and the
 * subtitle both follow it, so they can't disagree. The list functions build on each other: chips
 * filters with evaluated and sorts with gridOrder, and columns shares out the same order by
 * estimatedHeight. Lists come back as copies, so the store's own order is left alone.
 */
#include "Views/Health/HealthScreenRules.h"

#include "Design/Theme.h"

#include <algorithm>
#include <cmath>

using Kind = HealthCheck::Kind;
using Status = HealthCheck::Status;
using Action = HealthCheck::Action;

namespace HealthScreenRules {

namespace {

// Keeps a number and its unit on the same line.
const QChar nbsp(0x00A0);

enum class Case { none, fine, important, watch };

// Looks at the first attention check alone, so the list must come most severe first. No checks
// wins over no attention: before the first results nothing may be called fine.
Case caseOf(const std::vector<HealthCheck>& checks, const std::vector<HealthCheck>& attention)
{
    if (checks.empty())
        return Case::none;
    if (attention.empty())
        return Case::fine;
    if (attention.front().status == Status::important)
        return Case::important;
    return Case::watch;
}

struct TitleParts {
    QString plain;
    QString accent;
    QString after;
};

TitleParts titleParts(const std::vector<HealthCheck>& checks, const std::vector<HealthCheck>& attention)
{
    static const QStringList counts = {QStringLiteral("Un point"),    QStringLiteral("Deux points"),
                                       QStringLiteral("Trois points"), QStringLiteral("Quatre points"),
                                       QStringLiteral("Cinq points"),  QStringLiteral("Six points")};
    switch (caseOf(checks, attention)) {
    case Case::none: return {QStringLiteral("Sorvel"), QStringLiteral("vérifie"), QStringLiteral("votre ordinateur")};
    case Case::fine: return {QStringLiteral("Votre ordinateur est en"), QStringLiteral("forme"), QString()};
    case Case::important: return {QStringLiteral("Un point"), QStringLiteral("important"), QString()};
    case Case::watch: {
        // caseOf returns watch only for a non-empty list, so n is at least 1 and n - 1 a valid
        // index. The cap holds the other end: seven checks would still read the sixth entry.
        const qsizetype n = std::min<qsizetype>(qsizetype(attention.size()), counts.size());
        return {counts[n - 1] + QStringLiteral(" à"), QStringLiteral("surveiller"), QString()};
    }
    }
    return {};
}

} // namespace

// The gap is in milliseconds and staleAfter in seconds, hence the division. Exactly 1800 s is
// still fresh, and a last check later than now gives a negative gap, which is fresh too.
bool needsRefresh(const std::optional<QDateTime>& lastCheck, const QDateTime& now)
{
    return !lastCheck || double(lastCheck->msecsTo(now)) / 1000.0 > staleAfter;
}

QString pillText(const std::optional<QDateTime>& lastCheck, const QDateTime& now)
{
    if (!lastCheck)
        return QStringLiteral("Première vérification…");
    // Whole minutes, the fraction dropped.
    const int64_t minutes = int64_t(std::trunc(double(lastCheck->msecsTo(now)) / 60'000.0));
    // Also takes a last check later than now, whose minutes are zero or negative.
    if (minutes <= 0)
        return QStringLiteral("Vérifié à l'instant");
    if (minutes <= 59)
        return QStringLiteral("Vérifié il y a %1").arg(minutes) + nbsp + QStringLiteral("min");
    // Whole hours, again rounded down: 119 minutes read as 1 h, and 1500 as 25 h, since there is
    // no step for days.
    return QStringLiteral("Vérifié il y a %1").arg(minutes / 60) + nbsp + QStringLiteral("h");
}

// Keeps the order it is given. What it leaves out counts on neither side of the hero's figure.
std::vector<HealthCheck> evaluated(const std::vector<HealthCheck>& checks)
{
    std::vector<HealthCheck> out;
    std::copy_if(checks.begin(), checks.end(), std::back_inserter(out), [](const HealthCheck& c) {
        return c.status == Status::ok || c.status == Status::warn || c.status == Status::important;
    });
    return out;
}

int okCount(const std::vector<HealthCheck>& checks)
{
    return int(std::count_if(checks.begin(), checks.end(), [](const HealthCheck& c) { return c.status == Status::ok; }));
}

// Sorts by the numeric order of the Status enumerators, so moving one in the enum moves its cards.
// The sort must stay stable, or cards of equal status could change places between passes.
std::vector<HealthCheck> gridOrder(const std::vector<HealthCheck>& checks)
{
    std::vector<HealthCheck> out = checks;
    std::stable_sort(out.begin(), out.end(), [](const HealthCheck& a, const HealthCheck& b) { return a.status > b.status; });
    return out;
}

// Filtering comes before the cut, so a tip can't take a place from an ok check. One important, two
// warn and three ok checks give the important one, both warns and the first ok. resize needs
// HealthCheck to be default constructible, even though it only shrinks here.
std::vector<HealthCheck> chips(const std::vector<HealthCheck>& checks)
{
    std::vector<HealthCheck> out = gridOrder(evaluated(checks));
    if (out.size() > 4)
        out.resize(4);
    return out;
}

// Built on the first call and kept for the program's life, so the reference stays valid. The order
// matters: the hero gives spot i to the i-th most severe chip.
const std::vector<Spot>& spots()
{
    static const std::vector<Spot> table = {{{70, 34}, -5}, {{478, 30}, 5}, {{40, 136}, 3}, {{500, 140}, -4}};
    return table;
}

StyledText title(const std::vector<HealthCheck>& checks, const std::vector<HealthCheck>& attention)
{
    const TitleParts parts = titleParts(checks, attention);
    return Theme::title(parts.plain, parts.accent, parts.after, 46);
}

// The words of title() without its styling, from the same parts. The part after the accent brings
// its own space, so a title without one, such as "Votre ordinateur est en forme", has none at its
// end.
QString titleText(const std::vector<HealthCheck>& checks, const std::vector<HealthCheck>& attention)
{
    const TitleParts parts = titleParts(checks, attention);
    return parts.plain + QLatin1Char(' ') + parts.accent + (parts.after.isEmpty() ? QString() : QLatin1Char(' ') + parts.after);
}

QString subtitle(const std::vector<HealthCheck>& checks, const std::vector<HealthCheck>& attention)
{
    switch (caseOf(checks, attention)) {
    case Case::none: return QStringLiteral("Disque, sauvegarde, chaleur, batterie : Sorvel regarde comment va votre ordinateur.");
    case Case::fine:
        return QStringLiteral("Disque, sauvegarde, chaleur, batterie : tout va bien. Sorvel vérifie votre ordinateur toutes "
                              "les 6 heures.");
    case Case::important:
        return QStringLiteral("Commencez par le point marqué « Important » : il protège vos documents.");
    case Case::watch:
        return QStringLiteral("Rien d'urgent : voici ce qui ferait du bien à votre ordinateur et le ferait durer plus "
                              "longtemps.");
    }
    return {};
}

double estimatedHeight(const HealthCheck& check, int columns)
{
    const double c = columns <= 1 ? 100 : 50;
    const double h = double(check.headline.size());
    const double m = double(check.message.size());
    const double headlineLines = std::max(0.0, std::ceil(h / (0.62 * c)) - 1);
    return 76 + 21 * headlineLines + 19 * std::ceil(m / c) + (check.action ? 48 : 0) + 14;
}

std::vector<std::vector<HealthCheck>> columns(const std::vector<HealthCheck>& checks, int count)
{
    // With no column at all min_element would return the end and the index below would miss the
    // vector.
    count = std::max(1, count);
    std::vector<std::vector<HealthCheck>> out(static_cast<size_t>(count));
    std::vector<double> heights(size_t(count), 0);
    // Each check goes to the column that is lowest so far. Heights of 216, 176 and 100 in two
    // columns put the first left and the other two right, since 176 is below 216.
    for (const HealthCheck& check : gridOrder(checks)) {
        // The first of the lowest columns: ties go left.
        const size_t shortest = size_t(std::min_element(heights.begin(), heights.end()) - heights.begin());
        out[shortest].push_back(check);
        heights[shortest] += estimatedHeight(check, count);
    }
    return out;
}

QString symbol(Kind kind)
{
    // No default in these switches, so a compiler can warn when a new enumerator has no entry; the
    // return after them covers values outside the enum.
    switch (kind) {
    case Kind::disk: return QStringLiteral("internaldrive");
    case Kind::backup: return QStringLiteral("clock.arrow.circlepath");
    case Kind::restart: return QStringLiteral("arrow.clockwise");
    case Kind::heat: return QStringLiteral("thermometer");
    case Kind::cooling: return QStringLiteral("snowflake");
    case Kind::battery: return QStringLiteral("battery.75");
    case Kind::system: return QStringLiteral("macwindow");
    case Kind::display: return QStringLiteral("wand.and.stars");
    case Kind::desktop: return QStringLiteral("square.grid.3x3");
    }
    return {};
}

StatusLook look(Status status)
{
    switch (status) {
    case Status::unknown: return {Theme::white(), Theme::inkTertiary, QStringLiteral("Non vérifié"), Tone::neutral};
    case Status::ok: return {Theme::okSoft, Theme::okInk, QStringLiteral("Tout va bien"), Tone::ok};
    case Status::tip: return {Theme::violetSoft, Theme::violetInk, QStringLiteral("Conseil"), Tone::neutral};
    // warn and important share their colours and tone; the chip's text alone tells them apart.
    case Status::warn: return {Theme::warnSoft, Theme::warnInk, QStringLiteral("À surveiller"), Tone::warn};
    case Status::important: return {Theme::warnSoft, Theme::warnInk, QStringLiteral("Important"), Tone::warn};
    }
    return {};
}

QString actionLabel(Action action)
{
    switch (action) {
    case Action::openBackups: return QStringLiteral("Ouvrir Déjà Dup");
    case Action::openSoftwareUpdate: return QStringLiteral("Mise à jour de logiciels");
    case Action::openBatterySettings: return QStringLiteral("Réglages de la batterie");
    case Action::batteryScreen: return QStringLiteral("Voir la batterie");
    case Action::openDisplaySettings: return QStringLiteral("Réglages d'affichage");
    }
    return {};
}

bool primaryButton(Status status)
{
    return status == Status::warn || status == Status::important;
}

// Any count but 1 takes the plural, so 0 would read "0 points"; the home card calls this for a
// non-empty list only.
QString summary(const std::vector<HealthCheck>& attention)
{
    const QString count = attention.size() == 1 ? QStringLiteral("1 point")
                                                : QStringLiteral("%1 points").arg(attention.size());
    return QStringLiteral("Santé de l'ordinateur · ") + count + QStringLiteral(" à surveiller");
}

} // namespace HealthScreenRules
