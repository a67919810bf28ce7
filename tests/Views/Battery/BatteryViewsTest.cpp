/*
 * Builds the battery widgets and checks them twice over: through their accessors, and through
 * pixels of rendered pictures, which are also saved for a person to look at. The simpler cards are
 * handed a BatteryStatus or a list of advice directly. The others work with a BatteryRig, whose
 * samples feed the monitor and the advisor that the widgets share; the advisor holds the ticks and
 * the results, so a click in a card is checked there and then in the card again. A rig is
 * configured before make(), and sampled before its advice is used. Each test turns motion off
 * first, so that pictures show settled states.
 */
#include "TestPaths.h"
#include "Stores/Router.h"
#include "Design/AppIconView.h"
#include "Design/BatteryGaugePainter.h"
#include "Design/Card.h"
#include "Design/CheckBox.h"
#include "Design/Hairline.h"
#include "Design/IconCircle.h"
#include "Design/PillButton.h"
#include "Design/StatusChip.h"
#include "Design/Theme.h"
#include "Views/Battery/AdviceCard.h"
#include "Views/Battery/AdviceRow.h"
#include "Views/Battery/BatteryStatusCard.h"
#include "Views/Battery/BatteryView.h"
#include "Views/Battery/ResultRow.h"
#include "Views/Battery/ResultsCard.h"
#include "Views/Home/HomeBatteryCard.h"
#include "Views/Lighten/Spinner.h"
#include "Views/MenuBar/MenuBarPanelView.h"
#include "Stores/MenuBarPanelState.h"

#include "BatteryRig.h"
#include "Clicks.h"
#include "FakeUndo.h"
#include "MotionSwitch.h"
#include "ScreenPictures.h"
#include "PixelProbe.h"
#include "WidgetPictures.h"

#include <QDir>
#include <QLabel>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

using PixelProbe::colorAt;
using WidgetPictures::distance;

namespace {

// The texts under test use this no-break space inside durations and before the percent sign, so
// the expected strings must as well.
const QString nb = QStringLiteral("\u00A0");

// Nothing compares the saved file with a reference. A failed save is reported, but the test goes
// on with its other checks.
void save(const QImage& image, const QString& name)
{
    const QString folder = QStringLiteral(SORVEL_TEST_OUTPUT "/battery");
    QDir().mkpath(folder);
    EXPECT_TRUE(image.save(folder + QLatin1Char('/') + name + QStringLiteral(".png")));
}

QImage shot(QWidget& widget, QSize size = {})
{
    return WidgetPictures::render(widget, Theme::background, size);
}

// Without minutes the remaining time is unknown, which is not the same as zero. Tests that need a
// plugged-in battery start from this and turn onBattery off.
BatteryStatus onBattery(int percent, std::optional<int> minutes = {})
{
    BatteryStatus b;
    b.onBattery = true;
    b.percent = percent;
    b.minutesRemaining = minutes;
    return b;
}

// A point on the ring's middle line, `degrees` clockwise from the top.
QPointF onRing(qreal degrees)
{
    // The stroke lies wholly inside the square, so its middle line is half a line width in from
    // the edge. The cosine is subtracted because y grows downwards: 0 degrees gives the top, 90
    // the right-hand side.
    const qreal r = (BatteryGaugePainter::side - BatteryGaugePainter::lineWidth) / 2;
    const qreal a = degrees * M_PI / 180;
    return {BatteryGaugePainter::side / 2 + r * std::sin(a), BatteryGaugePainter::side / 2 - r * std::cos(a)};
}

// The darkest pixel inside a rectangle of an image.
QColor darkest(const QImage& image, const QRect& area)
{
    // Starting from white means an area with nothing darker gives white back. QRect's bottom() and
    // right() are the last pixels inside it, hence the <= in both loops.
    QColor best = Qt::white;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.lightness() < best.lightness())
                best = c;
        }
    return best;
}

// The action is the same whatever the identifier, so these are for showing and ticking; tests that
// apply savings take their advice from the rig.
BatteryAdvice advice(const QString& id, bool strong, QIcon icon = {})
{
    BatteryAdvice a;
    a.id = id;
    a.title = QStringLiteral("Titre ") + id;
    a.detail = QStringLiteral("Détail ") + id;
    a.symbol = QStringLiteral("leaf");
    a.strong = strong;
    a.action = BatteryAdvice::LowPowerMode{};
    a.appIcon = std::move(icon);
    return a;
}

} // namespace

TEST(BatteryGauge, ArcColourAndLength)
{
    MotionSwitch motion(false);
    struct Row {
        int percent;
        bool onBattery;
        QColor arc;
        const char* symbol;
        qreal fraction;
    };
    // 20 is the last percentage in the warning colour and 21 the first in the ok colour. On mains
    // the colour stays ok even at 5 %, with a bolt. The arc never gets shorter than 0.02 of the
    // ring, so 0 and 2 look alike, and 3 is the first to show its own length.
    const Row rows[] = {{20, true, Theme::warn, "battery.100", 0.20}, {21, true, Theme::ok, "battery.100", 0.21},
                        {5, false, Theme::ok, "bolt.fill", 0.05},    {0, true, Theme::warn, "battery.100", 0.02},
                        {2, true, Theme::warn, "battery.100", 0.02}, {3, true, Theme::warn, "battery.100", 0.03}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.percent);
        BatteryStatus b = onBattery(row.percent);
        b.onBattery = row.onBattery;
        BatteryStatusCard card(b, false);
        QWidget* gauge = card.gauge();
        EXPECT_EQ(gauge->size(), QSize(86, 86));
        // A second painter with the same values gives the fraction and the symbol; the card's own
        // gauge is judged by its size and its pixels.
        BatteryGaugePainter painter;
        painter.setValue(row.percent, row.onBattery);
        EXPECT_DOUBLE_EQ(painter.fraction(), row.fraction);
        EXPECT_EQ(painter.symbol(), QLatin1String(row.symbol));
        // Drawn on opaque white, so the expected track colour can be worked out by laying the
        // track over white.
        const QImage image = WidgetPictures::render(*gauge, Qt::white, gauge->size());
        // Inside the arc (half its length) and past its end (the far side of the ring, on the track).
        EXPECT_LE(distance(colorAt(image, onRing(row.fraction * 180)), row.arc), 8);
        // The extra 60 degrees clear the end of the arc without coming round to its start: at 21 %
        // the arc ends at 75.6 degrees and the probe is at 135.6.
        EXPECT_LE(distance(colorAt(image, onRing(row.fraction * 360 + 60)), WidgetPictures::over(Theme::track, Qt::white, 1)), 6);
        if (row.percent == 20 || row.percent == 5)
            save(image, QStringLiteral("gauge-%1-%2").arg(row.percent).arg(row.onBattery ? "battery" : "mains"));
    }
}

TEST(BatteryStatusCard, TextsChipAndHealthColumn)
{
    MotionSwitch motion(false);
    // Minutes get two digits after an hour (125 is 2 h 05), a full hour shows none, and less than
    // an hour is given in minutes.
    EXPECT_EQ(BatteryStatusCard::duration(125), QStringLiteral("2") + nb + "h" + nb + "05");
    EXPECT_EQ(BatteryStatusCard::duration(60), QStringLiteral("1") + nb + "h");
    EXPECT_EQ(BatteryStatusCard::duration(0), QStringLiteral("0") + nb + "min");
    // The menu bar panel has a duration function of its own; this keeps the two in step, on both
    // sides of each hour and for negative values.
    for (int m : {-61, -60, -5, 0, 45, 59, 60, 61, 125, 600})
        EXPECT_EQ(BatteryStatusCard::duration(m), MenuBarPanelView::duration(m)) << m;

    BatteryStatus b = onBattery(42, 90);
    EXPECT_EQ(BatteryStatusCard::headline(b), QStringLiteral("Sur batterie · 42") + nb + "%");
    EXPECT_EQ(BatteryStatusCard::subline(b), QStringLiteral("Environ 1") + nb + "h" + nb + QStringLiteral("30 d'autonomie"));
    // Zero minutes is a real answer and is shown as such; only an absent value gives the sentence
    // about still calculating.
    b.minutesRemaining = 0;
    EXPECT_EQ(BatteryStatusCard::subline(b), QStringLiteral("Environ 0") + nb + QStringLiteral("min d'autonomie"));
    b.minutesRemaining.reset();
    EXPECT_EQ(BatteryStatusCard::subline(b), QStringLiteral("Le système calcule l'autonomie restante…"));
    b.onBattery = false;
    b.isCharging = true;
    EXPECT_EQ(BatteryStatusCard::headline(b), QStringLiteral("En charge · 42") + nb + "%");
    EXPECT_EQ(BatteryStatusCard::subline(b), QStringLiteral("L'ordinateur est alimenté par le secteur."));
    b.isCharging = false;
    EXPECT_EQ(BatteryStatusCard::headline(b), QStringLiteral("Branché · 42") + nb + "%");

    struct Verdict {
        double health;
        std::optional<BatteryCondition> condition;
        const char* text;
        Tone tone;
    };
    // A service recommendation outweighs a health of 0.95. Otherwise the health decides, and both
    // limits are inclusive: 0.8 is still good and 0.6 is still worn, while 0.5999 needs checking.
    for (const Verdict& v : {Verdict{0.95, BatteryCondition::serviceRecommended, "Réparation recommandée", Tone::warn},
                             Verdict{0.8, BatteryCondition::normal, "Bonne", Tone::ok}, Verdict{0.6, {}, "Usée", Tone::warn},
                             Verdict{0.5999, {}, "À faire vérifier", Tone::warn}}) {
        SCOPED_TRACE(v.health);
        BatteryStatus h = onBattery(50);
        h.health = v.health;
        h.condition = v.condition;
        EXPECT_EQ(BatteryStatusCard::verdict(h), (BatteryStatusCard::Verdict{QString::fromUtf8(v.text), v.tone}));
    }
    EXPECT_EQ(BatteryStatusCard::healthText(0.874), QStringLiteral("87") + nb + QStringLiteral("% de sa capacité d'origine"));

    // Health with cycles and Low Power Mode on; then no cycles; then no health at all.
    BatteryStatus full = onBattery(64, 222);
    full.health = 0.874;
    full.cycleCount = 312;
    BatteryStatusCard card(full, true);
    const QImage picture = shot(card, QSize(760, card.sizeHint().height()));
    save(picture, QStringLiteral("status-card"));
    EXPECT_EQ(card.headlineLabel()->text(), QStringLiteral("Sur batterie · 64") + nb + "%");
    EXPECT_EQ(card.sublineLabel()->text(), QStringLiteral("Environ 3") + nb + "h" + nb + QStringLiteral("42 d'autonomie"));
    EXPECT_TRUE(card.lowPowerChip()->isVisibleTo(&card));
    EXPECT_EQ(card.lowPowerChip()->text(), QStringLiteral("Mode Économie d'énergie activé"));
    EXPECT_EQ(card.lowPowerChip()->tone(), Tone::ok);
    ASSERT_TRUE(card.healthColumn());
    EXPECT_EQ(card.healthLabel()->text(), QStringLiteral("87") + nb + QStringLiteral("% de sa capacité d'origine"));
    EXPECT_EQ(card.cycleLabel()->text(), QStringLiteral("312 cycles"));
    EXPECT_TRUE(card.cycleLabel()->isVisibleTo(&card));
    EXPECT_EQ(card.verdictChip()->text(), QStringLiteral("Bonne"));
    // The health column stands at the far end, the gauge at the start.
    EXPECT_GT(card.healthColumn()->geometry().center().x(), 500);
    const QPoint gaugeAt = card.gauge()->mapTo(&card, QPoint(0, 0));
    // onRing counts from the gauge's own corner, so the gauge's place in the card is added. At 64
    // % the arc reaches 230 degrees, which puts the point at 90 well inside it.
    EXPECT_LE(distance(colorAt(picture, gaugeAt + onRing(90)), Theme::ok), 8);

    full.cycleCount.reset();
    card.setBattery(full, false);
    EXPECT_FALSE(card.cycleLabel()->isVisibleTo(&card)) << "the chip alone";
    EXPECT_TRUE(card.verdictChip()->isVisibleTo(&card));
    EXPECT_FALSE(card.lowPowerChip()->isVisibleTo(&card));
    // The condition alone does not bring the column back: without a health figure there is no
    // column at all, even with service recommended.
    full.health.reset();
    full.condition = BatteryCondition::serviceRecommended;
    card.setBattery(full, false);
    EXPECT_EQ(card.healthColumn(), nullptr);
    save(shot(card, QSize(760, card.sizeHint().height())), QStringLiteral("status-card-no-health"));
}

TEST(AdviceCard, SelectionApplyButtonAndRows)
{
    MotionSwitch motion(false);
    BatteryRig r;
    r.onlyAdvice(true, true);
    r.make();
    AdviceCard card(*r.advisor);
    QPixmap pixel(64, 64);
    pixel.fill(Qt::red);
    // The advice is given straight to the card, and the advisor only keeps the ticks, by
    // identifier. Rows start ticked, which is why the button says 3 before any click.
    card.setAdvice({advice("quit:a", true, QIcon(pixel)), advice("dim", true), advice("pause:b", false)});
    // heightForWidth() is not positive when the layout has no such rule; the size hint then gives
    // the height.
    card.resize(760, card.heightForWidth(760) > 0 ? card.heightForWidth(760) : card.sizeHint().height());
    const auto rows = card.rows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(card.applyButton()->text(), QStringLiteral("Appliquer (3)"));

    // Icon or circle, 40 x 40; chip tones; the box named by the title.
    ASSERT_TRUE(rows[0]->appIcon());
    EXPECT_EQ(rows[0]->symbolCircle(), nullptr);
    EXPECT_EQ(rows[0]->appIcon()->size(), QSize(40, 40));
    ASSERT_TRUE(rows[1]->symbolCircle());
    EXPECT_EQ(rows[1]->appIcon(), nullptr);
    EXPECT_EQ(rows[1]->symbolCircle()->sizeHint(), QSize(40, 40));
    EXPECT_EQ(rows[1]->effectChip()->text(), QStringLiteral("Effet fort"));
    EXPECT_EQ(rows[1]->effectChip()->tone(), Tone::warn);
    EXPECT_EQ(rows[2]->effectChip()->text(), QStringLiteral("Effet moyen"));
    EXPECT_EQ(rows[2]->effectChip()->tone(), Tone::neutral);
    EXPECT_EQ(rows[1]->checkBox()->accessibleName(), QStringLiteral("Titre dim"));
    EXPECT_EQ(rows[1]->checkBox()->boxSize(), 24);

    // A click on the title unticks; one just outside the rounded corner does nothing.
    const QPoint title = rows[1]->titleLabel()->geometry().center();
    Clicks::click(rows[1], title);
    // The advisor stores what was unticked, so an empty set means that everything is selected.
    EXPECT_EQ(r.advisor->deselected(), QSet<QString>{QStringLiteral("dim")});
    EXPECT_EQ(rows[1]->checkBox()->state(), CheckBox::State::off);
    EXPECT_EQ(card.applyButton()->text(), QStringLiteral("Appliquer (2)"));
    Clicks::click(rows[1], QPoint(1, 1));
    EXPECT_EQ(r.advisor->deselected(), QSet<QString>{QStringLiteral("dim")}) << "outside the corner";
    Clicks::click(rows[1], QPoint(rows[1]->width() / 2, 2));
    EXPECT_TRUE(r.advisor->deselected().isEmpty()) << "inside, near the top edge";
    // Unticks "dim" once more: the picture then shows both states of the box, and two further
    // toggles are enough to reach zero.
    Clicks::click(rows[1], title);

    const QImage picture = shot(card, card.size());
    save(picture, QStringLiteral("advice-card"));
    // The detail in its secondary ink, the app icon's own picture in its frame.
    const QRect detail(rows[2]->detailLabel()->mapTo(&card, QPoint(0, 0)), rows[2]->detailLabel()->size());
    // Thin antialiased strokes may not reach the full ink, so the darkest pixel is compared with a
    // wide tolerance.
    EXPECT_LE(distance(darkest(picture, detail), Theme::inkSecondary), 24);
    const QPoint iconAt = rows[0]->appIcon()->mapTo(&card, rows[0]->appIcon()->rect().center());
    EXPECT_LE(distance(colorAt(picture, iconAt), Qt::red), 30);

    // Every advice unticked: (0), disabled and inert.
    r.advisor->toggle(QStringLiteral("quit:a"));
    r.advisor->toggle(QStringLiteral("pause:b"));
    EXPECT_EQ(card.selectedCount(), 0);
    EXPECT_EQ(card.applyButton()->text(), QStringLiteral("Appliquer (0)"));
    EXPECT_FALSE(card.applyButton()->isEnabled());
    Clicks::click(card.applyButton());
    EXPECT_FALSE(r.advisor->isApplying());
    EXPECT_TRUE(r.advisor->results().empty());

    // The same identifiers again: no new widget.
    const auto before = card.findChildren<QWidget*>().size();
    // Same identifiers in the same order, but the first advice is no longer strong: its row has to
    // change its chip in place.
    card.setAdvice({advice("quit:a", false, QIcon(pixel)), advice("dim", true), advice("pause:b", false)});
    EXPECT_EQ(card.findChildren<QWidget*>().size(), before);
    EXPECT_EQ(card.rows(), rows);
    EXPECT_EQ(rows[0]->effectChip()->text(), QStringLiteral("Effet moyen"));

    card.setAdvice({});
    EXPECT_TRUE(card.rows().empty());
    EXPECT_TRUE(card.emptyState()->isVisibleTo(&card));
    EXPECT_FALSE(card.applyButton()->isVisibleTo(&card));
    card.resize(760, card.sizeHint().height());
    save(shot(card, card.size()), QStringLiteral("advice-card-empty"));
}

TEST(AdviceCard, WhileApplyingTheRowsStillToggle)
{
    MotionSwitch motion(false);
    BatteryRig r;
    // With both of these off, the idle editor added below is the only source of advice, hence the
    // single row.
    r.onlyAdvice(false, false);
    r.make();
    r.addIdleEditor({}); // it will not quit while the timers stand still
    r.battery(50, true);
    ASSERT_TRUE(r.sample());
    AdviceCard card(*r.advisor);
    card.setAdvice(r.advice());
    ASSERT_EQ(card.rows().size(), 1u);
    Clicks::click(card.applyButton());
    ASSERT_TRUE(r.advisor->isApplying());
    EXPECT_EQ(card.applyButton()->text(), QStringLiteral("Sorvel économise…"));
    EXPECT_FALSE(card.applyButton()->isEnabled());
    EXPECT_TRUE(card.spinner()->isVisibleTo(&card));
    EXPECT_EQ(card.spinner()->color(), Theme::white());
    card.resize(760, card.sizeHint().height());
    save(shot(card, card.size()), QStringLiteral("advice-card-applying"));
    // The first click unticks the row while the savings are being applied and the second ticks it
    // again, so the button can end at 1.
    Clicks::click(card.rows()[0], card.rows()[0]->titleLabel()->geometry().center());
    EXPECT_EQ(r.advisor->deselected().size(), 1u);
    Clicks::click(card.rows()[0], card.rows()[0]->titleLabel()->geometry().center());
    // Moving the timers on is what lets the run end; until here the card had to stay in its
    // applying state.
    r.timers.advance(5);
    r.settle();
    EXPECT_FALSE(card.spinner()->isVisibleTo(&card));
    EXPECT_EQ(card.applyButton()->text(), QStringLiteral("Appliquer (1)"));
}

TEST(ResultsCard, TrailingElementsUndoneRowsAndFailedUndo)
{
    MotionSwitch motion(false);
    BatteryRig r;
    FakeUndo<HistoryEntry::Undo::DisableLowPowerMode> lowPower;
    // Keeps the answer back until answerHeld(), so the test decides when and how the undo fails.
    // The brightness handler below is not held.
    lowPower.hold = true;
    FakeUndo<HistoryEntry::Undo::RestoreBrightness> dim;
    r.history.setUndoHandler(lowPower);
    r.history.setUndoHandler(dim);
    r.onlyAdvice(true, true);
    r.make();
    r.addPhotoTask(5);
    r.battery(50, true);
    ASSERT_TRUE(r.sample());
    // Made before anything is applied, so its rows must come from following the advisor.
    ResultsCard card(*r.advisor);
    // Comes before applySelected(), so that the pause has a task to act on.
    r.showPauserThePhotoTask();
    r.advisor->applySelected();
    r.settle();
    ASSERT_EQ(card.rows().size(), 3u); // pause, dim, Low Power Mode
    for (ResultRow* row : card.rows())
        ASSERT_TRUE(row->undoButton()) << row->result().id.toStdString() << " " << row->result().title.toStdString() << " "
                                       << row->result().detail.toStdString();
    EXPECT_EQ(card.rows()[1]->undoButton()->text(), QStringLiteral("Rétablir"));
    EXPECT_EQ(card.rows()[1]->undoButton()->style(), (PillButtonStyle{PillButtonStyle::Kind::muted, 38, 14.5, false, 18.0}));

    // The pause is resumed at once, the dimming through the journal: both undone.
    Clicks::click(card.rows()[0]->undoButton());
    Clicks::click(card.rows()[1]->undoButton());
    // An undo may replace the rows, so the condition asks the card for them each time, and checks
    // their number before it indexes.
    ASSERT_TRUE(waitUntil([&] { return card.rows().size() == 3 && card.rows()[1]->result().undone; }));
    // Low Power Mode: the system refuses; the failure text, the button kept.
    Clicks::click(card.rows()[2]->undoButton());
    ASSERT_EQ(lowPower.held.size(), 1u);
    lowPower.answerHeld(false, {}, QStringLiteral("Le mode Économie d'énergie est resté activé"));
    ASSERT_EQ(card.rows().size(), 3u);
    // Fetched after the answer, because a pointer taken earlier could belong to a replaced row.
    ResultRow* low = card.rows()[2];
    EXPECT_EQ(low->result().detail, QStringLiteral("Le mode Économie d'énergie est resté activé"));
    ASSERT_TRUE(low->undoButton());
    EXPECT_EQ(low->undoButton()->text(), QStringLiteral("Désactiver"));

    // Destroys the widgets waiting on deleteLater() now. Left alive, they would still be found as
    // children and could upset the count of dividers below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    card.resize(680, card.sizeHint().height());
    const QImage picture = shot(card, card.size());
    save(picture, QStringLiteral("results-card"));
    ResultRow* undone = card.rows()[1];
    EXPECT_EQ(undone->undoButton(), nullptr);
    EXPECT_EQ(undone->opacity(), 0.6);
    EXPECT_FALSE(undone->undoneTextRect().isEmpty());
    // Faded title ink, against the full ink of a row that is not undone.
    const QRect undoneTitle(undone->mapTo(&card, QPoint(0, 0)), QSize(120, undone->height() / 2));
    const QRect liveTitle(low->mapTo(&card, QPoint(0, 0)), QSize(120, low->height() / 2));
    EXPECT_LE(distance(darkest(picture, liveTitle), Theme::ink), 40);
    const QColor faded = darkest(picture, undoneTitle);
    EXPECT_GT(faded.lightness(), darkest(picture, liveTitle).lightness() + 40);
    // The divider above the undone row keeps its full strength.
    const auto lines = card.findChildren<Hairline*>();
    ASSERT_EQ(lines.size(), 3);
    const QPoint above = lines[1]->mapTo(&card, QPoint(lines[1]->width() / 2, 0));
    // Four pixels lower is plain card surface. The divider colour laid over it at full strength
    // must match the line; a divider faded with its row would come out closer to the surface.
    const QPoint below = above + QPoint(0, 4);
    EXPECT_LT(colorAt(picture, above).lightness(), colorAt(picture, below).lightness());
    EXPECT_LE(distance(colorAt(picture, above), WidgetPictures::over(Theme::divider, colorAt(picture, below), 1)), 3);

    // A failed result without an undo: "Non fait"; with one: its button; ok without undo: nothing.
    BatteryAdvisor::Result failed;
    failed.title = QStringLiteral("Luminosité inchangée");
    EXPECT_TRUE(ResultRow(failed).failedChip());
    EXPECT_EQ(ResultRow(failed).failedChip()->text(), QStringLiteral("Non fait"));
    // An undo label is enough to get the button, and the button takes the place of the chip.
    failed.undoLabel = QStringLiteral("Rouvrir");
    EXPECT_TRUE(ResultRow(failed).undoButton());
    EXPECT_FALSE(ResultRow(failed).failedChip());
    BatteryAdvisor::Result quiet;
    quiet.ok = true;
    EXPECT_FALSE(ResultRow(quiet).undoButton() || ResultRow(quiet).failedChip());
}

TEST(BatteryView, TheFourStatesInOrder)
{
    MotionSwitch motion(false);
    BatteryRig r;
    // These settings leave dimming as the only possible advice, so the page has a single row,
    // "dim".
    r.onlyAdvice(true, false);
    r.make();
    BatteryView page(r.rig.monitor, *r.advisor);
    page.resize(760, 900);
    // No sample has been taken yet. From here on the page is not told anything directly: it has to
    // follow the monitor.
    EXPECT_EQ(page.state(), BatteryView::State::waiting);
    EXPECT_EQ(page.shownBlocks(), QList<QWidget*>{static_cast<QWidget*>(page.messageCard())});
    EXPECT_EQ(page.messageLabel()->text(), QStringLiteral("Sorvel observe votre ordinateur…"));
    save(shot(page, page.size()), QStringLiteral("page-waiting"));
    // Carries out any pending layout work, so the height read next is the real one.
    page.messageCard()->layout()->activate();
    EXPECT_GE(page.messageCard()->height(), 240);

    r.noBattery();
    ASSERT_TRUE(r.rig.sample());
    EXPECT_EQ(page.state(), BatteryView::State::noBattery);
    EXPECT_EQ(page.shownBlocks(), QList<QWidget*>{static_cast<QWidget*>(page.messageCard())}) << "no footnote without a battery";
    EXPECT_EQ(page.messageLabel()->text(), QStringLiteral("Cet ordinateur n'a pas de batterie."));
    save(shot(page, page.size()), QStringLiteral("page-no-battery"));

    r.status(onBattery(15, 95));
    ASSERT_TRUE(r.sample());
    EXPECT_EQ(page.state(), BatteryView::State::onBattery);
    EXPECT_EQ(page.shownBlocks(), (QList<QWidget*>{page.statusCard(), page.adviceCard(), page.footnote()}));
    ASSERT_EQ(page.adviceCard()->rows().size(), 1u);
    EXPECT_EQ(page.adviceCard()->rows()[0]->adviceID(), QStringLiteral("dim"));
    EXPECT_EQ(page.statusCard()->headlineLabel()->text(), QStringLiteral("Sur batterie · 15") + nb + "%");
    save(shot(page, page.size()), QStringLiteral("page-on-battery"));
    EXPECT_EQ(ScreenPictures::textFaults(page, page.rect()), QStringList()) << "each text in a place of its own";
    // The second sample brings the same facts. Keeping the row pointers and the widget count shows
    // that the page updates without rebuilding.
    const auto rowsBefore = page.adviceCard()->rows();
    const auto widgets = page.findChildren<QWidget*>().size();
    ASSERT_TRUE(r.sample());
    EXPECT_EQ(page.adviceCard()->rows(), rowsBefore) << "the same advice: the same rows";
    EXPECT_EQ(page.findChildren<QWidget*>().size(), widgets);

    // Leaves one result behind, without which the results card would have no reason to appear in
    // the plugged-in state.
    Clicks::click(page.adviceCard()->applyButton());
    r.settle();
    ASSERT_EQ(r.advisor->results().size(), 1u);
    BatteryStatus plugged = onBattery(16);
    plugged.onBattery = false;
    plugged.isCharging = true;
    r.status(plugged);
    ASSERT_TRUE(r.sample());
    EXPECT_EQ(page.state(), BatteryView::State::pluggedIn);
    // Once plugged in, the advice card gives way to the results and the plugged-in card; the order
    // of the list is checked too.
    EXPECT_EQ(page.shownBlocks(),
              (QList<QWidget*>{page.statusCard(), page.resultsCard(), page.pluggedInCard(), page.footnote()}));
    EXPECT_EQ(page.footnote()->text(), QStringLiteral("Sur batterie, Sorvel mesure moins souvent pour consommer encore moins."));
    save(shot(page, page.size()), QStringLiteral("page-plugged-in"));
}

TEST(HomeBatteryCard, OnlyOnBatteryWithItsCountAndButtons)
{
    MotionSwitch motion(false);
    BatteryRig r;
    r.onlyAdvice(true, false);
    r.make();
    Router router;
    QWidget host;
    // The host owns the card. It is declared after the rig and the router, so the card is
    // destroyed before the advisor and router it was given.
    auto* card = new HomeBatteryCard(*r.advisor, router, &host);

    SystemSnapshot snapshot;
    // Unlike the page, this card is handed its snapshots by hand, so each change below needs
    // another call.
    card->setSnapshot(snapshot);
    EXPECT_TRUE(card->isHidden()) << "no battery";
    snapshot.battery = onBattery(50);
    snapshot.battery->onBattery = false;
    card->setSnapshot(snapshot);
    EXPECT_TRUE(card->isHidden()) << "on mains";

    // One advice takes the singular and three the plural, while none gets a sentence of its own.
    // An unknown duration simply leaves out the first half.
    EXPECT_EQ(HomeBatteryCard::secondLine(onBattery(50, 125), 1),
              QStringLiteral("Environ 2") + nb + "h" + nb + QStringLiteral("05 d'autonomie · 1 conseil pour tenir plus longtemps"));
    EXPECT_EQ(HomeBatteryCard::secondLine(onBattery(50), 3), QStringLiteral("3 conseils pour tenir plus longtemps"));
    EXPECT_EQ(HomeBatteryCard::secondLine(onBattery(50), 0), QStringLiteral("Votre ordinateur est déjà économe"));

    struct Row {
        int percent;
        QColor background;
        QColor foreground;
    };
    // The same limit as the gauge: 20 is in the warning colours and 21 is not.
    for (const Row& row : {Row{20, Theme::warn, Theme::white()}, Row{21, Theme::okSoft, Theme::okInk}}) {
        SCOPED_TRACE(row.percent);
        r.status(onBattery(row.percent, 125));
        // The sample comes first, so that the snapshot given to the card and the facts the advisor
        // counts with are the same.
        ASSERT_TRUE(r.sample());
        card->setSnapshot(*r.rig.monitor.snapshot());
        ASSERT_FALSE(card->isHidden());
        EXPECT_EQ(card->firstLabel()->text(), QStringLiteral("Sur batterie · %1").arg(row.percent) + nb + "%");
        EXPECT_EQ(card->secondLabel()->text(),
                  QStringLiteral("Environ 2") + nb + "h" + nb + QStringLiteral("05 d'autonomie · 1 conseil pour tenir plus longtemps"));
        EXPECT_TRUE(card->saveButton()->isVisibleTo(card));
        EXPECT_EQ(card->saveButton()->text(), QStringLiteral("Économiser la batterie"));
        EXPECT_EQ(card->seeButton()->text(), QStringLiteral("Voir les conseils"));
        card->resize(760, card->heightForWidth(760));
        const QImage picture = WidgetPictures::render(*card, Theme::background, card->size());
        save(picture, QStringLiteral("home-card-%1").arg(row.percent));
        const QPoint centre = card->circle()->mapTo(card, card->circle()->rect().center());
        EXPECT_EQ(card->circle()->sizeHint(), QSize(52, 52));
        // The circle has a radius of 26, so 23 below the centre is just inside the edge and away
        // from the symbol.
        EXPECT_LE(distance(colorAt(picture, centre + QPoint(0, 23)), row.background), 6) << "the circle near its edge";
        // The symbol's ink somewhere in the middle of the circle.
        bool symbolInk = false;
        // Where the strokes of the symbol fall is not fixed here, so a 17 by 17 square is searched
        // until one pixel matches.
        for (int dx = -8; dx <= 8 && !symbolInk; ++dx)
            for (int dy = -8; dy <= 8 && !symbolInk; ++dy)
                symbolInk = distance(colorAt(picture, centre + QPoint(dx, dy)), row.foreground) <= 10;
        EXPECT_TRUE(symbolInk);
        EXPECT_LE(distance(colorAt(picture, QPoint(card->width() / 2, 3)), Theme::surface), 2);
    }

    // "Voir les conseils" keeps the unticked advice; "Économiser la batterie" ticks them all again.
    r.advisor->toggle(QStringLiteral("dim"));
    Clicks::click(card->seeButton());
    EXPECT_EQ(router.screen(), Screen::battery);
    EXPECT_EQ(r.advisor->deselected().size(), 1);
    // Goes back home first, otherwise the screen left by the previous click would satisfy the next
    // check.
    router.setScreen(Screen::home);
    Clicks::click(card->saveButton());
    EXPECT_EQ(router.screen(), Screen::battery);
    EXPECT_TRUE(r.advisor->deselected().isEmpty());

    // No advice: one button.
    r.power.level = 0.4f;
    ASSERT_TRUE(r.sample());
    card->setSnapshot(*r.rig.monitor.snapshot());
    EXPECT_FALSE(card->saveButton()->isVisibleTo(card));
    EXPECT_EQ(card->secondLabel()->text(), QStringLiteral("Environ 2") + nb + "h" + nb + QStringLiteral("05 d'autonomie · Votre ordinateur est déjà économe"));
}

TEST(MenuBarBatteryRow, CountsTheAdviceAndOffersThem)
{
    MotionSwitch motion(false);
    BatteryRig r;
    r.onlyAdvice(true, false);
    r.make();
    r.status(onBattery(42));
    ASSERT_TRUE(r.sample());
    MenuBarPanelState state;
    int shown = 0;
    MenuBarPanelView::Callbacks callbacks;
    // The callbacks hold references to locals of this test, which are declared before the panel
    // and so outlive it.
    callbacks.showBatteryAdvice = [&] { ++shown; };
    // The panel does not know the advisor: it passes a snapshot and gets a number back.
    callbacks.batteryAdviceCount = [&](const SystemSnapshot& s) { return int(r.advisor->advice(s).size()); };
    // Built after the sample, so the battery row has to be there from the start.
    MenuBarPanelView panel(r.rig.monitor, r.inbox, state, r.clock, callbacks);
    panel.resize(panel.sizeHint());
    const auto labels = panel.findChildren<QLabel*>();
    // Looks through the labels by their text, since it only matters that one of them shows the
    // count, in the singular.
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(),
                            [](QLabel* l) { return l->text() == QStringLiteral("1 conseil d'économie"); }));
    ASSERT_TRUE(panel.saveButton());
    EXPECT_EQ(panel.saveButton()->text(), QStringLiteral("Économiser"));
    EXPECT_EQ(panel.saveButton()->style(), (PillButtonStyle{PillButtonStyle::Kind::primary, 34, 13.5, false, 14.0}));
    save(WidgetPictures::render(panel, Theme::background, panel.size()), QStringLiteral("panel-battery-row"));
    Clicks::click(panel.saveButton());
    EXPECT_EQ(shown, 1);

    r.power.level = 0.4f;
    ASSERT_TRUE(r.sample());
    ASSERT_TRUE(r.rig.sample()); // the panel counts at each snapshot, with the facts of the last one
    // With no advice left the button is gone altogether, not just hidden.
    EXPECT_EQ(panel.saveButton(), nullptr);
}
