/*
 * Drives the onboarding view over a real model whose timers, files, notifications and running apps
 * belong to a test rig, then checks widget geometry, model state and pixels of rendered pictures.
 * A test sets a step, lets the event loop turn where the step reads something on appearing,
 * renders the view and probes points given in view coordinates. Changing step changes the
 * illustration, so tests that go on looking at it fetch it again from the view. Time passes by
 * advancing the rig's timers, while work that finishes on its own is awaited with waitUntil. The
 * rendered pictures are also saved.
 */
#include "Views/Onboarding/OnboardingView.h"

#include "Clicks.h"
#include "Design/GlassPanel.h"
#include "Design/OnboardingPalette.h"
#include "Design/PagePills.h"
#include "Design/PillButton.h"
#include "Design/Theme.h"
#include "Design/TrafficLights.h"
#include "MotionSwitch.h"
#include "OnboardingRig.h"
#include "PixelProbe.h"
#include "ShellPictures.h"
#include "Design/CentredText.h"
#include "Views/Onboarding/AnalysisIllustration.h"
#include "Views/Onboarding/AnalysisLine.h"
#include "Views/Onboarding/AppsIllustration.h"
#include "Views/Onboarding/FindingRow.h"
#include "Views/Onboarding/GuideIllustration.h"
#include "Views/Onboarding/OptionCheck.h"
#include "Views/Onboarding/PermissionCard.h"
#include "Views/Onboarding/PermissionsIllustration.h"
#include "Views/Onboarding/PreviewCard.h"
#include "Views/Onboarding/SettingsPreview.h"
#include "Views/Onboarding/SummaryIllustration.h"
#include "Views/Onboarding/SummaryOptions.h"
#include "WaitUntil.h"
#include "WidgetPictures.h"

#include "Core/Format.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

using Step = OnboardingModel::Step;
using Phase = OnboardingModel::GuidePhase;

// The order of the members matters: the view refers to the model and the model is made by the rig,
// so they are built in that order and destroyed in reverse. A test that replaces the model has to
// drop the view first.
class OnboardingViewTest : public ::testing::Test {
protected:
    MotionSwitch motion{false};
    OnboardingRig rig;
    std::unique_ptr<OnboardingModel> model = rig.make();
    std::unique_ptr<OnboardingView> view = std::make_unique<OnboardingView>(*model);

    // Renders at two pixels per point, while probes and rectangles stay in points. It makes no
    // processEvents call of its own, so a test that depends on work done on the next turn must run
    // the loop before calling it.
    QImage picture(const QString& name, QSize size = QSize(760, 600))
    {
        const QImage image = WidgetPictures::render(*view, Theme::background, size, 2);
        ShellPictures::save(image, "onboarding", name);
        return image;
    }

    // The widget's rectangle in the view.
    QRect in(const QWidget* widget) const { return QRect(widget->mapTo(view.get(), QPoint()), widget->size()); }

    // The tolerance is inclusive: a distance of exactly 6 passes by default. Callers loosen it to
    // 8 or 10 for some tints, and tighten it to 2 where two renderings of the same scene are
    // compared.
    static bool near(const QColor& a, const QColor& b, int tolerance = 6)
    {
        return WidgetPictures::distance(a, b) <= tolerance;
    }
};

// The first half runs before the rig has sampled, so the card has no reading to show; the sample
// near the end gives it one for the second picture.
TEST_F(OnboardingViewTest, TheWelcomeStepOverItsBackdrop)
{
    const QImage image = picture("welcome-no-snapshot");
    EXPECT_EQ(view->illustrationSlot()->height(), 226);
    EXPECT_EQ(view->primaryButton()->size(), QSize(340, 52));
    EXPECT_EQ(view->primaryButton()->text(), "Commencer");
    EXPECT_EQ(view->titleText()->plainText(), OnboardingView::title(Step::welcome).plainText());
    EXPECT_EQ(view->pagePills()->current(), 0);
    // The welcome step's secondary label is empty, and the view then makes no button at all, so
    // callers must be ready for a null pointer here.
    EXPECT_EQ(view->secondaryButton(), nullptr);
    EXPECT_EQ(in(view->trafficLights()).topLeft(), QPoint(28, 16)) << "the block starts 16 pt below the top";
    // The content is 704 pt wide, the 760 of the window less 28 on either side. A 340 pt button
    // centred in it starts at 28 + 182 = 210.
    EXPECT_EQ(in(view->primaryButton()).left(), 28 + (704 - 340) / 2);
    // The backdrop: lilac in the top leading corner, blue in the trailing one, the plain ground between.
    const QColor lilac = WidgetPictures::over(OnboardingPalette::haloLilac, Theme::background, OnboardingPalette::haloLilacOpacity);
    const QColor blue = WidgetPictures::over(OnboardingPalette::haloBlue, Theme::background, OnboardingPalette::haloBlueOpacity);
    // Half-point coordinates fall inside the outermost point of the picture: 0.5 is in the first
    // one and 759.5 in the last of 760.
    EXPECT_TRUE(near(PixelProbe::colorAt(image, {0.5, 0.5}), lilac)) << PixelProbe::colorAt(image, {0.5, 0.5}).name().toStdString();
    EXPECT_TRUE(near(PixelProbe::colorAt(image, {759.5, 0.5}), blue));
    EXPECT_TRUE(near(PixelProbe::colorAt(image, {12, 330}), Theme::background, 10));
    // The graphite primary pill.
    const QRect primary = in(view->primaryButton());
    // The button is 52 pt high, so a rounded end takes up at most 26 pt; 30 pt in is on the flat
    // part of the pill.
    EXPECT_LT(PixelProbe::colorAt(image, QPointF(primary.left() + 30, primary.center().y())).lightness(), 90);
    EXPECT_GT(primary.bottom(), 480);
    EXPECT_LT(primary.bottom(), 600);

    ASSERT_TRUE(rig.rig.sample());
    picture("welcome-fluid");
}

// Paints the card straight into an image, without the view or its tilt, so the probes below can
// use the card's own coordinates plus the margin.
TEST_F(OnboardingViewTest, TheWelcomeCardIsPicturedInEachState)
{
    const uint64_t gib = 1ULL << 30;
    struct Case {
        const char* name;
        std::optional<SystemSnapshot> snapshot;
    };
    SystemSnapshot fluid;
    fluid.memoryUsed = 5 * gib;
    fluid.memoryTotal = 16 * gib;
    SystemSnapshot loaded = fluid;
    loaded.state = MachineState::loaded;
    loaded.memoryUsed = 14 * gib;
    AppUsage heavy;
    heavy.name = "Heavy";
    heavy.memory = 3 * gib;
    heavy.runningApp = RunningApplication{};
    // Three suggestions of 3 GiB each give the card both a count and an amount to free.
    loaded.suggestions = {heavy, heavy, heavy};
    // Copied from the loaded snapshot and then emptied: still loaded at 14 of 16 GiB, but with
    // nothing to suggest.
    SystemSnapshot loadedNothing = loaded;
    loadedNothing.suggestions.clear();
    const Case cases[] = {{"none", std::nullopt}, {"fluid", fluid}, {"loaded", loaded}, {"loaded-nothing-freeable", loadedNothing}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QSizeF size = PreviewCard::size();
        // The extra 80 pixels are 40 points at this density, which leaves the 20 pt margin on
        // either side that the translation below steps over.
        QImage image((size * 2).toSize() + QSize(80, 80), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2);
        image.fill(Theme::background);
        QPainter painter(&image);
        painter.translate(20, 20);
        PreviewCard::paint(painter, c.snapshot);
        // Painting must be finished before the image is saved and probed, since the painter is
        // still active on it until then.
        painter.end();
        ShellPictures::save(image, "onboarding", QStringLiteral("preview-card-") + c.name);
        EXPECT_EQ(size.width(), 400);
        // The mock relief button is the graphite capsule at the foot of the card.
        EXPECT_LT(PixelProbe::colorAt(image, {20 + 40, 20 + size.height() - 16 - 20}).lightness(), 90);
        // The ring's arc starts at the top: warm when loaded, cool otherwise, a sliver without a snapshot.
        const QColor arcTop = PixelProbe::colorAt(image, {20 + 16 + 46 + 2, 20 + 14 + 16 + 12 + 8});
        // The probe is 2 pt right of the ring's top and 8 pt below its box, on the stroke's 38 pt
        // radius. That is about 3 degrees along the arc. Without a reading the arc is still 0.02
        // of a turn, or 7.2 degrees, so the point is covered in that case too.
        EXPECT_NE(arcTop, Theme::trackSmall);
    }
}

// The fan picks its icons after it comes on screen, not when the step is set, so the test waits
// for it to be visible and finished before counting.
TEST_F(OnboardingViewTest, TheHowStepShowsTheFanOfRunningAppsAndGoesBack)
{
    model->setStep(Step::how);
    auto* fan = qobject_cast<AppsIllustration*>(view->illustration());
    ASSERT_NE(fan, nullptr);
    view->show();
    ASSERT_TRUE(waitUntil([&] { return fan->isVisible() && !fan->isPicking(); }));
    EXPECT_TRUE(fan->icons().isEmpty()) << "no running app: the badge alone";
    const QImage image = picture("how-0-icons");
    EXPECT_EQ(view->secondaryButton()->text(), "Retour");
    EXPECT_EQ(view->secondarySlot()->height(), 38);
    EXPECT_EQ(view->pagePills()->current(), 1);
    // The badge's white square at (222, 98) of the 560-point frame.
    const QPointF badge = QPointF(in(fan).topLeft()) + fan->frameOrigin() + QPointF(222 + 58, 98 + 100);
    EXPECT_GT(PixelProbe::colorAt(image, badge).lightness(), 235);

    // The running list is not cleared between rounds. The second round adds five apps to the first
    // three, giving 8 entries of which app0 to app2 occur twice, so five distinct bundles remain
    // and the expected count is min(5, 8) = 5.
    for (int n : {3, 5}) {
        SCOPED_TRACE(n);
        for (int i = 0; i < n; ++i) {
            RunningApplication app;
            app.pid = 100 + i;
            app.bundleID = QStringLiteral("app%1").arg(i);
            app.bundlePath = QStringLiteral("/apps/%1").arg(i);
            rig.rig.apps.running.push_back(app);
            // The path is also registered as an existing file, because an app whose bundle cannot
            // be found gets no icon.
            rig.rig.apps.files.insert(app.bundlePath);
        }
        // Leaving the step and coming back is what makes the fan pick again; the apps just added
        // would otherwise not be looked at.
        model->setStep(Step::welcome);
        model->setStep(Step::how);
        fan = qobject_cast<AppsIllustration*>(view->illustration());
        // It comes on screen on the next turn, and picks then.
        ASSERT_TRUE(waitUntil([&] { return fan->isVisible() && !fan->isPicking(); }));
        EXPECT_EQ(fan->icons().size(), std::min<qsizetype>(5, rig.rig.apps.running.size())) << "picked again on each entry";
        picture(QStringLiteral("how-%1-icons").arg(n));
    }
    Clicks::click(view->secondaryButton());
    EXPECT_EQ(model->step(), Step::welcome);
}

// Walks through the cards with nothing granted, with notifications granted, with both, and with
// disk access taken away again, checking at each stage whether a card carries its button or its
// chip.
TEST_F(OnboardingViewTest, ThePermissionsCardsShowTheButtonOrTheGrantedChip)
{
    // The refusal is set before the model is made again, so that the new model starts from it. The
    // old view goes first because it refers to the model about to be replaced.
    rig.notifications.status = NotificationCenter::Authorization::denied;
    view.reset();
    model = rig.make();
    view = std::make_unique<OnboardingView>(*model);
    model->setStep(Step::permissions);
    view->show();
    auto* permissions = qobject_cast<PermissionsIllustration*>(view->illustration());
    ASSERT_NE(permissions, nullptr);
    QCoreApplication::processEvents();
    EXPECT_FALSE(model->notificationsAllowed()) << rig.notifications.requests;
    QImage image = picture("permissions-none");
    PermissionCard* disk = permissions->diskCard();
    PermissionCard* bell = permissions->notificationsCard();
    // The cards are 24 pt narrower than the width they share, which leaves room for the second to
    // sit 24 pt further right.
    EXPECT_EQ(disk->width() + 24, PermissionsIllustration::cardWidth);
    EXPECT_EQ(in(bell).left(), in(disk).left() + 24) << "the cards sit staggered";
    ASSERT_NE(disk->grantButton(), nullptr);
    EXPECT_EQ(disk->grantButton()->text(), "Autoriser");
    EXPECT_EQ(disk->grantButton()->height(), 32);
    EXPECT_EQ(view->primaryButton()->text(), "Lancer le premier bilan");
    EXPECT_EQ(view->secondaryButton()->text(), "Plus tard");

    // The notifications card asks; the answer comes back granted.
    ASSERT_NE(bell->grantButton(), nullptr);
    Clicks::click(bell->grantButton());
    EXPECT_EQ(rig.notifications.requests, 1);
    // The request is counted at once but the answer arrives later, so the model is polled before
    // the cards are looked at.
    ASSERT_TRUE(waitUntil([&] { return model->notificationsAllowed(); }));
    // Asked for again after the answer, so the checks below look at the card now on show and not
    // at the pointer kept from before the click.
    bell = permissions->notificationsCard();
    ASSERT_NE(bell->grantedChip(), nullptr);
    EXPECT_EQ(bell->grantButton(), nullptr);
    image = picture("permissions-one");
    const QRect chip = in(bell->grantedChip());
    // 4 pt from the chip's left edge is its padding, where the tint shows without the chip's
    // content over it.
    EXPECT_TRUE(near(PixelProbe::colorAt(image, QPointF(chip.left() + 4, chip.center().y())), Theme::okSoft, 8));

    // Granted meanwhile: seen when the step shows again.
    rig.files.readable.insert("/h/Desktop");
    model->setStep(Step::welcome);
    model->setStep(Step::permissions);
    // Setting the step does not read the access by itself. The value is still the old one here and
    // changes on the next turn of the loop, so code that sets the step must not rely on it
    // straight away.
    EXPECT_FALSE(model->diskAccess()) << "read when the step comes on screen";
    QCoreApplication::processEvents();
    EXPECT_TRUE(model->diskAccess());
    permissions = qobject_cast<PermissionsIllustration*>(view->illustration());
    EXPECT_NE(permissions->diskCard()->grantedChip(), nullptr);
    picture("permissions-both");

    // The access card leads to the guide.
    rig.files.readable.clear();
    // Entering the step again reads the access afresh, and the button returns: an earlier grant is
    // not remembered.
    model->setStep(Step::welcome);
    model->setStep(Step::permissions);
    QCoreApplication::processEvents();
    permissions = qobject_cast<PermissionsIllustration*>(view->illustration());
    ASSERT_NE(permissions->diskCard()->grantButton(), nullptr);
    Clicks::click(permissions->diskCard()->grantButton());
    EXPECT_EQ(model->step(), Step::guide);
}

// The text is two words without a break, 60 and 200 letters long, so wrapping at spaces cannot
// make it fit. The block must stay within two lines of 20 pt, 40 in all, or it would push the card
// taller.
TEST_F(OnboardingViewTest, AVeryLongCardTextIsCutAtTwoLines)
{
    PermissionCard card({"bell", {Theme::pink}, Theme::ink, "Titre", QString(60, QChar('m')) + " " + QString(200, QChar('w')),
                         {"Un", "Deux"}, Theme::white(0.8), false, {}});
    const QImage image = WidgetPictures::render(card, Theme::background, QSize(446, 110), 2);
    ShellPictures::save(image, "onboarding", "permission-card-long-text");
    auto* text = card.textBlock();
    EXPECT_LE(text->height(), 2 * 20);
}

// Keeps two things apart: the phase, which moves from idle to waiting to done and drives the
// button, and the disk access, which drives the drawn switch. The end of the test makes them
// disagree on purpose.
TEST_F(OnboardingViewTest, TheGuideFollowsThePhaseAndTheAccess)
{
    model->setStep(Step::guide);
    view->show();
    auto* guide = qobject_cast<GuideIllustration*>(view->illustration());
    ASSERT_NE(guide, nullptr);
    QImage image = picture("guide-idle");
    EXPECT_EQ(guide->previewRect().width(), SettingsPreview::width);
    EXPECT_EQ(view->primaryButton()->text(), "Ouvrir Paramètres");
    EXPECT_EQ(view->pagePills()->current(), 2);
    // The switch is off: its grey capsule, tilted by -3 degrees about the preview's centre.
    // Inside the track: beside the knob's place when off (+8 from the centre), on the pill when on (-8).
    const auto switchPoint = [&](double dx) {
        // QTransform applies the last call first: a point of the preview is moved so that the
        // preview's centre is the origin, then turned by the tilt, then put back at the centre's
        // place in the illustration. Another order would turn it about the wrong point. The
        // illustration's own corner is added last to reach view coordinates.
        QTransform turn;
        const QRectF r = guide->previewRect();
        turn.translate(r.center().x(), r.center().y());
        turn.rotate(GuideIllustration::tilt);
        turn.translate(-r.width() / 2, -r.height() / 2);
        return turn.map(SettingsPreview::switchRect().center() + QPointF(dx, 0)) + QPointF(in(guide).topLeft());
    };
    EXPECT_TRUE(near(PixelProbe::colorAt(image, switchPoint(8)), OnboardingPalette::switchOff, 10))
        << PixelProbe::colorAt(image, switchPoint(8)).name().toStdString();

    view->pressPrimary();
    // One press opens the settings once and leaves the guide waiting; the phase does not reach
    // done until the access can be read.
    EXPECT_EQ(rig.files.settingsOpened, 1);
    EXPECT_EQ(model->guidePhase(), Phase::waiting);
    picture("guide-waiting");
    rig.files.readable.insert("/h/Desktop");
    // The model notices the new access when the rig's timers move on, so the 1.5 s pass without
    // real waiting.
    rig.timers.advance(1.5);
    EXPECT_EQ(model->guidePhase(), Phase::done);
    EXPECT_EQ(view->primaryButton()->text(), "Continuer");
    image = picture("guide-done");
    EXPECT_LT(PixelProbe::colorAt(image, switchPoint(-8)).lightness(), 100) << "the switch is on";
    // The same button now continues instead of opening the settings, and leads back to the
    // permissions step.
    view->pressPrimary();
    EXPECT_EQ(model->step(), Step::permissions);

    // Granted, then taken back: the switch follows the access, the pill the phase.
    model->setStep(Step::guide);
    // Fetched again because the step was left and entered since the first pointer was taken.
    guide = qobject_cast<GuideIllustration*>(view->illustration());
    rig.files.readable.clear();
    QCoreApplication::processEvents(); // on screen and laid out; it reads the access itself
    image = picture("guide-switch-off-done");
    // Coming back to the guide does not reset the phase, so it is still done although the access
    // is gone and the switch is drawn off.
    EXPECT_EQ(model->guidePhase(), Phase::done);
    EXPECT_TRUE(near(PixelProbe::colorAt(image, switchPoint(8)), OnboardingPalette::switchOff, 10));
    Clicks::click(view->secondaryButton());
    EXPECT_EQ(model->step(), Step::permissions);
}

// Runs one analysis from start to summary on the rig's clock. The advances add up to 6.8 s when
// the caption turns to "terminé", and a further 0.4 s brings the summary.
TEST_F(OnboardingViewTest, TheAnalysisShowsItsRingAndLinesAndIgnoresReturn)
{
    model->startAnalysis();
    view->show();
    auto* analysis = qobject_cast<AnalysisIllustration*>(view->illustration());
    ASSERT_NE(analysis, nullptr);
    QImage image = picture("analysing-pending");
    EXPECT_EQ(analysis->line(0)->size(), QSize(236, 52));
    EXPECT_EQ(analysis->percentLabel()->text(), "0" + Format::nbsp + "%");
    EXPECT_EQ(view->primaryButton()->text(), "Patientez…");
    EXPECT_FALSE(view->primaryButton()->isEnabled());
    EXPECT_EQ(view->secondarySlot()->height(), 38) << "the place of a button is kept";
    const QRect primary = in(view->primaryButton());
    // Probed 6 pt below the top edge and 30 pt in, past the rounded end, to read the fill of the
    // disabled button.
    EXPECT_TRUE(near(PixelProbe::colorAt(image, QPointF(primary.left() + 30, primary.top() + 6)), Theme::srgb(0xA3A3AE), 6));
    const QRect line1 = in(analysis->line(1));
    const QPointF pendingDot = QPointF(line1.topLeft()) + AnalysisLine::discRect().center();
    EXPECT_TRUE(near(PixelProbe::colorAt(image, pendingDot), OnboardingPalette::pendingDot, 8))
        << PixelProbe::colorAt(image, pendingDot).name().toStdString();
    // The press is sent through the view and not as a click on the button, so this shows that the
    // view itself ignores it while the step waits.
    view->pressPrimary();
    EXPECT_EQ(model->step(), Step::analyzing) << "nothing on \"Patientez…\"";

    ASSERT_TRUE(rig.rig.sample());
    // After these 2 s the first line is done and the second is running, which the two disc tints
    // below tell apart. The probes sit 3 pt inside the disc's left edge, away from whatever is
    // drawn at its centre.
    rig.timers.advance(1.6);
    rig.timers.advance(0.4);
    image = picture("analysing-mid");
    const QRect line0 = in(analysis->line(0));
    EXPECT_TRUE(near(PixelProbe::colorAt(image, QPointF(line0.left() + AnalysisLine::discRect().left() + 3, line0.center().y())),
                     Theme::okSoft, 8));
    const QRect running = in(analysis->line(1));
    EXPECT_TRUE(near(PixelProbe::colorAt(image, QPointF(running.left() + AnalysisLine::discRect().left() + 3, running.center().y())),
                     Theme::violetSoft, 8));
    EXPECT_EQ(analysis->captionLabel()->text(), "analysé");

    rig.timers.advance(1.2); // the disk line begins and starts the scan
    // The scan does not run on the rig's clock, so it has to be awaited. Advancing the timers
    // before its report exists would leave the disk line without a result.
    ASSERT_TRUE(waitUntil([&] { return rig.disk.report().has_value() && !rig.disk.isScanning(); }));
    rig.timers.advance(2.3);
    rig.timers.advance(1.3);
    EXPECT_EQ(analysis->captionLabel()->text(), "terminé");
    picture("analysing-done");
    rig.timers.advance(0.4);
    EXPECT_EQ(model->step(), Step::summary);
}

// Starts without a sample, so the summary has no memory finding and no warning, then changes both
// options and finishes.
TEST_F(OnboardingViewTest, TheSummaryListsTheFindingsAndFinishes)
{
    int finished = 0;
    model->setOnFinish([&] { ++finished; });
    model->setStep(Step::summary);
    view->show();
    auto* summary = qobject_cast<SummaryIllustration*>(view->illustration());
    ASSERT_NE(summary, nullptr);
    QImage image = picture("summary-0-warnings");
    EXPECT_EQ(summary->card()->width(), 500);
    EXPECT_EQ(summary->rows().size(), 3u) << "no snapshot: no memory line";
    // Dividers lie between rows, so there is one fewer than there are rows.
    EXPECT_EQ(summary->dividerCount(), 2);
    EXPECT_EQ(view->bodyText()->plainText(),
              "Tout va bien pour l'instant sur votre MacBook" + Format::nbsp + "Air" + Format::nbsp
                  + "(2020). Sorvel continue de veiller.");
    const FindingRow* disk = summary->rows()[1];
    const QRect chip = disk->chipRect().toRect().translated(in(disk).topLeft());
    EXPECT_TRUE(near(PixelProbe::colorAt(image, QPointF(chip.left() + 3, chip.center().y())), Theme::okSoft, 8));

    // The options: the whole row, gap included, turns each over.
    SummaryOptions* options = view->summaryOptions();
    ASSERT_NE(options, nullptr);
    ASSERT_NE(options->loginCheck(), nullptr);
    EXPECT_EQ(options->height(), 32);
    // The click lands at 21 pt, between the box and its label. It must count, because the whole
    // row is the target and not just the two parts drawn in it.
    Clicks::click(options->menuBarCheck(), QPoint(21, 16));
    EXPECT_FALSE(model->showInMenuBar());
    Clicks::click(options->loginCheck());
    EXPECT_FALSE(model->openAtLogin());
    EXPECT_EQ(options->loginCheck()->accessibleDescription(), "désactivé");
    picture("summary-options-off");

    view->pressPrimary();
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(rig.defaults.boolValue(OnboardingModel::doneKey));
    // Finishing with the login option turned off makes no startup item call; what is recorded is
    // the done flag in the defaults.
    EXPECT_TRUE(rig.items.calls().isEmpty());
}

// Builds the summary illustration directly from made-up findings, which allows four warnings and
// texts too long for their row without bringing a model into that state.
TEST_F(OnboardingViewTest, TheSummaryTintsWarningsAndDropsTheLoginOptionWhereThereIsNone)
{
    std::vector<OnboardingModel::Finding> findings{
        {"memory", "memorychip", "Mémoire presque pleine", "14 Go utilisés sur 16 Go, surtout par Un navigateur au nom très long qui ne tient pas", "À alléger", Tone::warn},
        {"startup", "power", "3 apps s'ouvrent au démarrage", "1 d'entre elles n'est pas nécessaire tout de suite", "À alléger", Tone::warn},
        {"disk", "internaldrive", "12 Go de fichiers inutiles", "Fichiers temporaires, corbeille, anciens téléchargements", "À libérer", Tone::warn},
        {"heat", "thermometer", "L'ordinateur chauffe", "Une app fait peut-être travailler le processeur", "À surveiller", Tone::warn},
    };
    SummaryIllustration four(findings);
    QImage image = WidgetPictures::render(four, Theme::background, QSize(704, 226), 2);
    ShellPictures::save(image, "onboarding", "summary-4-warnings-long-texts");
    EXPECT_EQ(four.dividerCount(), 3);
    // The lambda captures the image by reference and reads whatever it holds when called, so its
    // checks must come before the image is replaced by the next picture.
    const auto chipColor = [&](int row) {
        const FindingRow* r = four.rows()[size_t(row)];
        const QRectF chip = r->chipRect().translated(QPointF(r->mapTo(&four, QPoint())));
        return PixelProbe::colorAt(image, QPointF(chip.left() + 3, chip.center().y()));
    };
    EXPECT_TRUE(near(chipColor(0), Theme::warnSoft, 8));
    EXPECT_TRUE(near(chipColor(2), Theme::violetSoft, 8)) << "disk space to free is violet";

    SummaryIllustration one({findings[3]});
    image = WidgetPictures::render(one, Theme::background, QSize(704, 226), 2);
    ShellPictures::save(image, "onboarding", "summary-one-finding");
    EXPECT_EQ(one.dividerCount(), 0);

    // Set before the model is made, so that the new model sees a system without login item
    // support. The view then leaves the login check out, and callers get a null pointer instead of
    // a disabled box.
    rig.items.own = StartupItems::OwnStatus::unsupported;
    auto plain = rig.make();
    plain->setStep(Step::summary);
    OnboardingView other(*plain);
    image = WidgetPictures::render(other, Theme::background, QSize(760, 600), 2);
    ShellPictures::save(image, "onboarding", "summary-no-login-option");
    EXPECT_EQ(other.summaryOptions()->loginCheck(), nullptr);
}

// Renders the same step under a dark and an ordinary application palette and compares points of
// the two pictures, then checks how the content sits in a larger window.
TEST_F(OnboardingViewTest, TheContentKeepsItsLooksUnderADarkDesktopAndAFullScreen)
{
    QPalette dark;
    dark.setColor(QPalette::Window, Qt::black);
    dark.setColor(QPalette::WindowText, Qt::white);
    const QPalette before = QApplication::palette();
    QApplication::setPalette(dark);
    // Built while the dark palette is in force, so that the view would pick up its colours if it
    // took them from the desktop.
    OnboardingView darkView(*model);
    const QImage darkImage = WidgetPictures::render(darkView, Theme::background, QSize(760, 600), 2);
    // The palette belongs to the whole application, so it is put back before the comparison
    // picture is rendered and before later tests run.
    QApplication::setPalette(before);
    const QImage light = picture("welcome-light-palette");
    ShellPictures::save(darkImage, "onboarding", "welcome-dark-desktop");
    for (const QPointF p : {QPointF(0.5, 0.5), QPointF(380, 300), QPointF(380, 580)})
        EXPECT_TRUE(near(PixelProbe::colorAt(darkImage, p), PixelProbe::colorAt(light, p), 2));

    picture("welcome-1280x800", QSize(1280, 800));
    EXPECT_EQ(view->primaryButton()->size(), QSize(340, 52));
    // Half of the 340 pt button is 170, so its middle must fall at 640, half of 1280. The button
    // keeps its size and is moved, not stretched.
    EXPECT_EQ(in(view->primaryButton()).left() + 170, 640) << "content centred";
    EXPECT_EQ(in(view->trafficLights()).top(), 16);
}

} // namespace
