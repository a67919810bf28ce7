#include "Design/CheckBox.h"
#include "Design/Pressable.h"
#include "Design/SegmentedPills.h"
#include "Design/SorvelSwitch.h"
#include "Design/Theme.h"
#include "MotionSwitch.h"
#include "PixelProbe.h"
#include "SignalCounter.h"
#include "WaitUntil.h"
#include "WidgetPictures.h"

#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

void clickAt(QWidget& widget, QPointF point)
{
    const QPointF global = widget.mapToGlobal(point);
    QMouseEvent press(QEvent::MouseButtonPress, point, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, point, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &press);
    QCoreApplication::sendEvent(&widget, &release);
}

TEST(SwitchTest, AClickSlidesTheKnobAndDarkensTheTrack)
{
    MotionSwitch motion(false); // the slide runs whatever the switch says
    SorvelSwitch toggle("Alertes");
    EXPECT_EQ(toggle.size(), QSize(54, 32));
    EXPECT_EQ(SwitchPainter::knobRect(0, QRectF(0, 0, 54, 32)), QRectF(3, 3, 26, 26));
    EXPECT_EQ(SwitchPainter::knobRect(1, QRectF(0, 0, 54, 32)), QRectF(25, 3, 26, 26));

    const QImage off = WidgetPictures::render(toggle, Qt::white, toggle.size(), 2);
    EXPECT_LE(WidgetPictures::distance(PixelProbe::colorAt(off, {45, 16}), Theme::srgb(0xDCDCE4)), 2);
    EXPECT_EQ(PixelProbe::colorAt(off, {16, 16}), QColor(Qt::white)); // the knob on the left

    SignalCounter toggles(&toggle, &QAbstractButton::toggled);
    toggle.click();
    EXPECT_TRUE(toggle.isOn());
    EXPECT_EQ(toggles.count(), 1);
    EXPECT_LT(toggle.knobPosition(), 1);
    ASSERT_TRUE(waitUntil([&] { return toggle.knobPosition() == 1; }));
    const QImage on = WidgetPictures::render(toggle, Qt::white, toggle.size(), 2);
    EXPECT_LT(PixelProbe::colorAt(on, {10, 16}).lightness(), 50); // graphite
    EXPECT_EQ(PixelProbe::colorAt(on, {38, 16}), QColor(Qt::white));
}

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
    SorvelSwitch toggle("Mode appel vidéo");
    toggle.show();
    clickAt(toggle, {0.5, 0.5}); // outside the rounded end
    EXPECT_FALSE(toggle.isOn());
    clickAt(toggle, {27, 16});
    EXPECT_TRUE(toggle.isOn());

    ASSERT_TRUE(waitUntil([&] { return toggle.knobPosition() == 1; }));
    toggle.setEnabled(false);
    clickAt(toggle, {27, 16});
    toggle.click();
    EXPECT_TRUE(toggle.isOn());
    const QImage dimmed = WidgetPictures::render(toggle, Qt::white, toggle.size(), 2);
    const QColor track = PixelProbe::colorAt(dimmed, {10, 16});
    EXPECT_GT(track.lightness(), 130); // graphite at 40 %
    EXPECT_LT(track.lightness(), 200);
}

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

TEST(SegmentedPillsTest, NaturalSegmentsAreTheirTextPlusThirtyTwo)
{
    const QStringList options{"Nom", "Processeur", "Mémoire"};
    SegmentedPills pills(options, 0, 30, false, 13);
    pills.resize(pills.sizeHint());
    pills.show();
    EXPECT_EQ(pills.height(), 38);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pills.segmentRect(i).width(), Theme::textWidth(options[i], 13, QFont::DemiBold) + 32);
        EXPECT_EQ(pills.segmentRect(i).height(), 30);
        EXPECT_EQ(pills.segmentRect(i).top(), 4);
    }
    EXPECT_EQ(pills.segmentRect(0).left(), 4);
    EXPECT_EQ(pills.segmentRect(1).left(), pills.segmentRect(0).right() + 4);
    EXPECT_EQ(pills.segment(1)->accessibleName(), "Processeur");
}

TEST(SegmentedPillsTest, FullWidthSegmentsShareTheRow)
{
    SegmentedPills pills({"Général", "Apps", "Aide"}, 1, 28, true, 12);
    pills.resize(400, pills.sizeHint().height());
    pills.show();
    const double share = (400 - 8 - 8) / 3.0;
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(pills.segmentRect(i).width(), share, 1.0);
}

TEST(SegmentedPillsTest, WithMotionOffThePillMovesAtOnce)
{
    MotionSwitch motion(false);
    SegmentedPills pills({"Nom", "Processeur", "Mémoire"}, 0, 30, false, 13);
    pills.resize(pills.sizeHint());
    pills.show();
    EXPECT_EQ(pills.pillRect(), pills.segmentRect(0));
    std::vector<int> chosen;
    QObject::connect(&pills, &SegmentedPills::selectionChanged, [&](int i) { chosen.push_back(i); });

    clickAt(*pills.segment(2), {0.5, 0.5}); // the segment's corner lies outside its capsule
    EXPECT_EQ(pills.selectedIndex(), 0);
    EXPECT_TRUE(chosen.empty());
    const QRectF third = pills.segmentRect(2);
    clickAt(*pills.segment(2), {third.width() / 2, third.height() / 2});
    EXPECT_EQ(pills.selectedIndex(), 2);
    EXPECT_FALSE(pills.isGliding());
    EXPECT_EQ(pills.pillRect(), pills.segmentRect(2));
    EXPECT_TRUE(pills.segment(2)->isChecked());
    EXPECT_FALSE(pills.segment(0)->isChecked());
    EXPECT_EQ(chosen, std::vector<int>{2});

    const QImage image = WidgetPictures::render(pills, Qt::white, pills.size(), 2);
    const QRectF pill = pills.pillRect();
    EXPECT_LT(PixelProbe::colorAt(image, {pill.left() + 6, pill.center().y()}).lightness(), 60);
    const QRectF first = pills.segmentRect(0);
    EXPECT_GT(PixelProbe::colorAt(image, {first.left() + 6, first.center().y()}).lightness(), 240);
}

TEST(SegmentedPillsTest, WithMotionThePillGlides)
{
    MotionSwitch motion(true, true); // Reduce Motion does not stop the glide
    SegmentedPills pills({"Nom", "Processeur", "Mémoire"}, 0, 30, false, 13);
    pills.resize(pills.sizeHint());
    pills.show();
    pills.segment(1)->click();
    EXPECT_TRUE(pills.isGliding());
    EXPECT_EQ(pills.pillRect(), pills.segmentRect(0));
    ASSERT_TRUE(waitUntil([&] { return !pills.isGliding(); }));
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
        EXPECT_LE(WidgetPictures::distance(PixelProbe::colorAt(image, {3.5, 9}), row.fill), 8);
        EXPECT_EQ(PixelProbe::colorAt(image, {9, 9}) == QColor(Qt::white), row.whiteAtCentre);
        // The corner is cut round with a radius of 6.
        EXPECT_EQ(PixelProbe::colorAt(image, {0.3, 0.3}), Theme::background);
        // The bar is 9 x 2.5 pt: white at its end, not above it.
        if (row.state == CheckBox::State::mixed) {
            EXPECT_EQ(PixelProbe::colorAt(image, {5, 9}), QColor(Qt::white));
            EXPECT_LE(WidgetPictures::distance(PixelProbe::colorAt(image, {9, 10.8}), graphite), 8);
        }
    }
    // The check shows white in the graphite box.
    QImage image(72, 72, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(4);
    image.fill(Theme::background);
    QPainter painter(&image);
    CheckBox::paint(painter, QRectF(0, 0, 18, 18), CheckBox::State::on);
    painter.end();
    int white = 0;
    for (int y = 12; y < 60; ++y)
        for (int x = 12; x < 60; ++x)
            white += image.pixelColor(x, y).lightness() > 200;
    EXPECT_GT(white, 40);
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
    int column = 0;
    for (CheckBox::State state : {CheckBox::State::off, CheckBox::State::on, CheckBox::State::mixed}) {
        grid->addWidget(new CheckBox(state, 18), 1, column, Qt::AlignCenter);
        grid->addWidget(new CheckBox(state, 24), 2, column++, Qt::AlignCenter);
    }
    grid->addWidget(new SegmentedPills({"Nom", "Processeur", "Mémoire"}, 1, 30, false, 13), 3, 0, 1, 4,
                    Qt::AlignLeft);
    grid->addWidget(new SegmentedPills({"Général", "Apps protégées", "Aide"}, 0, 28, true, 12), 4, 0, 1, 4);
    auto* narrow = new SegmentedPills({"Une très longue étiquette de segment", "Court"}, 1, 26, true, 13);
    narrow->setFixedWidth(260);
    grid->addWidget(narrow, 5, 0, 1, 4, Qt::AlignLeft);
    sheet.resize(480, sheet.sizeHint().height());
    sheet.show();
    EXPECT_TRUE(WidgetPictures::save(WidgetPictures::render(sheet, Theme::background, sheet.size(), 2), "controls"));
}

} // namespace
