/*
 * Composes the screen content for a part of the system as plain data, without touching any widget.
 * info picks an explanation and a list of advice by the item's name, and make adds chips, icon,
 * curve and figures from the readings. Usage may be absent, in which case the parts that depend on
 * it are left out or replaced, while the explanation, the advice and the curve remain. No primary
 * action or option is set here. The only lasting state is the constant advice tables.
 */
#include "Views/Detail/SystemItemModel.h"

#include "Core/Format.h"
#include "Design/Theme.h"
#include "Views/Detail/DetailText.h"

#include <algorithm>

namespace SystemItemModel {

namespace {

using Advice = DetailContent::Advice;

// This table and the ones below are built on first use and then kept, so returning a reference is
// valid; info copies the list into its result.
const std::vector<Advice>& indexerAdvice()
{
    static const std::vector<Advice> advice = {
        {QStringLiteral("Patienter"), QStringLiteral("L'indexation se termine généralement d'elle-même.")},
        {QStringLiteral("Laisser l'ordinateur allumé et branché"),
         QStringLiteral("L'indexation avance plus vite quand vous n'utilisez pas l'ordinateur.")},
        {QStringLiteral("Redémarrer si cela dure plus de 2 jours"),
         QStringLiteral("Un redémarrage relance souvent l'indexation proprement.")},
    };
    return advice;
}

const std::vector<Advice>& syncAdvice()
{
    static const std::vector<Advice> advice = {
        {QStringLiteral("Patienter"), QStringLiteral("La synchronisation s'arrête quand tout est à jour.")},
        {QStringLiteral("Rester connecté à internet"), QStringLiteral("Une connexion stable lui permet de finir plus vite.")},
        {QStringLiteral("Redémarrer si cela dure plus d'un jour"),
         QStringLiteral("Un redémarrage débloque souvent une synchronisation figée.")},
    };
    return advice;
}

const std::vector<Advice>& desktopAdvice()
{
    static const std::vector<Advice> advice = {
        {QStringLiteral("Fermer les fenêtres inutiles"), QStringLiteral("Chaque fenêtre ouverte garde un peu de mémoire.")},
        {QStringLiteral("Fermer la session si cela dure"),
         QStringLiteral("Se déconnecter puis se reconnecter relance le bureau proprement.")},
    };
    return advice;
}

const std::vector<Advice>& genericAdvice()
{
    static const std::vector<Advice> advice = {
        {QStringLiteral("Patienter"), QStringLiteral("Ce genre de tâche se calme généralement d'elle-même.")},
        {QStringLiteral("Redémarrer si cela dure"), QStringLiteral("Un redémarrage remet souvent les choses en ordre.")},
    };
    return advice;
}

} // namespace

Info info(const QString& name)
{
    // Keyed on the names the system gives its parts: the file indexers, the sync services, the desktop.
    const QString key = name.toLower();
    // The first match wins, so a name containing both this word and the next one is treated as an
    // indexer. Matching ignores case and accepts the word anywhere in the name.
    if (key.contains(QStringLiteral("indexation")))
        return {QStringLiteral("L'indexation des fichiers fait partie du bureau. Elle range vos fichiers pour que la recherche les retrouve aussitôt. Elle travaille surtout après une mise à jour ou l'ajout de nombreux fichiers."),
                indexerAdvice()};
    if (key.contains(QStringLiteral("synchronisation")))
        return {QStringLiteral("Cette tâche garde vos fichiers et vos données à jour avec vos comptes en ligne. Elle travaille plus après l'ajout de nombreux fichiers ou sur une connexion lente."),
                syncAdvice()};
    // Here the whole name has to match: a longer name that merely contains this word falls through
    // to the general entry.
    if (key == QStringLiteral("bureau"))
        return {QStringLiteral("Le bureau affiche vos fenêtres, ses barres et le lanceur d'applications. Il fait partie du système et se relance tout seul s'il s'arrête."),
                desktopAdvice()};
    // The fallback puts the name into the sentence as it was given, not the lowercase key.
    return {name + QStringLiteral(" fait partie du système. Il fonctionne en arrière-plan pour que votre ordinateur marche normalement."),
            genericAdvice()};
}

DetailContent make(const Inputs& in)
{
    const QString& name = in.target.name;
    // A local copy and not const, so that its advice can be moved out below.
    Info entry = info(name);
    DetailContent c;
    c.title = name;
    c.explanation = entry.explanation;
    c.advice = std::move(entry.advice);
    c.glow = StageGlow::lilac;
    c.notice = QStringLiteral("Sorvel n'y touche pas : arrêter un élément du système peut rendre le système instable.");
    // The usage supplies the status note while there is one; otherwise a fixed text keeps this
    // chip filled.
    c.chips.leftTop = in.usage ? in.usage->statusNote() : QStringLiteral("Fait partie du système");
    if (in.usage) {
        c.chips.leftBottom = Format::percent(in.usage->cpu) + QStringLiteral(" du processeur");
        c.chips.memory = Format::memory(in.usage->memory) + QStringLiteral(" de mémoire");
    }
    c.chips.state = StageChips::State{QStringLiteral("Système · à laisser"), Theme::chipFill, Theme::inkTertiary};
    // The real icon comes with the usage, so an item without one gets a symbol instead.
    if (in.usage) {
        c.icon.kind = DetailIcon::Kind::app;
        c.icon.icon = in.usage->icon;
        c.icon.placeholder = AppIconView::Placeholder::service;
    } else {
        c.icon.kind = DetailIcon::Kind::fallback;
        c.icon.symbol = QStringLiteral("gearshape.2");
    }

    CurveContent curve;
    for (const SystemMonitor::AppPoint& point : in.history)
        curve.values.push_back(point.cpu);
    curve.plain = QStringLiteral("Son activité,");
    // The points carry the values, but the time span is read from the machine's history: the
    // caption covers as many of its newest samples as the item has points. With fewer than two
    // points it falls back to a general wording.
    curve.accent = DetailText::spanLabel(int(in.history.size()), in.machineHistory);
    // A change from first to last value needs two points; with fewer the range stays unset.
    if (curve.values.size() >= 2)
        curve.range = Format::percent(curve.values.front()) + QStringLiteral(" \u2192 ") + Format::percent(curve.values.back());
    // max_element returns the end iterator for an empty list, which must not be dereferenced,
    // hence the test.
    const double largest = curve.values.empty() ? 0 : *std::max_element(curve.values.begin(), curve.values.end());
    // The scale leaves a quarter of headroom above the peak, with a floor of 12.5 so that small
    // values don't look dramatic. A peak of 40 gives 50; a peak of 4 gives 12.5. At 10 both rules
    // give 12.5, so the scale does not jump there.
    curve.maxValue = curve.values.empty() || largest <= 10 ? 12.5 : 1.25 * largest;
    curve.palette = DetailCurvePalette::cpu;
    curve.accessibility = QStringLiteral("Processeur utilisé par ") + name + QStringLiteral(" au fil des dernières mesures");
    // Copied and not moved, because the figures below still read curve.values.
    c.curve = curve;

    if (in.usage) {
        c.figures.emplace_back(QStringLiteral("Processeur"), Format::percent(in.usage->cpu));
        // The peak row needs both a current usage and at least one point. An item that no longer
        // has a usage shows its curve but no peak.
        if (!curve.values.empty())
            c.figures.emplace_back(QStringLiteral("Pic récent"), Format::percent(largest));
        c.figures.emplace_back(QStringLiteral("Mémoire"), Format::memory(in.usage->memory));
    }
    // Added outside the test, so the card has at least this row.
    c.figures.emplace_back(QStringLiteral("Type"), QStringLiteral("Élément du système"));
    return c;
}

} // namespace SystemItemModel
