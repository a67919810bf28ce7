/*
 * Builds a detail page for each kind of diagnosis, paints it and checks both the texts held by the
 * widgets and colours read back from the picture. One base input describes a modest app; each
 * table row changes it through a callback, `AppDiagnosis::make` turns the result into content, and
 * a `DetailBody` shows that content in a host page. The small helpers turn a position on a tilted
 * chip or in the glow into a point of the picture and an expected colour. The rig is shared by the
 * whole table, while inputs, body, host and picture are made anew for each row. The body must be
 * shown and its events processed before the picture is taken, since every colour check reads that
 * picture.
 */
#include "Stores/Router.h"
#include "Design/CentredText.h"
#include "Design/FloatingChip.h"
#include "Design/PillButton.h"
#include "Design/StageGlow.h"
#include "Design/Theme.h"
#include "Views/Detail/AppDiagnosis.h"
#include "Views/Detail/DetailBody.h"
#include "Views/Detail/DetailHero.h"
#include "Views/Detail/DetailStage.h"
#include "Views/Detail/OtherSolutionsCard.h"

#include "Clicks.h"
#include "DetailRig.h"
#include "MotionSwitch.h"
#include "PixelProbe.h"
#include "ShellPictures.h"
#include "TestPageHost.h"
#include "WidgetPictures.h"

#include <QCoreApplication>
#include <QLineF>
#include <QTransform>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The expected French texts join numbers to their units with this no-break space. An ordinary
// space looks the same on screen but would fail the string comparisons.
const QString nbsp = QStringLiteral("\u00A0");
// The memory shares in the texts are worked out against this total: 2'000'000'000 / 17'179'869'184
// is 11.6 %, shown as 12.
constexpr uint64_t gib16 = 16ull << 30;
constexpr int pageWidth = 954;
constexpr int pageHeight = 1000;

// A running app as the monitor would hand it over, with six samples behind it.
AppDiagnosis::Inputs notesAt(uint64_t memory, double cpu, const QString& bundleID = QStringLiteral("org.example.Notes"))
{
    AppDiagnosis::Inputs in;
    in.usage.id = 77;
    in.usage.startTime = 77'000;
    // The name follows the bundle identifier because titles, buttons and explanations are all
    // expected to contain it, as in "Quitter Chrome".
    in.usage.name = bundleID == QStringLiteral("com.google.Chrome") ? QStringLiteral("Chrome") : QStringLiteral("Notes");
    in.usage.memory = memory;
    in.usage.cpu = cpu;
    in.usage.bundleID = bundleID;
    RunningApplication running;
    running.pid = 77;
    // The same process number and start time as in `usage`, so that both records describe one
    // process. `runningApp` is filled here for each caller, which is why a row can set its launch
    // date without testing it first.
    running.startTime = 77'000;
    running.bundlePath = QStringLiteral("/usr/share/applications/notes.desktop");
    in.usage.runningApp = running;
    in.memoryTotal = gib16;
    // A fixed instant rather than the clock: launch dates and sample times are counted back from
    // it, so the texts come out the same on each run.
    in.now = QDateTime(QDate(2026, 3, 2), QTime(12, 0), Qt::UTC);
    for (int i = 0; i < 6; ++i) {
        // Memory climbs in even steps up to the present value: the factor is 0.80 for the first
        // sample, 0.84 for the next and 1.00 for the sixth. The processor share stays flat.
        in.history.push_back({cpu, uint64_t(double(memory) * (0.8 + 0.04 * i))});
        // Two seconds apart and ending at `now`: i = 0 gives 10 s earlier, i = 5 gives `now`
        // itself.
        in.machineHistory.push_back({in.now.addSecs(2 * (i - 5)), 0, 0});
    }
    return in;
}

// Where a point of a tilted chip lands on the stage's canvas: `offset` from the chip's centre,
// before the tilt.
QPointF onChip(QPointF center, qreal rotation, QPointF offset)
{
    // The turn is about the origin, so the offset is rotated first and the centre added after; the
    // other order would swing the chip's centre around the canvas corner. With y pointing down, a
    // negative angle lowers the leading end: (-50, 0) at -3 degrees lands about 2.6 pt below the
    // centre.
    return center + QTransform().rotate(rotation).map(offset);
}

QColor at(const QImage& picture, const QWidget* widget, const QWidget* root, QPointF point)
{
    // `point` is in the widget's own coordinates and is moved into those of `root`, the widget the
    // picture was taken of. `root` must therefore be an ancestor of `widget`. Points stay in
    // layout units here, although the picture holds two pixels per unit.
    return PixelProbe::colorAt(picture, QPointF(widget->mapTo(root, QPoint(0, 0))) + point);
}

// The glow as painted at a point of the canvas, over the backdrop `under`: its colour at that
// distance from the centre, between the glow's stops, laid over what shows through.
QColor glowOver(StageGlow glow, QPointF point, const QColor& under)
{
    const QRectF square = DetailStage::glowRect;
    // 0 at the centre and 1 at the rim; anything farther out is held at 1, and so gets the last
    // stop's colour.
    const qreal t = std::min<qreal>(1, QLineF(square.center(), point).length() / (square.width() / 2));
    const std::array<QColor, 3> stops = StageGlows::colors(glow);
    const bool inner = t < StageGlows::middleStop;
    const QColor& from = inner ? stops[0] : stops[1];
    const QColor& to = inner ? stops[1] : stops[2];
    // `t` is rescaled within its own segment, so `f` runs from 0 to 1 between the two stops chosen
    // above. Were the middle stop at 0.6, t = 0.8 would give f = 0.5, halfway from the second
    // colour to the third.
    const qreal f = inner ? t / StageGlows::middleStop : (t - StageGlows::middleStop) / (1 - StageGlows::middleStop);
    // Straight interpolation by `f`, used for the alpha as well as for the weighted channels, so
    // both follow the same ramp.
    const auto mix = [f](qreal a, qreal b) { return a + (b - a) * f; };
    const qreal alpha = mix(from.alphaF(), to.alphaF());
    const auto channel = [&](qreal a, qreal b, qreal back) {
        // Stops blend premultiplied, then lie over the backdrop.
        return mix(a * from.alphaF(), b * to.alphaF()) + back * (1 - alpha);
    };
    // Each channel already carries its alpha, so the result is opaque and can be compared directly
    // with a painted pixel.
    return QColor::fromRgbF(float(channel(from.redF(), to.redF(), under.redF())),
                            float(channel(from.greenF(), to.greenF(), under.greenF())),
                            float(channel(from.blueF(), to.blueF(), under.blueF())));
}

// One row of the table: how to alter the base input and what the page must then show. `setUp` runs
// before the content is made, so it may change a field or replace the whole input. An empty
// `firstOption` means that no card of other solutions may be visible, and a `stateFill` of
// `Theme::control` selects a looser colour check.
struct Variant {
    const char* file;
    std::function<void(AppDiagnosis::Inputs&)> setUp;
    QString state;
    QColor stateFill;
    QString primary;
    DetailAction action;
    QString explanation;
    StageGlow glow;
    bool memoryWarm;
    QString firstOption;
};

// Each diagnosis the hero can give, shown on a solutions body at 954 pt: the chips, the glow, the
// headline, the explanation and the recommended action, as painted.
TEST(DiagnosisPicturesTest, EachDiagnosisShowsItsChipsGlowAndAction)
{
    // Lives until the end of the test, so all the pictures are taken under the same motion
    // setting.
    MotionSwitch motion(false);
    DetailRig rig;
    const Variant variants[] = {
        {"diagnosis-memory",
         [](AppDiagnosis::Inputs& in) { in.usage.memory = 2'000'000'000; },
         QStringLiteral("Gourmand en mémoire"), Theme::warnSoft, QStringLiteral("Quitter Notes"), DetailAction::quit,
         "Notes occupe 1,9" + nbsp + "Go, soit 12" + nbsp
             + "% de la mémoire de votre ordinateur. Quand la mémoire manque, le système doit jongler entre les apps, et tout ralentit.",
         StageGlow::warm, true, QStringLiteral("Quitter et rouvrir Notes")},
        {"diagnosis-processor",
         [](AppDiagnosis::Inputs& in) { in.usage.cpu = 40; },
         QStringLiteral("Gourmand en processeur"), Theme::warnSoft, QStringLiteral("Quitter Notes"), DetailAction::quit,
         "Notes utilise 40" + nbsp
             + "% du processeur en ce moment. Il en reste moins pour les autres apps, et l'ordinateur peut chauffer.",
         StageGlow::warm, false, QStringLiteral("Quitter et rouvrir Notes")},
        {"diagnosis-idle",
         [](AppDiagnosis::Inputs& in) { in.usage.idleFor = 7200; },
         "Inutilisé depuis 2" + nbsp + "h", Theme::control, QStringLiteral("Quitter Notes"), DetailAction::quit,
         "Notes est ouvert mais inutilisé depuis 2" + nbsp + "h. Il garde pourtant 286" + nbsp + "Mo de mémoire.",
         StageGlow::cool, false, QStringLiteral("Quitter et rouvrir Notes")},
        {"diagnosis-reasonable", [](AppDiagnosis::Inputs&) {}, QStringLiteral("Raisonnable"), Theme::okSoft,
         QStringLiteral("Laisser Notes ouvert"), DetailAction::goBack,
         QStringLiteral("Notes utilise peu de ressources en ce moment. Rien d'urgent : vous pouvez le laisser ouvert."),
         StageGlow::cool, false, QStringLiteral("Quitter et rouvrir Notes")},
        {"diagnosis-protected", [](AppDiagnosis::Inputs& in) { in.usage.isProtected = true; },
         QStringLiteral("Protégée"), Theme::control, QStringLiteral("Retirer la protection"), DetailAction::unprotect,
         QStringLiteral("Notes utilise peu de ressources en ce moment. Rien d'urgent : vous pouvez le laisser ouvert."),
         StageGlow::cool, false, QString()},
        {"diagnosis-slowed", [](AppDiagnosis::Inputs& in) { in.slowed = AppThrottler::Reason::slowdown; },
         QStringLiteral("Mis au ralenti"), Theme::okSoft, QStringLiteral("Laisser Notes ouvert"), DetailAction::goBack,
         QStringLiteral("Notes utilise peu de ressources en ce moment. Rien d'urgent : vous pouvez le laisser ouvert."),
         StageGlow::cool, false, QStringLiteral("Rendre sa vitesse à Notes")},
        {"diagnosis-open-for-hours",
         [](AppDiagnosis::Inputs& in) {
             // The memory alone gives "Quitter Notes", as in the first row. A launch three hours
             // back turns the advice into quitting and reopening, and plain quitting moves to the
             // head of the other solutions.
             in.usage.memory = 2'000'000'000;
             in.usage.runningApp->launchDate = in.now.addSecs(-3 * 3600);
         },
         QStringLiteral("Gourmand en mémoire"), Theme::warnSoft, QStringLiteral("Quitter et rouvrir Notes"),
         DetailAction::relaunch,
         "Notes occupe 1,9" + nbsp + "Go, soit 12" + nbsp
             + "% de la mémoire de votre ordinateur. Quand la mémoire manque, le système doit jongler entre les apps, et tout ralentit.",
         StageGlow::warm, true, QStringLiteral("Quitter Notes")},
        {"diagnosis-background-tabs",
         [](AppDiagnosis::Inputs& in) {
             in = notesAt(2'000'000'000, 5, QStringLiteral("com.google.Chrome"));
             // The input has just been replaced as a whole, so the name, the memory and the
             // history all belong to Chrome. Three tabs are read, with only the first flagged
             // true; the two others match the count of 2 set below. The explanation quotes the 3,
             // the button the 2.
             BrowserTabsStore::Info reading;
             reading.permission = BrowserTabs::Permission::granted;
             for (int i = 0; i < 3; ++i)
                 reading.tabs.push_back({1, i + 1, i == 0, QStringLiteral("https://example.org/%1").arg(i), QString()});
             in.reading = reading;
             in.backgroundTabs = 2;
         },
         QStringLiteral("Gourmand en mémoire"), Theme::warnSoft, QStringLiteral("Fermer les 2 onglets en arrière-plan"),
         DetailAction::closeTabs,
         "Chaque onglet garde sa page en mémoire. Avec 3 onglets, Chrome occupe 12" + nbsp
             + "% de la mémoire de votre ordinateur : les autres apps attendent leur tour.",
         StageGlow::warm, true, QStringLiteral("Quitter Chrome")},
    };

    for (const Variant& variant : variants) {
        // Names the row in each failure message, since all rows run through the same checks.
        SCOPED_TRACE(variant.file);
        // A fresh base for each row, so nothing set by one row reaches the next. 300'000'000 bytes
        // is 286 Mo when divided by 1024 twice, the figure expected in the idle text; with 3 % of
        // processor it raises no warning by itself.
        AppDiagnosis::Inputs in = notesAt(300'000'000, 3);
        variant.setUp(in);
        const DetailContent content = AppDiagnosis::make(in);
        auto* body = new DetailBody(rig.shell.router, rig.shell.rig.preferences, content, Screen::live, {pageWidth}, false);
        // The body at the top of a page's column, as tall as it needs.
        auto* column = new QWidget;
        auto* stack = new QVBoxLayout(column);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->addWidget(body);
        // Takes up the height left under the body, which would otherwise be stretched to fill the
        // 1000 pt column and shift what is measured.
        stack->addStretch(1);
        TestPageHost host(column, QSize(pageWidth, pageHeight));
        host.show();
        // Layout and show events are posted, not run at once; without this turn of the loop the
        // geometry read below might not be settled.
        QCoreApplication::processEvents();
        const QImage picture = host.picture();
        // A failed ASSERT leaves the test function, so the remaining rows are skipped; a failed
        // EXPECT lets them run.
        ASSERT_TRUE(ShellPictures::save(picture, QStringLiteral("detail"), QString::fromLatin1(variant.file)));
        EXPECT_EQ(picture.size(), QSize(2 * pageWidth, 2 * pageHeight));

        DetailHero* hero = body->hero();
        DetailStage* stage = hero->stage();
        EXPECT_EQ(stage->size(), QSize(pageWidth, 188));
        EXPECT_EQ(hero->headline()->plainText(), in.usage.name);
        EXPECT_EQ(hero->explanation()->plainText(), variant.explanation);
        PillButton* primary = hero->primaryButton();
        ASSERT_TRUE(primary->isVisible());
        EXPECT_EQ(primary->text(), variant.primary);
        EXPECT_EQ(primary->accessibleName(), variant.primary);
        // The chip is optional and is dereferenced on the next line, so its absence has to end the
        // test here.
        ASSERT_TRUE(stage->chips().state);
        EXPECT_EQ(stage->chips().state->text, variant.state);
        if (variant.firstOption.isEmpty()) {
            // Either no card at all or a hidden one will do. Visibility is asked relative to the
            // body, so it does not depend on the host window being shown.
            EXPECT_FALSE(body->optionsCard() && body->optionsCard()->isVisibleTo(body));
        } else {
            ASSERT_TRUE(body->optionsCard());
            EXPECT_EQ(body->optionsCard()->options().front().title, variant.firstOption);
        }

        const QRectF canvas = stage->canvasRect();
        // The state chip's capsule, just inside its leading round end.
        const QString& state = variant.state;
        const QSizeF chip = FloatingChip::chipSize(state, FloatingChip::Size::medium);
        // The probe sits 5 pt in from the leading edge, before the text starts, so a letter's ink
        // is not mistaken for the fill. The -3 has to match the tilt at which the chip is painted.
        const QPointF inChip = onChip(DetailStage::stateCenter(state), -3, QPointF(-chip.width() / 2 + 5, 0));
        const QColor fill = at(picture, stage, &host, canvas.topLeft() + inChip);
        if (variant.stateFill == Theme::control) {
            // A faint grey over the backdrop: neither of the coloured fills.
            EXPECT_GT(WidgetPictures::distance(fill, Theme::okSoft), 30) << fill.name().toStdString();
            EXPECT_GT(WidgetPictures::distance(fill, Theme::warnSoft), 30) << fill.name().toStdString();
            // Being far from both tints is not enough, as a dark grey would pass too; the fill
            // must also be light.
            EXPECT_GT(fill.lightness(), 200) << fill.name().toStdString();
        } else {
            EXPECT_LE(WidgetPictures::distance(fill, variant.stateFill), 12) << fill.name().toStdString();
        }

        // The glow beside the icon, between the leading chips, over the backdrop seen at the stage's edge.
        const QPointF beside(269, 96);
        const QColor glow = at(picture, stage, &host, canvas.topLeft() + beside);
        // Taken from the same picture, at the same height as the glow's probe, so the expected
        // colour rests on the backdrop as painted and not on a theme constant.
        const QColor edge = at(picture, stage, &host, canvas.topLeft() + QPointF(0, 96));
        EXPECT_EQ(stage->glow(), variant.glow);
        EXPECT_LE(WidgetPictures::distance(glow, glowOver(variant.glow, beside, edge)), 10)
            << glow.name().toStdString() << " over " << edge.name().toStdString() << " expected "
            << glowOver(variant.glow, beside, edge).name().toStdString();

        // The memory chip's dot: peach to rose when the memory weighs, blue to lilac otherwise.
        ASSERT_TRUE(stage->chips().memory);
        const QString& memory = *stage->chips().memory;
        const FloatingChip::Metrics large = FloatingChip::metrics(FloatingChip::Size::large);
        // The dot leads the chip: 22 pt across, then the text.
        const FloatingChip::Leading dotMark{QSizeF(22, 22), [](QPainter&, const QRectF&) {}, {}};
        const QSizeF memoryChip = FloatingChip::chipSize(memory, FloatingChip::Size::large, dotMark);
        // The dot's centre is half its width, 11 pt, past the padding at the leading edge. This
        // chip leans the other way, at 5 degrees, so its leading end is raised.
        const QPointF dot = onChip(DetailStage::memoryCenter(memory), 5,
                                   QPointF(-memoryChip.width() / 2 + large.padding + 11, 0));
        const QColor dotColor = at(picture, stage, &host, canvas.topLeft() + dot);
        // The channels are compared with each other, since the exact shade depends on where in the
        // dot's gradient the probe falls.
        if (variant.memoryWarm)
            EXPECT_GT(dotColor.red(), dotColor.blue() + 40) << dotColor.name().toStdString();
        else
            EXPECT_GT(dotColor.blue(), dotColor.red() + 20) << dotColor.name().toStdString();

        // The recommended action answers inside its capsule, not at the corner just outside it.
        std::vector<DetailAction> asked;
        QObject::connect(body, &DetailBody::actionRequested, body, [&asked](DetailAction a) { asked.push_back(a); });
        // (1, 1) is within the button's rectangle but outside its rounded end. With a height of
        // 40, the end is a circle of radius 20 about (20, 20), and the point lies about 27 from
        // that centre. The second click goes to the centre itself.
        Clicks::click(primary, QPoint(1, 1));
        EXPECT_TRUE(asked.empty());
        Clicks::click(primary, QPoint(primary->height() / 2, primary->height() / 2));
        // Comparing the whole list also checks the count: the click must ask for this action once
        // and for nothing else.
        EXPECT_EQ(asked, std::vector<DetailAction>({variant.action}));
    }
}

} // namespace
