/*
 * Draws the health hero, its cards, the whole screen and the home page's health card, and checks
 * their texts, geometry and pixels. Some tests feed hand-made checks straight to a widget; the
 * others run passes through a store on fakes and watch the widgets follow it. There, facts and
 * probes are set first, the store is made again, widgets are built on it, and the pass is answered
 * by the test with a disk state such as "Failing" or "Verified". Pictures are saved along the way,
 * and clicks are judged by the router's screen or the settings pages opened.
 */
#include "TestPaths.h"
#include "Stores/HealthStore.h"
#include "Stores/InboxStore.h"
#include "Stores/Router.h"
#include "Design/HeaderPill.h"
#include "Design/ToneColors.h"
#include "Design/IconCircle.h"
#include "Design/NacreLoader.h"
#include "Design/PillButton.h"
#include "Design/SectionTitle.h"
#include "Design/StatusChip.h"
#include "Design/Theme.h"
#include "System/HealthChecker.h"
#include "Design/CentredText.h"
#include "Views/Disk/DiskStage.h"
#include "Views/Health/HealthCard.h"
#include "Views/Health/HealthHero.h"
#include "Views/Health/HealthHomeCard.h"
#include "Views/Health/HealthScreenRules.h"
#include "Views/Health/HealthView.h"
#include "Views/Home/HomeView.h"
#include "Views/Home/MetersBar.h"
#include "Views/Home/SlowdownSection.h"

#include "Clicks.h"
#include "HealthRig.h"
#include "LiveReadings.h"
#include "MonitorRig.h"
#include "MotionSwitch.h"
#include "PixelProbe.h"
#include "ShadowChecks.h"
#include "TestPageHost.h"
#include "WaitUntil.h"
#include "WidgetPictures.h"

#include <QDir>
#include <QLabel>
#include <QThreadPool>

#include <gtest/gtest.h>

using Kind = HealthCheck::Kind;
using Status = HealthCheck::Status;
using Action = HealthCheck::Action;
using HealthRows::check;

namespace {

const QChar nbsp(0x00A0);

// Makes the folder on each call, which does no harm when it exists, so a test can save without
// preparing anything.
QString outputFolder()
{
    const QString folder = QStringLiteral(SORVEL_TEST_OUTPUT "/health");
    QDir().mkpath(folder);
    return folder;
}

void save(const QImage& image, const QString& name)
{
    // A failed save is reported but does not stop the test, so the remaining checks still run.
    EXPECT_TRUE(image.save(outputFolder() + "/" + name + ".png"));
}

// Renders a widget at ratio 2 over the app's background.
QImage picture(QWidget& widget, QSize size)
{
    // Ratio 2 doubles the image's pixels, while the points and sizes used by the tests stay in
    // widget coordinates.
    return WidgetPictures::render(widget, Theme::background, size, 2);
}

// Turns a point inside a child into the coordinates of the widget that was drawn. `top` must be an
// ancestor of `child`, as mapTo requires.
QPointF in(QWidget* top, QWidget* child, QPointF point = {})
{
    return QPointF(child->mapTo(top, QPoint(0, 0))) + point;
}

// The warn and important checks, most severe first: the second list that the hero expects beside
// the full one.
std::vector<HealthCheck> serious(const std::vector<HealthCheck>& checks)
{
    std::vector<HealthCheck> out;
    for (const HealthCheck& c : HealthScreenRules::gridOrder(checks))
        if (c.status > Status::tip)
            out.push_back(c);
    return out;
}

// The health screens over a store on fakes whose passes the test runs.
class HealthScreenTest : public ::testing::Test, protected HealthRig {
protected:
    MotionSwitch motion{false};
    Router router;

    // The store is made from the facts and probes as they stand, so a test that changes a probe
    // calls remake() afterwards and builds its widgets after that.
    void SetUp() override { remake(); }
    void remake() { make(false, false); }
    // A failing disk, no backup set up and 40 days without a restart.
    void troubled()
    {
        // 40 days of 86'400 s each.
        facts.uptimeValue = 40 * 86'400;
        // A default BackupInfo is an answer, "nothing configured", and so gives a warning. An
        // empty optional would mean that nothing could be read.
        probes.backup = [] { return std::optional(HealthReadings::BackupInfo{}); };
        remake();
    }
};

} // namespace

TEST_F(HealthScreenTest, HeroStatesDrawTheirTextsRingAndChips)
{
    // One hero goes through all the rows, so each setChecks must also clear what the row before it
    // left behind, such as chips, loader and warm colours.
    HealthHero hero;
    const QDateTime now = clock.now();
    const QString okText = "Tout va bien";
    // Four checks of which two count: the unknown backup and the system tip stay out of the ring,
    // which shows 2/2.
    const std::vector<HealthCheck> fine = {check(Kind::disk, Status::ok, "Disque en bon état", okText),
                                           check(Kind::backup, Status::unknown, "?", "?"),
                                           check(Kind::restart, Status::ok, "Allumé depuis 3 jours", okText),
                                           check(Kind::system, Status::tip, "Debian", "…")};
    const std::vector<HealthCheck> important = {check(Kind::disk, Status::important, "Disque défaillant", "!"),
                                                check(Kind::backup, Status::warn, "Aucune sauvegarde", "!"),
                                                check(Kind::restart, Status::ok, "Allumé depuis 3 jours", okText)};
    const std::vector<HealthCheck> threeWarn = {check(Kind::backup, Status::warn, "b", "!"),
                                                check(Kind::restart, Status::warn, "r", "!"),
                                                check(Kind::heat, Status::ok, "h", "!"),
                                                check(Kind::cooling, Status::warn, "c", "!")};
    // Seven warns and one ok: the title stops at six, the ring still counts 1 of 8, and only the
    // first four warns get a chip.
    std::vector<HealthCheck> seven;
    for (Kind kind : {Kind::disk, Kind::backup, Kind::restart, Kind::heat, Kind::cooling, Kind::battery, Kind::system})
        seven.push_back(check(kind, Status::warn, "w", "!"));
    seven.push_back(check(Kind::display, Status::ok, "d", "!"));
    const std::vector<HealthCheck> tipsOnly = {check(Kind::disk, Status::unknown, "?", "?"),
                                               check(Kind::display, Status::tip, "t", "t")};

    // The figure is ok checks over evaluated ones. Its caption is plural only from 2, so 0/0 and
    // 1/3 both read "point". The heart turns orange as soon as one check is warn or important.
    const struct {
        const char* name;
        std::vector<HealthCheck> checks;
        std::optional<double> ago;
        bool checking;
        QString title;
        QString figure;
        QString caption;
        QStringList chips;
        QColor heart;
    } rows[] = {
        {"none", {}, std::nullopt, true, "Sorvel vérifie votre ordinateur", "", "", {}, Theme::ok},
        {"fine", fine, 59 * 60, false, "Votre ordinateur est en forme", "2/2", "points au vert", {"disk", "restart"}, Theme::ok},
        {"tips-only", tipsOnly, 60, false, "Votre ordinateur est en forme", "0/0", "point au vert", {}, Theme::ok},
        {"important", important, 3600, false, "Un point important", "1/3", "point au vert",
         {"disk", "backup", "restart"}, Theme::warn},
        {"three-warn", threeWarn, 25 * 3600, false, "Trois points à surveiller", "1/4", "point au vert",
         {"backup", "restart", "cooling", "heat"}, Theme::warn},
        {"seven", seven, 0, true, "Six points à surveiller", "1/8", "point au vert",
         {"disk", "backup", "restart", "heat"}, Theme::warn},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // No age stands for a computer that was never checked, as in the first row.
        const std::optional<QDateTime> last = row.ago ? std::optional(now.addSecs(qint64(-*row.ago))) : std::nullopt;
        hero.setChecks(row.checks, serious(row.checks), last, row.checking, now);
        // 340 is a narrow page, and 719 and 720 lie on either side of the width where the screen
        // changes its number of columns.
        for (int width : {340, 719, 720, 1000}) {
            const QSize size(width, hero.heightForWidth(width));
            const QImage image = picture(hero, size);
            save(image, QStringLiteral("hero-%1-%2").arg(row.name).arg(width));
            // The stage keeps its proportions: half size at 340, full and centred from 680 on.
            const QRectF stage = hero.stage()->stageRect();
            if (width == 340) {
                EXPECT_EQ(stage.size(), QSizeF(340, 111));
            }
            if (width == 1000) {
                EXPECT_EQ(stage.size(), QSizeF(680, 222));
                // Centred: (1000 - 680) / 2 = 160.
                EXPECT_EQ(stage.left(), 160);
            }
            if (width == 720) {
                // The heart in the pill: green while nothing needs attention, orange otherwise.
                const QPointF heart = in(&hero, hero.pill()->leading(), QRectF(hero.pill()->leading()->rect()).center());
                // Taken at the centre of the pill's leading widget, with a wide tolerance because
                // the heart is a small shape.
                EXPECT_LE(WidgetPictures::distance(PixelProbe::colorAt(image, heart), row.heart), 40);
            }
        }
        EXPECT_EQ(hero.heartColor(), row.heart);
        EXPECT_EQ(hero.title()->plainText(), row.title);
        EXPECT_EQ(hero.figure(), row.figure);
        EXPECT_EQ(hero.caption(), row.caption);
        QStringList chips;
        for (const DiskStage::Chip& chip : hero.stage()->chips())
            chips << chip.text;
        EXPECT_EQ(chips, row.chips);
        // The loader stands in for the results only while there are none. The "seven" row is
        // checking as well, but keeps its old results and so has no loader.
        EXPECT_EQ(hero.loader() != nullptr, row.checks.empty());
        EXPECT_EQ(hero.button()->text(), row.checking ? "Vérification…" : "Vérifier à nouveau");
        EXPECT_EQ(hero.button()->isEnabled(), !row.checking);
    }
    hero.setChecks(fine, {}, now.addSecs(-59 * 60), false, now);
    EXPECT_EQ(hero.pill()->text(), QString("Vérifié il y a 59") + nbsp + "min");
    hero.setChecks(fine, {}, now.addSecs(-3600), false, now);
    EXPECT_EQ(hero.pill()->text(), QString("Vérifié il y a 1") + nbsp + "h");
    hero.setChecks(fine, {}, now.addSecs(-25 * 3600), false, now);
    EXPECT_EQ(hero.pill()->text(), QString("Vérifié il y a 25") + nbsp + "h");
    // Warm chips for what needs attention, white ones for what is fine.
    hero.setChecks(important, serious(important), now, false, now);
    // The chips run from most to least severe: disk and backup are the warm ones, and the restart,
    // which is ok, comes last.
    ASSERT_EQ(hero.stage()->chips().size(), 3u);
    EXPECT_EQ(hero.stage()->chips()[0].fill, Theme::warnSoft);
    EXPECT_EQ(hero.stage()->chips()[0].ink, Theme::warnInk);
    EXPECT_EQ(hero.stage()->chips()[2].fill, Theme::chipFill);
    EXPECT_EQ(hero.stage()->orb().glow, OrbPainter::Glow::warm);
    EXPECT_TRUE(hero.stage()->orb().warm);
    // One ok check out of three evaluated, the same share as the figure 1/3.
    EXPECT_DOUBLE_EQ(hero.stage()->orb().progress, 1.0 / 3.0);
}

TEST_F(HealthScreenTest, CardsShowEachStatusWithTheirButtonOnlyWhenItWorks)
{
    // Each status is drawn with and without permission to act, ten cards in all, since the look
    // and the button must not depend on each other.
    const Status statuses[] = {Status::unknown, Status::ok, Status::tip, Status::warn, Status::important};
    for (Status status : statuses) {
        for (bool can : {false, true}) {
            const HealthScreenRules::StatusLook look = HealthScreenRules::look(status);
            SCOPED_TRACE(look.chipText.toStdString() + (can ? " with button" : ""));
            // The check carries an action in both cases, so it is the second argument alone that
            // decides whether a button exists.
            HealthCard card(check(Kind::backup, status, "Dernière sauvegarde il y a 20 jours",
                                  "Branchez votre disque de sauvegarde pour que Déjà Dup se mette à jour.",
                                  Action::openBackups),
                            can);
            std::vector<Action> performed;
            QObject::connect(&card, &HealthCard::performRequested, [&](Action a) { performed.push_back(a); });
            // The height is asked for this exact width because the message wraps.
            const QSize size(340, card.heightForWidth(340));
            const QImage image = picture(card, size);
            save(image, QStringLiteral("card-%1%2").arg(HealthCheck::kindText(Kind::backup)).arg(int(status)) + (can ? "-button" : ""));
            EXPECT_EQ(card.chip()->text(), look.chipText);
            EXPECT_EQ(card.titleLabel()->text(), "backup");
            EXPECT_EQ(card.headlineLabel()->text(), "Dernière sauvegarde il y a 20 jours");
            // The icon circle's fill, away from its symbol.
            const QPointF ring = in(&card, card.icon(), QPointF(20, 4));
            EXPECT_LE(WidgetPictures::distance(PixelProbe::colorAt(image, ring), look.circle), 6);
            // The chip's capsule, before its text.
            const QPointF chipPoint = in(&card, card.chip(), QPointF(5, card.chip()->height() / 2.0));
            // The colour just left of the chip, needed because the tone's fill is laid over what
            // lies behind it: the expected capsule is the blend of the two.
            const QColor below = PixelProbe::colorAt(image, in(&card, card.chip(), QPointF(-6, card.chip()->height() / 2.0)));
            EXPECT_LE(WidgetPictures::distance(PixelProbe::colorAt(image, chipPoint),
                                               WidgetPictures::over(toneColors(look.tone).fill, below, 1)),
                      8);
            // Stops here on a mismatch, since the lines below use the button.
            ASSERT_EQ(card.button() != nullptr, can);
            if (can) {
                EXPECT_EQ(card.button()->text(), "Ouvrir Déjà Dup");
                const QPointF inside = in(&card, card.button(), QPointF(8, card.button()->height() / 2.0));
                const QColor fill = PixelProbe::colorAt(image, inside);
                // A primary pill is nearly black and the other kind nearly white, so the limits 80
                // and 240 tell them apart without fixing the exact colours.
                if (HealthScreenRules::primaryButton(status)) {
                    EXPECT_LT(fill.value(), 80);
                } else {
                    EXPECT_GT(fill.value(), 240);
                }
                // Near the left edge, away from the label: the whole pill must take the click. The
                // list then shows that the action was sent exactly once.
                Clicks::click(card.button(), QPoint(4, card.button()->height() / 2));
                EXPECT_EQ(performed, std::vector{Action::openBackups});
            }
        }
    }
    // Updated in place: the same card follows the check, and its button goes when it cannot work.
    HealthCard card(check(Kind::disk, Status::ok, "a", "b"), false);
    // The card starts without a button, gains one and loses it again, so setCheck has to add and
    // remove it on a living card.
    card.setCheck(check(Kind::disk, Status::warn, "c", "d", Action::openSoftwareUpdate), true);
    ASSERT_TRUE(card.button());
    EXPECT_EQ(card.button()->text(), "Mise à jour de logiciels");
    EXPECT_EQ(card.chip()->text(), "À surveiller");
    card.setCheck(check(Kind::disk, Status::warn, "c", "d", Action::openSoftwareUpdate), false);
    EXPECT_FALSE(card.button());
}

TEST_F(HealthScreenTest, ScreenRunsAPassOnArrivalAndLaysTheCardsOut)
{
    // Comes before the view is built, because it replaces the store that the view will follow.
    troubled();
    // The fake settings can open only the pages listed here, so of all actions the backup one can
    // work and its button is drawn.
    settings.pages = {HealthStore::settingsAddresses(Action::openBackups).first()};
    auto* view = new HealthView(*store, router, clock);
    TestPageHost host(view, {1000, 1600});
    // The section title has nothing to head before the first result. isVisibleTo gives an answer
    // even though the host is not shown yet.
    EXPECT_FALSE(view->detailTitle()->isVisibleTo(view));
    host.show();
    EXPECT_TRUE(store->isChecking()); // no result yet: shown, it asks for one
    EXPECT_EQ(view->hero()->button()->text(), "Vérification…");
    EXPECT_FALSE(view->hero()->button()->isEnabled());
    // Ends the pass that showing the view has started. The failing disk is important, so it sets
    // the title alone although backup and restart need attention too.
    ASSERT_TRUE(answer(QStringLiteral("Failing")));
    EXPECT_EQ(view->hero()->button()->text(), "Vérifier à nouveau");
    EXPECT_EQ(view->hero()->title()->plainText(), "Un point important");
    EXPECT_TRUE(view->detailTitle()->isVisibleTo(view));
    EXPECT_EQ(view->note()->text(), "Sorvel ne fait que lire ces informations : rien n'est modifié sur votre ordinateur.");

    ASSERT_EQ(view->grid().size(), 2u);
    const QImage wide = host.picture();
    save(wide, "screen-1000");
    // The ring's glow and shadow and the cards' shadows show whole, past their widgets' edges.
    EXPECT_EQ(ShadowChecks::cutShadows(*view).join('\n').toStdString(), "");
    // Most severe first: the failing disk leads the left column, the backup the right one.
    EXPECT_EQ(view->grid()[0].front()->check().kind, Kind::disk);
    EXPECT_EQ(view->grid()[1].front()->check().kind, Kind::backup);
    // Two equal columns with a gap of 14: (1000 - 14) / 2 = 493.
    EXPECT_EQ(view->grid()[0].front()->width(), (1000 - 14) / 2);
    // The backup's button opens its page; the restart has none.
    HealthCard* backup = view->card(Kind::backup);
    ASSERT_TRUE(backup && backup->button());
    EXPECT_EQ(backup->button()->style().kind, PillButtonStyle::Kind::primary);
    EXPECT_FALSE(view->card(Kind::restart)->button());
    Clicks::click(backup->button(), QPoint(6, backup->button()->height() / 2));
    EXPECT_EQ(settings.opened, QStringList{HealthStore::settingsAddresses(Action::openBackups).first()});
    // Without a page to open, the button is not drawn.
    settings.pages.clear();
    // Remembered before the next pass, to prove that the card is updated and not replaced.
    HealthCard* kept = view->card(Kind::backup);
    ASSERT_TRUE(pass(QStringLiteral("Verified")));
    EXPECT_EQ(view->card(Kind::backup), kept); // the same card, updated
    EXPECT_FALSE(kept->button());
    // The disk is fine now, which leaves the missing backup and the 40 days without a restart.
    EXPECT_EQ(view->hero()->title()->plainText(), "Deux points à surveiller");

    host.resize(719, 1600);
    // The view is given the host's new rectangle directly, so its columns are laid out before the
    // next line counts them: one at 719, two from 720.
    view->setGeometry(host.rect());
    EXPECT_EQ(view->grid().size(), 1u);
    save(host.picture(), "screen-719");
    EXPECT_EQ(ShadowChecks::cutShadows(*view).join('\n').toStdString(), "");
    host.resize(720, 1600);
    view->setGeometry(host.rect());
    EXPECT_EQ(view->grid().size(), 2u);
    save(host.picture(), "screen-720");

    // The hero's button asks for a new pass and shows it running.
    Clicks::click(view->hero()->button(), QPoint(10, view->hero()->button()->height() / 2));
    EXPECT_TRUE(store->isChecking());
    EXPECT_FALSE(view->hero()->button()->isEnabled());
    save(host.picture(), "screen-checking");
    // Finishes the pass that the click started, so none is still running when the test ends.
    ASSERT_TRUE(answer(QStringLiteral("Verified")));
}

TEST_F(HealthScreenTest, ArrivalRefreshesOnlyResultsOlderThanHalfAnHour)
{
    ASSERT_TRUE(pass(QStringLiteral("Verified")));
    const struct {
        double ago;
        bool refreshes;
    } rows[] = {{1800, false}, {1801, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.ago);
        // A fresh pass in each row sets the age back to zero. Without it the second row would be
        // 1800 + 1801 s old and no longer test the limit.
        ASSERT_TRUE(pass(QStringLiteral("Verified")));
        clock.advance(row.ago);
        // Age is judged when a view is shown, hence a new view for each row.
        auto* view = new HealthView(*store, router, clock);
        TestPageHost host(view, {800, 900});
        host.show();
        EXPECT_EQ(store->isChecking(), row.refreshes);
        if (row.refreshes) {
            // Ends the pass begun by the arrival, so the next row can start its own.
            ASSERT_TRUE(answer(QStringLiteral("Verified")));
        }
    }
}

TEST_F(HealthScreenTest, HomeCardShowsWhileSomethingNeedsAttentionAndLeadsToTheScreen)
{
    QWidget page;
    page.resize(720, 200);
    // No pass has run on this store, so the card must be hidden and ask for no room at all. The
    // page owns it and the cards made later.
    auto* card = new HealthHomeCard(*store, router, &page);
    page.show();
    EXPECT_FALSE(card->hasContent());
    EXPECT_FALSE(card->isVisible());
    EXPECT_EQ(card->sizeHint(), QSize(0, 0));

    troubled();
    // A new card, because troubled() has just made a new store and the first card was built on the
    // old one.
    auto* troubledCard = new HealthHomeCard(*store, router, &page);
    int presence = 0;
    QObject::connect(troubledCard, &HealthHomeCard::presenceChanged, [&] { ++presence; });
    ASSERT_TRUE(pass(QStringLiteral("Failing")));
    // The signal is what tells a page to make room. At least one is required; how many more may
    // follow is left open.
    EXPECT_GE(presence, 1);
    ASSERT_TRUE(troubledCard->hasContent());
    EXPECT_EQ(troubledCard->summaryLabel()->text(), QString("Santé de l'ordinateur ") + QChar(0x00B7) + " 3 points à surveiller");
    // The headline is the most severe point's, here the failing disk's.
    EXPECT_EQ(troubledCard->headline(), store->attention().front().headline);
    EXPECT_EQ(troubledCard->button()->text(), "Voir");
    const QSize size(720, troubledCard->sizeHint().height());
    const QImage image = picture(*troubledCard, size);
    save(image, "home-card-3");
    // A 44 high icon between margins of 14 gives 72.
    EXPECT_EQ(size.height(), 14 + 44 + 14);
    // Near the top of the 44 wide circle, where the fill shows clear of the symbol.
    const QPointF iconFill = in(troubledCard, troubledCard->icon(), QPointF(22, 3));
    EXPECT_LE(WidgetPictures::distance(PixelProbe::colorAt(image, iconFill), Theme::warnSoft), 6);

    // A narrow card cuts the headline on one line.
    picture(*troubledCard, QSize(300, size.height()));
    EXPECT_TRUE(troubledCard->shownHeadline().endsWith(QChar(0x2026)));

    // Anywhere on the card, and its button, lead to the screen.
    troubledCard->resize(size);
    for (QPoint at : {QPoint(6, 6), QPoint(size.width() / 2, size.height() / 2)}) {
        // Starts from home again at each point; otherwise the first success would hide a later
        // click that did nothing.
        router.setScreen(Screen::home);
        Clicks::click(troubledCard, at);
        EXPECT_EQ(router.screen(), Screen::health);
    }
    router.setScreen(Screen::home);
    Clicks::click(troubledCard->button());
    EXPECT_EQ(router.screen(), Screen::health);

    // One point left.
    facts.uptimeValue = 86'400;
    // The same store picks up the uptime of one day on its next pass. With the disk verified as
    // well, only the missing backup remains of the three points.
    ASSERT_TRUE(pass(QStringLiteral("Verified")));
    EXPECT_EQ(troubledCard->summaryLabel()->text(), QString("Santé de l'ordinateur ") + QChar(0x00B7) + " 1 point à surveiller");
    // Nothing left: the card goes.
    probes.backup = [] { return std::optional(HealthReadings::BackupInfo{true, true, std::nullopt}); };
    // The new probe reports a configured, automatic backup with no last date, and the store is
    // made again to use it.
    remake();
    auto* gone = new HealthHomeCard(*store, router, &page);
    ASSERT_TRUE(pass(QStringLiteral("Verified")));
    EXPECT_FALSE(gone->hasContent());
    EXPECT_FALSE(gone->isVisible());
}

namespace {

// The darkest colour drawn inside `area` (widget coordinates): the ink of the text there.
QColor darkest(const QImage& image, QRect area)
{
    // The area comes in widget coordinates and the image has `ratio` pixels for each, so both
    // corner and size are scaled before reading.
    const qreal ratio = image.devicePixelRatio();
    const QRect pixels(QPoint(int(area.left() * ratio), int(area.top() * ratio)), area.size() * ratio);
    // Starting from white means that an area without ink returns white, which fails a comparison
    // with a text colour. The area must lie inside the image.
    QColor ink = Qt::white;
    for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
        for (int x = pixels.left(); x <= pixels.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.value() < ink.value())
                ink = c;
        }
    }
    return ink;
}

} // namespace

// The card with one point, with nine (the figure is not capped) and with a headline too long for
// its line: sizes, exact texts, colours where they are drawn and the places a click counts.
TEST_F(HealthScreenTest, HomeCardPicturesWithOneAndNinePointsAndACutHeadline)
{
    const QString dot(QChar(0x00B7));
    const QString cut = "Votre disque montre des signes de faiblesse : sauvegardez vos documents dès maintenant";
    std::vector<HealthCheck> nine;
    // One check of each of the nine kinds, with the disk alone as important and listed first, so
    // that it provides the headline.
    for (Kind kind : {Kind::disk, Kind::backup, Kind::restart, Kind::heat, Kind::cooling, Kind::battery, Kind::system,
                      Kind::display, Kind::desktop})
        nine.push_back(check(kind, kind == Kind::disk ? Status::important : Status::warn,
                             kind == Kind::disk ? "Disque défaillant" : "À voir"));
    // The long headline goes with a width of 520, too narrow for it beside the button, and the
    // other two fit at 720.
    const struct {
        const char* name;
        std::vector<HealthCheck> attention;
        int width;
        QString summary;
        bool elided;
    } rows[] = {
        {"home-card-1", {check(Kind::restart, Status::warn, "Allumé depuis 40 jours")}, 720,
         "Santé de l'ordinateur " + dot + " 1 point à surveiller", false},
        {"home-card-9", nine, 720, "Santé de l'ordinateur " + dot + " 9 points à surveiller", false},
        {"home-card-elided", {check(Kind::disk, Status::important, cut), check(Kind::backup, Status::warn, "b")}, 520,
         "Santé de l'ordinateur " + dot + " 2 points à surveiller", true},
    };
    QWidget page;
    auto* card = new HealthHomeCard(*store, router, &page);
    page.show();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Hands the list to the card directly, without a pass. The card keeps the given order, and
        // the first entry is its headline.
        card->setAttention(row.attention);
        ASSERT_TRUE(card->hasContent());
        const QSize size(row.width, card->sizeHint().height());
        const QImage image = picture(*card, size);
        save(image, row.name);

        EXPECT_EQ(size.height(), 14 + 44 + 14);
        EXPECT_EQ(card->icon()->geometry(), QRect(18, 14, 44, 44));
        EXPECT_EQ(card->button()->height(), 38);
        // QRect::right() is the last column inside the rectangle, so one is added to get the edge,
        // 18 from the card's side.
        EXPECT_EQ(card->button()->geometry().right() + 1, row.width - 18);
        EXPECT_EQ(card->summaryLabel()->text(), row.summary);
        EXPECT_EQ(card->headline(), row.attention.front().headline);
        if (row.elided) {
            const QString shown = card->shownHeadline();
            ASSERT_TRUE(shown.endsWith(QChar(0x2026)));
            // Without its final ellipsis, the shown text must be an unchanged beginning of the
            // full one.
            EXPECT_TRUE(cut.startsWith(shown.chopped(1)));
            // Measured in the line's own font: being shortened is not enough, the result also has
            // to fit.
            EXPECT_LE(QFontMetrics(card->headlineLine()->font()).horizontalAdvance(shown),
                      card->headlineLine()->width());
            EXPECT_LT(card->headlineLine()->geometry().right(), card->button()->geometry().left() - 8);
        } else {
            EXPECT_EQ(card->shownHeadline(), row.attention.front().headline);
        }

        // The warm circle, the inks of the two lines and the white "Voir" pill.
        EXPECT_LE(WidgetPictures::distance(PixelProbe::colorAt(image, in(card, card->icon(), QPointF(22, 3))),
                                           Theme::warnSoft),
                  6);
        // The first 60 units of the line are enough to meet some letters, and they stay clear of
        // the button.
        const QRect summary(card->summaryLabel()->geometry().topLeft(), QSize(60, card->summaryLabel()->height()));
        // The tolerance is wide because thin, smoothed letters may not reach their full ink
        // colour.
        EXPECT_LE(WidgetPictures::distance(darkest(image, summary), Theme::inkSecondary), 40);
        const QRect headline(card->headlineLine()->geometry().topLeft(), QSize(60, card->headlineLine()->height()));
        EXPECT_LE(WidgetPictures::distance(darkest(image, headline), Theme::ink), 40);
        // Halfway down the 38 high pill and 6 in from its left edge, before the label.
        EXPECT_GT(PixelProbe::colorAt(image, in(card, card->button(), QPointF(6, 19))).value(), 240);

        // The icon, both lines and the empty space before the button all open the screen.
        const QPoint spots[] = {card->icon()->geometry().center(), card->summaryLabel()->geometry().center(),
                                card->headlineLine()->geometry().center(),
                                QPoint(card->button()->geometry().left() - 4, size.height() / 2)};
        for (QPoint at : spots) {
            router.setScreen(Screen::home);
            Clicks::clickChildAt(card, at);
            EXPECT_EQ(router.screen(), Screen::health) << at.x() << "," << at.y();
        }
    }
    // An empty list takes a filled card back to hidden, asking for no room.
    card->setAttention({});
    EXPECT_FALSE(card->hasContent());
    EXPECT_EQ(card->sizeHint(), QSize(0, 0));
}

TEST_F(HealthScreenTest, HomePlacesTheCardAsItsThirdSectionOnlyWhileItHasSomethingToSay)
{
    // Shares the fixture's clock, so the home page and the monitor it follows agree on the time.
    MonitorRig rig(clock);
    auto* home = new HomeView(rig.monitor, router, clock, timers);
    TestPageHost host(home, {900, 1400});
    host.show();
    troubled();
    // The page gets a way to make the card, not the card. The store is looked up when the function
    // runs, so it is the one troubled() left.
    home->setHealthCard([this] { return new HealthHomeCard(*store, router); });
    EXPECT_EQ(home->findChild<HealthHomeCard*>(), nullptr) << "the loading page makes no card";
    LiveReadings::setApps(rig, {{3100, QStringLiteral("Notes"), 0.5, 80'000'000}}, 5, 4'000'000'000);
    // The first sample ends the loading page, and it is then that the page calls the function
    // above.
    ASSERT_TRUE(rig.sample());
    auto* card = home->findChild<HealthHomeCard*>();
    ASSERT_TRUE(card) << "made with the first sample";
    const int slowdownTop = home->slowdown()->y();
    // bottom() is the last row inside the meters, so the next section starts 1 + 16 below it. A
    // hidden card must leave neither height nor a second gap.
    EXPECT_EQ(slowdownTop, home->meters()->geometry().bottom() + 1 + 16);
    EXPECT_FALSE(card->isVisible());

    ASSERT_TRUE(pass(QStringLiteral("Failing")));
    ASSERT_TRUE(card->isVisible());
    EXPECT_EQ(card->y(), home->meters()->geometry().bottom() + 1 + 16);
    EXPECT_EQ(card->width(), home->meters()->width());
    // The card takes the place of the slowdown section, which moves down by the card's height and
    // one more gap of 16.
    EXPECT_EQ(home->slowdown()->y(), card->geometry().bottom() + 1 + 16);
    save(host.picture(), "home-with-card");
    // A click on the card leads to the health screen.
    Clicks::click(card, QPoint(8, card->height() / 2));
    EXPECT_EQ(router.screen(), Screen::health);

    // A home page made again once samples are there (the way back from another page) has its card at once.
    auto* again = new HomeView(rig.monitor, router, clock, timers);
    TestPageHost hostAgain(again, {900, 1400});
    hostAgain.show();
    // This page sits on a monitor that already has a sample, so it makes the card during this
    // call. The store has results too, so the card is visible without another pass.
    again->setHealthCard([this] { return new HealthHomeCard(*store, router); });
    auto* cardAgain = again->findChild<HealthHomeCard*>();
    ASSERT_TRUE(cardAgain);
    EXPECT_TRUE(cardAgain->isVisible());
    EXPECT_EQ(again->slowdown()->y(), cardAgain->geometry().bottom() + 1 + 16);
}
