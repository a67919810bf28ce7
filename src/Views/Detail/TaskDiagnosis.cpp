/*
 * Builds the whole screen content for the file indexing task from its usage, its history and any
 * pause. make sorts the task into paused, not running, active or barely working, then
 * chooseActions picks the buttons and cpuCurve prepares the graph. A pause comes first in the
 * chips and in the actions alike, so the two chains of tests have to keep the same order or the
 * screen would contradict itself. Nothing is remembered between calls; each result follows from
 * the inputs, apart from the wording supplied by the helpers it calls.
 */
#include "Views/Detail/TaskDiagnosis.h"

#include "Stores/BackgroundPauser.h"
#include "Core/Format.h"
#include "Design/Theme.h"
#include "Views/Detail/DetailText.h"

#include <algorithm>

namespace TaskDiagnosis {

namespace {

// Gives 0 for an empty list, where max_element has no element to point to.
double peak(const std::vector<double>& values)
{
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

// The recommended action and the other options: resume a pause, pause while the task works, or
// let it be.
void chooseActions(DetailContent& c, const Inputs& in, bool active, const QString& percentText)
{
    // Both times are formatted only when their value is present; the texts stay empty otherwise,
    // and the branches that use them check for the value first.
    const bool paused = in.pausedUntil.has_value();
    const QString pausedTime = paused ? BackgroundPauser::time(*in.pausedUntil) : QString();
    const QString tonightTime = in.tonight ? BackgroundPauser::time(*in.tonight) : QString();
    // The two options shared by several branches are prepared once, so their wording is the same
    // wherever they appear.
    const DetailOption hour{DetailAction::pauseHour, QStringLiteral("pause"), QStringLiteral("Pause pendant 1 heure"),
                            QStringLiteral("Pendant une visio ou un travail important"), QStringLiteral("Pause 1 h"),
                            false, std::nullopt};
    const DetailOption leave{DetailAction::goBack, QStringLiteral("play"), QStringLiteral("Laisser continuer"),
                             QStringLiteral("Ordinateur au repos, elle finira plus vite"), QStringLiteral("Laisser faire"), false,
                             std::nullopt};
    // Tested before the usage, because a paused task may have none and must still offer to resume.
    // This branch and the next leave the options empty.
    if (paused) {
        c.primary = PrimaryAction{DetailAction::resume, QStringLiteral("Reprendre maintenant"),
                                  QStringLiteral("En pause jusqu'à ") + pausedTime
                                      + QStringLiteral(" · le processeur est libéré, vous pouvez reprendre quand vous voulez"),
                                  false, std::nullopt};
    } else if (!in.usage) {
        // Without a usage there is nothing to pause, so the only button leads back to the screen
        // named by originTitle.
        c.primary = PrimaryAction{DetailAction::goBack, QStringLiteral("Retour à ") + in.originTitle,
                                  QStringLiteral("Cette tâche ne travaille plus en ce moment : rien à faire."), false,
                                  std::nullopt};
    } else if (active && in.tonight) {
        // With a time for tonight the long pause is recommended and the hour becomes an option.
        // The share of processor quoted as freed is simply the current reading.
        c.primary = PrimaryAction{DetailAction::pauseTonight, QStringLiteral("Mettre en pause jusqu'à ce soir"),
                                  QStringLiteral("\u2248 ") + percentText
                                      + QStringLiteral(" du processeur libéré · l'indexation reprendra à ") + tonightTime,
                                  false, std::nullopt};
        c.options = {hour, leave};
    } else if (active) {
        // Without a time for tonight the one-hour pause moves up to be the recommendation, so it
        // is not listed again among the options.
        c.primary = PrimaryAction{DetailAction::pauseHour, QStringLiteral("Mettre en pause pendant 1 heure"),
                                  QStringLiteral("\u2248 ") + percentText
                                      + QStringLiteral(" du processeur libéré · pratique pendant une visio ou un travail important"),
                                  false, std::nullopt};
        c.options = {leave};
    } else {
        // Below the activity threshold the advice is reversed: letting it run is the main action
        // and the pauses become options.
        c.primary = PrimaryAction{DetailAction::goBack, QStringLiteral("Laisser continuer"),
                                  QStringLiteral("L'indexation travaille très peu en ce moment : la mettre en pause ne changerait presque rien."),
                                  false, std::nullopt};
        // The evening pause comes before the hour, so this case has two options, or one when no
        // evening time is given.
        if (in.tonight)
            c.options.push_back(DetailOption{DetailAction::pauseTonight, QStringLiteral("moon"),
                                             QStringLiteral("Pause jusqu'à ce soir"),
                                             QStringLiteral("Reprise à ") + tonightTime + QStringLiteral(", ordinateur au repos"),
                                             QStringLiteral("Mettre en pause"), false,
                                             QStringLiteral("L'indexation reprendra à ") + tonightTime
                                                 + QStringLiteral(", quand vous n'utiliserez plus l'ordinateur.")});
        c.options.push_back(hour);
    }

}

CurveContent cpuCurve(const Inputs& in)
{
    CurveContent curve;
    for (const SystemMonitor::AppPoint& point : in.history)
        curve.values.push_back(point.cpu);
    curve.plain = QStringLiteral("Son processeur,");
    // The caption takes its time span from the machine's newest samples, as many as the task has
    // points, since only the values are taken from the task's own history.
    curve.accent = DetailText::spanLabel(int(in.history.size()), in.machineHistory);
    // One point has no start and end to compare, so the range is set from two points on.
    if (curve.values.size() >= 2)
        curve.range = Format::percent(curve.values.front()) + QStringLiteral(" \u2192 ") + Format::percent(curve.values.back());
    const double largest = peak(curve.values);
    // A quarter of headroom above the peak, but at least 12.5: a peak of 60 gives 75, a peak of 3
    // gives 12.5. The two rules meet at 10.
    curve.maxValue = curve.values.empty() || largest <= 10 ? 12.5 : 1.25 * largest;
    curve.palette = DetailCurvePalette::cpu;
    curve.accessibility = QStringLiteral("Processeur utilisé par l'indexation au fil des dernières mesures");
    // The footer ties the curve to the automatic pause preference and is set whatever the state of
    // the task, even when it is paused or not running.
    curve.footer = CurveContent::Switch{QStringLiteral("Mettre en pause automatiquement"),
                                        QStringLiteral("Dès que l'ordinateur est chargé, Sorvel met l'indexation en pause pendant une heure."),
                                        CurveContent::Preference::autoPause};
    return curve;
}

} // namespace

DetailContent make(const Inputs& in)
{
    // A missing usage counts as 0, so the task can't pass for active unless the threshold itself
    // is 0 or less.
    const double cpu = in.usage ? in.usage->cpu : 0;
    const bool active = cpu >= activeFrom;
    const bool paused = in.pausedUntil.has_value();
    const QString pausedTime = paused ? BackgroundPauser::time(*in.pausedUntil) : QString();

    DetailContent c;
    c.title = in.target.name;
    // The default text covers two cases: no usage at all, or a usage without a note of its own.
    c.chips.leftTop = in.usage && in.usage->systemNote ? *in.usage->systemNote : QStringLiteral("Tâche de fond du système");
    // During a pause the latest reading is not quoted, as it would clash with the message that the
    // processor is free.
    c.chips.leftBottom = paused ? QStringLiteral("Processeur libéré") : Format::percent(cpu) + QStringLiteral(" du processeur");
    if (in.usage)
        c.chips.memory = Format::memory(in.usage->memory) + QStringLiteral(" de mémoire");
    // Same order of tests as in chooseActions: pause, missing usage, activity, rest. Changing one
    // without the other could put a state chip beside a button that doesn't fit it.
    if (paused)
        c.chips.state = StageChips::State{QStringLiteral("En pause jusqu'à ") + pausedTime, Theme::okSoft, Theme::okInk};
    else if (!in.usage)
        c.chips.state = StageChips::State{QStringLiteral("Ne travaille plus"), Theme::okSoft, Theme::okInk};
    else if (active)
        c.chips.state = StageChips::State{QStringLiteral("Travaille en ce moment"), Theme::warnSoft, Theme::warnInk};
    else
        c.chips.state = StageChips::State{QStringLiteral("Travaille très peu"), Theme::okSoft, Theme::okInk};

    const QString tail = QStringLiteral(" C'est utile, mais gourmand sur un ordinateur qui a quelques années. Cette tâche peut attendre un moment où vous n'utilisez pas l'ordinateur.");
    c.explanation = QStringLiteral("Le système lit vos fichiers pour que la recherche les retrouve aussitôt.") + tail;
    // The warm glow is kept for a task that is working now; a paused one gets the calm colour even
    // if its last reading was high.
    c.glow = active && !paused ? StageGlow::warm : StageGlow::lilac;
    c.icon.kind = DetailIcon::Kind::fallback;
    c.icon.symbol = QStringLiteral("magnifyingglass");

    const QString percentText = Format::percent(cpu);
    chooseActions(c, in, active, percentText);

    c.curve = cpuCurve(in);
    // A reference into the curve stored in c, so c.curve must not be replaced while the figures
    // below are being built.
    const std::vector<double>& values = c.curve->values;
    const double largest = peak(values);

    // A pause shows a literal zero in place of the last reading, in line with the chip above. The
    // peak below still comes from the history, so it can be higher than zero during a pause.
    c.figures.emplace_back(QStringLiteral("Processeur"), paused ? QStringLiteral("0") + Format::nbsp + QStringLiteral("%") : percentText);
    if (!values.empty())
        c.figures.emplace_back(QStringLiteral("Pic récent"), Format::percent(largest));
    // The optional rows keep a fixed order between processor and type: peak with at least one
    // point, memory with a usage, resume time with a pause.
    if (in.usage)
        c.figures.emplace_back(QStringLiteral("Mémoire"), Format::memory(in.usage->memory));
    if (paused)
        c.figures.emplace_back(QStringLiteral("Reprise automatique"), pausedTime);
    c.figures.emplace_back(QStringLiteral("Type"), QStringLiteral("Tâche de fond du système"));
    return c;
}

} // namespace TaskDiagnosis
