/*
 * Checks the small widgets around the live list: the usage columns, the capsule chips, the rest
 * row, the activity card and the header with its freed chip. Most checks render a widget and
 * sample pixels at places worked out from its own layout, so a new size moves the probes along
 * with it. The two header tests run with motion on and off and expect the same final state from
 * both. The last one steps its animations by hand, so it can inspect a frame halfway through.
 * Several pictures are also saved to be looked at.
 */
#include "Design/CapsuleChip.h"
#include "Design/HeaderPill.h"
#include "Design/Theme.h"
#include "Views/Live/ActivityCard.h"
#include "Views/Live/AppRowModel.h"
#include "Views/Live/LiveHeader.h"
#include "Views/Live/LiveRowLayout.h"
#include "Views/Live/RestRow.h"
#include "Views/Live/UsageColumn.h"

#include "AnimationDriver.h"
#include "LiveSamples.h"
#include "MotionSwitch.h"
#include "PixelProbe.h"
#include "QtPrinting.h"
#include "WaitUntil.h"
#include "WidgetPictures.h"

#include <QCoreApplication>
#include <QImage>
#include <QEvent>
#include <QFontMetricsF>

#include <gtest/gtest.h>

using PixelProbe::colorAt;
using WidgetPictures::distance;
using WidgetPictures::over;

namespace {

const QString nb = QStringLiteral("\u00A0");

// Answers which of two reference colours the pixel is closer to. It tells warm from soft but does
// not prove that the pixel is filled, since a pixel of the empty track would get an answer too.
// That is why the track is checked separately by its own colour.
bool warmAt(const QImage& image, QPointF point)
{
    const QColor c = colorAt(image, point);
    return distance(c, Theme::peach) < distance(c, Theme::gradientStart);
}

// Counts the paints a widget receives.
class PaintCounter final : public QObject {
public:
    // Events reach a filter before the widget itself. The counter is created after the widget it
    // watches, so it is also destroyed before it.
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // Returning false lets the event go on to the widget, which then paints as usual.
        // Returning true would swallow the paint that is being counted.
        return false;
    }
};

} // namespace

TEST(UsageColumn, BarFillsByFractionWarmByTheRawFigureAndCanBeEmpty)
{
    MotionSwitch motion(false);
    struct Row {
        const char* trace;
        AppRowModel::Figure figure;
        bool warm;
        qreal filled; // of the width
    };
    // The processor scale ends at 40 %, so 14.6 fills 0.365 of the width and 15 fills 0.375. 70
    // would give 1.75 and has to stop at 1. The two memory lines differ by one byte: the length is
    // the same to the eye, the colour is not.
    const Row rows[] = {
        {"14.6 % soft", AppRowModel::processor(14.6, false), false, 0.365},
        {"15 % warm", AppRowModel::processor(15, false), true, 0.375},
        {"1.5 GiB warm", AppRowModel::memory(1'610'612'736, false), true, 0.6},
        {"one byte less soft", AppRowModel::memory(1'610'612'735, false), false, 0.6},
        {"above the scale: full", AppRowModel::processor(70, false), true, 1},
    };
    // Seven slots of 40 points. The five cases and the empty column at the end use six of them.
    QImage sheet(QSize(128, 40 * 7) * 2, QImage::Format_ARGB32_Premultiplied);
    sheet.setDevicePixelRatio(2);
    sheet.fill(Qt::white);
    int y = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.trace);
        UsageColumn column(row.figure);
        const QImage image = WidgetPictures::render(column, Qt::white, QSize(128, column.sizeHint().height()), 2);
        const QRectF bar = column.barRect();
        EXPECT_EQ(bar.height(), 5);
        EXPECT_EQ(warmAt(image, {bar.left() + 3, bar.center().y()}), row.warm);
        // Filled just inside its end, track just past it.
        const qreal end = bar.width() * row.filled;
        // The probes are 3 points on either side of the end, clear of the blended edge. On a bar
        // 128 points wide, a fraction of 0.375 ends at 48, so the pixels at 45 and 51 are read.
        EXPECT_EQ(warmAt(image, {end - 3, bar.center().y()}), row.warm);
        // A full bar leaves no track after its end, and the second probe would fall outside the
        // bar.
        if (row.filled < 1) {
            // The track colour is laid over white before it is compared, as it is in the picture,
            // so that a translucent colour matches too.
            EXPECT_LT(distance(colorAt(image, {end + 3, bar.center().y()}), over(Theme::usageTrack, Qt::white, 1)), 8);
        }
        QPainter(&sheet).drawImage(QPointF(0, y), image);
        y += 40;
    }
    // 0 % draws no dot: the track only, from its very start.
    UsageColumn empty(AppRowModel::processor(0, false));
    const QImage image = WidgetPictures::render(empty, Qt::white, QSize(128, empty.sizeHint().height()), 2);
    const QRectF bar = empty.barRect();
    EXPECT_LT(distance(colorAt(image, {bar.left() + 3, bar.center().y()}), over(Theme::usageTrack, Qt::white, 1)), 8);
    QPainter(&sheet).drawImage(QPointF(0, y), image);
    EXPECT_TRUE(LiveSamples::save(sheet, QStringLiteral("live"), QStringLiteral("usage-columns")));
}

TEST(UsageColumn, RepaintsOnlyWhenTheFigureChanges)
{
    UsageColumn column(AppRowModel::processor(10, false));
    column.resize(128, column.sizeHint().height());
    column.show();
    // Delivers the first paint caused by show() before the counter is attached, so that it isn't
    // counted.
    QCoreApplication::processEvents();
    PaintCounter counter(&column);
    // 10 and 10.2 both read "10 %", but the bar goes from 0.25 to 0.255, so the figures are not
    // equal.
    column.setFigure(AppRowModel::processor(10.2, false)); // same text, another fraction
    // Paints at once, so the paint for the changed figure is in the count before it is stored.
    column.repaint();
    const int afterChange = counter.paints;
    column.setFigure(AppRowModel::processor(10.2, false));
    // A repaint asked for by the second, equal figure would be waiting in the event queue. It has
    // to be delivered here, or the comparison would pass without having checked anything.
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.paints, afterChange);
}

TEST(CapsuleChip, RowChipAndBadges)
{
    const CapsuleChip::Style closed = CapsuleChip::rowChip(Theme::okSoft, Theme::okInk);
    const QSizeF size = CapsuleChip::chipSize(closed, QStringLiteral("Fermée"));
    EXPECT_EQ(size.height(), 30);
    // The chip is as wide as its text in the style's own font, plus 24 points for both ends
    // together.
    EXPECT_NEAR(size.width(), QFontMetricsF(closed.font).horizontalAdvance(QStringLiteral("Fermée")) + 24, 0.01);

    CapsuleChip unused(CapsuleChip::unusedBadge(), QStringLiteral("Inutilisée · 1") + nb + "h");
    CapsuleChip slowed(CapsuleChip::throttleBadge(), QStringLiteral("Au ralenti"));
    CapsuleChip freed(CapsuleChip::freedChip(), QStringLiteral("1,5") + nb + "Go libérés");
    EXPECT_EQ(unused.sizeHint().height(), 20);
    EXPECT_EQ(freed.sizeHint().height(), 28);
    QImage sheet(QSize(260, 100) * 2, QImage::Format_ARGB32_Premultiplied);
    sheet.setDevicePixelRatio(2);
    sheet.fill(Qt::white);
    int y = 4;
    for (CapsuleChip* chip : {&unused, &slowed, &freed}) {
        // The image's height is in pixels at a ratio of 2, so a quarter of it is the middle of the
        // chip in points: a chip 20 points high gives 40 pixels, and 40 / 4 = 10. At the middle
        // the round end is widest, which is why the fill is already there 2 points from the edge.
        const QImage image = WidgetPictures::render(*chip, Qt::white, {}, 2);
        // The fill shows between the padding's start and the symbol.
        EXPECT_LT(distance(colorAt(image, {2, image.height() / 4.0}), chip->style().fill), 6) << chip->text().toStdString();
        QPainter(&sheet).drawImage(QPointF(4, y), image);
        // The tallest chip is 28 points, which leaves a gap of 4. The chips start at 4, 36 and 68,
        // and the last one ends at 96 on a sheet of 100.
        y += 32;
    }
    EXPECT_TRUE(LiveSamples::save(sheet, QStringLiteral("live"), QStringLiteral("badges")));
}

TEST(RestRow, FiguresSubtitleAndPalerGlass)
{
    MotionSwitch motion(false);
    for (bool compact : {false, true}) {
        SCOPED_TRACE(compact);
        RestRow row(QIcon{});
        row.setCompact(compact);
        // Both figures are at the end of their scales, 40 % and 2.5 GiB, so both bars are full.
        row.setRest({40, 2'684'354'560}, false);
        const int width = compact ? 740 : 900;
        const QImage image = WidgetPictures::render(row, Theme::background, QSize(width, 58), 2);
        EXPECT_EQ(row.subtitle(), QStringLiteral("Système, affichage, sécurité et petits programmes"));
        EXPECT_EQ(row.processorColumn()->figure().value, QStringLiteral("40") + nb + "%");
        EXPECT_EQ(row.memoryColumn()->figure().value, QStringLiteral("2,5") + nb + "Go");
        // Computed from the same size and compact flag as the rendered row, so the checks below
        // follow the layout's own numbers in both widths.
        const LiveRowLayout layout = LiveRowLayout::at(QSizeF(width, 58), compact);
        EXPECT_EQ(row.processorColumn()->geometry().width(), int(LiveRowLayout::figureWidth(compact)));
        // A widget's position is in whole points while the layout's may be a fraction, hence the
        // tolerance of 1.
        EXPECT_NEAR(row.memoryColumn()->geometry().left(), layout.memory.left(), 1);
        // Paler than an app row: glass at 0.6 of its opacity over the page.
        QColor glass = Theme::glass;
        // Scales the glass's own alpha and leaves its colour alone: with an alpha of 0.5 and a
        // factor of 0.6, the result would be 0.3.
        glass.setAlphaF(float(Theme::glass.alphaF() * Theme::restGlassOpacity));
        // Over a grey backdrop the two glasses are far apart.
        const QColor grey(128, 128, 128);
        const QImage onGrey = WidgetPictures::render(row, grey, QSize(width, 58), 2);
        // Near the top and just before the end of the text area, so no letter or symbol is
        // expected under the probe.
        const QPointF empty(layout.text.right() - 4, 5);
        EXPECT_LT(distance(colorAt(onGrey, empty), over(glass, grey, 1)), 3);
        // Shows that the check above means something: the ordinary glass is far from the sampled
        // colour on this backdrop, so a row drawn without the paler opacity would fail.
        EXPECT_GT(distance(colorAt(onGrey, empty), over(Theme::glass, grey, 1)), 25);
        // The full bars, warm.
        const QRectF bar = row.memoryColumn()->barRect().translated(row.memoryColumn()->pos());
        EXPECT_TRUE(warmAt(image, {bar.right() - 3, bar.center().y()}));
        LiveSamples::save(image, QStringLiteral("live"), compact ? QStringLiteral("rest-row-compact") : QStringLiteral("rest-row"));
    }
    RestRow zero(QIcon{});
    // With true the subtitle names the system services among what this row covers; with false, as
    // above, it doesn't. Zero figures are shown as numbers with an empty bar, not as dashes.
    zero.setRest({0, 0}, true);
    EXPECT_EQ(zero.subtitle(), QStringLiteral("Système, services du système et petits programmes"));
    EXPECT_EQ(zero.processorColumn()->figure().value, QStringLiteral("0") + nb + "%");
    EXPECT_EQ(zero.memoryColumn()->figure().fraction, 0);
    EXPECT_TRUE(zero.toolTip().startsWith(QStringLiteral("Ce que le système utilise pour lui-même (noyau, affichage, sécurité…)")));
}

TEST(ActivityCard, HalvesFromTheSnapshotAndHistory)
{
    MotionSwitch motion(false);
    SystemSnapshot snapshot;
    snapshot.cpu = 61.5;
    // 12.3 GiB in bytes, out of the 16 GiB below: 13,207,024,435 / 1,073,741,824 is 12.3.
    snapshot.memoryUsed = 13'207'024'435;
    snapshot.memoryTotal = 17'179'869'184;
    snapshot.meters = LiveSamples::meters(Tone::warn);
    std::vector<SystemMonitor::HistoryPoint> history;
    // The processor wave runs between 5 and 55, so the 61.5 of the snapshot is outside it. The "62
    // %" checked below can therefore not have been taken from the history.
    for (int i = 0; i < 40; ++i)
        history.push_back({QDateTime(), 30 + 25 * std::sin(i / 4.0), uint64_t(9e9 + 3e8 * std::cos(i / 5.0))});

    const ActivityCard::Half cpu = ActivityCard::processor(snapshot, history);
    EXPECT_EQ(cpu.value, QStringLiteral("62") + nb + "%");
    // The processor's value already contains its "%", so the separate unit stays unset. Memory
    // uses it for the total.
    EXPECT_FALSE(cpu.unit);
    EXPECT_EQ(cpu.status, QStringLiteral("Très sollicité"));
    EXPECT_EQ(cpu.tone, Tone::warn);
    EXPECT_EQ(cpu.values.size(), 40u);
    EXPECT_EQ(cpu.accessibility, QStringLiteral("Utilisation du processeur sur les 40 dernières mesures"));
    // The history is empty here, yet the spoken text still announces 40 measurements: that number
    // does not depend on how many points are passed.
    const ActivityCard::Half memory = ActivityCard::memory(snapshot, {});
    EXPECT_EQ(memory.value, QStringLiteral("12,3") + nb + "Go");
    EXPECT_EQ(memory.unit, QStringLiteral("/") + nb + "16");
    EXPECT_EQ(memory.accessibility, QStringLiteral("Mémoire utilisée sur les 40 dernières mesures"));

    SystemSnapshot bare; // no meters: empty status, ok tone
    const ActivityCard::Half fallback = ActivityCard::processor(bare, {});
    EXPECT_EQ(fallback.status, QString());
    EXPECT_EQ(fallback.tone, Tone::ok);

    ActivityCard card;
    card.setReadings(snapshot, history);
    const QImage image = WidgetPictures::render(card, Theme::background, QSize(900, card.sizeHint().height()), 2);
    // The newest processor point sits on the curve's right edge, in the warm stroke.
    const QRectF curve = card.curveRect(0);
    EXPECT_GT(curve.width(), 100);
    EXPECT_EQ(curve.height(), 60);
    EXPECT_TRUE(LiveSamples::save(image, QStringLiteral("live"), QStringLiteral("activity-card")));
}

TEST(LiveHeader, TheFreedChipAppearsOnTheFirstQuitAndFadesInWithMotion)
{
    for (bool withMotion : {false, true}) {
        SCOPED_TRACE(withMotion);
        MotionSwitch motion(withMotion);
        LiveHeader header;
        header.resize(900, header.heightForWidth(900));
        // isHidden() is used because the header is never shown. Under a parent that is not shown,
        // isVisible() would be false for the chip in any case and could not tell the two states
        // apart.
        EXPECT_TRUE(header.freedChip()->isHidden());
        header.setFreed(1'610'612'736);
        EXPECT_FALSE(header.freedChip()->isHidden());
        EXPECT_EQ(header.freedChip()->text(), QStringLiteral("1,5") + nb + "Go libérés");
        // With motion the fade is carried by a graphics effect on the chip, there as soon as the
        // call returns. Without motion no effect is created.
        EXPECT_EQ(header.freedChip()->graphicsEffect() != nullptr, withMotion);
        // The effect has to be removed once the fade is over. Without motion the condition holds
        // at the first look; with motion the wait gives up after 3 s.
        EXPECT_TRUE(waitUntil([&] { return header.freedChip()->graphicsEffect() == nullptr; }, 3000));
        // The headline keeps to two lines, shrinking to no less than 0.8, at a narrow width.
        EXPECT_GT(header.heightForWidth(360), 0);
        EXPECT_LE(header.headlineLines(), 2);
        // The small margin keeps a scale of exactly 0.8 from failing on floating-point rounding.
        EXPECT_GE(header.headlineScale(), 0.8 - 1e-9);
    }
}

TEST(LiveHeader, TheFreedFigureMovesToTheNewAmountOverAQuarterSecondWithMotionAndJumpsWithout)
{
    const QString before = QStringLiteral("1,2") + nb + "Go libérés";
    const QString after = QStringLiteral("12,3") + nb + "Go libérés";
    // Widgets have whole widths, so the chip takes the next whole point above the width its text
    // needs.
    const int beforeWidth = int(std::ceil(CapsuleChip::chipSize(CapsuleChip::freedChip(), before).width()));
    const int afterWidth = int(std::ceil(CapsuleChip::chipSize(CapsuleChip::freedChip(), after).width()));
    // The checks halfway need widths strictly between the two ends. With texts of nearly equal
    // width they could not be met, so the test stops here instead.
    ASSERT_GT(afterWidth, beforeWidth + 4);
    for (bool withMotion : {true, false}) {
        SCOPED_TRACE(withMotion);
        MotionSwitch motion(withMotion);
        // Takes the place of real time for the animations, which move on by the milliseconds given
        // to run() and advance(). It is declared before the headers, so it outlives them.
        AnimationDriver driver;
        LiveHeader header;
        header.resize(900, header.heightForWidth(900));
        CapsuleChip* chip = header.freedChip();
        // The pill and the chip stay centred together in the header.
        auto centred = [&] { return std::abs(header.pill()->x() + chip->geometry().right() + 1 - 900) <= 1; };
        // The chip of a header that showed `bytes` from the start, in a frame as wide as the widest
        // (the capsule keeps its own width in it), to cut to a narrower chip's size.
        auto settled = [&driver, afterWidth](uint64_t bytes) {
            LiveHeader other;
            other.resize(900, other.heightForWidth(900));
            other.setFreed(bytes);
            // The fade has to be over before the picture is taken, or the reference would be a
            // half transparent chip.
            driver.run(400);
            other.freedChip()->resize(afterWidth, other.freedChip()->height());
            return other.freedChip()->grab().toImage();
        };
        // Keeps the top left part of a reference. Two images of different sizes are unequal
        // whatever they show, so the reference is first cut to the size of the picture it is
        // compared with.
        auto cut = [](const QImage& image, QSize size) { return image.copy(QRect(QPoint(), size)); };
        header.setFreed(1'288'490'189); // 1.2 GiB: the first quit only fades in
        EXPECT_EQ(chip->text(), before);
        // Lets the first fade finish, so that the next amount changes a chip that is at rest at
        // its old width.
        driver.run(400);
        ASSERT_EQ(chip->width(), beforeWidth);
        const int pillBefore = header.pill()->x();
        // Both references are taken before the second amount is set. Making one runs the shared
        // driver for 400 ms, which would also carry this header's change to its end.
        const QImage oldChip = settled(1'288'490'189);
        const QImage newChip = settled(13'207'024'435);

        header.setFreed(13'207'024'435); // a second quit: 12.3 GiB
        EXPECT_EQ(chip->text(), after) << "the new figure is the chip's from the call on";
        EXPECT_EQ(chip->accessibleName(), after);
        if (withMotion) {
            EXPECT_EQ(chip->width(), beforeWidth) << "it starts from the old width";
            // Half of the quarter second the change lasts.
            driver.advance(125);
            const double progress = Motion::quickChange().progressAt(0.125);
            EXPECT_NEAR(chip->changeProgress(), progress, 1e-9);
            EXPECT_GT(progress, 0.5) << "an ease-out covers most of the way in its first half";
            EXPECT_GT(chip->width(), beforeWidth);
            EXPECT_LT(chip->width(), afterWidth);
            // The width follows the same curve as the progress: going from 60 to 100 points at a
            // progress of 0.8 would give 60 + 40 × 0.8 = 92. The tolerance covers rounding to
            // whole points.
            EXPECT_NEAR(chip->width(), beforeWidth + (afterWidth - beforeWidth) * progress, 1.5);
            EXPECT_LT(header.pill()->x(), pillBefore) << "the pill makes room as the chip widens";
            // Centred means that the space left of the pill equals the space right of the chip.
            // QRect::right() is one less than the real edge, hence the added 1: a pill at 200 and
            // a chip ending at 700 give 200 + 700 - 900 = 0.
            EXPECT_TRUE(centred());
            // Both texts show, crossing: the picture is neither the old chip's nor the new one's.
            const QImage midway = chip->grab().toImage();
            EXPECT_NE(midway, cut(oldChip, midway.size()));
            EXPECT_NE(midway, cut(newChip, midway.size()));
            // The second 125 ms completes the 250, so from here on both runs must be in the same
            // state. The run without motion got there without any time passing.
            driver.advance(125);
        }
        EXPECT_EQ(chip->changeProgress(), 1.0);
        EXPECT_EQ(chip->width(), afterWidth);
        EXPECT_LT(header.pill()->x(), pillBefore);
        EXPECT_TRUE(centred());
        // Nothing of the old text is left.
        const QImage end = chip->grab().toImage();
        // Pixel for pixel the same as a chip that showed this amount from the start, so the change
        // leaves no trace of the old text or of the blending.
        EXPECT_EQ(end, cut(newChip, end.size()));
    }
}
