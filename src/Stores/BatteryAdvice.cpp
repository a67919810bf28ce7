/*
 * Turns one system snapshot and the facts gathered beforehand into an ordered list of savings to
 * propose on battery. Idle applications worth quitting are filtered, ranked and capped first;
 * background tasks to pause follow, then at most one dimming and one Low Power Mode proposal.
 * Small builders fill in the text, a stable id and the action, which BatteryAdvisor later carries
 * out. Apart from the set of pausable tasks, the rules look only at their two arguments and keep
 * no state between calls.
 */
#include "Stores/BatteryAdvice.h"

#include "Stores/BackgroundPauser.h"
#include "Core/Format.h"
#include "System/SystemSnapshot.h"

#include <algorithm>

namespace {

const QString dimTitle = QStringLiteral("Baisser la luminosité de l'écran");
const QString pauseDetail = QStringLiteral("Reprendra dès que l'ordinateur sera rebranché");

// The row must have passed quits(): idleFor is dereferenced here and has to hold a value.
BatteryAdvice quitAdvice(const AppUsage& row)
{
    QString tail;
    // Below 8 % the processor is not what makes the row worth quitting, so only the blocked sleep
    // is named. At 12 % with sleep blocked, both appear.
    if (row.preventsSleep && row.cpu < 8) {
        tail = QStringLiteral(" · empêche votre ordinateur de se mettre en veille");
    } else {
        tail = QStringLiteral(" · utilise ") + Format::percent(row.cpu) + QStringLiteral(" du processeur");
        if (row.preventsSleep)
            tail += QStringLiteral(" et empêche la mise en veille");
    }
    BatteryAdvice advice;
    // BatteryAdvisor remembers unticked advice by this id, so it must not change between
    // snapshots. The name replaces a missing bundle ID.
    advice.id = QStringLiteral("quit:") + (row.bundleID ? *row.bundleID : QStringLiteral("task:") + row.name);
    advice.title = QStringLiteral("Quitter ") + row.name;
    advice.detail = QStringLiteral("Inutilisé depuis ") + Format::duration(*row.idleFor) + tail;
    advice.symbol = QStringLiteral("xmark.circle");
    advice.strong = row.cpu >= 20 || row.energy >= 5000;
    advice.action = BatteryAdvice::QuitApp{row};
    advice.appIcon = row.icon;
    return advice;
}

BatteryAdvice pauseAdvice(const QString& name, bool strong)
{
    BatteryAdvice advice;
    advice.id = QStringLiteral("pause:") + name;
    advice.title = QStringLiteral("Mettre en pause « ") + name + QStringLiteral(" »");
    advice.detail = pauseDetail;
    advice.symbol = QStringLiteral("pause.circle");
    advice.strong = strong;
    advice.action = BatteryAdvice::PauseTask{name};
    return advice;
}

BatteryAdvice dimAdvice(float from)
{
    BatteryAdvice advice;
    advice.id = QStringLiteral("dim");
    advice.title = dimTitle;
    advice.detail = QStringLiteral("De ") + Format::percent(double(from) * 100) + QStringLiteral(" à ")
        + Format::percent(BatteryAdvice::target * 100) + QStringLiteral(" · l'écran est ce qui consomme le plus");
    advice.symbol = QStringLiteral("sun.min");
    advice.strong = true;
    advice.action = BatteryAdvice::DimScreen{from};
    return advice;
}

BatteryAdvice lowPowerAdvice()
{
    BatteryAdvice advice;
    advice.id = QStringLiteral("lowpower");
    advice.title = QStringLiteral("Activer le mode Économie d'énergie");
    advice.detail = QStringLiteral("Réglage du système, sur batterie seulement · le système vous demandera votre mot de passe");
    advice.symbol = QStringLiteral("leaf");
    advice.strong = true;
    advice.action = BatteryAdvice::LowPowerMode{};
    return advice;
}

// An hour without use is required but not enough. An app idle for two hours at 3 % with an energy
// of 2500 qualifies through its energy; at 1500 it would need to block sleep.
bool quits(const AppUsage& row)
{
    return row.kind == AppUsage::Kind::app && !row.isProtected && row.runningApp && row.idleFor
        && *row.idleFor >= BatteryAdvice::idleThreshold && (row.preventsSleep || row.cpu >= 8 || row.energy >= 2000);
}

} // namespace

std::vector<BatteryAdvice> BatteryAdvice::list(const SystemSnapshot& snapshot, const Facts& facts)
{
    if (!snapshot.battery || !snapshot.battery->onBattery)
        return {};
    if (facts.demo)
        return demoList();

    // Pointers, not copies: this runs at every redraw of the screens that count the advice.
    std::vector<const AppUsage*> candidates;
    for (const AppUsage& row : snapshot.apps) {
        if (quits(row))
            candidates.push_back(&row);
    }
    // Highest energy first, processor share on a tie; full ties keep the snapshot's order, so the
    // three kept do not swap between redraws.
    std::stable_sort(candidates.begin(), candidates.end(), [](const AppUsage* a, const AppUsage* b) {
        if (a->energy != b->energy)
            return a->energy > b->energy;
        return a->cpu > b->cpu;
    });
    if (candidates.size() > size_t(maxQuits))
        candidates.resize(maxQuits);

    std::vector<BatteryAdvice> advice;
    for (const AppUsage* row : candidates)
        advice.push_back(quitAdvice(*row));
    const auto& pausable = BackgroundPauser::pausable();
    for (const AppUsage& row : snapshot.apps) {
        // A task already paused is left out whatever its load. At 4 % a pause is proposed; from 10
        // % it is marked strong.
        if (row.kind == AppUsage::Kind::background && pausable.contains(row.name) && row.cpu >= 2
            && !facts.pausedTasks.contains(row.name))
            advice.push_back(pauseAdvice(row.name, row.cpu >= 10));
    }
    // The threshold sits above the target, so a screen just dimmed to 0.5 is not proposed again.
    // Exactly 0.6 gives nothing.
    if (facts.brightness && *facts.brightness > dimAbove)
        advice.push_back(dimAdvice(*facts.brightness));
    if (facts.lowPowerSupported && !facts.lowPowerOn)
        advice.push_back(lowPowerAdvice());
    return advice;
}

std::vector<BatteryAdvice> BatteryAdvice::demoList()
{
    return {pauseAdvice(QStringLiteral("Indexation des fichiers"), false), dimAdvice(0.8f), lowPowerAdvice()};
}
