/*
 * Checks the switch, the segmented pills and the check box by what they report and by the pixels
 * they paint, then puts them side by side on one sheet that is saved as a picture. Input comes
 * from synthetic mouse events or click(), and the animated tests step time by hand through an
 * AnimationDriver, so no test waits for a real clock. Probe points are in widget points, while the
 * images hold 2 or 4 pixels per point. Most probes sit in padding or bare track, chosen from the
 * control's geometry, so a change of size or inset has to be carried into those coordinates.
 */
#include "AnimationDriver.h"
#include "Design/CheckBox.h"
#include "Design/Motion.h"
#include "Design/Pressable.h"
#include "Design/SegmentedPills.h"
#include "Design/SorvelSwitch.h"
#include "Design/Theme.h"
#include "MotionSwitch.h"
#include "PixelProbe.h"
#include "SignalCounter.h"
#include "WidgetPictures.h"

#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <functional>

#include <gtest/gtest.h>

namespace {

// Sends the events straight to `widget`, so it is the widget itself that must refuse a point
// outside its shape. sendEvent() returns after the event is handled, and callers can check the
// result on the next line.
void clickAt(QWidget& widget, QPointF point)
{
    const QPointF global = widget.mapToGlobal(point);
    QMouseEvent press(QEvent::MouseButtonPress, point, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // A release reports no button as still held, unlike the press, which names the left button
    // both as the cause and as held down.
    QMouseEvent release(QEvent::MouseButtonRelease, point, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &press);
    QCoreApplication::sendEvent(&widget, &release);
}

// The empty last field leaves the side padding to the kind. The natural-width test below measures
// that as 16 on each side, 32 in all.
SegmentedPillsStyle segments(qreal height, qreal fontSize, bool fullWidth)
{
    return {SegmentedPillsStyle::Kind::segments, height, fontSize, fullWidth, std::nullopt};
}

TEST(SwitchTest, AClickSlidesTheKnobAndDarkensTheTrack)
{
    MotionSwitch motion(false); // the slide runs whatever the switch says
    SorvelSwitch toggle("Alertes");
    EXPECT_EQ(toggle.size(), QSize(54, 32));
    EXPECT_EQ(SwitchPainter::knobRect(0, QRectF(0, 0, 54, 32)), QRectF(3, 3, 26, 26));
    // The knob keeps a margin of 3 at both ends: its last position is 54 - 3 - 26 = 25.
    EXPECT_EQ(SwitchPainter::knobRect(1, QRectF(0, 0, 54, 32)), QRectF(25, 3, 26, 26));

    const QImage off = WidgetPictures::render(toggle, Qt::white, toggle.size(), 2);
    // With the knob at x 3 to 29, x 45 is bare track, and (16, 16) is the knob's centre.
    EXPECT_LE(WidgetPictures::distance(PixelProbe::colorAt(off, {45, 16}), Theme::srgb(0xDCDCE4)), 2);
    EXPECT_EQ(PixelProbe::colorAt(off, {16, 16}), QColor(Qt::white)); // the knob on the left

    AnimationDriver driver;
    SignalCounter toggles(&toggle, &QAbstractButton::toggled);
    toggle.click();
    EXPECT_TRUE(toggle.isOn());
    EXPECT_EQ(toggles.count(), 1);
    // The state and the signal change at once, while the knob has yet to move: isOn() does not
    // wait for the slide.
    EXPECT_EQ(toggle.knobPosition(), 0);
    driver.advance(int(SorvelSwitch::slideSeconds * 500)); // half-way: an ease-out is past the middle
    EXPECT_GT(toggle.knobPosition(), 0.5);
    EXPECT_LT(toggle.knobPosition(), 1);
    // int() drops fractions, so the two halves can fall short of the whole. A slide of 175 ms
    // would give 87 + 87 = 174, and the extra millisecond completes it.
    driver.advance(int(SorvelSwitch::slideSeconds * 500) + 1);
    EXPECT_EQ(toggle.knobPosition(), 1);
    const QImage on = WidgetPictures::render(toggle, Qt::white, toggle.size(), 2);
    // The knob now covers x 25 to 51, which bares the track at x 10 and puts the knob's centre at
    // 25 + 13 = 38.
    EXPECT_LT(PixelProbe::colorAt(on, {10, 16}).lightness(), 50); // graphite
    EXPECT_EQ(PixelProbe::colorAt(on, {38, 16}), QColor(Qt::white));
}

// No driver takes part here: both the constructor's starting state and setOn() must put the knob
// at its end without a slide, unlike a click.
TEST(SwitchTest, SetByItsOwnerTheKnobJumps)
{
    SorvelSwitch toggle("Alertes", true);
    EXPECT_EQ(toggle.knobPosition(), 1);
    toggle.setOn(false);
    EXPECT_FALSE(toggle.isOn());
    EXPECT_EQ(toggle.knobPosition(), 0);
}

TEST(SwitchTest, OnlyTheCapsuleTakesClicksAndADisabledSwitchNone)
{
    AnimationDriver driver;
    SorvelSwitch toggle("Mode appel vidéo");
    toggle.show();
    // The point is inside the 54 x 32 rectangle but about 21.9 from the centre of the round end at
    // (16, 16), beyond its radius of 16.
    clickAt(toggle, {0.5, 0.5}); // outside the rounded end
    EXPECT_FALSE(toggle.isOn());
    clickAt(toggle, {27, 16});
    EXPECT_TRUE(toggle.isOn());

    // Completes the slide before the switch is disabled, so that the dimmed picture below shows
    // the settled on colour and not one from the middle of the slide.
    driver.advance(int(SorvelSwitch::slideSeconds * 1000));
    EXPECT_EQ(toggle.knobPosition(), 1);
    toggle.setEnabled(false);
    clickAt(toggle, {27, 16});
    // click() is the second way in, one that skips the mouse events; a disabled QAbstractButton
    // ignores it too.
    toggle.click();
    EXPECT_TRUE(toggle.isOn());
    const QImage dimmed = WidgetPictures::render(toggle, Qt::white, toggle.size(), 2);
    const QColor track = PixelProbe::colorAt(dimmed, {10, 16});
    // With graphite near 20 in lightness, 0.4 x 20 + 0.6 x 255 = 161, well inside the accepted
    // range.
    EXPECT_GT(track.lightness(), 130); // graphite at 40 %
    EXPECT_LT(track.lightness(), 200);
}

// The name is the label alone, and the state goes into the description, which has to follow both a
// click and a change through setOn().
TEST(SwitchTest, NamedWithItsState)
{
    SorvelSwitch toggle("Alertes");
    EXPECT_EQ(toggle.accessibleName(), "Alertes");
    EXPECT_EQ(toggle.accessibleDescription(), "désactivé");
    toggle.click();
    EXPECT_EQ(toggle.accessibleDescription(), "activé");
    toggle.setOn(false);
    EXPECT_EQ(toggle.accessibleDescription(), "désactivé");
}

TEST(SegmentedPillsTest, NaturalPillsAreTheirTextPlusPaddingInTheirKindsRow)
{
    using Kind = SegmentedPillsStyle::Kind;
    const QStringList options{"Nom", "Processeur", "Mémoire"};
    const struct Row {
        const char* name;
        SegmentedPillsStyle style;
        int weight;
        // Twice the side padding: the 14 given in the second style makes 28.
        int extra; // added to the text's width
        // The whole control, so the segment's height plus the inset above and below: 30 + 2 x 4 =
        // 38, and 42 + 2 x 5 = 52 for the filter.
        int height;
        int inset;
        int gap;
    } rows[] = {
        {"segments", segments(30, 13, false), QFont::DemiBold, 32, 38, 4, 4},
        {"segments with their own padding", {Kind::segments, 32, 13.5, false, 14}, QFont::DemiBold, 28, 40, 4, 4},
        {"filter", {Kind::filter, 42, 15, false, std::nullopt}, QFont::Normal, 36, 52, 5, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SegmentedPills pills(options, 0, row.style);
        pills.resize(pills.sizeHint());
        pills.show();
        EXPECT_EQ(pills.height(), row.height);
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(pills.segmentRect(i).width(), Theme::textWidth(options[i], row.style.fontSize, row.weight) + row.extra);
            EXPECT_EQ(pills.segmentRect(i).height(), row.style.height);
            EXPECT_EQ(pills.segmentRect(i).top(), row.inset);
        }
        EXPECT_EQ(pills.segmentRect(0).left(), row.inset);
        // Only the gap separates neighbours. The filter's gap is 0, so its segments touch.
        EXPECT_EQ(pills.segmentRect(1).left(), pills.segmentRect(0).right() + row.gap);
        EXPECT_EQ(pills.width(), pills.segmentRect(2).right() + row.inset);
        EXPECT_EQ(pills.segment(1)->accessibleName(), "Processeur");
    }
}

TEST(SegmentedPillsTest, FullWidthSegmentsShareTheRow)
{
    SegmentedPills pills({"Général", "Apps", "Aide"}, 1, segments(28, 12, true));
    pills.resize(400, pills.sizeHint().height());
    pills.show();
    // The two outer insets of 4 take 8 and the two gaps of 4 take another 8, which leaves 384, or
    // 128 for each segment. The tolerance of one point below leaves room for rounding.
    const double share = (400 - 8 - 8) / 3.0;
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(pills.segmentRect(i).width(), share, 1.0);
}

TEST(SegmentedPillsTest, WithMotionOffThePillMovesAtOnce)
{
    MotionSwitch motion(false);
    SegmentedPills pills({"Nom", "Processeur", "Mémoire"}, 0, segments(30, 13, false));
    pills.resize(pills.sizeHint());
    pills.show();
    EXPECT_EQ(pills.pillRect(), pills.segmentRect(0));
    std::vector<int> chosen;
    // Keeps each signalled index in order, so the test can tell a refused click (empty) from a
    // single emission (one entry).
    QObject::connect(&pills, &SegmentedPills::selectionChanged, [&](int i) { chosen.push_back(i); });

    clickAt(*pills.segment(2), {0.5, 0.5}); // the segment's corner lies outside its capsule
    EXPECT_EQ(pills.selectedIndex(), 0);
    EXPECT_TRUE(chosen.empty());
    const QRectF third = pills.segmentRect(2);
    // Clicks are in the segment's own coordinates, while `third` is in those of the whole control,
    // so only its size is used to find the centre.
    clickAt(*pills.segment(2), {third.width() / 2, third.height() / 2});
    EXPECT_EQ(pills.selectedIndex(), 2);
    EXPECT_FALSE(pills.isGliding());
    EXPECT_EQ(pills.pillRect(), pills.segmentRect(2));
    EXPECT_TRUE(pills.segment(2)->isChecked());
    EXPECT_FALSE(pills.segment(0)->isChecked());
    EXPECT_EQ(chosen, std::vector<int>{2});

    const QImage image = WidgetPictures::render(pills, Qt::white, pills.size(), 2);
    const QRectF pill = pills.pillRect();
    // 6 points in from the edge is within the side padding of 16, so the probe reads the fill and
    // never a letter.
    EXPECT_LT(PixelProbe::colorAt(image, {pill.left() + 6, pill.center().y()}).lightness(), 60);
    const QRectF first = pills.segmentRect(0);
    EXPECT_GT(PixelProbe::colorAt(image, {first.left() + 6, first.center().y()}).lightness(), 240);
}

TEST(SegmentedPillsTest, WithMotionThePillGlides)
{
    MotionSwitch motion(true, true); // Reduce Motion does not stop the glide
    AnimationDriver driver;
    SegmentedPills pills({"Nom", "Processeur", "Mémoire"}, 0, segments(30, 13, false));
    pills.resize(pills.sizeHint());
    pills.show();
    pills.segment(1)->click();
    EXPECT_TRUE(pills.isGliding());
    // The selection has just changed, but the glide must set out from the old segment, with no
    // jump in the first frame.
    EXPECT_EQ(pills.pillRect(), pills.segmentRect(0));

    // Along the selection spring, the pill's left edge and width both travel.
    const QRectF from = pills.segmentRect(0), to = pills.segmentRect(1);
    driver.advance(120);
    // progressAt() takes seconds where advance() takes milliseconds. Edge and width use the same
    // p: at 0.5 the left edge would be half-way between the segments and the width the mean of the
    // two.
    const double p = Motion::selection().progressAt(0.12);
    EXPECT_NEAR(pills.pillRect().left(), from.left() + (to.left() - from.left()) * p, 1e-6);
    EXPECT_NEAR(pills.pillRect().width(), from.width() + (to.width() - from.width()) * p, 1e-6);
    EXPECT_GT(pills.pillRect().left(), from.left());
    const QImage mid = WidgetPictures::render(pills, Qt::white, pills.size(), 2);
    EXPECT_LT(PixelProbe::colorAt(mid, {pills.pillRect().left() + 6, to.center().y()}).lightness(), 60);
    // Only 2 points in, because part-way through the glide the pill may still cover the rest of
    // the old segment.
    EXPECT_GT(PixelProbe::colorAt(mid, {from.left() + 2, from.center().y()}).lightness(), 240) << "the pill has left";

    // A full duration on top of the 120 ms already spent, so the glide is over even after int()
    // has dropped a fraction.
    driver.advance(int(Motion::selection().duration() * 1000));
    EXPECT_FALSE(pills.isGliding());
    EXPECT_EQ(pills.pillRect(), pills.segmentRect(1));

    pills.setSelectedIndex(2); // the owner's own change: no glide
    EXPECT_FALSE(pills.isGliding());
    EXPECT_EQ(pills.pillRect(), pills.segmentRect(2));
}

TEST(CheckBoxTest, ThreeStatesInARoundedSquare)
{
    const QColor graphite = Theme::srgb(0x141417);
    struct Row {
        CheckBox::State state;
        QColor fill;
        QColor border;
        // Pure white at the exact centre comes from the fill when off and from the bar when mixed;
        // when on, the centre must not be pure white.
        bool whiteAtCentre;
    };
    const Row rows[] = {
        {CheckBox::State::off, Qt::white, Theme::srgb(0xC9C9D2), true},
        {CheckBox::State::on, graphite, graphite, false},
        {CheckBox::State::mixed, graphite, graphite, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(int(row.state));
        CheckBox box(row.state, 18);
        EXPECT_EQ(box.size(), QSize(18, 18));
        const QImage image = WidgetPictures::render(box, Theme::background, box.size(), 4);
        EXPECT_LE(WidgetPictures::distance(PixelProbe::colorAt(image, {0.6, 9}), row.border), 8);
        // 3.5 is past the border and still short of the bar, which starts at (18 - 9) / 2 = 4.5.
        EXPECT_LE(WidgetPictures::distance(PixelProbe::colorAt(image, {3.5, 9}), row.fill), 8);
        EXPECT_EQ(PixelProbe::colorAt(image, {9, 9}) == QColor(Qt::white), row.whiteAtCentre);
        // The corner is cut round with a radius of 6.
        EXPECT_EQ(PixelProbe::colorAt(image, {0.3, 0.3}), Theme::background);
        // The bar is 9 x 2.5 pt: white at its end, not above it.
        if (row.state == CheckBox::State::mixed) {
            // Centred on 9, the bar spans x 4.5 to 13.5 and y 7.75 to 10.25. So (5, 9) is just
            // inside its end, and y 10.8 just past its long edge.
            EXPECT_EQ(PixelProbe::colorAt(image, {5, 9}), QColor(Qt::white));
            EXPECT_LE(WidgetPictures::distance(PixelProbe::colorAt(image, {9, 10.8}), graphite), 8);
        }
    }
    // The check shows white in the graphite box.
    QImage image(72, 72, QImage::Format_ARGB32_Premultiplied);
    // Set before the painter is created, so that it draws in points: 72 pixels / 4 = 18 points,
    // the size of the box. The fill that follows is needed because a new QImage starts with
    // undefined pixels.
    image.setDevicePixelRatio(4);
    image.fill(Theme::background);
    QPainter painter(&image);
    CheckBox::paint(painter, QRectF(0, 0, 18, 18), CheckBox::State::on);
    painter.end();
    int white = 0;
    // Pixels 12 to 59 are points 3 to 15. That leaves out the border and the light background
    // beyond the rounded corners, which would otherwise count as white.
    for (int y = 12; y < 60; ++y)
        for (int x = 12; x < 60; ++x)
            white += image.pixelColor(x, y).lightness() > 200;
    EXPECT_GT(white, 40);
}

// Whether any pixel of `area` (widget points) in the image is at least this light / this dark.
bool anyPixel(const QImage& image, const QRectF& area, const std::function<bool(const QColor&)>& test)
{
    const double ratio = image.devicePixelRatio();
    // Points become pixels, rounded outwards, then clipped so that pixelColor() is never asked for
    // a place outside the image. At ratio 2, x 10.25 with width 3 gives 20.5 to 26.5, hence
    // columns 20 to 26.
    const QRect pixels = QRectF(area.topLeft() * ratio, area.size() * ratio).toAlignedRect() & image.rect();
    for (int y = pixels.top(); y <= pixels.bottom(); ++y)
        for (int x = pixels.left(); x <= pixels.right(); ++x)
            if (test(image.pixelColor(x, y)))
                return true;
    // Also the answer for an area that misses the image, since the clipped rectangle is then empty
    // and the loops do not run.
    return false;
}

TEST(ControlsTest, ReviewSheet)
{
    MotionSwitch motion(false);
    QWidget sheet;
    auto* grid = new QGridLayout(&sheet);
    grid->setContentsMargins(24, 24, 24, 24);
    grid->setHorizontalSpacing(20);
    grid->setVerticalSpacing(16);
    auto* off = new SorvelSwitch("off");
    auto* on = new SorvelSwitch("on", true);
    auto* disabledOn = new SorvelSwitch("disabled", true);
    disabledOn->setEnabled(false);
    auto* disabledOff = new SorvelSwitch("disabled");
    disabledOff->setEnabled(false);
    grid->addWidget(off, 0, 0);
    grid->addWidget(on, 0, 1);
    grid->addWidget(disabledOn, 0, 2);
    grid->addWidget(disabledOff, 0, 3);
    const CheckBox::State states[] = {CheckBox::State::off, CheckBox::State::on, CheckBox::State::mixed};
    // Plain pointers for the checks below. The grid makes each box a child of the sheet, which
    // deletes it.
    std::vector<CheckBox*> boxes;
    int column = 0;
    // Each state fills one column, 18 points above 24. The two sizes therefore alternate in
    // `boxes`, and the checks below take an odd index to mean 24.
    for (CheckBox::State state : states) {
        boxes.push_back(new CheckBox(state, 18));
        grid->addWidget(boxes.back(), 1, column, Qt::AlignCenter);
        boxes.push_back(new CheckBox(state, 24));
        grid->addWidget(boxes.back(), 2, column++, Qt::AlignCenter);
    }
    auto* sort = new SegmentedPills({"Nom", "Processeur", "Mémoire"}, 1, segments(30, 13, false));
    // Left alignment keeps the natural width. The tabs, added without an alignment, are stretched
    // over all four columns.
    grid->addWidget(sort, 3, 0, 1, 4, Qt::AlignLeft);
    auto* tabs = new SegmentedPills({"Général", "Apps protégées", "Aide"}, 0, segments(28, 12, true));
    grid->addWidget(tabs, 4, 0, 1, 4);
    auto* narrow = new SegmentedPills({"Une très longue étiquette de segment", "Court"}, 1, segments(26, 13, true));
    // An even split leaves (260 - 3 x 4) / 2 = 124 points for the long label, so this row shows
    // what happens when the text has little room.
    narrow->setFixedWidth(260);
    grid->addWidget(narrow, 5, 0, 1, 4, Qt::AlignLeft);
    sheet.resize(480, sheet.sizeHint().height());
    sheet.show();
    const QImage image = WidgetPictures::render(sheet, Theme::background, sheet.size(), 2);
    EXPECT_TRUE(WidgetPictures::save(image, "controls"));
    // pos() is relative to the parent, so this works for direct children of the sheet only.
    auto at = [&](const QWidget* widget, QPointF point) { return PixelProbe::colorAt(image, widget->pos() + point); };

    // Switches: the knob at its end, the track graphite when on, grey when off, faded when disabled.
    for (SorvelSwitch* toggle : {off, on, disabledOn, disabledOff})
        EXPECT_EQ(toggle->size(), QSize(54, 32));
    EXPECT_LE(WidgetPictures::distance(at(off, {45, 16}), Theme::srgb(0xDCDCE4)), 2);
    EXPECT_EQ(at(off, {16, 16}), QColor(Qt::white));
    EXPECT_LT(at(on, {10, 16}).lightness(), 50);
    EXPECT_EQ(at(on, {38, 16}), QColor(Qt::white));
    EXPECT_GT(at(disabledOn, {10, 16}).lightness(), 130);
    EXPECT_LT(at(disabledOn, {10, 16}).lightness(), 200);
    EXPECT_GT(at(disabledOff, {45, 16}).lightness(), at(off, {45, 16}).lightness() - 2) << "faded towards the sheet";
    EXPECT_EQ(off->accessibleDescription(), "désactivé");
    EXPECT_EQ(on->accessibleDescription(), "activé");

    // Check boxes at 18 and 24 pt: white when off, graphite when on or mixed; the mixed bar is white.
    const QColor graphite = Theme::srgb(0x141417);
    for (size_t i = 0; i < boxes.size(); ++i) {
        SCOPED_TRACE(i);
        const CheckBox* box = boxes[i];
        const double side = i % 2 ? 24 : 18;
        EXPECT_EQ(box->size(), QSize(int(side), int(side)));
        const QColor fill = at(box, {3.5, side / 2});
        EXPECT_LE(WidgetPictures::distance(fill, box->state() == CheckBox::State::off ? QColor(Qt::white) : graphite), 8);
        if (box->state() == CheckBox::State::mixed) {
            EXPECT_EQ(at(box, {side / 2, side / 2}), QColor(Qt::white));
        }
    }

    // Segmented pills: the black pill behind the chosen segment, white text on it, ink text elsewhere.
    struct Pills {
        SegmentedPills* pills;
        // Segment height plus 4 above and below: 30, 28 and 26 become 38, 36 and 34.
        int height;
        QStringList options;
    };
    const Pills rows[] = {{sort, 38, {"Nom", "Processeur", "Mémoire"}},
                          {tabs, 36, {"Général", "Apps protégées", "Aide"}},
                          {narrow, 34, {"Une très longue étiquette de segment", "Court"}}};
    for (const Pills& row : rows) {
        SCOPED_TRACE(row.options.join(' ').toStdString());
        EXPECT_EQ(row.pills->height(), row.height);
        EXPECT_EQ(row.pills->options(), row.options);
        // pillRect() is relative to its control, so it is moved by the control's position before
        // the sheet's image is read.
        const QRectF pill = row.pills->pillRect().translated(row.pills->pos());
        EXPECT_EQ(row.pills->pillRect(), row.pills->segmentRect(row.pills->selectedIndex()));
        EXPECT_LT(PixelProbe::colorAt(image, {pill.left() + 6, pill.center().y()}).lightness(), 60);
        // The trim keeps the search inside the capsule. The light corners beyond its round ends
        // would otherwise pass for white text.
        EXPECT_TRUE(anyPixel(image, pill.adjusted(14, 6, -14, -6), [](const QColor& c) { return c.lightness() > 230; }))
            << "white text on the pill";
        for (int i = 0; i < int(row.options.size()); ++i) {
            if (i == row.pills->selectedIndex())
                continue;
            const QRectF other = row.pills->segmentRect(i).translated(row.pills->pos());
            EXPECT_GT(PixelProbe::colorAt(image, {other.left() + 6, other.center().y()}).lightness(), 200);
            EXPECT_TRUE(anyPixel(image, other.adjusted(14, 6, -14, -6), [](const QColor& c) { return c.lightness() < 80; }))
                << "ink text on segment " << i;
        }
    }
    // Sharing the row: the tabs split the width evenly; the narrow pair keeps its 260 pt.
    EXPECT_NEAR(tabs->segmentRect(0).width(), tabs->segmentRect(2).width(), 1.0);
    EXPECT_EQ(narrow->width(), 260);
    // The last segment must stop short of the right inset, with half a point allowed for rounding;
    // a long first label may not push it out.
    EXPECT_LE(narrow->segmentRect(1).right(), 260 - narrow->style().inset() + 0.5);
}

} // namespace
