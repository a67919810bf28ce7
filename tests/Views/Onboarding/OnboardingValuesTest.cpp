/*
 * Checks the text, numbers and colours of the first-run window by calling static functions with
 * hand-made values, so no view, model or timer is built here. The tests are mostly tables: a row
 * holds an input and the results expected for it, and a loop compares them under a trace naming
 * the row. Snapshots come from one helper that puts a chosen amount of freeable memory behind a
 * chosen number of suggestions. The icon picker gets its running apps and its file check as
 * arguments, so its result does not depend on the machine running the test.
 */
#include "Core/Format.h"
#include "Design/MiniLights.h"
#include "Design/MiniRing.h"
#include "Design/Theme.h"
#include "Design/TrafficLights.h"
#include "System/InstalledAppIcons.h"
#include "System/MachineInfo.h"
#include "Views/Onboarding/AnalysisIllustration.h"
#include "Views/Onboarding/AnalysisLine.h"
#include "Views/Onboarding/FindingRow.h"
#include "Views/Onboarding/OnboardingView.h"
#include "Views/Onboarding/PreviewCard.h"
#include "Views/Onboarding/SettingsPreview.h"
#include "Views/Onboarding/WelcomeIllustration.h"

#include <gtest/gtest.h>

namespace {

using Step = OnboardingModel::Step;
using Phase = OnboardingModel::GuidePhase;
// Expected strings are joined with this character because a plain space looks the same in a
// failure message but does not compare equal.
const QString nb = Format::nbsp;

// The button labels depend on both step and guide phase, the page on the step alone. The
// permissions row passes a done phase and still expects its own label, so a finished guide must
// not change that step's button.
TEST(OnboardingValuesTest, EachStepHasItsButtonsAndPage)
{
    struct Case {
        Step step;
        Phase phase;
        OnboardingView::Primary primary;
        QString secondary;
        int page;
    };
    // The guide's label changes at done and not at waiting, which is why it has three rows. Six
    // steps share four pages: guide stays on page 2 with permissions, and summary on page 3 with
    // analyzing. An empty secondary label means the step offers no second button.
    const Case cases[] = {
        {Step::welcome, Phase::idle, {"Commencer", true}, "", 0},
        {Step::how, Phase::idle, {"Continuer", true}, "Retour", 1},
        {Step::permissions, Phase::done, {"Lancer le premier bilan", true}, "Plus tard", 2},
        {Step::guide, Phase::idle, {"Ouvrir Paramètres", true}, "Plus tard", 2},
        {Step::guide, Phase::waiting, {"Ouvrir Paramètres", true}, "Plus tard", 2},
        {Step::guide, Phase::done, {"Continuer", true}, "Plus tard", 2},
        {Step::analyzing, Phase::idle, {"Patientez…", false}, "", 3},
        {Step::summary, Phase::idle, {"Ouvrir Sorvel", true}, "", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.step));
        EXPECT_EQ(OnboardingView::primary(c.step, c.phase), c.primary);
        EXPECT_EQ(OnboardingView::secondaryLabel(c.step), c.secondary);
        EXPECT_EQ(OnboardingView::pageIndex(c.step), c.page);
    }
    // The title breaks at a QChar::LineSeparator, which does not compare equal to a newline, so
    // the expected text has to use the same character.
    EXPECT_EQ(OnboardingView::title(Step::welcome).plainText(),
              QStringLiteral("Redonnez du souffle") + QChar::LineSeparator + QStringLiteral("à votre ordinateur"));
    EXPECT_EQ(OnboardingView::titleAccent(Step::summary), "prêt");
    EXPECT_EQ(OnboardingView::titleAccent(Step::analyzing), "en cours");
}

// Follows the machine's name into the sentence. The bracketed part of the full name gives way to
// the year, and the spaces become non-breaking so that the name stays on one line: "MacBook Pro
// (14-inch, 2021)" with year 2021 gives "MacBook Pro (2021)".
TEST(OnboardingValuesTest, TheSummarySentenceCountsInWordsOnTheMachinesUnbrokenName)
{
    MachineInfo mac;
    mac.fullName = QStringLiteral("MacBook Pro (14-inch, 2021)");
    mac.year = QStringLiteral("2021");
    const QString name = OnboardingView::macName(mac);
    EXPECT_EQ(name, "MacBook" + nb + "Pro" + nb + "(2021)");
    // With no year the brackets go altogether, instead of falling back to the "14-inch, 2021" of
    // the full name.
    mac.year.reset();
    EXPECT_EQ(OnboardingView::macName(mac), "MacBook" + nb + "Pro");
    mac.fullName = QStringLiteral("Ordinateur de bureau");
    EXPECT_EQ(OnboardingView::macName(mac), "ordinateur" + nb + "de" + nb + "bureau") << "a kind, not a name";
    mac.fullName = QStringLiteral("Ordinateur");
    EXPECT_EQ(OnboardingView::macName(mac), "ordinateur");
    // An empty name gives the generic word, so the sentence still has a noun after "votre".
    mac.fullName.clear();
    EXPECT_EQ(OnboardingView::macName(mac), "ordinateur");

    // A one-letter name keeps these sentences independent of how macName builds its result.
    const QString m = QStringLiteral("X");
    EXPECT_EQ(OnboardingView::summaryText(0, m), "Tout va bien pour l'instant sur votre X. Sorvel continue de veiller.");
    EXPECT_EQ(OnboardingView::summaryText(1, m), "Un point peut être amélioré tout de suite sur votre X.");
    EXPECT_EQ(OnboardingView::summaryText(2, m), "Deux points peuvent être améliorés tout de suite sur votre X.");
    EXPECT_EQ(OnboardingView::summaryText(3, m), "Trois points peuvent être améliorés tout de suite sur votre X.");
    EXPECT_EQ(OnboardingView::summaryText(4, m), "Quatre points peuvent être améliorés tout de suite sur votre X.");
    // The number words stop at four: a count of five gives the same sentence as four, while zero
    // and one have wordings of their own.
    EXPECT_EQ(OnboardingView::summaryText(5, m), "Quatre points peuvent être améliorés tout de suite sur votre X.");
}

// Builds a snapshot whose first suggestion holds the whole freeable amount and the others 0, so
// their sum equals the argument however many there are. With 0 suggestions the freeable argument
// is not stored anywhere.
SystemSnapshot snapshot(MachineState state, int suggestions, uint64_t used, uint64_t total, uint64_t freeable)
{
    SystemSnapshot s;
    s.state = state;
    s.memoryUsed = used;
    s.memoryTotal = total;
    for (int i = 0; i < suggestions; ++i) {
        AppUsage app;
        app.name = QStringLiteral("App %1").arg(i);
        app.memory = i == 0 ? freeable : 0;
        app.runningApp = RunningApplication{};
        s.suggestions.push_back(app);
    }
    return s;
}

// Reads one snapshot through the card's four functions and the chip's one, so a change in how they
// treat a missing reading or an empty list of suggestions shows up in the same row.
TEST(OnboardingValuesTest, TheWelcomeCardAndChipReadTheSnapshot)
{
    const uint64_t gib = 1ULL << 30;
    struct Case {
        const char* name;
        std::optional<SystemSnapshot> s;
        double fraction;
        QString label;
        QString headline;
        QString detail;
        QString chip;
    };
    // Fractions are used over total: 4 of 16 GiB gives 0.25 and 12 of 16 gives 0.75. A total of 0
    // must give 0 and not a division by zero, while the label still shows the used amount. A
    // loaded machine without suggestions keeps its loaded headline, but the chip returns to the
    // text it shows when there is nothing to free. The 900 << 20 row stays below 1 GiB, so its
    // amount is written in Mo.
    const Case cases[] = {
        {"none", std::nullopt, 0, "…", "Votre ordinateur", "Première mesure en cours…", "Sorvel veille"},
        {"fluid", snapshot(MachineState::fluid, 0, 4 * gib, 16 * gib, 0), 0.25, "4,0" + nb + "Go", "Votre ordinateur est fluide",
         "Rien ne le ralentit en ce moment", "Sorvel veille"},
        {"loaded 0", snapshot(MachineState::loaded, 0, 12 * gib, 16 * gib, 0), 0.75, "12,0" + nb + "Go", "Votre ordinateur est chargé",
         "Très sollicité en ce moment", "Sorvel veille"},
        {"loaded 1", snapshot(MachineState::loaded, 1, 12 * gib, 16 * gib, 2 * gib), 0.75, "12,0" + nb + "Go",
         "Votre ordinateur est chargé", "Une app pèse sur la mémoire", "≈" + nb + "2,0" + nb + "Go à libérer"},
        {"loaded 3", snapshot(MachineState::loaded, 3, 12 * gib, 16 * gib, 900ULL << 20), 0.75, "12,0" + nb + "Go",
         "Votre ordinateur est chargé", "3 apps pèsent sur la mémoire", "≈" + nb + "900" + nb + "Mo à libérer"},
        {"total 0", snapshot(MachineState::fluid, 0, 4 * gib, 0, 0), 0, "4,0" + nb + "Go", "Votre ordinateur est fluide",
         "Rien ne le ralentit en ce moment", "Sorvel veille"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(PreviewCard::memoryFraction(c.s), c.fraction);
        EXPECT_EQ(PreviewCard::memoryLabel(c.s), c.label);
        EXPECT_EQ(PreviewCard::headline(c.s), c.headline);
        EXPECT_EQ(PreviewCard::detail(c.s), c.detail);
        EXPECT_EQ(WelcomeIllustration::chipText(c.s), c.chip);
    }
    // The arc is held between 0.02 and 1: an empty reading still leaves a visible sliver, and a
    // fraction above 1 does not wrap past the full circle.
    EXPECT_DOUBLE_EQ(MiniRing::arc(0), 0.02);
    EXPECT_DOUBLE_EQ(MiniRing::arc(0.5), 0.5);
    EXPECT_DOUBLE_EQ(MiniRing::arc(1.5), 1);
    EXPECT_EQ(MiniLights::colors(), (QList<QColor>{TrafficLights::closeColor, TrafficLights::minimizeColor,
                                                   TrafficLights::fullScreenColor}));
}

TEST(OnboardingValuesTest, ThePercentageAndTheLinesFollowTheAnalysis)
{
    struct Case {
        double progress;
        QString percent;
        QString label;
    };
    // Percentages round to the nearest whole number: 0.125 is 12.5 and shows 13, 0.004 shows 0. At
    // 0.996 the figure already reads 100 while the label is still "analysé", because the label
    // changes at a progress of 1 and not at the rounded figure.
    const Case cases[] = {{0, "0" + nb + "%", "analysé"},
                          {0.125, "13" + nb + "%", "analysé"},
                          {0.004, "0" + nb + "%", "analysé"},
                          {0.996, "100" + nb + "%", "analysé"},
                          {1, "100" + nb + "%", "terminé"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.progress);
        EXPECT_EQ(AnalysisIllustration::percentText(c.progress), c.percent);
        EXPECT_EQ(AnalysisIllustration::progressLabel(c.progress), c.label);
    }
    using State = OnboardingModel::StepState;
    EXPECT_EQ(AnalysisLine::look(State::pending).status, "En attente");
    EXPECT_EQ(AnalysisLine::look(State::running).status, "En cours…");
    EXPECT_EQ(AnalysisLine::look(State::done).status, "Analysé");
    EXPECT_EQ(AnalysisLine::look(State::done).disc, Theme::okSoft);

    EXPECT_EQ(SettingsPreview::pill(Phase::idle).text, "Sorvel attend votre autorisation");
    EXPECT_EQ(SettingsPreview::pill(Phase::waiting).text, "En attente de l'autorisation…");
    EXPECT_EQ(SettingsPreview::pill(Phase::done).text, "Autorisation reçue, merci !");
}

// The tone decides first and the id matters just for a warning: a disk warning is violet, other
// warnings take the warning colours, and a disk finding with an ok tone is coloured like the rest.
// Neutral shares the colours of ok.
TEST(OnboardingValuesTest, FindingColorsGoByToneAndDiskOnly)
{
    using Colors = FindingRow::Colors;
    struct Case {
        QString id;
        Tone tone;
        Colors colors;
    };
    const Case cases[] = {
        {"disk", Tone::warn, {Theme::violetSoft, Theme::violetInk}},
        {"memory", Tone::warn, {Theme::warnSoft, Theme::warnInk}},
        {"heat", Tone::warn, {Theme::warnSoft, Theme::warnInk}},
        {"disk", Tone::ok, {Theme::okSoft, Theme::okInk}},
        {"startup", Tone::neutral, {Theme::okSoft, Theme::okInk}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id.toStdString());
        EXPECT_EQ(FindingRow::colors({c.id, "x", "t", "d", "c", c.tone}), c.colors);
    }
}

// Candidates come in three rounds until the limit is reached: the snapshot's apps from the
// heaviest down, then the running list, then fixed fallback paths. A path must exist and is taken
// once.
TEST(OnboardingValuesTest, TheFanTakesTheHeaviestRunningAppsThenTopsUp)
{
    // An empty path leaves runningApp unset, which is how the NoPath entry stands for an app
    // without a bundle to draw.
    const auto app = [](const QString& name, std::optional<QString> id, uint64_t memory, QString path,
                        AppUsage::Kind kind = AppUsage::Kind::app) {
        AppUsage a;
        a.name = name;
        a.bundleID = std::move(id);
        a.memory = memory;
        a.kind = kind;
        if (!path.isEmpty()) {
            RunningApplication running;
            running.bundlePath = path;
            a.runningApp = running;
        }
        return a;
    };
    const auto running = [](std::optional<QString> id, QString path,
                            RunningApplication::ActivationPolicy policy = RunningApplication::ActivationPolicy::regular) {
        RunningApplication r;
        r.bundleID = std::move(id);
        r.bundlePath = std::move(path);
        r.activationPolicy = policy;
        return r;
    };
    SystemSnapshot s;
    s.apps = {app("Small", "small", 10, "/a/small"),
              app("Big", "big", 900, "/a/big"),
              app("Twin", "twin", 900, "/a/big"), // same bundle: once
              app("Gone", "gone", 800, "/a/gone"), // moved away
              app("Me", "sorvel", 5000, "/a/sorvel"),
              app("Task", "task", 700, "/a/task", AppUsage::Kind::background),
              app("NoPath", "nopath", 600, "")};
    // Of these, "other" alone adds an icon. The Finder is left out although its path exists, the
    // tray app is an accessory, the third has no bundle identifier, and "big" was already taken
    // from the snapshot.
    const std::vector<RunningApplication> list{
        running("com.apple.finder", "/a/finder"), running("tray", "/a/tray", RunningApplication::ActivationPolicy::accessory),
        running(std::nullopt, "/a/anon"), running("other", "/a/other"), running("big", "/a/big")};
    QSet<QString> existing{"/a/small", "/a/big", "/a/sorvel", "/a/task", "/a/finder", "/a/tray", "/a/anon", "/a/other",
                           "/System/Applications/Mail.app"};
    const auto exists = [&existing](const QString& p) { return existing.contains(p); };
    // With a limit of 5 the result has four entries. The heaviest app, at 5000, is dropped because
    // its identifier is the one passed as the caller's own; "Gone" fails the file check; "Task" is
    // a background entry. Mail is in neither the snapshot nor the running list, so it comes from
    // the fallbacks.
    EXPECT_EQ(InstalledAppIcons::paths(5, s, list, QStringLiteral("sorvel"), exists),
              (QStringList{"/a/big", "/a/small", "/a/other", "/System/Applications/Mail.app"}));
    // The snapshot alone fills a limit of 2, so neither the running list nor the fallbacks are
    // reached.
    EXPECT_EQ(InstalledAppIcons::paths(2, s, list, QStringLiteral("sorvel"), exists), (QStringList{"/a/big", "/a/small"}));
    EXPECT_TRUE(InstalledAppIcons::paths(5, std::nullopt, {}, QStringLiteral("sorvel"), [](const QString&) { return false; })
                    .isEmpty())
        << "nothing qualifies: the badge alone";
    EXPECT_EQ(InstalledAppIcons::fallbackPaths().first(), "/Applications/Safari.app");
}

} // namespace
