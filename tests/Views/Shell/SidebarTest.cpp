/*
 * Checks the sidebar from its pure rules up to its painted pixels: which row is current, which
 * rows exist, when the pill flows, and the geometry and mask of the pill as it moves. The pill is
 * described by two centres, head and tail, from which the painter derives one shape and then one
 * mask that the sidebar keeps and reuses. Widget tests build a sidebar on the shell's stores,
 * click rows or change the router, and read the result from accessors or a rendered image. The
 * device card's text and popup are tested at the end.
 */
#include "Views/Shell/Sidebar.h"

#include "Design/LiquidPillPainter.h"
#include "Clicks.h"
#include "Design/Theme.h"
#include "MotionSwitch.h"
#include "PixelProbe.h"
#include "ShellPictures.h"
#include "ShellRig.h"
#include "Views/Shell/DeviceCard.h"
#include "Views/Shell/NavRow.h"
#include "WidgetPictures.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {

// Builds a target whose key and name are fixed, because the origin is the one part these cases
// turn on.
DetailTarget detailFrom(Screen origin)
{
    DetailTarget target;
    target.key = QStringLiteral("org.example.Notes");
    target.name = QStringLiteral("Notes");
    target.origin = origin;
    return target;
}

TEST(SidebarTest, TheCurrentRowFollowsChildScreensAndTheSolutionsOrigin)
{
    struct Case {
        Screen row;
        Screen current;
        std::optional<DetailTarget> detail;
        bool expected;
    };
    // Child screens light their parent's row, so lighten counts as home and diskCategory as disk.
    // For the detail screen the target's origin decides, and with no target the home row stays
    // unlit.
    const Case cases[] = {
        {Screen::home, Screen::home, {}, true},
        {Screen::home, Screen::lighten, {}, true},
        {Screen::home, Screen::lightenDone, {}, true},
        {Screen::disk, Screen::diskCategory, {}, true},
        {Screen::disk, Screen::diskCleaning, {}, true},
        {Screen::disk, Screen::uninstall, {}, true},
        {Screen::live, Screen::appDetail, detailFrom(Screen::live), true},
        {Screen::appDetail, Screen::appDetail, detailFrom(Screen::live), false}, // the origin alone counts
        {Screen::home, Screen::appDetail, detailFrom(Screen::live), false},
        {Screen::home, Screen::appDetail, {}, false},
        {Screen::live, Screen::home, {}, false},
        {Screen::settings, Screen::settings, {}, true},
    };
    for (const Case& c : cases) {
        // Packs both screens into one number that names the failing case: row 2 with current
        // screen 5 would read 205. The two parts stay readable as long as the enum values are
        // below 100.
        SCOPED_TRACE(int(c.row) * 100 + int(c.current));
        EXPECT_EQ(Sidebar::isCurrent(c.row, c.current, c.detail), c.expected);
    }
}

TEST(SidebarTest, TheBatteryRowIsALaptopsOnly)
{
    // Comparing whole vectors checks the order too: without a battery the remaining rows close up
    // and keep their sequence.
    EXPECT_EQ(Sidebar::mainScreens(true),
              (std::vector{Screen::home, Screen::live, Screen::disk, Screen::startup, Screen::battery, Screen::health,
                           Screen::history}));
    EXPECT_EQ(Sidebar::mainScreens(false), (std::vector{Screen::home, Screen::live, Screen::disk, Screen::startup,
                                                        Screen::health, Screen::history}));
}

TEST(SidebarTest, ThePillFlowsOnlyToAnotherRowWithMotionOn)
{
    struct Case {
        bool animated;
        // The row the pill sits on now, empty when it is nowhere. The target in the call below is
        // fixed at live.
        std::optional<Screen> key;
        bool motion;
        bool reduce;
        bool flows;
    };
    // The first case meets each condition and flows. The others break one condition apiece: no
    // animation asked for, no row to start from, already on the target, motion off, reduced motion
    // on.
    const Case cases[] = {
        {true, Screen::home, true, false, true},   {false, Screen::home, true, false, false},
        {true, std::nullopt, true, false, false},  {true, Screen::live, true, false, false},
        {true, Screen::home, false, false, false}, {true, Screen::home, true, true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Sidebar::pillFlows(c.animated, c.key, Screen::live, c.motion, c.reduce), c.flows);
}

TEST(SidebarTest, TheNoticesRowReadsItsUnreadCount)
{
    // Zero leaves the count out altogether, and one takes the singular "nouvelle".
    EXPECT_EQ(NavRow::accessibleText(Screen::notifications, 0), QStringLiteral("Notifications"));
    EXPECT_EQ(NavRow::accessibleText(Screen::notifications, 1), QStringLiteral("Notifications, 1 nouvelle"));
    EXPECT_EQ(NavRow::accessibleText(Screen::notifications, 3), QStringLiteral("Notifications, 3 nouvelles"));
}

TEST(SidebarTest, ThePillShapeStretchesThenSquashes)
{
    // The row is 44 high from y 100, so its centre is y 122. Head and tail are given as such
    // centres, and both at 122 would mean a pill at rest on this row.
    const QRectF row(14, 100, 204, 44);
    // A gap of 0.3 between head and tail still counts as rest, so the last tiny steps of a
    // movement draw the plain row capsule.
    const auto rest = LiquidPillPainter::shape(122, 122.3, row, 1);
    EXPECT_EQ(rest.kind, LiquidPillPainter::Case::rest);
    EXPECT_EQ(rest.head, row);

    // Moving down, head ahead of the tail: two blobs, the head widening towards 1.9 x H.
    const auto stretch = LiquidPillPainter::shape(222, 122, row, 1);
    EXPECT_EQ(stretch.kind, LiquidPillPainter::Case::stretch);
    // The ramp is fed the gap in row heights divided by 2.2. Here 100 / 44 / 2.2 is about 1.03,
    // just past its far end, and at a = 1 the head would be 83.6 wide and 59.84 high.
    const double a = LiquidPillPainter::smoothstep(100.0 / 44 / 2.2);
    EXPECT_NEAR(stretch.head.width(), 204 + (1.9 * 44 - 204) * a, 1e-9);
    EXPECT_NEAR(stretch.head.height(), 44 * (1 + 0.36 * a), 1e-9);
    // y grows downwards, so the tail at 122 is the upper of the two blobs and the head at 222 the
    // lower.
    EXPECT_EQ(stretch.gloss, stretch.tail) << "the gloss follows the upper blob";

    // The tail has passed the head: one squashed capsule, wider and flatter, between them.
    const auto squash = LiquidPillPainter::shape(220, 230, row, 1);
    EXPECT_EQ(squash.kind, LiquidPillPainter::Case::squash);
    // The gap of 10 over 26.4 gives s of about 0.379, so the capsule is about 213.3 wide and 39.3
    // high. The min stops the squash from growing once the gap reaches 0.6 of the row's height.
    const double s = std::min(1.0, 10 / (0.6 * 44));
    EXPECT_NEAR(squash.head.width(), 204 * (1 + 0.12 * s), 1e-9);
    EXPECT_NEAR(squash.head.height(), 44 * (1 - 0.28 * s), 1e-9);
    // Halfway between the head at 220 and the tail at 230.
    EXPECT_DOUBLE_EQ(squash.head.center().y(), 225);
}

TEST(SidebarTest, TheStretchedDropIsOnePieceAndStaysWithinItsBounds)
{
    const QRectF row(14, 100, 204, 44);
    const auto drop = LiquidPillPainter::drop(222, 122, row, 1, 2);
    ASSERT_FALSE(drop.mask.isNull());
    EXPECT_EQ(drop.mask.size(), (drop.bounds.size() * 2).toSize());
    // Turns a point in the row's coordinates into a mask pixel: take off the bounds' corner, then
    // scale by the density of 2 the drop was made with.
    auto alphaAt = [&](QPointF p) {
        return qAlpha(drop.mask.pixel(((p - drop.bounds.topLeft()) * 2).toPoint()));
    };
    // The neck joins the blobs: the middle between them is inside, far beside it is not.
    EXPECT_EQ(alphaAt({116, 172}), 255);
    EXPECT_EQ(alphaAt({116, 122}), 255);
    EXPECT_EQ(alphaAt({116, 222}), 255);
    EXPECT_EQ(alphaAt({drop.bounds.left() + 1, drop.bounds.top() + 1}), 0);
}

// The mask covers the drop and no more: the room the blur needed around the shapes is left out, and
// nothing of the drop is cut off at the mask's edges, at either density.
TEST(SidebarTest, TheStretchedDropsMaskHoldsTheDropAndNoMore)
{
    const QRectF row(14, 100, 204, 44);
    for (qreal dpr : {1.0, 2.0}) {
        SCOPED_TRACE(dpr);
        const auto drop = LiquidPillPainter::drop(222, 122, row, 1, dpr);
        ASSERT_FALSE(drop.mask.isNull());
        // The union of the two blobs stands for the drop's extent, as the neck runs between them.
        // Bounds may exceed it by 3 on each side at most.
        const QRectF shapes = drop.shape.head.united(drop.shape.tail);
        EXPECT_TRUE(shapes.adjusted(-3, -3, 3, 3).contains(drop.bounds)) << "bounds wider than the drop";
        const QImage& mask = drop.mask;
        auto inked = [&](int x, int y) { return qAlpha(mask.pixel(x, y)) > 0; };
        // Gives 3 pixels at density 1 and 5 at density 2, so the permitted gap grows with the
        // pixels per point.
        const int reach = int(2 * dpr) + 1; // the edge lies this close to the mask's border
        // Two opposite checks share the loops. The outermost line of pixels must be empty, or the
        // drop is cut off, yet ink must appear within `reach` of each side, or the mask is too
        // roomy. At density 1 that leaves the second or third pixel in.
        bool cut = false;
        bool left = false, right = false, top = false, bottom = false;
        for (int y = 0; y < mask.height(); ++y) {
            cut = cut || inked(0, y) || inked(mask.width() - 1, y);
            for (int d = 0; d < reach; ++d) {
                left = left || inked(d, y);
                right = right || inked(mask.width() - 1 - d, y);
            }
        }
        for (int x = 0; x < mask.width(); ++x) {
            cut = cut || inked(x, 0) || inked(x, mask.height() - 1);
            for (int d = 0; d < reach; ++d) {
                top = top || inked(x, d);
                bottom = bottom || inked(x, mask.height() - 1 - d);
            }
        }
        EXPECT_FALSE(cut) << "the drop reaches the mask's border";
        EXPECT_TRUE(left && right && top && bottom) << "room left around the drop";
    }
}

// Gives the widget tests a shell whose router, inbox and machine outlive the sidebar, which each
// test makes as a local. Motion is off, so the pill's place can be read straight after a click.
class SidebarWidgetTest : public ::testing::Test {
protected:
    ShellRig shell;
    MotionSwitch motion{false};
};

TEST_F(SidebarWidgetTest, RowsRouteAndRowsWithoutAPageAreDisabled)
{
    // The predicate says which screens have a page. With two of them allowed, the live row is
    // there but disabled.
    Sidebar sidebar(shell.router, shell.inbox, shell.mac,
                    [](Screen s) { return s == Screen::home || s == Screen::notifications; });
    sidebar.resize(232, 820);
    sidebar.show();
        EXPECT_EQ(sidebar.width(), 232);
    // Each row's whole capsule takes the click: the column's width, 44 pt high.
    EXPECT_EQ(sidebar.row(Screen::home)->size(), QSize(232 - 2 * 14, 44));
    EXPECT_FALSE(sidebar.row(Screen::live)->isEnabled());
    Clicks::click(sidebar.row(Screen::live));
    EXPECT_EQ(shell.router.screen(), Screen::home);
    // Kept as a copy so that its mask can be compared with the one made after the pill has moved.
    const std::optional<LiquidPillPainter::Drop> atHome = sidebar.currentDrop(1);
    ASSERT_TRUE(atHome);

    Clicks::click(sidebar.row(Screen::notifications));
    EXPECT_EQ(shell.router.screen(), Screen::notifications);
    EXPECT_TRUE(sidebar.row(Screen::notifications)->isCurrent());
    EXPECT_EQ(sidebar.pillKey(), Screen::notifications);
    const double middle = QRectF(sidebar.row(Screen::notifications)->geometry()).center().y();
    EXPECT_DOUBLE_EQ(sidebar.pillHead(), middle) << "motion off: the pill jumps";

    // The pill and the white labels over it paint one drop, made again once the pill has moved or
    // the density changed.
    const std::optional<LiquidPillPainter::Drop> drop = sidebar.currentDrop(1);
    ASSERT_TRUE(drop);
    EXPECT_NEAR(drop->bounds.center().y(), middle, 1);
    // QImage::cacheKey() identifies the image data, so a different key shows a new mask was made,
    // and an equal key on the next line shows the same one was handed out again, not an equal one
    // drawn twice.
    EXPECT_NE(drop->mask.cacheKey(), atHome->mask.cacheKey());
    EXPECT_EQ(sidebar.currentDrop(1)->mask.cacheKey(), drop->mask.cacheKey());
    // Asked for last, because a change of density makes the kept mask anew. The earlier copy in
    // `drop` still holds its own image to compare with.
    EXPECT_EQ(sidebar.currentDrop(2)->mask.size(), drop->mask.size() * 2);

    // The solutions screen without a subject has no current row: the pill goes.
    shell.router.setScreen(Screen::appDetail);
    EXPECT_FALSE(sidebar.pillKey());
}

TEST_F(SidebarWidgetTest, TheBadgeAndThePillArePainted)
{
    // Both notices arrive before the sidebar exists, so the badge has to come from the inbox's
    // present state and not from a later change.
    shell.addNotice(InboxItem::Kind::disk, QStringLiteral("Disque presque plein"));
    shell.addNotice(InboxItem::Kind::heat, QStringLiteral("Chaleur"));
    Sidebar sidebar(shell.router, shell.inbox, shell.mac, [](Screen) { return true; });
    sidebar.resize(232, 820);
    sidebar.show();
        NavRow* notices = sidebar.row(Screen::notifications);
    EXPECT_EQ(notices->badge(), 2);
    EXPECT_EQ(notices->accessibleName(), QStringLiteral("Notifications, 2 nouvelles"));

    const QImage image = WidgetPictures::render(sidebar, Theme::background, sidebar.size());
    ShellPictures::save(image, "window", "sidebar-home");
    const QRectF home = sidebar.row(Screen::home)->geometry();
    // Inside the pill, left of the symbol: the graphite gloss.
    const QColor gloss = PixelProbe::colorAt(image, {home.left() + 6, home.center().y()});
    EXPECT_LT(gloss.lightness(), 80) << gloss.name().toStdString();
    // The current row's symbol and title show through the pill in white.
    int white = 0;
    // Scans 106 columns by 17 rows, about 1800 points over the symbol and title. The gloss is
    // darker than 80, so points above 230 come from the white drawing, and more than 60 of them
    // are wanted.
    for (int x = int(home.left()) + 14; x < int(home.left()) + 120; ++x)
        for (int y = int(home.center().y()) - 8; y <= int(home.center().y()) + 8; ++y)
            white += PixelProbe::colorAt(image, {qreal(x), qreal(y)}).lightness() > 230 ? 1 : 0;
    EXPECT_GT(white, 60);
    // The badge capsule in warnSoft, left of its number.
    const QRectF badge = NavRow::badgeRect(notices->geometry(), 2);
    EXPECT_LE(WidgetPictures::distance(PixelProbe::colorAt(image, {badge.left() + 3, badge.center().y()}),
                                       Theme::warnSoft),
              6);
    // Another row's background is the sidebar's light glass.
    const QRectF live = sidebar.row(Screen::live)->geometry();
    EXPECT_GT(PixelProbe::colorAt(image, {live.left() + 6, live.center().y()}).lightness(), 200);
}

TEST_F(SidebarWidgetTest, ThePillAtStretchAndSquashIsPictured)
{
    Sidebar sidebar(shell.router, shell.inbox, shell.mac, [](Screen) { return true; });
    sidebar.resize(232, 820);
    sidebar.show();
        const QRectF home = sidebar.row(Screen::home)->geometry();
    for (qreal dpr : {1.0, 2.0}) {
        // The head is 90 below the row's centre and the tail still on it, which gives the
        // stretched form.
        const auto stretch = LiquidPillPainter::drop(home.center().y() + 90, home.center().y(), home, 1, dpr);
        // Here the tail, at 52, is 12 further down than the head, at 40, which gives the squashed
        // form.
        const auto squash = LiquidPillPainter::drop(home.center().y() + 40, home.center().y() + 52, home, 1, dpr);
        for (const auto& [name, drop] : {std::pair{"stretch", stretch}, std::pair{"squash", squash}}) {
            // The image has 232 by 300 points times the density in pixels. Setting the pixel ratio
            // lets the painter work in points, so one set of coordinates serves both densities.
            QImage picture(QSize(232, 300) * dpr, QImage::Format_ARGB32_Premultiplied);
            picture.setDevicePixelRatio(dpr);
            picture.fill(Theme::background);
            QPainter painter(&picture);
            LiquidPillPainter::paint(painter, drop);
            // The painter must let go of the image before it is saved and probed.
            painter.end();
            ShellPictures::save(picture, "window", QStringLiteral("pill-%1@%2x").arg(name).arg(int(dpr)));
            const QPointF middle = drop.shape.gloss.center();
            EXPECT_LT(PixelProbe::colorAt(picture, middle).lightness(), 90) << name;
        }
    }
}

TEST(DeviceCardTest, TheSecondLineRoundsTheMemoryAndLeavesOutAMissingYear)
{
    MachineInfo info = ShellRig::laptop();
    // Half a gibibyte rounds up, so 12.5 reads 13, while 12.4 below falls to 12. The factor
    // 1073741824 is 2 to the power 30.
    info.memory = uint64_t(12.5 * 1073741824.0);
    EXPECT_EQ(DeviceCard::detail(info), QStringLiteral("2021 · 13\u00A0Go de mémoire"));
    info.memory = uint64_t(12.4 * 1073741824.0);
    EXPECT_EQ(DeviceCard::detail(info), QStringLiteral("2021 · 12\u00A0Go de mémoire"));
    // With no year the separator dot goes as well, so the line starts with the memory.
    info.year.reset();
    info.memory = 16ull << 30;
    EXPECT_EQ(DeviceCard::detail(info), QStringLiteral("16\u00A0Go de mémoire"));
}

TEST(DeviceCardTest, AClickOpensTheDetailsBesideTheCardAndASecondClosesThem)
{
    MotionSwitch motion(false);
    DeviceCard card(ShellRig::laptop());
    card.resize(204, 58);
    card.show();
        EXPECT_EQ(card.toolTip(), QStringLiteral("MacBook Pro 14″ · 2021"));
    Clicks::click(&card);
    ASSERT_TRUE(card.detailsPopup());
    EXPECT_TRUE(card.detailsPopup()->isVisible());
    // A popup is a top-level widget, so its x is in screen coordinates and the card's right edge
    // has to be mapped to the screen before comparing.
    EXPECT_GE(card.detailsPopup()->x(), card.mapToGlobal(QPoint(card.width(), 0)).x());
    // The popup is closed directly, not through the card, and the card's own state has to follow.
    // Queued events are run before that state is read.
    card.detailsPopup()->close();
    QCoreApplication::processEvents();
    EXPECT_FALSE(card.isShowingDetails());
}

} // namespace
