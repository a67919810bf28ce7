// Review pictures: every design component in its states, written to test-output/design/*.png.
#include "Design/Card.h"
#include "Design/ToneColors.h"
#include "Design/FloatingChip.h"
#include "Design/GradientBar.h"
#include "Design/HeaderPill.h"
#include "Design/IconCircle.h"
#include "Design/PagePills.h"
#include "Design/PulsingDot.h"
#include "Design/TrafficLights.h"
#include "Design/SectionTitle.h"
#include "Design/StatusChip.h"
#include "Design/GlassPanel.h"
#include "Design/NacreBackground.h"
#include "Design/PillButton.h"
#include "Design/Theme.h"

#include "AnimationDriver.h"
#include "PixelProbe.h"
#include "WidgetPictures.h"

#include <QApplication>
#include <QEnterEvent>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>

#include <gtest/gtest.h>

using Kind = PillButtonStyle::Kind;

namespace {

// No layout manages the label, so adjustSize() has to fit it to its text. That comes after the
// font and the style sheet, which can both change the size needed.
QLabel* caption(const QString& text, QWidget* parent, QPoint at)
{
    auto* label = new QLabel(text, parent);
    label->setFont(Theme::sans(12, QFont::Medium));
    label->setStyleSheet(QStringLiteral("color: #66666F"));
    label->move(at);
    label->adjustSize();
    return label;
}

// The sheet over the pearly background at twice the density, saved under `name`; the image the
// probes read.
QImage savedAt2x(QWidget& sheet, QSize size, const QString& name)
{
    // The sheet is shown and rendered once, here, so components must be placed and put in their
    // final state before the call.
    sheet.resize(size);
    NacreBackground::behind(&sheet);
    sheet.show();
    const QImage image = WidgetPictures::render(sheet, Theme::background, size, 2);
    EXPECT_TRUE(WidgetPictures::save(image, name));
    // Looks for the file itself as well as trusting the result of save(), which also pins the
    // folder and the .png ending.
    EXPECT_TRUE(QFileInfo::exists(WidgetPictures::outputFolder() + QLatin1Char('/') + name + QStringLiteral(".png")));
    return image;
}

// Takes sheet points, the unit in which the components are placed, not pixels.
QColor at(const QImage& image, QPointF point)
{
    return PixelProbe::colorAt(image, point);
}

// How many pixels of `area` (sheet points) stand out from `base` by more than `contrast`: the strokes
// of a text or a symbol drawn there.
int inkedPixels(const QImage& image, const QRectF& area, const QColor& base, int contrast = 60)
{
    // The area is turned into pixels, rounded outwards and clipped to the image. The count is in
    // pixels too: at density 2 a square point counts as 4, so a threshold of 100 asks for 25
    // square points of ink.
    const double ratio = image.devicePixelRatio();
    const QRect pixels = QRectF(area.topLeft() * ratio, area.size() * ratio).toAlignedRect() & image.rect();
    int inked = 0;
    for (int y = pixels.top(); y <= pixels.bottom(); ++y)
        for (int x = pixels.left(); x <= pixels.right(); ++x)
            inked += WidgetPictures::distance(image.pixelColor(x, y), base) > contrast;
    return inked;
}

// Components are placed by hand at fixed points, and many probes below repeat those numbers.
// Moving a component means moving its probes as well.
TEST(DesignPictures, SurfacesAndPills)
{
    QWidget sheet;
    caption(QStringLiteral("glass, shadow on / off; card"), &sheet, {24, 12});
    auto* glass = new GlassPanel(24, Theme::glass, true, &sheet);
    glass->setGeometry(24, 40, 200, 110);
    auto* flat = new GlassPanel(24, Theme::glassStrong, false, &sheet);
    flat->setGeometry(250, 40, 200, 110);
    auto* card = new Card(QMargins(20, 18, 18, 22), 26, Theme::glass, &sheet);
    auto* text = new QLabel(QStringLiteral("Apps à ne jamais toucher"));
    text->setFont(Theme::sans(18));
    // The label is created without a parent. Adding it here puts it inside the card, which
    // mapTo(card) below depends on.
    card->content()->addWidget(text);
    card->setGeometry(476, 40, 300, 110);

    const Kind kinds[] = {Kind::primary, Kind::secondary, Kind::muted, Kind::glass, Kind::onAccent, Kind::text};
    // Parallel to `kinds`: index k picks the kind, its caption and the name in a failure message.
    const char* names[] = {"primary", "secondary", "muted", "glass", "onAccent", "text"};
    // The index carries meaning: 1 is disabled and 2 is pressed, both where the pills are set up
    // and where the expected opacity is chosen.
    const char* states[] = {"enabled", "disabled", "pressed"};
    PillButton* pills[6][3];
    for (int s = 0; s < 3; ++s)
        caption(QString::fromLatin1(states[s]), &sheet, {24 + 180 * s + 120, 186});
    for (int k = 0; k < 6; ++k) {
        caption(QString::fromLatin1(names[k]), &sheet, {24, 214 + 56 * k + 12});
        for (int s = 0; s < 3; ++s) {
            auto* pill = new PillButton({kinds[k], 40, 15, false, std::nullopt}, QStringLiteral("Quitter"), &sheet);
            // Only the first pill gets a symbol, so its neighbour with the same kind and text
            // serves as the width to compare with. It is set before sizeHint() is read, or the
            // pill would be too narrow for it.
            if (k == 0 && s == 0)
                pill->setSymbol({QStringLiteral("plus"), 13, QFont::DemiBold, 8});
            pill->setEnabled(s != 1);
            // Shows the pressed look without a mouse event, and it stays until the picture is
            // taken.
            pill->setDown(s == 2);
            // Rows are 56 apart for pills 40 high. The last one ends at 214 + 5 x 56 + 40 = 534,
            // clear of the full-width pill at 560.
            pill->move(24 + 180 * s + 110, 214 + 56 * k);
            pill->resize(pill->sizeHint());
            pills[k][s] = pill;
        }
    }
    auto* full = new PillButton({Kind::primary, 52, 16, true, std::nullopt}, QStringLiteral("Forcer à quitter"), &sheet);
    full->setGeometry(24, 560, 440, 52);
    const QImage image = savedAt2x(sheet, QSize(800, 640), QStringLiteral("surfaces-and-pills"));

    // Glass lightens the pearl behind it; only the panel with a shadow darkens the pearl below it.
    auto whiteness = [&](QPointF point) { return 255 - WidgetPictures::distance(at(image, point), Qt::white); };
    EXPECT_GT(whiteness({124, 95}), whiteness({237, 95}) + 5);
    EXPECT_GT(whiteness({350, 95}), whiteness({124, 95})) << "the strong glass is whiter";
    // y 158 is 8 points below both panels, which end at 40 + 110 = 150. Comparing the two falls in
    // lightness, and not one value alone, keeps a gradient in the background from passing for a
    // shadow.
    const int shadowed = at(image, {124, 40}).lightness() - at(image, {124, 158}).lightness();
    const int unshadowed = at(image, {350, 40}).lightness() - at(image, {350, 158}).lightness();
    EXPECT_GT(shadowed, unshadowed + 3);
    // The card holds its text inside its padding.
    EXPECT_EQ(text->mapTo(card, QPoint(0, 0)), QPoint(20, 18));
    // The reference colour comes from (626, 130), an empty part of the card under the text, so
    // that only the letters count as ink.
    EXPECT_GT(inkedPixels(image, QRectF(card->geometry().topLeft() + QPointF(20, 18), text->size()), at(image, {626, 130})), 100);

    // Each kind and state over the pearl, read low in the leading padding (off the label).
    for (int k = 0; k < 6; ++k) {
        for (int s = 0; s < 3; ++s) {
            SCOPED_TRACE(testing::Message() << names[k] << ' ' << states[s]);
            const PillButton* pill = pills[k][s];
            EXPECT_EQ(pill->size(), pill->sizeHint());
            EXPECT_EQ(pill->height(), 40);
            const QRectF box = pill->geometry();
            const QColor behind = at(image, box.topLeft() + QPointF(0.5, 0.5)); // outside the capsule's corner
            // 8 in and 6 up from the bottom is about 18.4 from the centre of the round end, whose
            // radius is 20, so the probe is still on the fill while staying below the label.
            const QColor fill = at(image, {box.left() + 8, box.bottom() - 6});
            // Expected colours are computed, not listed: the kind's colour laid over the pearl
            // next to the pill at this opacity. For a pressed white pill over a channel of 200
            // that is 0.72 x 255 + 0.28 x 200, about 240.
            const qreal opacity = s == 1 ? 0.5 : s == 2 ? 0.72 : 1;
            switch (kinds[k]) {
            case Kind::primary:
                // Primary is not checked against the shared opacity: disabled it has a grey of its
                // own, and pressed it may be lighter than at rest, up to 110.
                if (s == 1)
                    EXPECT_LE(WidgetPictures::distance(fill, Theme::srgb(0xA3A3AE)), 12) << "disabled stays opaque grey";
                else
                    EXPECT_LT(fill.lightness(), s == 2 ? 110 : 60);
                break;
            case Kind::secondary:
            case Kind::onAccent:
                EXPECT_LE(WidgetPictures::distance(fill, WidgetPictures::over(Qt::white, behind, opacity)), 4);
                break;
            case Kind::muted:
                EXPECT_LE(WidgetPictures::distance(fill, WidgetPictures::over(Theme::control, behind, opacity)), 4);
                break;
            case Kind::glass:
                EXPECT_LE(WidgetPictures::distance(fill, WidgetPictures::over(Theme::surfaceMuted, behind, opacity)), 4);
                break;
            case Kind::text:
                EXPECT_LE(WidgetPictures::distance(fill, behind), 3) << "no background at all";
                break;
            }
            // The label "Quitter" stands out of the fill in the middle of the pill.
            EXPECT_GT(inkedPixels(image, box.adjusted(box.width() / 3, 10, -box.width() / 3, -10), fill, 50), 20);
        }
    }
    // The leading symbol widens the first pill by its size and gap.
    EXPECT_GT(pills[0][0]->width(), pills[0][1]->width() + 13);
    // Full width: the pill takes the width it is given.
    EXPECT_EQ(full->size(), QSize(440, 52));
    // Just 14 below the centre of the round end, whose radius is 26, so this is fill and also the
    // base colour for the label. The label's area is centred on the pill's middle, x 24 + 220 =
    // 244.
    EXPECT_LT(at(image, {50, 600}).lightness(), 60);
    EXPECT_GT(inkedPixels(image, QRectF(144, 570, 200, 32), at(image, {50, 600}), 120), 100) << "a white label";
}

// A 9 pt dot standing for a leading view.
class Dot final : public QWidget {
public:
    explicit Dot(QColor color) : m_color(color) {}
    // With no layout of its own, this hint is what tells the pill holding the dot how much room to
    // give it.
    QSize sizeHint() const override { return {9, 9}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The default pen would draw a black outline and spoil the dot's colour at its rim.
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_color);
        painter.drawEllipse(rect());
    }

private:
    QColor m_color;
};

// Hands back the pointer with its concrete type, so a widget can be created, placed and stored in
// one expression. The size is read once, so the widget must already have its final content.
template <typename W>
W* placed(W* widget, QPoint at)
{
    widget->move(at);
    widget->resize(widget->sizeHint());
    return widget;
}

TEST(DesignPictures, ChipsAndLabels)
{
    QWidget sheet;
    caption(QStringLiteral("status chips: ok, warn, neutral; with and without dot; 12 and 11 pt"), &sheet, {24, 12});
    const Tone tones[] = {Tone::ok, Tone::warn, Tone::neutral};
    // These hold accented letters as UTF-8, hence fromUtf8() below; fromLatin1() would turn each
    // accent into two wrong characters.
    const char* texts[] = {"Tout va bien", "À surveiller", "Non vérifié"};
    StatusChip* dotted[3];
    StatusChip* plain[3];
    for (int t = 0; t < 3; ++t) {
        dotted[t] = placed(new StatusChip(QString::fromUtf8(texts[t]), tones[t], true, 12, &sheet), {24 + 150 * t, 40});
        plain[t] = placed(new StatusChip(QString::fromUtf8(texts[t]), tones[t], false, 11, &sheet), {24 + 150 * t, 76});
    }
    caption(QStringLiteral("header pills"), &sheet, {500, 12});
    auto* counted = placed(new HeaderPill(QStringLiteral("12 apps"), new Dot(Theme::ok), &sheet), {500, 40});
    // An empty text is a case of its own: the pill must shrink round the dot. The next pill is the
    // opposite case, a text with no leading view.
    auto* bare = placed(new HeaderPill(QString(), new Dot(Theme::warn), &sheet), {600, 40});
    auto* free = placed(new HeaderPill(QStringLiteral("3,4\u00A0Go libres"), nullptr, &sheet), {500, 76});

    caption(QStringLiteral("floating chips: small, medium, large; tilted"), &sheet, {24, 120});
    const FloatingChip::Size sizes[] = {FloatingChip::Size::small, FloatingChip::Size::medium, FloatingChip::Size::large};
    const qreal tilts[] = {4, -3, -6};
    FloatingChip* floating[3];
    for (int i = 0; i < 3; ++i) {
        auto* chip = new FloatingChip(QStringLiteral("Safari · 2,1\u00A0Go"), sizes[i], Theme::ink, Theme::white(0.92),
                                      tilts[i], FloatingChip::symbol(QStringLiteral("memorychip"), 13, Theme::ink, QFont::Normal),
                                      &sheet);
        chip->resize(chip->sizeHint());
        // Placed by the centre of the drawn chip and not by the widget's corner, which puts the
        // three centres at x 130, 380 and 630 whatever their size and tilt.
        chip->move(QPoint(130 + 250 * i, 185) - chip->chipCenter().toPoint());
        floating[i] = chip;
    }
    auto* warm = new FloatingChip(QStringLiteral("Ordinateur très sollicité"), FloatingChip::Size::large, Theme::warnInk,
                                  Theme::warnSoft, -5, {}, &sheet);
    warm->resize(warm->sizeHint());
    warm->move(QPoint(400, 250) - warm->chipCenter().toPoint());

    caption(QStringLiteral("icon circles"), &sheet, {24, 290});
    struct Circle {
        const char* symbol;
        qreal size, iconSize;
        QColor background, foreground;
        int weight;
        QPoint at;
        // Left out of the initialisers below, so it starts null and is filled in when the circle
        // is created.
        IconCircle* view = nullptr;
    };
    Circle circles[] = {
        {"bell", 64, 24, Qt::white, Theme::ink, QFont::Normal, {24, 316}},
        {"checkmark", 44, 18, Theme::okSoft, Theme::okInk, QFont::Bold, {104, 326}},
        {"battery.100", 38, 15, Theme::warnSoft, Theme::warnInk, QFont::Normal, {164, 329}},
        {"power", 56, 22, Theme::srgb(0xF3E46B), Theme::ink, QFont::Normal, {218, 320}},
        {"trash", 44, 18, Theme::violetSoft, Theme::violetInk, QFont::Normal, {290, 326}},
    };
    // By reference, because the new view is stored back into the array for the checks further
    // down.
    for (Circle& circle : circles)
        circle.view = placed(new IconCircle(QString::fromLatin1(circle.symbol), circle.size, circle.iconSize,
                                            circle.background, circle.foreground, circle.weight, &sheet),
                             circle.at);

    caption(QStringLiteral("gradient bars: 0, 0.35 soft, 0.7 warm, 1.7"), &sheet, {400, 290});
    // 1.7 is past the end on purpose: the bar must stop at its full width. The third value is the
    // one drawn warm.
    const qreal values[] = {0, 0.35, 0.7, 1.7};
    for (int i = 0; i < 4; ++i) {
        auto* bar = new GradientBar(values[i], 8, i == 2, Theme::trackSmall, &sheet);
        bar->setGeometry(400, 320 + 18 * i, 360, 8);
    }

    caption(QStringLiteral("page pills: 4 pages on page 2; 3 pages, none current"), &sheet, {24, 410});
    // Pages count from 0, so 1 is the second page. The 7 on the next line matches none of its
    // three pages.
    auto* second = placed(new PagePills(4, 1, &sheet), {24, 436});
    auto* none = placed(new PagePills(3, 7, &sheet), {110, 436});

    caption(QStringLiteral("section titles"), &sheet, {24, 480});
    auto* title = new SectionTitle(QStringLiteral("Ce qui"), QStringLiteral("ralentit"), 26,
                                   new StatusChip(QStringLiteral("2 apps"), Tone::warn, true, 12), &sheet);
    title->setGeometry(24, 506, 740, 40);
    auto* cut = new SectionTitle(QStringLiteral("Un titre bien trop long pour sa place"), QStringLiteral("coupé"), 26,
                                 new PillButton({Kind::glass, 36, 13.5, false, 16.0}, QStringLiteral("Tout voir")), &sheet);
    // 380 points are too few for this headline at size 26 beside a button, which forces the cut
    // that is checked below.
    cut->setGeometry(24, 556, 380, 40);
    const QImage image = savedAt2x(sheet, QSize(800, 620), QStringLiteral("chips-and-labels"));

    // Status chips: 2.08 x the text size high, the tone's capsule, its dot before the text.
    for (int t = 0; t < 3; ++t) {
        SCOPED_TRACE(texts[t]);
        const ToneColors colors = toneColors(tones[t]);
        EXPECT_EQ(dotted[t]->text(), QString::fromUtf8(texts[t]));
        // 2.08 x 12 = 24.96 gives 25, and 2.08 x 11 = 22.88 gives 23 for the plain chip.
        EXPECT_EQ(dotted[t]->height(), 25);
        EXPECT_EQ(plain[t]->height(), 23);
        EXPECT_GT(dotted[t]->width(), plain[t]->width()) << "the dot and its gap";
        const QPointF origin = dotted[t]->pos();
        const qreal middle = dotted[t]->height() / 2.0;
        // The corner pixel lies outside the capsule and so shows the background. With an opacity
        // of 1, only the alpha in the tone's own fill lets that background through.
        const QColor fill = WidgetPictures::over(colors.fill, at(image, origin + QPointF(0.5, 0.5)), 1);
        EXPECT_LE(WidgetPictures::distance(at(image, origin + QPointF(4, middle)), fill), 6);
        EXPECT_LE(WidgetPictures::distance(at(image, origin + QPointF(13.5, middle)), colors.dot), 6);
        // Starts at 23, past the dot centred on 13.5, so the dot is not counted as ink. Being 33
        // narrower than the chip, it ends 10 short of the right edge.
        const QRectF words(origin + QPointF(23, 4), QSizeF(dotted[t]->width() - 33, dotted[t]->height() - 8));
        EXPECT_GT(inkedPixels(image, words, fill), 40) << "the text in the tone's ink";
        const QPointF corner = plain[t]->pos() + QPointF(0.5, 0.5);
        EXPECT_LE(WidgetPictures::distance(at(image, plain[t]->pos() + QPointF(4, plain[t]->height() / 2.0)),
                                           WidgetPictures::over(colors.fill, at(image, corner), 1)), 6);
    }
    // Header pills: the leading view first, then the text; no text leaves a pill round the dot.
    EXPECT_EQ(counted->text(), QStringLiteral("12 apps"));
    EXPECT_EQ(free->text(), QStringLiteral("3,4\u00A0Go libres"));
    EXPECT_LT(bare->width(), counted->width());
    EXPECT_LT(counted->leading()->geometry().right(), counted->width() / 2);
    // QRectF keeps the true centre of the 9 point dot at 4.5, where QRect::center() would round to
    // 4.
    EXPECT_LE(WidgetPictures::distance(at(image, counted->pos() + QRectF(counted->leading()->geometry()).center()), Theme::ok), 6);
    EXPECT_LE(WidgetPictures::distance(at(image, bare->pos() + QRectF(bare->leading()->geometry()).center()), Theme::warn), 6);
    EXPECT_EQ(free->leading(), nullptr);

    // Floating chips grow with their size and keep their tilt; the warm one is filled with its soft tone.
    EXPECT_LT(floating[0]->chipSize().height(), floating[1]->chipSize().height());
    EXPECT_LT(floating[1]->chipSize().height(), floating[2]->chipSize().height());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(floating[i]->rotation(), tilts[i]);
    const QPointF warmCentre = warm->pos() + warm->chipCenter();
    // Half the width less 6 lands in the end of the chip, beyond the text.
    const qreal reach = warm->chipSize().width() / 2 - 6;
    EXPECT_LE(WidgetPictures::distance(at(image, warmCentre - QPointF(reach, 0)), Theme::warnSoft), 10);
    // Tilted by -5 degrees: its right end sits higher than its left end.
    auto topEdge = [&](qreal x) {
        // Walks down in steps of half a point, one pixel at this density, to the first pixel in
        // the chip's colour. A column without one reports the centre line.
        for (qreal y = warmCentre.y() - 40; y < warmCentre.y(); y += 0.5)
            if (WidgetPictures::distance(at(image, {x, y}), Theme::warnSoft) <= 10)
                return y;
        return warmCentre.y();
    };
    // y grows downwards, so a smaller value is higher. At 5 degrees the edge rises about 8.7 for
    // every 100 points across, so a margin of 3 tells a real tilt from rounding.
    EXPECT_LT(topEdge(warmCentre.x() + reach - 10), topEdge(warmCentre.x() - reach + 10) - 3);

    // Icon circles: their colour up to the rim, the symbol in the foreground colour in the middle.
    for (const Circle& circle : circles) {
        SCOPED_TRACE(circle.symbol);
        EXPECT_EQ(circle.view->size(), QSize(int(circle.size), int(circle.size)));
        const QPointF origin = circle.view->pos();
        // 3 points below the top edge at mid-width is inside the circle and above the symbol.
        EXPECT_LE(WidgetPictures::distance(at(image, origin + QPointF(circle.size / 2, 3)), circle.background), 4);
        // The middle half of the circle in each direction, for example 16 to 48 in the 64 point
        // one, which holds its 24 point symbol.
        const QRectF middle(origin + QPointF(circle.size / 4, circle.size / 4), QSizeF(circle.size / 2, circle.size / 2));
        EXPECT_GT(inkedPixels(image, middle, circle.background, 40), 20);
    }

    // Gradient bars: a dot at 0, a third at 0.35, a warm fill at 0.7, all the track at 1.7.
    auto bar = [&](int i, qreal x) { return at(image, {400 + x, 320 + 18.0 * i + 4}); };
    EXPECT_GT(WidgetPictures::distance(bar(0, 4), Theme::trackSmall), 20);
    EXPECT_LE(WidgetPictures::distance(bar(0, 30), Theme::trackSmall), 3);
    // 0.35 x 360 = 126, so x 110 is filled and x 140 is track.
    EXPECT_GT(WidgetPictures::distance(bar(1, 110), Theme::trackSmall), 20);
    EXPECT_LE(WidgetPictures::distance(bar(1, 140), Theme::trackSmall), 3);
    EXPECT_GT(bar(2, 200).red() - bar(2, 200).blue(), 20) << "warm";
    EXPECT_LT(bar(1, 60).red() - bar(1, 60).blue(), 0) << "soft: blue";
    // 0.7 x 360 = 252, so x 300 is past the fill, while x 200 above is within it.
    EXPECT_LE(WidgetPictures::distance(bar(2, 300), Theme::trackSmall), 3);
    EXPECT_GT(WidgetPictures::distance(bar(3, 355), Theme::trackSmall), 20);

    // Page pills: the current one taller and dark; none stands out when the page is out of range.
    EXPECT_EQ(second->pillRect(1).height(), 26);
    EXPECT_LE(WidgetPictures::distance(at(image, second->pos() + second->pillRect(1).center()), Theme::ink), 4);
    // All three keep the height of 18, against 26 for a current page, so a page out of range is
    // neither clamped nor highlighted.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(none->pillRect(i).height(), 18);

    // Section titles: whole when it fits; cut with an ellipsis before a trailing view that keeps its size.
    EXPECT_EQ(title->shownHeadline().plainText(), QStringLiteral("Ce qui ralentit"));
    EXPECT_TRUE(cut->shownHeadline().plainText().endsWith(QChar(0x2026)));
    // The button ends 4 points before the title's right edge. The last 1 is there because
    // QRect::right() is one less than the true edge.
    EXPECT_EQ(cut->trailing()->geometry().right(), 380 - 4 - 1);
    EXPECT_EQ(cut->trailing()->size(), cut->trailing()->sizeHint());
    // x 20 is left of the title, which starts at 24, so the reference colour is bare background.
    EXPECT_GT(inkedPixels(image, QRectF(28, 510, 100, 32), at(image, {20, 526}), 120), 100) << "the headline is drawn";
}

TEST(DesignPictures, WindowButtonsAndPulse)
{
    AnimationDriver driver;
    QWidget sheet;
    caption(QStringLiteral("window buttons: inactive window, pointer away / pointer over the row"), &sheet, {24, 12});
    auto* away = placed(new TrafficLights(&sheet), {24, 44});
    auto* over = placed(new TrafficLights(&sheet), {120, 44});
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    // The sheet has not been shown yet, so its window is inactive, and only the enter event can
    // take a row out of its grey state.
    QApplication::sendEvent(over, &enter);
    EXPECT_TRUE(away->isDimmed());
    EXPECT_FALSE(over->isDimmed());

    caption(QStringLiteral("pulsing dot in a header pill, mid-pulse"), &sheet, {24, 80});
    // Both dots get the same fixed moment, since the same ring checks are run on the two of them.
    auto* dot = new PulsingDot(QDateTime::fromSecsSinceEpoch(1'700'000'000));
    auto* measured = placed(new HeaderPill(QStringLiteral("Mesuré il y a 1\u00A0s"), dot, &sheet), {24, 108});
    auto* bare = placed(new PulsingDot(QDateTime::fromSecsSinceEpoch(1'700'000'000), &sheet), {260, 118});
    // A third of the way through the pulses, so the rings show.
    driver.advance(300);
    EXPECT_TRUE(bare->isPulsing());
    // Growing evenly from 0.4 to 1, the ring would be at 0.6 after a third of the pulse. An
    // ease-out is ahead of that.
    EXPECT_GT(bare->ringScale(), 0.4 + 0.6 / 3) << "eased out";
    const QImage image = savedAt2x(sheet, QSize(440, 160), QStringLiteral("window-buttons-and-pulse"));

    // The inactive row is grey; under the pointer, red, yellow and green.
    const QColor grey = Theme::srgb(0xDCDCE0);
    const QPointF left = away->pos(), right = over->pos();
    // The buttons are 20 points apart, so x 2, 22 and 42 read the same spot in each.
    for (qreal x : {2, 22, 42})
        EXPECT_LE(WidgetPictures::distance(at(image, left + QPointF(x, 6)), grey), 8);
    EXPECT_LE(WidgetPictures::distance(at(image, right + QPointF(2, 6)), Theme::srgb(0xFF5F57)), 8);
    EXPECT_LE(WidgetPictures::distance(at(image, right + QPointF(22, 6)), Theme::srgb(0xFEBC2E)), 8);
    EXPECT_LE(WidgetPictures::distance(at(image, right + QPointF(42, 6)), Theme::srgb(0x28C840)), 8);
    // The dots are green, each with a fainter green ring spreading past it.
    for (const PulsingDot* pulsing : {dot, bare}) {
        // One dot sits inside a pill, so its own position is relative to that pill. mapTo() gives
        // sheet points for both.
        const QPointF centre = pulsing->mapTo(&sheet, QRectF(pulsing->rect()).center());
        EXPECT_LE(WidgetPictures::distance(at(image, centre), Theme::ok), 6);
        // 6.5 from the centre is past the dot and within its ring; 11.5 is beyond the ring.
        // Comparing how much green exceeds red at both places cancels the tint of the background.
        const QColor ring = at(image, centre + QPointF(0, 6.5));
        const QColor outside = at(image, centre + QPointF(0, 11.5));
        EXPECT_GT(ring.green() - ring.red(), outside.green() - outside.red() + 10);
    }
    EXPECT_EQ(measured->text(), QStringLiteral("Mesuré il y a 1\u00A0s"));
    // The pill must hand back the very view it was given, not a replacement.
    EXPECT_EQ(measured->leading(), dot);
}

} // namespace
