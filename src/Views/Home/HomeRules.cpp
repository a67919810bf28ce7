/*
 * Turns snapshots, apps and meters into the texts, colours, sizes and choices the home page shows.
 * The functions are free of widgets and keep no state between calls, apart from one constant
 * table, so each answer depends on its arguments alone. Some must agree with each other: chipText
 * and amount both rely on describedByProcessor, and shortValue and detailText split a meter's
 * fields between them.
 */
#include "Views/Home/HomeRules.h"

#include "Core/Format.h"
#include "Design/Theme.h"

#include <algorithm>

namespace HomeRules {

namespace {

constexpr uint64_t oneGiB = 1'073'741'824;
// Thirty minutes; an app idle for exactly that long already counts.
constexpr double idleChipSeconds = 1800;
constexpr double busyShare = 15;

} // namespace

const std::vector<Spot>& spots()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid. It has three places, as many as placed can return.
    static const std::vector<Spot> table = {
        {{92, 22}, 84, -10, {148, 92}},
        {{512, 14}, 78, 9, {560, 80}},
        {{36, 132}, 64, 7, {84, 182}},
    };
    return table;
}

std::vector<AppUsage> placed(const std::vector<AppUsage>& suggestions)
{
    // 2 suggestions give 2, 3 give 3, 7 give 3; an empty list gives an empty result.
    const size_t count = suggestions.size() < 4 ? suggestions.size() : 3;
    return {suggestions.begin(), suggestions.begin() + ptrdiff_t(count)};
}

bool showsApps(const SystemSnapshot& snapshot)
{
    return snapshot.state == MachineState::loaded && !snapshot.suggestions.empty();
}

bool describedByProcessor(const AppUsage& app)
{
    // 15% with half a GiB is told by processor; 40% with 2 GiB is told by memory, since both
    // conditions must hold.
    return app.cpu >= busyShare && app.memory < oneGiB;
}

QString chipText(const AppUsage& app)
{
    // Idleness is tested first, so it wins over a high processor share or a large memory use.
    if (app.idleFor && *app.idleFor >= idleChipSeconds)
        return QStringLiteral("Inutilisé · ") + Format::duration(*app.idleFor);
    if (describedByProcessor(app))
        return Format::percent(app.cpu) + QStringLiteral(" CPU");
    return Format::memory(app.memory);
}

QString freeableText(uint64_t bytes)
{
    return QStringLiteral("≈") + Format::nbsp + Format::memory(bytes) + QStringLiteral(" à libérer");
}

QString stateChipText(MachineState state)
{
    return state == MachineState::loaded ? QStringLiteral("Ordinateur très sollicité") : QStringLiteral("Tout est calme");
}

QString shortValue(const Meter& meter)
{
    switch (meter.kind) {
    case Meter::Kind::memory: {
        const QString suffix = Format::nbsp + QStringLiteral("Go");
        const QString prefix = QStringLiteral("sur ");
        // Joins two fields into one figure: "9,4 Go" with "sur 16 Go" becomes "9,4 / 16 Go". The
        // unit is dropped from the first half only, and if either field has another form the value
        // is returned untouched.
        if (meter.value.endsWith(suffix) && meter.unit.startsWith(prefix))
            return meter.value.chopped(suffix.size()) + QStringLiteral(" / ") + meter.unit.mid(prefix.size());
        return meter.value;
    }
    case Meter::Kind::heat:
        // Heat swaps the two fields: its status is the big figure and detailText returns its
        // value, so neither is shown twice.
        return meter.status;
    case Meter::Kind::cpu:
    case Meter::Kind::disk:
        break;
    }
    return meter.value;
}

QString detailText(const Meter& meter)
{
    return meter.kind == Meter::Kind::heat ? meter.value : meter.status;
}

QColor toneInk(Tone tone)
{
    switch (tone) {
    case Tone::ok:
        return Theme::okInk;
    case Tone::warn:
        return Theme::warnText;
    case Tone::neutral:
        break;
    }
    return Theme::inkSecondary;
}

QColor detailInk(const Meter& meter)
{
    // Heat's detail line holds the value rather than the status, so it does not take the tone's
    // colour.
    return meter.kind == Meter::Kind::heat ? Theme::inkSecondary : toneInk(meter.tone);
}

QString meterSymbol(Meter::Kind kind)
{
    switch (kind) {
    case Meter::Kind::cpu:
        return QStringLiteral("cpu");
    case Meter::Kind::memory:
        return QStringLiteral("memorychip");
    case Meter::Kind::disk:
        return QStringLiteral("internaldrive");
    case Meter::Kind::heat:
        break;
    }
    return QStringLiteral("thermometer");
}

Amount amount(const AppUsage& app)
{
    if (describedByProcessor(app))
        return {Format::percent(app.cpu), QStringLiteral("processeur")};
    return {Format::memory(app.memory), QStringLiteral("mémoire")};
}

CardAction cardAction(const AppUsage& app, bool primary)
{
    if (primary)
        return CardAction::solutionsPrimary;
    // Quitting is offered only for a running, unprotected entry of kind app; a primary card has
    // already returned above, whatever the app.
    if (app.kind != AppUsage::Kind::app || !app.runningApp || app.isProtected)
        return CardAction::solutions;
    return CardAction::quit;
}

bool isWide(double pageWidth)
{
    return pageWidth >= 720;
}

QSizeF stageSize(double pageWidth)
{
    // A 340 wide page gives 0.5 and a 340 x 111 stage; anything from 680 up stays at full size,
    // and a negative width gives an empty stage.
    const double scale = std::clamp(pageWidth / 680, 0.0, 1.0);
    return {680 * scale, 222 * scale};
}

CardLayout cardLayout(size_t suggestions, bool wide)
{
    if (suggestions == 0)
        return CardLayout::allClear;
    // A single suggestion is laid out as a row even on a wide page.
    return suggestions >= 2 && wide ? CardLayout::tiles : CardLayout::rows;
}

size_t cardCount(size_t suggestions)
{
    return std::min<size_t>(suggestions, 3);
}

std::optional<QString> reliefLabel(MachineState state, uint64_t freeable, bool sessionRunning)
{
    // Tested first: during a session the button stays, even if the machine is calm again or
    // nothing is left to free.
    if (sessionRunning)
        return QStringLiteral("Voir l'allègement en cours");
    if (state == MachineState::loaded && freeable > 0)
        return QStringLiteral("Alléger maintenant");
    return std::nullopt;
}

QString measuredText(const QDateTime& date, const QDateTime& now)
{
    // Milliseconds from the measurement to now, as seconds: 3500 ms is passed as 3.5.
    return QStringLiteral("En direct · mesuré ") + Format::ago(double(date.msecsTo(now)) / 1000.0);
}

} // namespace HomeRules
