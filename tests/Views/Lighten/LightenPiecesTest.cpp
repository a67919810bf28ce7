/*
 * Checks the small drawn parts of the relief pages one by one, without a session behind them. Most
 * tests render a widget over the page's backdrop, save the picture and read colours at points
 * chosen to miss text and rounded edges. The spinner is tested by moving animation time by hand,
 * and the stage also by its geometry, its chip texts and what it hands to the orb.
 */
#include "Core/Format.h"
#include "Design/Theme.h"
#include "Views/Lighten/BusyChip.h"
#include "Views/Lighten/DoneChip.h"
#include "Views/Lighten/LightenStage.h"
#include "Views/Lighten/LightenStatusPill.h"
#include "Views/Lighten/Spinner.h"
#include "Views/Lighten/StepIcon.h"

#include "AnimationDriver.h"
#include "MotionSwitch.h"
#include "PixelProbe.h"
#include "ShellPictures.h"
#include "WidgetPictures.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace {

using State = LightenStep::State;

// Draws at 2 pixels per point, so a 680 by 222 widget gives a picture of 1360 by 444. The probes
// in the tests are given in points.
QImage render(QWidget& widget, const char* name, QSize size = {})
{
    const QImage image = WidgetPictures::render(widget, Theme::background, size, 2);
    ShellPictures::save(image, QStringLiteral("relief"), QString::fromUtf8(name));
    return image;
}

// The tolerance leaves room for rounding and smoothing; callers raise it where the colour itself
// varies around the point.
void expectNear(const QColor& seen, const QColor& expected, const char* where, int tolerance = 8)
{
    EXPECT_LE(WidgetPictures::distance(seen, expected), tolerance)
        << where << ": " << seen.name().toStdString() << " vs " << expected.name().toStdString();
}

// The memory is the same 700 MB for every step, so the expected chip text can be worked out from
// that one figure.
LightenStep step(int32_t id, State state)
{
    LightenStep s;
    s.id = id;
    s.name = QStringLiteral("App");
    s.state = state;
    s.memory = 700'000'000;
    return s;
}

TEST(LightenPiecesTest, StatusPillTakesEachStatesIconAndColours)
{
    const struct {
        LightenStatusPill::State state;
        const char* text;
        QColor fill;
        QColor ink;
        const char* name;
    } rows[] = {
        {LightenStatusPill::State::running, "Allègement en cours", Theme::violetSoft, Theme::violetInk, "pill-running"},
        {LightenStatusPill::State::done, "Allègement terminé", Theme::okSoft, Theme::okInk, "pill-done"},
        {LightenStatusPill::State::neutral, "Nettoyage arrêté", Theme::surfaceMuted, Theme::inkTertiary, "pill-neutral"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        LightenStatusPill pill(row.state, QString::fromUtf8(row.text));
        const QImage image = render(pill, row.name);
        EXPECT_EQ(pill.height(), 28);
        EXPECT_EQ(pill.accessibleName(), QString::fromUtf8(row.text));
        EXPECT_EQ(LightenStatusPill::foreground(row.state), row.ink);
        // The fill just inside the trailing padding, over the page's backdrop.
        expectNear(PixelProbe::colorAt(image, QPointF(pill.width() - 5, 14)),
                   WidgetPictures::over(row.fill, Theme::background, 1), "fill");
        // Leading 8 + icon + 6 + text + trailing 12.
        EXPECT_GE(pill.width(), 8 + 6 + 12 + Theme::textWidth(QString::fromUtf8(row.text), 13, QFont::DemiBold));
        // The spinner exists in every state and is only hidden outside the running one.
        // isVisibleTo() tells whether it would show along with the pill, so the pill need not be
        // on screen.
        auto* spinner = pill.findChild<Spinner*>();
        ASSERT_TRUE(spinner);
        EXPECT_EQ(spinner->isVisibleTo(&pill), row.state == LightenStatusPill::State::running);
    }
}

TEST(LightenPiecesTest, ChipsAreThirtyPointCapsulesOfTheirTone)
{
    BusyChip busy(QStringLiteral("En cours"));
    const QImage busyImage = render(busy, "chip-busy");
    EXPECT_EQ(busy.height(), 30);
    // Five points in from the end, at half the height of 30: within the trailing padding, clear of
    // the text and the round end.
    expectNear(PixelProbe::colorAt(busyImage, QPointF(busy.width() - 5, 15)), Theme::violetSoft, "busy fill");
    ASSERT_TRUE(busy.findChild<Spinner*>());
    EXPECT_EQ(busy.findChild<Spinner*>()->width(), 13);

    DoneChip done;
    const QImage doneImage = render(done, "chip-done");
    EXPECT_EQ(done.height(), 30);
    EXPECT_EQ(done.accessibleName(), "Fait");
    expectNear(PixelProbe::colorAt(doneImage, QPointF(done.width() - 5, 15)), Theme::okSoft, "done fill");
    // The capsule's round end leaves the corner to the backdrop.
    expectNear(PixelProbe::colorAt(doneImage, QPointF(0.5, 0.5)), Theme::background, "corner");
}

TEST(LightenPiecesTest, SpinnerStartsOnceShownAndKeepsTurningThroughChanges)
{
    MotionSwitch motion(false); // the spinner turns whatever the switch says
    // Animation time moves only through this driver, so the angles below do not depend on the
    // machine's speed.
    AnimationDriver driver;
    // The sizes 17.5 and 18 lie on either side of the change in line width: the first still gets
    // 2.5, the second 3.
    const struct {
        qreal size;
        qreal line;
    } lines[] = {{18, 3}, {17.5, 2.5}, {12, 2.5}, {30, 3}};
    for (const auto& row : lines)
        EXPECT_EQ(Spinner::lineWidth(row.size), row.line) << row.size;

    QWidget window;
    auto* spinner = new Spinner(Theme::violetInk, 12, &window);
    EXPECT_FALSE(spinner->isSpinning());
    window.show();
    EXPECT_TRUE(spinner->isSpinning());
    // A full turn takes one second, so 250 ms make 360 × 0.25 = 90 degrees, negative for
    // anticlockwise.
    driver.advance(250);
    EXPECT_NEAR(spinner->angle(), -90, 1) << "a quarter turn, anticlockwise, in a quarter second";

    // A new colour or size restrokes the ring; the turn goes on from where it was.
    spinner->setColor(Theme::okInk);
    // From 12 to 20 the size passes 18, so the line goes from 2.5 to 3 while the angle must stay.
    spinner->setSize(20);
    EXPECT_EQ(spinner->lineWidth(), 3);
    EXPECT_EQ(spinner->width(), 20);
    EXPECT_NEAR(spinner->angle(), -90, 1);
    // No time is advanced while hidden, so the angle is still -90 when shown again. One running
    // turn adds 90 and gives -180; a restarted one would not land there.
    window.hide();
    window.show();
    driver.advance(250);
    EXPECT_NEAR(spinner->angle(), -180, 1) << "showing it again starts no second turn";
    EXPECT_TRUE(spinner->testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST(LightenPiecesTest, StepIconWithoutAnIconShowsTheAppTile)
{
    StepIcon icon(QIcon(), 64);
    const QImage image = render(icon, "step-icon-tile");
    EXPECT_EQ(icon.size(), QSize(64, 64));
    // Near the tile's top-left corner (0.14 of the side in) the gradient's start; the square's corner
    // is left to the backdrop.
    expectNear(PixelProbe::colorAt(image, QPointF(64 * 0.14 + 4, 64 * 0.14 + 4)), Theme::srgb(0x8FB3F5), "tile start", 14);
    // The mirrored point, at 51.04 against 12.96 above. Both lie 4 points inside the tile, where
    // the gradient has already moved a little from its end colour, hence the tolerance of 14.
    expectNear(PixelProbe::colorAt(image, QPointF(64 * 0.86 - 4, 64 * 0.86 - 4)), Theme::srgb(0x6D8EE8), "tile end", 14);
    expectNear(PixelProbe::colorAt(image, QPointF(2, 2)), Theme::background, "outside the tile");
}

TEST(LightenPiecesTest, TheStageHoldsTheFirstThreeAppsAndTheFreedChip)
{
    MotionSwitch motion(false);
    LightenStage stage;
    std::vector<LightenStep> five;
    for (int32_t i = 1; i <= 5; ++i)
        five.push_back(step(i, i == 1 ? State::done : i == 2 ? State::reopened : State::pending));
    // Five steps go in and three are placed: one done, one reopened, one pending. Steps 4 and 5
    // get neither a spot nor a chip.
    stage.setSteps(five);
    stage.setFreed(700'000'000);
    stage.setProgress(0.4);
    stage.setCentre(LightenStage::figureOver(QStringLiteral("40\u00A0%"), QStringLiteral("en cours"), Theme::sans(13)));
    ASSERT_EQ(stage.placed().size(), 3u);
    // The chips follow the order of the steps, with the freed chip last. The done step's text
    // starts with a true minus sign, U+2212, not a hyphen.
    EXPECT_EQ(stage.chipTexts(), (QStringList{QChar(0x2212) + Format::memory(700'000'000), "Rouvert", "En attente",
                                              Format::memory(700'000'000) + " libérés"}));
    const QImage full = render(stage, "stage-680", QSize(680, 222));
    EXPECT_EQ(full.size(), QSize(1360, 444));
    EXPECT_TRUE(stage.testAttribute(Qt::WA_TransparentForMouseEvents)) << "nothing on a stage takes clicks";
    // The freed chip's white, just inside its capsule, away from its text.
    const QRectF chip = LightenStage::freedChipRect(700'000'000);
    expectNear(PixelProbe::colorAt(full, stage.toWidget(QPointF(chip.right() - 6, chip.center().y()))), Theme::white(), "freed chip", 20);
    // The first spot's icon: the app tile's blue at its centre's left, drawn at full strength.
    const auto& spot = LightenStage::spots()[0];
    // Spots and chips are laid out on the stage's own canvas; toWidget() turns their points into
    // widget points at the current scale.
    const QPointF tile = stage.toWidget(spot.icon + QPointF(spot.size * 0.3, spot.size * 0.5));
    // Compares channels instead of one exact colour. The tile's colours have blue over 100 above
    // red, and drawing it faint would shrink that gap.
    EXPECT_GT(PixelProbe::colorAt(full, tile).blue(), PixelProbe::colorAt(full, tile).red() + 30);

    // At 340 the canvas is halved and centred.
    stage.resize(340, stage.heightForWidth(340));
    // 340 is half of 680, so the height is half of 222.
    EXPECT_EQ(stage.height(), 111);
    EXPECT_DOUBLE_EQ(stage.scale(), 0.5);
    render(stage, "stage-340", QSize(340, 111));

    // No step: the orb alone; no progress: an empty ring.
    stage.setSteps({});
    stage.setFreed(0);
    stage.setProgress(std::nullopt);
    EXPECT_TRUE(stage.chipTexts().isEmpty());
    // An empty list and no list mean different things here: the empty one draws a ring without
    // segments, while none leaves the ring to the progress arc.
    EXPECT_EQ(stage.orb().segments, std::optional(std::vector<OrbPainter::Segment>{}));
    stage.setProgress(0);
    EXPECT_FALSE(stage.orb().segments.has_value()) << "a progress of 0 still draws the progress arc";
}

} // namespace
