/*
 * Drives the pulsing dot and the window's three round buttons, then checks their state, their
 * signals and the pixels they draw. Input is sent straight to the widgets as events, so neither
 * the real pointer nor the window system takes part in it. Pulse timing goes through an
 * AnimationDriver that moves time on by given milliseconds, which lets a test stop at an exact
 * moment. The dot's ring is a separate widget beside the dot in the same parent, so tests find it
 * by searching the parent's children.
 */
#include "Design/Pressable.h"
#include "Design/PulsingDot.h"
#include "Design/Theme.h"
#include "Design/TrafficLights.h"

#include "AnimationDriver.h"
#include "WidgetPictures.h"

#include <QApplication>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QMouseEvent>

#include <gtest/gtest.h>

using WidgetPictures::distance;

namespace {

// Sends a left press and release to the widget's centre, delivered before the call returns. The
// release lists no held button, as Qt reports the buttons that remain down after the event.
void click(QWidget& widget)
{
    const QPoint at = widget.rect().center();
    QMouseEvent press(QEvent::MouseButtonPress, at, widget.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget.mapToGlobal(at), Qt::LeftButton, Qt::NoButton, {});
    QApplication::sendEvent(&widget, &press);
    QApplication::sendEvent(&widget, &release);
}

// Sends the enter or leave event itself, so the result does not depend on where the real pointer
// is.
void hover(QWidget& widget, bool inside)
{
    if (inside) {
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), widget.mapToGlobal(QPointF(1, 1)));
        QApplication::sendEvent(&widget, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&widget, &leave);
    }
}

TEST(PulsingDot, PulsesOncePerNewTrigger)
{
    const QDateTime first = QDateTime::fromSecsSinceEpoch(1'700'000'000);
    struct Row {
        const char* what;
        std::optional<QDateTime> start;
        std::optional<QDateTime> next;
        int pulses; // counting the first showing
    };
    // A pulse follows a change of trigger, not the presence of a date. In the third row, setting
    // the date pulses once and clearing it pulses again, hence 2; in the fourth, setting none on a
    // dot built with none changes nothing, so only the date counts.
    const Row rows[] = {
        {"first shown with a date pulses at once", first, first, 1},
        {"a new date pulses again", first, first.addSecs(2), 2},
        {"a date then none pulses", first, std::nullopt, 2},
        {"none then a date pulses", std::nullopt, first, 1},
        {"none twice stays still", std::nullopt, std::nullopt, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        QWidget host;
        int pulses = 0;
        // Built without a date, and connected before the first trigger is set, so that the counter
        // sees the first pulse too.
        auto* dot = new PulsingDot(std::nullopt, &host);
        QObject::connect(dot, &PulsingDot::pulsed, [&] { ++pulses; });
        dot->setTrigger(row.start);
        dot->setTrigger(row.next);
        EXPECT_EQ(pulses, row.pulses);
        EXPECT_EQ(dot->isPulsing(), row.pulses > 0);
    }
    QWidget host;
    // A date given to the constructor starts the pulse before anyone can connect to the signal, so
    // the state is checked instead.
    PulsingDot present(first, &host);
    EXPECT_TRUE(present.isPulsing());
}

TEST(PulsingDot, ANewTriggerRestartsTheRingFromItsSmallestSize)
{
    QWidget host;
    PulsingDot dot(QDateTime::fromSecsSinceEpoch(10), &host);
    EXPECT_DOUBLE_EQ(dot.ringScale(), 0.4);
    EXPECT_DOUBLE_EQ(dot.ringOpacity(), 0.35);
    dot.setTrigger(QDateTime::fromSecsSinceEpoch(12));
    EXPECT_DOUBLE_EQ(dot.ringScale(), 0.4);
    EXPECT_DOUBLE_EQ(dot.ringOpacity(), 0.35);

    struct Row {
        qreal progress, scale, opacity;
    };
    // Scale and opacity are both linear in the progress: halfway, 0.4 + 0.6 x 0.5 = 0.7 and 0.35 x
    // 0.5 = 0.175.
    for (const Row& row : {Row{0, 0.4, 0.35}, Row{0.5, 0.7, 0.175}, Row{1, 1, 0}}) {
        SCOPED_TRACE(row.progress);
        qreal scale = 0, opacity = 0;
        PulsingDot::ringAt(row.progress, scale, opacity);
        EXPECT_DOUBLE_EQ(scale, row.scale);
        EXPECT_DOUBLE_EQ(opacity, row.opacity);
    }
}

TEST(PulsingDot, OnePulseGrowsAndFadesOverNineTenthsOfASecond)
{
    AnimationDriver driver;
    QWidget row;
    row.resize(60, 40);
    auto* dot = new PulsingDot(QDateTime::fromSecsSinceEpoch(10), &row);
    dot->move(25, 15);
    dot->resize(dot->sizeHint());
    row.show();
    // QRectF keeps the half pixel that QRect::center() would round away: a 9 pt dot at (25, 15)
    // has its centre at (29.5, 19.5).
    const QPointF centre = QRectF(dot->geometry()).center();

    driver.advance(450);
    EXPECT_TRUE(dot->isPulsing());
    // Eased out: past the middle of its growth at half the time.
    EXPECT_GT(dot->ringScale(), 0.7);
    EXPECT_LT(dot->ringScale(), 1);
    // Recovers the progress from the scale and expects the opacity to match it, so growth and fade
    // must share one easing. A scale of 0.88 means a progress of 0.8 and an opacity of 0.07.
    EXPECT_NEAR(dot->ringOpacity(), 0.35 * (1 - (dot->ringScale() - 0.4) / 0.6), 1e-9);
    const QImage mid = WidgetPictures::render(row, Qt::white, row.size());
    // 7 pt from the centre is outside the dot, whose radius is 4.5, but within the ring's layer,
    // which reaches 11.5.
    const QColor ring = mid.pixelColor((centre + QPointF(7, 0)).toPoint());
    EXPECT_LT(ring.red(), 245) << "the green ring shows beyond the 9 pt dot";
    EXPECT_GT(ring.green(), ring.red());

    // 450 + 449 = 899 ms, still pulsing; the next millisecond completes the 900 and must end it.
    driver.advance(449);
    EXPECT_TRUE(dot->isPulsing());
    driver.advance(1);
    EXPECT_FALSE(dot->isPulsing());
    EXPECT_EQ(dot->ringOpacity(), 0);
    const QImage after = WidgetPictures::render(row, Qt::white, row.size());
    EXPECT_EQ(after.pixelColor((centre + QPointF(7, 0)).toPoint()), QColor(Qt::white)) << "the ring has gone";
    EXPECT_LE(distance(after.pixelColor(centre.toPoint()), Theme::ok), 2) << "the dot stays";
}

// The ring wakes and repaints once it has grown a pixel or faded a step, not at every display frame,
// and still ends at rest.
TEST(PulsingDot, TheRingRepaintsInVisibleStepsOnly)
{
    AnimationDriver driver;
    QWidget row;
    row.resize(60, 40);
    auto* dot = new PulsingDot(std::nullopt, &row);
    dot->move(25, 15);
    dot->resize(dot->sizeHint());
    row.show();
    // Lets the first paints happen before the filter is installed, so that only those of the pulse
    // are counted.
    QCoreApplication::processEvents();
    QWidget* ring = nullptr;
    for (QWidget* child : row.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child != dot)
            ring = child;
    ASSERT_TRUE(ring);
    struct Paints : QObject {
        int count = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            // Adds one for a paint event and nothing for others. Returning false lets the event go
            // on to the ring, which still paints.
            count += event->type() == QEvent::Paint;
            return false;
        }
    } paints;
    ring->installEventFilter(&paints);

    dot->setTrigger(QDateTime::fromSecsSinceEpoch(10));
    // 58 steps of 16 ms make 928 ms, just past the end of the pulse. Events are processed after
    // each step because pending updates would otherwise merge into a single paint.
    for (int ms = 0; ms < 920; ms += 16) {
        driver.advance(16);
        QCoreApplication::processEvents();
    }
    EXPECT_FALSE(dot->isPulsing());
    EXPECT_EQ(dot->ringOpacity(), 0);
    // 56 display frames fit in the pulse, so fewer than 28 paints shows that frames are skipped,
    // and more than 5 that the ring still moves visibly.
    const int frames = 900 / 16;
    EXPECT_GT(paints.count, 5);
    EXPECT_LT(paints.count, frames / 2);
}

TEST(PulsingDot, TakesNinePointsAndLetsTheRingSpreadSevenMore)
{
    QWidget row;
    auto* layout = new QHBoxLayout(&row);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(4);
    auto* dot = new PulsingDot(QDateTime::fromSecsSinceEpoch(10));
    layout->addWidget(dot);
    layout->addStretch();
    row.resize(120, 49);
    row.show();
    // Applies the layout now, so the geometries below are final.
    layout->activate();
    EXPECT_EQ(dot->size(), QSize(9, 9));
    // The ring's layer covers 7 pt on each side of the dot, beside it in the same parent.
    QWidget* ring = nullptr;
    for (QWidget* child : row.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (child != dot)
            ring = child;
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->geometry(), dot->geometry().adjusted(-7, -7, 7, 7));
    // The ring spreads 7 pt while the row's spacing is 4, so it can lie over a neighbour and must
    // let clicks through.
    EXPECT_TRUE(ring->testAttribute(Qt::WA_TransparentForMouseEvents));
    const QImage image = WidgetPictures::render(row, Qt::white);
    const QPoint centre = dot->geometry().center();
    EXPECT_LE(distance(image.pixelColor(centre), Theme::ok), 2);
}

TEST(TrafficLights, GreyInAnInactiveWindowUntilThePointerComes)
{
    QWidget window;
    auto* lights = new TrafficLights(&window);
    lights->resize(lights->sizeHint());
    EXPECT_EQ(lights->sizeHint(), QSize(52, 12));
    // The window is never shown, so it cannot be active. The grey look depends on this, hence an
    // assertion that stops the test.
    ASSERT_FALSE(window.isActiveWindow());

    struct Look {
        bool dimmed;
        QColor close, minimize, fullScreen;
    };
    auto check = [&](const Look& look) {
        EXPECT_EQ(lights->isDimmed(), look.dimmed);
        const QImage image = WidgetPictures::render(*lights, Qt::white);
        // Off the glyph's strokes: just inside each circle's left edge.
        EXPECT_LE(distance(image.pixelColor(2, 6), look.close), 8);
        EXPECT_LE(distance(image.pixelColor(22, 6), look.minimize), 8);
        EXPECT_LE(distance(image.pixelColor(42, 6), look.fullScreen), 8);
    };
    const QColor grey = Theme::srgb(0xDCDCE0);
    check({true, grey, grey, grey});
    hover(*lights, true);
    EXPECT_TRUE(lights->isHovering());
    check({false, Theme::srgb(0xFF5F57), Theme::srgb(0xFEBC2E), Theme::srgb(0x28C840)});
    hover(*lights, false);
    check({true, grey, grey, grey});
}

TEST(TrafficLights, GlyphsShowOnlyWhileHovering)
{
    QWidget window;
    auto* lights = new TrafficLights(&window);
    lights->resize(lights->sizeHint());
    hover(*lights, true);
    auto darkCentre = [&] {
        const QImage image = WidgetPictures::render(*lights, Qt::white);
        // Looks for a glyph stroke at the centre of the close button. The red has a lightness of
        // 171, so the pixel must fall below 151; the grey shown without hovering is at 222 and
        // cannot pass for a stroke.
        return image.pixelColor(6, 6).lightness() < Theme::srgb(0xFF5F57).lightness() - 20;
    };
    EXPECT_TRUE(darkCentre());
    hover(*lights, false);
    EXPECT_FALSE(darkCentre());
    EXPECT_EQ(lights->closeButton()->accessibleName(), QStringLiteral("Fermer"));
    EXPECT_EQ(lights->minimizeButton()->accessibleName(), QStringLiteral("Réduire"));
    EXPECT_EQ(lights->fullScreenButton()->accessibleName(), QStringLiteral("Plein écran"));
}

TEST(TrafficLights, ButtonsActOnTheHostingWindow)
{
    QWidget window;
    auto* lights = new TrafficLights(&window);
    window.resize(300, 200);
    window.show();
    click(*lights->fullScreenButton());
    EXPECT_TRUE(window.windowState() & Qt::WindowFullScreen);
    click(*lights->fullScreenButton());
    EXPECT_FALSE(window.windowState() & Qt::WindowFullScreen);
    click(*lights->minimizeButton());
    EXPECT_TRUE(window.windowState() & Qt::WindowMinimized);
    window.showNormal();
    // Closing only hides this window, which lives on the stack and is not set to delete itself on
    // close, so it can still be queried.
    click(*lights->closeButton());
    EXPECT_FALSE(window.isVisible());

    // Standing alone, outside any window, the row acts on nothing (and never closes itself).
    TrafficLights alone;
    // A widget without a parent is its own window in Qt, so acting on window() without a check
    // would close the row itself.
    alone.show();
    click(*alone.closeButton());
    EXPECT_TRUE(alone.isVisible());
}

} // namespace
