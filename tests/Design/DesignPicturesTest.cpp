// Review pictures: every design component in its states, written to test-output/design/*.png.
#include "Design/Card.h"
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

#include "WidgetPictures.h"

#include <QApplication>
#include <QEnterEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>
#include <QLabel>
#include <QPainter>

#include <gtest/gtest.h>

using Kind = PillButtonStyle::Kind;

namespace {

QLabel* caption(const QString& text, QWidget* parent, QPoint at)
{
    auto* label = new QLabel(text, parent);
    label->setFont(Theme::sans(12, QFont::Medium));
    label->setStyleSheet(QStringLiteral("color: #66666F"));
    label->move(at);
    label->adjustSize();
    return label;
}

void savedAt2x(QWidget& sheet, QSize size, const QString& name)
{
    sheet.resize(size);
    NacreBackground::behind(&sheet);
    sheet.show();
    const QImage image = WidgetPictures::render(sheet, Theme::background, size, 2);
    ASSERT_TRUE(WidgetPictures::save(image, name));
    EXPECT_TRUE(QFileInfo::exists(WidgetPictures::outputFolder() + QLatin1Char('/') + name + QStringLiteral(".png")));
}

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
    card->content()->addWidget(text);
    card->setGeometry(476, 40, 300, 110);

    const Kind kinds[] = {Kind::primary, Kind::secondary, Kind::muted, Kind::glass, Kind::onAccent, Kind::text};
    const char* names[] = {"primary", "secondary", "muted", "glass", "onAccent", "text"};
    const char* states[] = {"enabled", "disabled", "pressed"};
    for (int s = 0; s < 3; ++s)
        caption(QString::fromLatin1(states[s]), &sheet, {24 + 180 * s + 120, 186});
    for (int k = 0; k < 6; ++k) {
        caption(QString::fromLatin1(names[k]), &sheet, {24, 214 + 56 * k + 12});
        for (int s = 0; s < 3; ++s) {
            auto* pill = new PillButton({kinds[k], 40, 15, false, std::nullopt}, QStringLiteral("Quitter"), &sheet);
            if (k == 0 && s == 0)
                pill->setSymbol({QStringLiteral("plus"), 13, QFont::DemiBold, 8});
            pill->setEnabled(s != 1);
            pill->setDown(s == 2);
            pill->move(24 + 180 * s + 110, 214 + 56 * k);
            pill->resize(pill->sizeHint());
        }
    }
    auto* full = new PillButton({Kind::primary, 52, 16, true, std::nullopt}, QStringLiteral("Forcer à quitter"), &sheet);
    full->setGeometry(24, 560, 440, 52);
    savedAt2x(sheet, QSize(800, 640), QStringLiteral("surfaces-and-pills"));
}

// A 9 pt dot standing for a leading view.
class Dot final : public QWidget {
public:
    explicit Dot(QColor color) : m_color(color) {}
    QSize sizeHint() const override { return {9, 9}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_color);
        painter.drawEllipse(rect());
    }

private:
    QColor m_color;
};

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
    const char* texts[] = {"Tout va bien", "À surveiller", "Non vérifié"};
    for (int t = 0; t < 3; ++t) {
        placed(new StatusChip(QString::fromUtf8(texts[t]), tones[t], true, 12, &sheet), {24 + 150 * t, 40});
        placed(new StatusChip(QString::fromUtf8(texts[t]), tones[t], false, 11, &sheet), {24 + 150 * t, 76});
    }
    caption(QStringLiteral("header pills"), &sheet, {500, 12});
    placed(new HeaderPill(QStringLiteral("12 apps"), new Dot(Theme::ok), &sheet), {500, 40});
    placed(new HeaderPill(QString(), new Dot(Theme::warn), &sheet), {600, 40});
    placed(new HeaderPill(QStringLiteral("3,4\u00A0Go libres"), nullptr, &sheet), {500, 76});

    caption(QStringLiteral("floating chips: small, medium, large; tilted"), &sheet, {24, 120});
    const FloatingChip::Size sizes[] = {FloatingChip::Size::small, FloatingChip::Size::medium, FloatingChip::Size::large};
    const qreal tilts[] = {4, -3, -6};
    for (int i = 0; i < 3; ++i) {
        auto* chip = new FloatingChip(QStringLiteral("Safari · 2,1\u00A0Go"), sizes[i], Theme::ink, Theme::white(0.92),
                                      tilts[i], FloatingChip::symbol(QStringLiteral("memorychip"), 13, Theme::ink, QFont::Normal),
                                      &sheet);
        chip->resize(chip->sizeHint());
        chip->move(QPoint(130 + 250 * i, 185) - chip->chipCenter().toPoint());
    }
    auto* warm = new FloatingChip(QStringLiteral("Mac très sollicité"), FloatingChip::Size::large, Theme::warnInk,
                                  Theme::warnSoft, -5, {}, &sheet);
    warm->resize(warm->sizeHint());
    warm->move(QPoint(400, 250) - warm->chipCenter().toPoint());

    caption(QStringLiteral("icon circles"), &sheet, {24, 290});
    placed(new IconCircle(QStringLiteral("bell"), 64, 24, Qt::white, Theme::ink, QFont::Normal, &sheet), {24, 316});
    placed(new IconCircle(QStringLiteral("checkmark"), 44, 18, Theme::okSoft, Theme::okInk, QFont::Bold, &sheet), {104, 326});
    placed(new IconCircle(QStringLiteral("battery.100"), 38, 15, Theme::warnSoft, Theme::warnInk, QFont::Normal, &sheet), {164, 329});
    placed(new IconCircle(QStringLiteral("power"), 56, 22, Theme::srgb(0xF3E46B), Theme::ink, QFont::Normal, &sheet), {218, 320});
    placed(new IconCircle(QStringLiteral("trash"), 44, 18, Theme::violetSoft, Theme::violetInk, QFont::Normal, &sheet), {290, 326});

    caption(QStringLiteral("gradient bars: 0, 0.35 soft, 0.7 warm, 1.7"), &sheet, {400, 290});
    const qreal values[] = {0, 0.35, 0.7, 1.7};
    for (int i = 0; i < 4; ++i) {
        auto* bar = new GradientBar(values[i], 8, i == 2, Theme::trackSmall, &sheet);
        bar->setGeometry(400, 320 + 18 * i, 360, 8);
    }

    caption(QStringLiteral("page pills: 4 pages on page 2; 3 pages, none current"), &sheet, {24, 410});
    placed(new PagePills(4, 1, &sheet), {24, 436});
    placed(new PagePills(3, 7, &sheet), {110, 436});

    caption(QStringLiteral("section titles"), &sheet, {24, 480});
    auto* title = new SectionTitle(QStringLiteral("Ce qui"), QStringLiteral("ralentit"), 26,
                                   new StatusChip(QStringLiteral("2 apps"), Tone::warn, true, 12), &sheet);
    title->setGeometry(24, 506, 740, 40);
    auto* cut = new SectionTitle(QStringLiteral("Un titre bien trop long pour sa place"), QStringLiteral("coupé"), 26,
                                 new PillButton({Kind::glass, 36, 13.5, false, 16.0}, QStringLiteral("Tout voir")), &sheet);
    cut->setGeometry(24, 556, 380, 40);
    savedAt2x(sheet, QSize(800, 620), QStringLiteral("chips-and-labels"));
}

TEST(DesignPictures, WindowButtonsAndPulse)
{
    QWidget sheet;
    caption(QStringLiteral("window buttons: inactive window, pointer away / pointer over the row"), &sheet, {24, 12});
    auto* away = placed(new TrafficLights(&sheet), {24, 44});
    auto* over = placed(new TrafficLights(&sheet), {120, 44});
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(over, &enter);
    EXPECT_TRUE(away->isDimmed());
    EXPECT_FALSE(over->isDimmed());

    caption(QStringLiteral("pulsing dot in a header pill, mid-pulse"), &sheet, {24, 80});
    auto* dot = new PulsingDot(QDateTime::fromSecsSinceEpoch(1'700'000'000));
    placed(new HeaderPill(QStringLiteral("Mesuré il y a 1\u00A0s"), dot, &sheet), {24, 108});
    auto* bare = placed(new PulsingDot(QDateTime::fromSecsSinceEpoch(1'700'000'000), &sheet), {260, 118});
    Q_UNUSED(bare);
    // Let the pulses run a third of their course so the rings show.
    QEventLoop wait;
    QTimer::singleShot(300, &wait, &QEventLoop::quit);
    wait.exec();
    savedAt2x(sheet, QSize(440, 160), QStringLiteral("window-buttons-and-pulse"));
}

} // namespace
