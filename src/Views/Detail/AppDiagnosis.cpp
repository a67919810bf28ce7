/*
 * Turns one app's readings into everything its detail page says and offers. make runs the chain:
 * measure derives figures and flags from the inputs, recommend picks one recommendation from the
 * flags, and helpers then fill a DetailContent with chips, explanation, actions, curve and
 * figures. The helpers write into the same content and their order matters, since offerTabs and
 * offerSpeed rearrange what recommendAction has set. gone builds the much shorter page of an app
 * that is no longer open. Nothing here carries out an action; the content only names it.
 */
#include "Views/Detail/AppDiagnosis.h"

#include "Core/Format.h"
#include "Design/Theme.h"
#include "System/BrowserTabs.h"
#include "Views/Detail/DetailText.h"

#include <algorithm>

namespace AppDiagnosis {

namespace {

// Limits from which a reading counts as heavy or long. Memory is in bytes, the share is a fraction
// of 1, the processor figure is a percentage and the times are seconds: 1800 is half an hour, 7200
// two hours.
constexpr uint64_t heavyMemory = 1'500'000'000;
constexpr double heavyShare = 0.15;
constexpr double heavyProcessor = 25;
constexpr double longIdleSeconds = 1800;
constexpr double longOpenSeconds = 7200;

QString arrow()
{
    return QStringLiteral(" \u2192 ");
}

QString approx()
{
    return QStringLiteral("\u2248 ");
}

} // namespace

// Decides the wording about tabs only. Whether tabs can be read is a separate question, put to
// BrowserTabs::supported in measure, so an entry added here does not make a browser readable.
const QSet<QString>& browsers()
{
    static const QSet<QString> set = {
        QStringLiteral("com.google.Chrome"),        QStringLiteral("com.apple.Safari"),
        QStringLiteral("org.mozilla.firefox"),      QStringLiteral("com.microsoft.edgemac"),
        QStringLiteral("com.brave.Browser"),        QStringLiteral("company.thebrowser.Browser"),
        QStringLiteral("com.operasoftware.Opera"),  QStringLiteral("com.vivaldi.Vivaldi"),
    };
    return set;
}

Measures measure(const Inputs& in)
{
    const AppUsage& u = in.usage;
    Measures m;
    // A total of 0 is replaced by 1 to keep the division finite.
    const uint64_t total = in.memoryTotal == 0 ? 1 : in.memoryTotal;
    m.share = double(u.memory) / double(total);
    // Either limit is enough. With 8 GB in total the share is reached first, at 1.2 GB; above 10
    // GB the 1.5 GB limit is reached first.
    m.memoryHeavy = u.memory >= heavyMemory || m.share >= heavyShare;
    m.processorHeavy = u.cpu >= heavyProcessor;
    // An unknown idle time counts as 0, so it never makes the app look unused.
    m.idle = u.idleFor.value_or(0);
    m.longIdle = m.idle >= longIdleSeconds;
    // openFor stays empty unless the app is running, its launch date is known and the current time
    // is valid. msecsTo gives milliseconds, hence the division.
    if (u.runningApp && u.runningApp->launchDate && in.now.isValid())
        m.openFor = double(u.runningApp->launchDate->msecsTo(in.now)) / 1000.0;
    // Strictly more than two hours, unlike the other limits, which count when just reached. An
    // unknown opening time is not long.
    m.longOpen = m.openFor && *m.openFor > longOpenSeconds;
    const QString id = u.bundleID.value_or(QString());
    m.browser = browsers().contains(id);
    // A protected app is never tab capable, so make skips offerTabs for it and its page offers no
    // closing of tabs.
    m.tabCapable = BrowserTabs::supported().contains(id) && !u.isProtected;
    // Without permission the count stays empty rather than 0, so that "not known" and "no tabs"
    // remain distinct for the texts.
    if (in.reading && in.reading->permission == BrowserTabs::Permission::granted)
        m.tabCount = qint64(in.reading->tabs.size());
    return m;
}

// The first matching case wins, and protection comes before every measure.
Recommendation recommend(const Measures& m, bool isProtected)
{
    if (isProtected)
        return Recommendation::unprotect;
    // Reopening is advised only when memory is the sole complaint about an app in use for long.
    // With 2 GB, three hours open, 5 % processor and no idle time the answer is quitAndReopen; at
    // 30 % processor, or after half an hour idle, it falls through to quit.
    if (m.memoryHeavy && m.longOpen && !m.processorHeavy && !m.longIdle)
        return Recommendation::quitAndReopen;
    if (m.memoryHeavy || m.processorHeavy || m.longIdle)
        return Recommendation::quit;
    return Recommendation::leaveOpen;
}

namespace {

// The figures every part of the page speaks of, in French.
struct Texts {
    // Formatted once in make, so the chips, explanation, actions and figures all quote the same
    // values. idle is filled even for 0 and is quoted only when longIdle is set.
    QString cpu;
    QString memory;
    QString share;
    QString idle;
};

// The options the page may offer, the recommended one apart.
struct Options {
    // optionsOf fills this by position, so a field moved here must move in its return statement
    // too; several neighbours share a type and a swap would still compile.
    DetailOption relaunch;
    DetailOption quit;
    DetailOption protect;
    DetailOption countTabs;
    DetailOption readTabs;
    DetailOption closeTabs;
    DetailOption memorySaver;
    QString closeWhat;      // the background tabs, as the wordings name them
    uint64_t estimate = 0; // what closing them frees
    bool canRelaunch = false;
};

StageChips chipsOf(const Inputs& in, const Measures& m, const Texts& t)
{
    const AppUsage& u = in.usage;
    StageChips chips;
    // A note about the tabs takes the place of the opening time. Without either, the usage's own
    // status note is shown.
    if (in.tabNote)
        chips.leftTop = *in.tabNote;
    else if (!m.openFor)
        chips.leftTop = u.statusNote();
    else
        chips.leftTop = QStringLiteral("Ouvert depuis ") + DetailText::longDuration(*m.openFor);
    chips.leftBottom = t.cpu + QStringLiteral(" du processeur");
    chips.memory = t.memory + QStringLiteral(" de mémoire");
    // Set apart from the state chip: a protected app using 2 GB shows "Protégée" and still has a
    // warm memory chip.
    chips.memoryWarm = m.memoryHeavy;
    // Only one state is shown, the first that applies. Protection and slowing down therefore hide
    // a heavy reading, and memory hides the processor.
    if (u.isProtected)
        chips.state = StageChips::State{QStringLiteral("Protégée"), Theme::control, Theme::inkTertiary};
    else if (in.slowed)
        chips.state = StageChips::State{QStringLiteral("Mis au ralenti"), Theme::okSoft, Theme::okInk};
    else if (m.memoryHeavy)
        chips.state = StageChips::State{QStringLiteral("Gourmand en mémoire"), Theme::warnSoft, Theme::warnInk};
    else if (m.processorHeavy)
        chips.state = StageChips::State{QStringLiteral("Gourmand en processeur"), Theme::warnSoft, Theme::warnInk};
    else if (m.longIdle)
        chips.state = StageChips::State{QStringLiteral("Inutilisé depuis ") + t.idle, Theme::control, Theme::inkTertiary};
    else
        chips.state = StageChips::State{QStringLiteral("Raisonnable"), Theme::okSoft, Theme::okInk};
    return chips;
}

// Picks the text and glow from the measures alone, in the order memory, processor, idleness.
// Protection and slowing down play no part, so the explanation can call an app heavy while the
// chip says something else.
void explain(DetailContent& c, const Inputs& in, const Measures& m, const Texts& t)
{
    const QString& name = in.usage.name;
    // An unknown count or a single tab uses the wording without a number, as the other one has a
    // plural "onglets".
    const bool manyTabs = m.tabCount && *m.tabCount >= 2;
    if (m.browser && m.memoryHeavy && !manyTabs) {
        c.explanation = QStringLiteral("Chaque onglet ouvert garde sa page en mémoire. Avec ") + t.memory
                        + QStringLiteral(", ") + name + QStringLiteral(" occupe à lui seul ") + t.share
                        + QStringLiteral(" de la mémoire de votre ordinateur : les autres apps doivent attendre leur tour, d'où les ralentissements.");
        c.glow = StageGlow::warm;
    } else if (m.browser && m.memoryHeavy) {
        // Reached only when manyTabs is true, so tabCount holds a value here.
        c.explanation = QStringLiteral("Chaque onglet garde sa page en mémoire. Avec ") + QString::number(*m.tabCount)
                        + QStringLiteral(" onglets, ") + name + QStringLiteral(" occupe ") + t.share
                        + QStringLiteral(" de la mémoire de votre ordinateur : les autres apps attendent leur tour.");
        c.glow = StageGlow::warm;
    } else if (m.memoryHeavy) {
        c.explanation = name + QStringLiteral(" occupe ") + t.memory + QStringLiteral(", soit ") + t.share
                        + QStringLiteral(" de la mémoire de votre ordinateur. Quand la mémoire manque, le système doit jongler entre les apps, et tout ralentit.");
        c.glow = StageGlow::warm;
    } else if (m.processorHeavy) {
        c.explanation = name + QStringLiteral(" utilise ") + t.cpu
                        + QStringLiteral(" du processeur en ce moment. Il en reste moins pour les autres apps, et l'ordinateur peut chauffer.");
        c.glow = StageGlow::warm;
    } else if (m.longIdle) {
        c.explanation = name + QStringLiteral(" est ouvert mais inutilisé depuis ") + t.idle
                        + QStringLiteral(". Il garde pourtant ") + t.memory + QStringLiteral(" de mémoire.");
        c.glow = StageGlow::cool;
    } else {
        c.explanation = name + QStringLiteral(" utilise peu de ressources en ce moment. Rien d'urgent : vous pouvez le laisser ouvert.");
        c.glow = StageGlow::cool;
    }
}

// Builds every option whether or not it will be offered; recommendAction and offerTabs choose
// among them. This keeps the wordings in one place and lets an action move between main button and
// option.
Options optionsOf(const Inputs& in, const Measures& m, const Texts& t)
{
    const AppUsage& u = in.usage;
    const QString& name = u.name;
    const qint64 b = in.backgroundTabs;
    // Reopening needs the path of the app's bundle. Without it the relaunch option is still
    // listed, but disabled.
    const bool canRelaunch = u.runningApp && !u.runningApp->bundlePath.isEmpty();
    // With b = 0 this text makes little sense, but offerTabs uses it only from one background tab
    // up.
    const QString what = b == 1 ? QStringLiteral("l'onglet en arrière-plan")
                                : QStringLiteral("les ") + QString::number(b) + QStringLiteral(" onglets en arrière-plan");
    // The total handed over is the known tab count, else the number of background tabs, and at
    // least 1: b = 0 with no count gives 1.
    const uint64_t estimate = BrowserTabsStore::estimate(u.memory, b, std::max<qint64>(1, m.tabCount.value_or(b)));

    DetailOption relaunch{DetailAction::relaunch, QStringLiteral("arrow.triangle.2.circlepath"),
                          QStringLiteral("Quitter et rouvrir ") + name,
                          QStringLiteral("Vide la mémoire accumulée")
                              + (m.browser ? QStringLiteral(" · onglets rouverts selon ses réglages") : QString()),
                          QStringLiteral("Relancer"), in.working || !canRelaunch,
                          QStringLiteral("Quitte ") + name
                              + QStringLiteral(" normalement puis le rouvre. Selon ses réglages, il peut rouvrir vos fenêtres")
                              + (m.browser ? QStringLiteral(" et vos onglets") : QString()) + QStringLiteral(".")};
    DetailOption quit{DetailAction::quit, QStringLiteral("power"), QStringLiteral("Quitter ") + name,
                      t.memory + QStringLiteral(" · ")
                          + (m.longIdle ? QStringLiteral("inutilisé depuis ") + t.idle
                                        : QStringLiteral("si vous n'en avez plus besoin")),
                      QStringLiteral("Quitter"), in.working,
                      QStringLiteral("Il vous demandera d'enregistrer vos documents si besoin. Vous pourrez le rouvrir depuis l'Historique.")};
    // Protecting stays available while a quit or relaunch is under way, unlike the two options
    // above.
    DetailOption protect{DetailAction::protect, QStringLiteral("hand.raised"), QStringLiteral("Ne plus me le proposer"),
                         QStringLiteral("Ajoute ") + name + QStringLiteral(" aux apps protégées"),
                         QStringLiteral("Protéger"), false,
                         QStringLiteral("Sorvel ne proposera plus de quitter ") + name
                             + QStringLiteral(". Modifiable dans les Réglages.")};
    const DetailOption countTabs{DetailAction::countTabs, QStringLiteral("square.stack"),
                                 QStringLiteral("Compter les onglets de ") + name,
                                 QStringLiteral("Le système vous demandera votre accord · seules leurs adresses sont lues"),
                                 QStringLiteral("Autoriser"), in.tabsBusy,
                                 QStringLiteral("Sorvel lit l'adresse et le titre des onglets, jamais leur contenu.")};
    const DetailOption readTabs{DetailAction::readTabs, QStringLiteral("square.stack"),
                                QStringLiteral("Lire les onglets de ") + name,
                                QStringLiteral("Autorisation refusée · modifiable dans Paramètres"),
                                QStringLiteral("Réglages"), false, std::nullopt};
    // Disabled by tabsBusy, not by working: work on the tabs and work on the app itself are
    // tracked apart.
    const DetailOption closeTabs{DetailAction::closeTabs, QStringLiteral("square.stack"), QStringLiteral("Fermer ") + what,
                                 approx() + Format::memory(estimate) + QStringLiteral(" · leur liste est gardée"),
                                 QStringLiteral("Fermer"), in.tabsBusy,
                                 QStringLiteral("L'onglet affiché de chaque fenêtre reste ouvert.")};
    const DetailOption memorySaver{DetailAction::memorySaver, QStringLiteral("leaf"),
                                   QStringLiteral("Économiseur de mémoire"),
                                   name + QStringLiteral(" met en veille les onglets inutilisés, sans les fermer"),
                                   QStringLiteral("Ouvrir"), false, std::nullopt};
    return {relaunch, quit, protect, countTabs, readTabs, closeTabs, memorySaver, what, estimate, canRelaunch};
}

// Sets the main action and replaces the option list, so it must run before offerTabs and
// offerSpeed, which insert into that list. The action chosen as primary is left out of the
// options. For a protected app the list stays empty.
void recommendAction(DetailContent& c, const Inputs& in, const Measures& m, const Texts& t, const Options& o,
                     Recommendation rec)
{
    const QString& name = in.usage.name;
    switch (rec) {
    case Recommendation::unprotect:
        c.primary = PrimaryAction{DetailAction::unprotect, QStringLiteral("Retirer la protection"),
                                  QStringLiteral("Vous avez demandé à Sorvel de ne jamais proposer de quitter ") + name
                                      + QStringLiteral("."),
                                  false, std::nullopt};
        break;
    case Recommendation::quit:
        c.primary = PrimaryAction{DetailAction::quit, QStringLiteral("Quitter ") + name,
                                  m.longIdle ? QStringLiteral("Inutilisé depuis ") + t.idle
                                                   + QStringLiteral(" · vous pourrez le rouvrir depuis l'Historique")
                                             : approx() + t.memory
                                                   + QStringLiteral(" libérés · il vous demandera d'enregistrer vos documents si besoin"),
                                  in.working, std::nullopt};
        c.options = {o.relaunch, o.protect};
        break;
    case Recommendation::quitAndReopen:
        c.primary = PrimaryAction{DetailAction::relaunch, QStringLiteral("Quitter et rouvrir ") + name,
                                  QStringLiteral("Vide la mémoire accumulée au fil des heures · selon ses réglages, il rouvre vos fenêtres")
                                      + (m.browser ? QStringLiteral(" et vos onglets") : QString()),
                                  in.working || !o.canRelaunch, std::nullopt};
        c.options = {o.quit, o.protect};
        break;
    case Recommendation::leaveOpen:
        c.primary = PrimaryAction{DetailAction::goBack, QStringLiteral("Laisser ") + name + QStringLiteral(" ouvert"),
                                  QStringLiteral("Rien d'urgent : Sorvel continue de veiller."), false, std::nullopt};
        // Protection is offered as the link below instead of as an option, since nothing is wrong
        // with the app.
        c.options = {o.relaunch, o.quit};
        c.link = DetailContent::Link{QStringLiteral("Ne plus me proposer de quitter ") + name,
                                     QStringLiteral("Ajoute ") + name
                                         + QStringLiteral(" aux apps protégées. Modifiable dans les Réglages.")};
        break;
    }
}

// What a readable browser adds: asking for its tabs, or closing the background ones.
void offerTabs(DetailContent& c, const Inputs& in, const Options& o, Recommendation rec)
{
    const AppUsage& u = in.usage;
    const QString id = u.bundleID.value_or(QString());
    const qint64 b = in.backgroundTabs;
    using Permission = BrowserTabs::Permission;
    // No reading counts as not asked yet.
    const Permission permission = in.reading ? in.reading->permission : Permission::notDetermined;
    // An unavailable reading is handled like one never asked for: the page offers to count the
    // tabs.
    if (permission == Permission::notDetermined || permission == Permission::unavailable) {
        c.options.insert(c.options.begin(), o.countTabs);
    } else if (permission == Permission::denied) {
        c.options.insert(c.options.begin(), o.readTabs);
    } else if (b >= 1 && (rec == Recommendation::quit || rec == Recommendation::quitAndReopen)) {
        // Closing tabs takes over as main action and the former one becomes the first option. For
        // quit, the list goes from relaunch, protect to quit, relaunch.
        c.options.insert(c.options.begin(), rec == Recommendation::quit ? o.quit : o.relaunch);
        // The protect option is found by its title, so this string must stay equal to the one in
        // optionsOf, or the option would remain in the list.
        std::erase_if(c.options, [](const DetailOption& option) { return option.title == QStringLiteral("Ne plus me le proposer"); });
        c.primary = PrimaryAction{DetailAction::closeTabs, QStringLiteral("Fermer ") + o.closeWhat,
                                  approx() + Format::memory(o.estimate)
                                      + QStringLiteral(" libérés · Sorvel garde leur liste pour les rouvrir plus tard"),
                                  in.tabsBusy,
                                  QStringLiteral("L'onglet affiché de chaque fenêtre reste ouvert. Ce que vous avez tapé sans l'envoyer dans les autres sera perdu.")};
    } else if (b >= 1) {
        // Here the advice is to leave the app open, as protected apps never get this far. Closing
        // tabs is then a mere option and the main action stays.
        c.options.insert(c.options.begin(), o.closeTabs);
    }
    // Added last, after the options that act on the app or its tabs, and for Chrome alone among
    // the Chromium browsers.
    if (BrowserTabsStore::isChromium(u.bundleID) && id == QStringLiteral("com.google.Chrome")
        && permission == Permission::granted)
        c.options.push_back(o.memorySaver);
}

void offerSpeed(DetailContent& c, const Inputs& in)
{
    const QString& name = in.usage.name;
    QString reason;
    // Needs a set in.slowed, which make checks before calling.
    switch (*in.slowed) {
    case AppThrottler::Reason::slowdown: reason = QStringLiteral("le temps que l'ordinateur se libère"); break;
    case AppThrottler::Reason::videoCall: reason = QStringLiteral("pendant votre visio"); break;
    case AppThrottler::Reason::heat: reason = QStringLiteral("pour aider l'ordinateur à refroidir"); break;
    }
    // Runs after offerTabs, so restoring the speed ends up at the top of the list.
    c.options.insert(c.options.begin(),
                     DetailOption{DetailAction::restoreSpeed, QStringLiteral("tortoise"),
                                  QStringLiteral("Rendre sa vitesse à ") + name,
                                  QStringLiteral("Mis au ralenti ") + reason
                                      + QStringLiteral(" · il la retrouve dès que vous y revenez"),
                                  QStringLiteral("Rétablir"), false,
                                  QStringLiteral("Sorvel l'a mis en priorité basse : il n'utilise le processeur que quand vos autres apps n'en ont pas besoin. Rien n'a été fermé.")});
}

CurveContent memoryCurve(const Inputs& in)
{
    const QString& name = in.usage.name;
    CurveContent curve;
    for (const SystemMonitor::AppPoint& point : in.history)
        curve.values.push_back(double(point.memory));
    curve.plain = QStringLiteral("Sa mémoire,");
    curve.accent = DetailText::spanLabel(int(in.history.size()), in.machineHistory);
    // A range needs two readings. With fewer it is left unset, as start and end would be the same
    // point.
    if (curve.values.size() >= 2)
        curve.range = Format::memory(in.history.front().memory) + arrow() + Format::memory(in.history.back().memory);
    const double largest = curve.values.empty() ? 0 : *std::max_element(curve.values.begin(), curve.values.end());
    // Leaves a quarter of headroom above the highest point: a peak of 2 GB gives a scale of 2.5
    // GB. Empty or near-zero data gets 1.25, so the scale is never 0.
    curve.maxValue = largest <= 1 ? 1.25 : 1.25 * largest;
    curve.palette = DetailCurvePalette::memory;
    curve.accessibility = QStringLiteral("Mémoire utilisée par ") + name + QStringLiteral(" au fil des dernières mesures");
    curve.footer = CurveContent::Switch{QStringLiteral("Me prévenir quand une app ralentit l'ordinateur"),
                                        QStringLiteral("Une notification discrète, rien de plus."),
                                        CurveContent::Preference::alerts};
    return curve;
}

// The entries keep the order in which they are added. Those that depend on unknown data, such as
// the tab count, are left out instead of shown as zero.
DetailContent::Figures figuresOf(const Inputs& in, const Measures& m, const Texts& t)
{
    DetailContent::Figures figures;
    figures.emplace_back(QStringLiteral("Mémoire"), t.memory);
    figures.emplace_back(QStringLiteral("Part de la mémoire de l'ordinateur"), t.share);
    figures.emplace_back(QStringLiteral("Processeur"), t.cpu);
    if (!in.history.empty()) {
        // Starts from the first reading, which the check above guarantees. The peak covers the
        // history only, so the current processor figure can be higher.
        double peak = in.history.front().cpu;
        for (const SystemMonitor::AppPoint& point : in.history)
            peak = std::max(peak, point.cpu);
        figures.emplace_back(QStringLiteral("Pic récent du processeur"), Format::percent(peak));
    }
    if (m.tabCount)
        figures.emplace_back(QStringLiteral("Onglets ouverts"), QString::number(*m.tabCount));
    if (m.openFor)
        figures.emplace_back(QStringLiteral("Ouvert depuis"), DetailText::longDuration(*m.openFor));
    return figures;
}

} // namespace

DetailContent make(const Inputs& in)
{
    const AppUsage& u = in.usage;
    const Measures m = measure(in);
    // The share is a fraction and the formatter takes a percentage: 0.12 is passed as 12.
    const Texts t{Format::percent(u.cpu), Format::memory(u.memory), Format::percent(m.share * 100),
                  Format::duration(m.idle)};

    DetailContent c;
    c.title = u.name;
    c.icon.kind = DetailIcon::Kind::app;
    c.icon.icon = u.icon;
    c.icon.placeholder = u.kind == AppUsage::Kind::app ? AppIconView::Placeholder::app : AppIconView::Placeholder::service;
    c.chips = chipsOf(in, m, t);
    explain(c, in, m, t);
    const Options options = optionsOf(in, m, t);
    // Taken once and passed on, so that offerTabs knows which action recommendAction made primary
    // and can move it.
    const Recommendation rec = recommend(m, u.isProtected);
    recommendAction(c, in, m, t, options, rec);
    if (m.tabCapable)
        offerTabs(c, in, options, rec);
    if (in.slowed)
        offerSpeed(c, in);
    c.curve = memoryCurve(in);
    c.figures = figuresOf(in, m, t);
    return c;
}

// Takes only a name, origin and image because a closed app has no usage to measure. Options, curve
// and figures keep their defaults, and going back is the one action set.
DetailContent gone(const QString& name, const QString& originTitle, const QIcon& image)
{
    DetailContent c;
    c.title = name;
    c.explanation = name + QStringLiteral(" n'est plus ouvert. La mémoire qu'il utilisait est de nouveau disponible pour les autres apps.");
    c.glow = StageGlow::cool;
    c.chips.state = StageChips::State{QStringLiteral("Fermé"), Theme::okSoft, Theme::okInk};
    c.primary = PrimaryAction{DetailAction::goBack, QStringLiteral("Retour à ") + originTitle,
                              QStringLiteral("Rien d'autre à faire : Sorvel continue de veiller."), false, std::nullopt};
    c.icon.kind = DetailIcon::Kind::fallback;
    c.icon.icon = image;
    c.icon.symbol = QStringLiteral("app.dashed");
    return c;
}

} // namespace AppDiagnosis
