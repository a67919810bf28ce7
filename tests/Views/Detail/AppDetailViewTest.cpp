/*
 * Drives the detail pages with simulated readings and checks texts, button states, stores and
 * rendered pixels. In the app tests a fake process is added, a sample is taken so that a live row
 * exists, and the page is opened on that row through the router; later samples then have to change
 * the page that is already showing. Clicks go through real widgets, and their effects are read
 * back from the router, the fake apps, the preferences and the toasts. Time moves when a test
 * advances the rig's timers. Background tasks and system items skip the router: their views are
 * built directly from hand-made readings.
 */
#include "Stores/Router.h"
#include "Design/PillButton.h"
#include "Design/SteadyLabel.h"
#include "Design/SorvelSwitch.h"
#include "Design/Theme.h"
#include "Views/Detail/AppDetailView.h"
#include "Views/Detail/AppSolutions.h"
#include "Design/BackPill.h"
#include "Views/Detail/BackgroundTaskDetail.h"
#include "Views/Detail/BottomRow.h"
#include "Views/Detail/ColumnsCard.h"
#include "Design/CentredText.h"
#include "Views/Detail/CurveCard.h"
#include "Views/Detail/CurveSwitch.h"
#include "Views/Detail/DetailBody.h"
#include "Views/Detail/DetailHero.h"
#include "Views/Detail/DetailStage.h"
#include "Views/Detail/FiguresCard.h"
#include "Views/Detail/OtherSolutionsCard.h"
#include "Views/Detail/SystemItemDetail.h"
#include "Views/Shell/RootView.h"

#include "Clicks.h"
#include "DetailRig.h"
#include "MotionSwitch.h"
#include "PixelProbe.h"
#include "ShellPictures.h"
#include "TestPageHost.h"
#include "WaitUntil.h"
#include "WidgetPictures.h"

#include <QApplication>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

// Expected texts are compared exactly, so an ordinary space between a figure and its unit would
// fail the check.
const QString nbsp = QStringLiteral("\u00A0");

// Reads the colour at a point given in the widget's own coordinates. The root must be an ancestor
// of the widget, as mapTo requires, and must be the widget the image was taken from.
QColor at(const QImage& image, const QWidget* widget, const QWidget* root, QPointF point)
{
    return PixelProbe::colorAt(image, QPointF(widget->mapTo(root, QPoint(0, 0))) + point);
}

// Passes when the distance is at most the tolerance. A failure doesn't stop the test, so several
// spots of one picture can be reported in a single run.
void expectNear(const QColor& seen, const QColor& expected, int tolerance, const char* where)
{
    EXPECT_LE(WidgetPictures::distance(seen, expected), tolerance)
        << where << ": " << seen.name().toStdString() << " vs " << expected.name().toStdString();
}

// Hosts are locals of the test bodies, so the pages are destroyed before the rig whose stores they
// use.
class AppDetailViewTest : public ::testing::Test {
public:
    // Members are built in order of declaration: this switch is in place before the rig exists and
    // is undone after the rig is gone.
    MotionSwitch motion{false};
    DetailRig rig;
    // Bound to an object inside the rig, so it has to stay declared after it.
    Router& router = rig.shell.router;

    // The detail of `name`, opened from the live screen, on a page of `width`.
    std::unique_ptr<TestPageHost> open(const QString& name, int width = 954, int height = 1500)
    {
        // ASSERT macros can't be used in a function that returns a value, so a missing row is
        // recorded as a failure and the test below keeps it from being dereferenced.
        const std::optional<AppUsage> row = rig.row(name);
        EXPECT_TRUE(row);
        if (row)
            router.openDetail(*row, Screen::live);
        m_page = new AppDetailView(rig.stores);
        auto host = std::make_unique<TestPageHost>(m_page, QSize(width, height));
        host->show();
        QCoreApplication::processEvents();
        return host;
    }
    // Refers to the page opened last, even while an earlier host is still alive, and is valid only
    // as long as that page's host is kept.
    AppDetailView* page() const { return m_page; }
    // Null while the page has no view, as when it shows only the way home.
    DetailBody* body() const { return m_page->view() ? m_page->view()->body() : nullptr; }

private:
    AppDetailView* m_page = nullptr;
};

// No detail was opened on the router beforehand, which is what leaves the page without a subject.
TEST_F(AppDetailViewTest, WithoutASubjectOnlyTheWayHomeIsShown)
{
    auto* page = new AppDetailView(rig.stores);
    TestPageHost host(page, QSize(700, 500));
    host.show();
    ASSERT_EQ(page->shown(), AppDetailView::Shown::backOnly);
    ASSERT_TRUE(page->homePill());
    EXPECT_EQ(page->homePill()->text(), QStringLiteral("Accueil"));
    EXPECT_EQ(page->homePill()->toolTip(), QStringLiteral("Revenir à l'écran « Accueil »"));
    // Puts the router on another screen first, so that finding home afterwards must come from the
    // click.
    router.setScreen(Screen::appDetail);
    Clicks::click(page->homePill());
    EXPECT_EQ(router.screen(), Screen::home);
    EXPECT_FALSE(router.detail());
}

// Follows one app through the whole quit: button pressed, process ended, toast shown, then a
// sample in which the app no longer appears.
TEST_F(AppDetailViewTest, ABusyAppGetsItsDiagnosisAndQuitsIntoTheClosingState)
{
    rig.addApp(501, QStringLiteral("Pages"), 30, 800'000'000);
    ASSERT_TRUE(rig.sample());
    auto host = open(QStringLiteral("Pages"));
    ASSERT_EQ(page()->shown(), AppDetailView::Shown::app);
    DetailHero* hero = body()->hero();
    EXPECT_EQ(hero->backPill()->text(), QStringLiteral("En direct"));
    EXPECT_EQ(hero->headline()->plainText(), QStringLiteral("Pages"));
    EXPECT_EQ(hero->primaryButton()->text(), QStringLiteral("Quitter Pages"));
    EXPECT_EQ(hero->stage()->chips().state->text, QStringLiteral("Gourmand en processeur"));
    // 800,000,000 bytes / 1,048,576 = 762.9, shown as 763.
    EXPECT_EQ(body()->figuresCard()->rows()[0].second, "763" + nbsp + "Mo");

    Clicks::click(hero->primaryButton());
    EXPECT_TRUE(rig.solutions.isWorking(QStringLiteral("org.example.Pages")));
    EXPECT_FALSE(hero->primaryButton()->isEnabled());
    // The button is disabled by now, so this second click must not send another terminate request.
    Clicks::click(hero->primaryButton());
    EXPECT_EQ(rig.shell.rig.apps.count(FakeApps::Call::terminate), 1);
    // The order matters: the process has to be gone before the timers move, so that the advance
    // finds it ended and the quit can complete.
    rig.shell.rig.apps.end(501);
    rig.shell.timers.advance(0.2);
    EXPECT_FALSE(rig.solutions.isWorking(QStringLiteral("org.example.Pages")));
    EXPECT_EQ(rig.shell.toasts.current()->text, "Pages quitté · 763" + nbsp + "Mo libérés");

    rig.removeApp(501);
    ASSERT_TRUE(rig.sample());
    EXPECT_EQ(page()->shown(), AppDetailView::Shown::app); // the same view, without a reading
    // The hero must be the same object, not just an equal one: the pointer taken before the app
    // closed is still used below.
    EXPECT_EQ(hero, body()->hero());
    EXPECT_EQ(hero->primaryButton()->text(), QStringLiteral("Retour à En direct"));
    EXPECT_EQ(hero->stage()->chips().state->text, QStringLiteral("Fermé"));
    EXPECT_FALSE(body()->bottomRow()->isVisible());
    EXPECT_FALSE(body()->optionsCard()->parentWidget()->isVisible());
    ShellPictures::save(host->picture(), QStringLiteral("detail"), QStringLiteral("app-gone"));
    router.setScreen(Screen::appDetail);
    Clicks::click(hero->primaryButton());
    EXPECT_EQ(router.screen(), Screen::live);
}

TEST_F(AppDetailViewTest, ANewSampleUpdatesThePageInPlaceKeepingTheFocusedButton)
{
    rig.addApp(502, QStringLiteral("Notes"), 2, 200'000'000);
    ASSERT_TRUE(rig.sample());
    auto host = open(QStringLiteral("Notes"));
    host->activateWindow();
    // The card and its button are remembered before the new sample, so the checks after it can
    // tell an update in place from a rebuild, which would lose the keyboard focus.
    OtherSolutionsCard* card = body()->optionsCard();
    ASSERT_TRUE(card);
    ASSERT_EQ(card->buttons().size(), 2u);
    PillButton* relaunch = card->buttons()[0];
    EXPECT_EQ(relaunch->text(), QStringLiteral("Relancer"));
    relaunch->setFocus(Qt::OtherFocusReason);
    // The app added above is the last process in the reading, hence back().
    rig.shell.rig.set([](SystemMonitor::Reading& r) { r.raw.processes.back().memory = 300'000'000; });
    ASSERT_TRUE(rig.sample());
    EXPECT_EQ(body()->optionsCard(), card);
    EXPECT_EQ(card->buttons()[0], relaunch);
    EXPECT_EQ(QApplication::focusWidget(), relaunch);
    // 300,000,000 / 1,048,576 = 286.1, where the first sample of 200,000,000 would give 191; the
    // kept card really shows the new reading.
    EXPECT_EQ(body()->figuresCard()->rows()[0].second, "286" + nbsp + "Mo");
}

TEST_F(AppDetailViewTest, ARelaunchInFlightDisablesItsButtonsOnAPageBuiltAgain)
{
    rig.addApp(503, QStringLiteral("Notes"), 2, 200'000'000);
    ASSERT_TRUE(rig.sample());
    auto host = open(QStringLiteral("Notes"));
    Clicks::click(body()->optionsCard()->buttons()[0]); // Relancer: the app shows a save dialog
    EXPECT_FALSE(body()->optionsCard()->buttons()[0]->isEnabled());
    // Destroys the first page while the relaunch is pending. The new page can know about it only
    // from state kept outside the page.
    host.reset();
    auto again = open(QStringLiteral("Notes"));
    PillButton* relaunch = body()->optionsCard()->buttons()[0];
    EXPECT_FALSE(relaunch->isEnabled());
    Clicks::click(relaunch);
    // The one request comes from the first page's click; the click on the rebuilt page adds none.
    EXPECT_EQ(rig.shell.rig.apps.count(FakeApps::Call::terminate), 1);
    // Takes the clock past the wait for the app to quit. Since the fake app never ended, the
    // button comes back, the toast says the app is waiting, and nothing is opened again.
    rig.shell.timers.advance(8.1);
    EXPECT_TRUE(relaunch->isEnabled());
    EXPECT_EQ(rig.shell.toasts.current()->text, QStringLiteral("Notes attend votre réponse"));
    EXPECT_TRUE(rig.shell.rig.apps.opened.empty());
}

TEST_F(AppDetailViewTest, TheSwitchWritesThePreferenceAtOnceAndAnotherPageShowsIt)
{
    rig.addApp(504, QStringLiteral("Notes"), 2, 200'000'000);
    ASSERT_TRUE(rig.sample());
    auto host = open(QStringLiteral("Notes"));
    ASSERT_TRUE(rig.shell.rig.preferences.alertsEnabled());
    CurveSwitch* toggle = body()->curveSwitch();
    ASSERT_TRUE(toggle);
    EXPECT_TRUE(toggle->isOn());
    Clicks::click(toggle->control());
    EXPECT_FALSE(rig.shell.rig.preferences.alertsEnabled());
    // The first host stays open, but body() now means this second page, which has to read the
    // changed preference when it is built.
    auto other = open(QStringLiteral("Notes"), 700);
    EXPECT_FALSE(body()->curveSwitch()->isOn());
}

TEST_F(AppDetailViewTest, ProtectingSaysSoThenTheNextSampleShowsTheUnprotectLayout)
{
    rig.addApp(505, QStringLiteral("Notes"), 2, 200'000'000);
    ASSERT_TRUE(rig.sample());
    auto host = open(QStringLiteral("Notes"));
    Clicks::click(body()->link());
    // The toast may not be there as soon as the click returns, so the test waits for it before
    // reading it.
    ASSERT_TRUE(waitUntil([&] { return rig.shell.toasts.current().has_value(); }));
    EXPECT_EQ(rig.shell.toasts.current()->text, QStringLiteral("Notes est protégée"));
    EXPECT_TRUE(rig.shell.rig.preferences.isProtected(QStringLiteral("org.example.Notes")));
    // The click stored the protection; this sample is what brings the page to its protected
    // layout, where the primary button removes it.
    ASSERT_TRUE(rig.sample());
    EXPECT_EQ(body()->hero()->primaryButton()->text(), QStringLiteral("Retirer la protection"));
    EXPECT_EQ(body()->hero()->stage()->chips().state->text, QStringLiteral("Protégée"));
    Clicks::click(body()->hero()->primaryButton());
    EXPECT_FALSE(rig.shell.rig.preferences.isProtected(QStringLiteral("org.example.Notes")));
}

TEST_F(AppDetailViewTest, PicturesAtEachWidthHoldTheStageTheCardsAndTheCurve)
{
    rig.addApp(506, QStringLiteral("Pages"), 30, 2'000'000'000);
    // Six rising samples, from 1,400,000,000 to 2,000,000,000 bytes, give the curve a history with
    // two clearly different ends.
    for (int i = 0; i < 6; ++i) {
        rig.shell.rig.set([i](SystemMonitor::Reading& r) { r.raw.processes.back().memory = 1'400'000'000 + uint64_t(i) * 120'000'000; });
        ASSERT_TRUE(rig.sample());
    }
    // 699 and 700 sit on either side of the change from narrow to wide layout; 340 also makes the
    // stage shrink.
    for (int width : {340, 699, 700, 954}) {
        SCOPED_TRACE(width);
        auto host = open(QStringLiteral("Pages"), width, 1700);
        const QImage picture = host->picture();
        ASSERT_TRUE(ShellPictures::save(picture, QStringLiteral("detail"), QStringLiteral("app-%1").arg(width)));
        EXPECT_EQ(picture.size(), QSize(width * 2, 1700 * 2));
        DetailHero* hero = body()->hero();
        DetailStage* stage = hero->stage();
        const qreal s = std::min<qreal>(1, width / 680.0);
        // At 340 the scale is 0.5, giving 14 + 94 = 108. At 699 the scale is capped at 1, giving
        // 14 + 188 = 202, and from 700 on the extra 14 goes, leaving 188.
        EXPECT_EQ(stage->height(), int(std::ceil((width < 700 ? 14 : 0) + 188 * s)));
        // The warm glow over the icon's top edge.
        const QRectF canvas = stage->canvasRect();
        const QColor glow = at(picture, stage, host.get(), canvas.topLeft() + QPointF(340, 10) * s);
        // Warmer than the window's backdrop at the stage's edge, which shows through the page.
        const QColor edge = at(picture, stage, host.get(), canvas.topLeft() + QPointF(0, 10) * s);
        // Red minus blue serves as the measure of warmth; the margin of 8 keeps a slight colour
        // difference from passing as a glow.
        EXPECT_GT(glow.red() - glow.blue(), edge.red() - edge.blue() + 8)
            << glow.name().toStdString() << " over " << edge.name().toStdString();
        // Options: one per row when narrow.
        const auto rows = OtherSolutionsCard::rows(body()->optionsCard()->options(), {qreal(width)});
        EXPECT_EQ(rows.size(), width < 700 ? 2u : 1u);
        // The curve's two ends, in the memory palette.
        QWidget* area = body()->curveCard()->area();
        const std::vector<double>& values = body()->curveCard()->content().values;
        ASSERT_GE(values.size(), 2u);
        const double top = body()->curveCard()->content().maxValue;
        // Mirrors the card's own scaling: a value of 0 lies 3 above the bottom edge and the
        // maximum 5 below the top, so in an area 100 high they fall at 97 and 5.
        const auto yOf = [&](double v) { return area->height() - 3 - (area->height() - 8) * v / top; };
        // Sampled 1.5 inside the edge, where the line is already drawn; the tolerance leaves room
        // for smoothing and for what lies beneath.
        expectNear(at(picture, area, host.get(), QPointF(1.5, yOf(values.front()))), Theme::memoryLineStart, 40, "line start");
        expectNear(at(picture, area, host.get(), QPointF(area->width() - 1.5, yOf(values.back()))), Theme::memoryLineEnd, 40,
                   "line end");
        // The right end is 2,000,000,000 / 2^30 = 1.86. The left one matches the second reading,
        // 1,520,000,000 or 1.42, as the first would give 1.30.
        EXPECT_EQ(body()->curveCard()->rangeLabel()->text(), "1,4" + nbsp + "Go \u2192 1,9" + nbsp + "Go");
        // The two columns take 540 + 400 = 940 of the 954, leaving 14 between them.
        if (width == 954) {
            EXPECT_EQ(body()->curveCard()->width(), 540);
            EXPECT_EQ(body()->figuresCard()->width(), 400);
        }
        // The back pill acts inside its round end, not just outside it.
        BackPill* back = hero->backPill();
        EXPECT_EQ(back->height(), 34);
        router.setScreen(Screen::appDetail);
        // With a height of 34 the round end has a radius of 17 about (17, 17). The point (1, 1) is
        // some 22.6 away, so outside; (6, 17) is 11 away, so inside.
        Clicks::click(back, QPoint(1, 1));
        EXPECT_EQ(router.screen(), Screen::appDetail);
        Clicks::click(back, QPoint(6, 17));
        EXPECT_EQ(router.screen(), Screen::live);
    }
}

TEST_F(AppDetailViewTest, TaskAndSystemItemPictures)
{
    // The host keeps the view: the checks after it run on a live page.
    const auto show = [&](DetailView* view, const QString& name, int width) {
        auto host = std::make_unique<TestPageHost>(view, QSize(width, 1500));
        host->show();
        QCoreApplication::processEvents();
        const QImage picture = host->picture();
        EXPECT_EQ(picture.size(), QSize(width * 2, 3000));
        EXPECT_TRUE(ShellPictures::save(picture, QStringLiteral("detail"), name));
        return host;
    };
    AppUsage task;
    task.name = QStringLiteral("Indexation des fichiers");
    task.kind = AppUsage::Kind::background;
    task.cpu = 22;
    task.memory = 400u << 20;
    const DetailTarget taskTarget{QStringLiteral("task:Indexation des fichiers"), task.name, AppUsage::Kind::background, Screen::live};
    {
        auto* view = new BackgroundTaskDetail(rig.stores, taskTarget, task, {954});
        auto host = show(view, QStringLiteral("task-active"), 954);
        EXPECT_EQ(view->body()->hero()->stage()->chips().state->text, QStringLiteral("Travaille en ce moment"));
        // In a page taller than its content the cards keep their heights, the cells' pieces together.
        OtherSolutionsCard* options = view->body()->optionsCard();
        ASSERT_TRUE(options);
        EXPECT_LT(options->height(), 200);
        const PillButton* button = options->buttons().front();
        const QWidget* cell = button->parentWidget();
        // Allows 14 of padding above and below plus 20 of slack, 48 in total; a cell stretched by
        // the tall page would exceed it.
        EXPECT_LE(cell->height() - button->height(), 2 * 14 + 20) << "the button fills its cell but for the padding";
        EXPECT_EQ(view->body()->hero()->stage()->glow(), StageGlow::warm);
        // On a task page the same switch stands for automatic pausing, not for alerts as on an app
        // page.
        EXPECT_EQ(view->body()->curveSwitch()->isOn(), rig.shell.rig.preferences.autoPauseBackgroundTasks());
    }
    {
        // The pid and start time must match the entry added to the fake process table, and the
        // pauser must observe them first, because pause() is given only the task's name.
        task.pids = {900};
        task.starts = {9000};
        rig.processes.add({900, 9000});
        SystemSnapshot snapshot;
        snapshot.apps = {task};
        rig.pauser.observe(snapshot);
        auto* view = new BackgroundTaskDetail(rig.stores, taskTarget, task, {954});
        // The view already exists when the pause begins, so it has to pick the new state up rather
        // than be built with it.
        ASSERT_TRUE(answered(rig.pauser.pause(task.name, rig.shell.clock.now().addSecs(3600), false)));
        auto host = show(view, QStringLiteral("task-paused"), 954);
        EXPECT_EQ(view->body()->hero()->primaryButton()->text(), QStringLiteral("Reprendre maintenant"));
        EXPECT_EQ(view->body()->hero()->stage()->glow(), StageGlow::lilac);
        EXPECT_EQ(view->body()->hero()->stage()->chips().leftBottom, QStringLiteral("Processeur libéré"));
        Clicks::click(view->body()->hero()->primaryButton());
        EXPECT_TRUE(rig.pauser.pauses().empty());
        EXPECT_EQ(view->body()->hero()->stage()->chips().state->text, QStringLiteral("Travaille en ce moment"));
    }
    // Both items get the same reading and differ only in name and picture file.
    for (const auto& [name, file] : {std::pair{QStringLiteral("Indexation des fichiers"), QStringLiteral("item-indexer")},
                                     std::pair{QStringLiteral("Mise à jour du système"), QStringLiteral("item-generic")}}) {
        AppUsage item;
        item.name = name;
        item.kind = AppUsage::Kind::system;
        item.cpu = 3.4;
        item.memory = 300u << 20;
        auto* view = new SystemItemDetail(rig.stores, {QStringLiteral("task:") + name, name, AppUsage::Kind::system, Screen::home},
                                          item, {699});
        auto host = show(view, file, 699);
        EXPECT_EQ(view->body()->hero()->stage()->chips().leftBottom, "3" + nbsp + "% du processeur");
        // Visibility is asked relative to the view, so the answer concerns the button and its
        // parents inside the view, not whether the window is showing.
        EXPECT_FALSE(view->body()->hero()->primaryButton()->isVisibleTo(view));
        ASSERT_TRUE(view->body()->adviceCard());
        EXPECT_TRUE(view->body()->adviceCard()->isVertical());
        EXPECT_LT(view->body()->adviceCard()->height(), 300);
        // The hands-off note shows every line it needs.
        const auto* note = view->body()->notice()->findChild<QLabel*>();
        ASSERT_TRUE(note);
        // A wrapped label can be laid out shorter than its text needs at its width, which would
        // cut off the last lines.
        EXPECT_GE(note->height(), note->heightForWidth(note->width()));
    }
    // Without a reading the page still builds, with a single row of figures. At 700 the advice
    // card is already horizontal, while at 699 above it was vertical.
    auto* gone = new SystemItemDetail(rig.stores, {QStringLiteral("task:Bureau"), QStringLiteral("Bureau"), AppUsage::Kind::system, Screen::home},
                                      std::nullopt, {700});
    auto goneHost = show(gone, QStringLiteral("item-not-running"), 700);
    EXPECT_EQ(gone->body()->figuresCard()->rows().size(), 1u);
    EXPECT_FALSE(gone->body()->adviceCard()->isVertical());
    EXPECT_EQ(gone->body()->hero()->stage()->icon().symbol, QStringLiteral("gearshape.2"));
}

TEST_F(AppDetailViewTest, TheWindowFrameShowsTheSolutionsPageFromALiveRow)
{
    rig.addApp(507, QStringLiteral("Pages"), 30, 800'000'000);
    ASSERT_TRUE(rig.sample());
    // The frame is given a factory rather than a page, so the detail page it shows must come from
    // this function once the router opens the row.
    RootView root(rig.shell.window(),
                  {{Screen::appDetail, [&]() -> QWidget* { return new AppDetailView(rig.stores); }}}, {});
    ASSERT_TRUE(root.hasPage(Screen::appDetail));
    router.openDetail(*rig.row(QStringLiteral("Pages")), Screen::live);
    auto* page = qobject_cast<AppDetailView*>(root.page());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->shown(), AppDetailView::Shown::app);
    // The page ID carries the app's identifier, so details of two different apps count as
    // different pages.
    EXPECT_EQ(root.currentPageID(), QStringLiteral("detail:org.example.Pages"));
}

} // namespace
