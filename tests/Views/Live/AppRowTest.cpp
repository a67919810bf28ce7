/*
 * Builds single AppRow widgets, renders them to images and checks what each state shows: note,
 * badge, button or chip, tooltip and colours. The rules behind the states belong to AppRowModel;
 * here the point is that the widget carries their results. A row gets its app and facts when it is
 * built and can take new ones through setApp, which has to move or remove the badge's spot. The
 * rendered states are also pasted into one sheet and saved, so they can be looked at side by side.
 */
#include "Design/Theme.h"
#include "Views/Live/AppRow.h"
#include "Views/Live/UsageColumn.h"

#include "LiveSamples.h"
#include "MotionSwitch.h"
#include "PixelProbe.h"
#include "QtPrinting.h"
#include "WidgetPictures.h"

#include <QPainter>

#include <gtest/gtest.h>

using AppRowModel::Action;
using AppRowModel::Facts;
using LiveSamples::app;
using LiveSamples::service;

namespace {

const QString nb = QStringLiteral("\u00A0");

// Applies one lambda to default Facts, so that a state is described by the fields that set it
// apart.
template <typename Change>
Facts facts(Change change)
{
    Facts f;
    change(f);
    return f;
}

} // namespace

// Each state a row can show, in one sheet, with the texts and controls each one must carry.
TEST(AppRow, StatesSheet)
{
    // Lives until the end of the test, so that every row is rendered in its final look and not
    // part of the way through an animation.
    MotionSwitch motion(false);
    AppUsage idle = app(1, QStringLiteral("Pages"), 0.4, 310'000'000);
    idle.idleFor = 3600;
    // Both figures sit next to a limit: 14.6 % is shown as 15 yet is not warm, and 1,610,612,736
    // bytes is the first amount that is. With 9000 s of idleness added below, the row would carry
    // the unused badge if the throttle did not outrank it.
    AppUsage slowed = app(2, QStringLiteral("Photos"), 14.6, 1'610'612'736);
    slowed.idleFor = 9000;
    const AppUsage task = service(3, QStringLiteral("Indexation des fichiers"), 22, 400'000'000);
    const AppUsage system = service(4, QStringLiteral("WindowServer"), 15, 900'000'000, AppUsage::Kind::system);
    AppUsage guarded = app(5, QStringLiteral("Mail"), 3, 500'000'000);
    guarded.isProtected = true;
    struct Row {
        const char* trace;
        AppUsage app;
        Facts facts;
        QString note;
        QString action; // the button's or chip's text; empty: none
        bool badge;
    };
    const Row rows[] = {
        {"idle an hour", idle, {}, QStringLiteral("Ouverte en arrière-plan"), QStringLiteral("Quitter"), true},
        {"slowed", slowed, facts([](Facts& f) { f.throttle = AppRowModel::SlowedBy::slowdown; }),
         QStringLiteral("Mis au ralenti le temps que l'ordinateur se libère"), QStringLiteral("Rétablir"), true},
        {"paused task", task, facts([](Facts& f) { f.pausable = true; f.pauseEnd = QStringLiteral("14:05"); }),
         QStringLiteral("En pause jusqu'à 14:05"), QStringLiteral("Reprendre"), false},
        {"pausable task", task, facts([](Facts& f) { f.pausable = true; }), QStringLiteral("Tâche de fond du système"),
         QStringLiteral("Mettre en pause"), false},
        {"system item", system, {}, QStringLiteral("Fait partie du système"), QStringLiteral("Système"), false},
        {"protected", guarded, {}, QStringLiteral("Ouverte"), QStringLiteral("Protégée"), false},
        {"first suggestion", app(6, QStringLiteral("Xcode"), 40, 3'000'000'000), facts([](Facts& f) { f.primary = true; }),
         QStringLiteral("Ouverte"), QStringLiteral("Solutions"), false},
        {"quitting", app(7, QStringLiteral("Notes"), 1, 200'000'000), facts([](Facts& f) { f.quitting = true; }),
         QStringLiteral("Ouverte"), QStringLiteral("Fermeture…"), false},
        {"closed", app(8, QStringLiteral("Aperçu"), 5, 1'200'000'000), facts([](Facts& f) { f.closed = true; }),
         QStringLiteral("Ouverte"), QStringLiteral("Fermée"), false},
    };
    const QSize size(900, 58);
    // Each row takes 66 points, 58 for itself and 8 of gap. Nine rows make 594 points, and the
    // doubling makes the image 1800 by 1188 pixels.
    QImage sheet(QSize(size.width(), 66 * int(std::size(rows))) * 2, QImage::Format_ARGB32_Premultiplied);
    // Must be set before painting: with a ratio of 2 the offsets below are in points, and each
    // row's picture, rendered at 2 as well, lands at its natural size.
    sheet.setDevicePixelRatio(2);
    sheet.fill(Theme::background);
    int y = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.trace);
        AppRow widget(row.app, row.facts, false);
        const QImage image = WidgetPictures::render(widget, Theme::background, size, 2);
        EXPECT_EQ(widget.note(), row.note);
        EXPECT_EQ(widget.badge() != AppRowModel::Badge::none, row.badge);
        // A row shows a button, a chip or neither. The button is looked at first, and a row with
        // neither gives an empty string.
        const QString shown = widget.button() ? widget.button()->text() : widget.chip() ? widget.chip()->text() : QString();
        EXPECT_EQ(shown, row.action);
        if (widget.button()) {
            EXPECT_EQ(widget.button()->height(), 36);
            // While an app is quitting its button stays in place with another text, but can't be
            // pressed again.
            EXPECT_EQ(widget.button()->isEnabled(), !row.facts.quitting);
        }
        if (widget.chip()) {
            EXPECT_EQ(widget.chip()->height(), 30);
        }
        // Comparing the two flags checks both directions: a closed row has no tooltip, and every
        // other row must have one.
        EXPECT_EQ(widget.toolTip().isEmpty(), row.facts.closed);
        // The painter is a temporary, so it is destroyed at the end of this statement. Nothing is
        // still painting on the sheet when the next row is drawn or the sheet is saved.
        QPainter(&sheet).drawImage(QPointF(0, y), image);
        y += 66;
    }
    EXPECT_TRUE(LiveSamples::save(sheet, QStringLiteral("live"), QStringLiteral("row-states")));
}

// The badges carry their help text and their spoken name on a spot over the painted capsule, which
// moves with the name and goes with the badge.
TEST(AppRow, BadgesCarryHelpAndName)
{
    MotionSwitch motion(false);
    AppUsage idle = app(1, QStringLiteral("Pages"), 0.4, 310'000'000);
    // One second short of two hours. The hours are cut, not rounded, so 7199 / 3600 = 1.99 is
    // still told as 1 h.
    idle.idleFor = 7199;
    AppRow row(idle, {}, false);
    row.resize(900, 58);
    ASSERT_TRUE(row.badgeSpot());
    EXPECT_EQ(row.badgeSpot()->toolTip(),
              "Vous ne vous en êtes pas servi depuis 1" + nb + "h. La quitter libère sa mémoire.");
    EXPECT_EQ(row.badgeSpot()->accessibleName(), "Inutilisée depuis 1" + nb + "h");
    // A copy of the geometry, kept because setApp below moves the spot.
    const QRect idleSpot = row.badgeSpot()->geometry();
    EXPECT_GT(idleSpot.width(), 40);
    EXPECT_GE(idleSpot.left(), 60) << "after the picture and the name";

    AppUsage longer = idle;
    longer.name = QStringLiteral("Pages et encore des pages");
    // The name and the kind of badge change in one call, so the spot has to take a new place, a
    // new help text and a new spoken name together.
    row.setApp(longer, facts([](Facts& f) { f.throttle = AppRowModel::SlowedBy::slowdown; }));
    ASSERT_TRUE(row.badgeSpot());
    EXPECT_EQ(row.badgeSpot()->toolTip(),
              "Sorvel l'a mise au ralenti : elle n'utilise le processeur que quand vos autres apps n'en ont pas besoin. "
              "Elle retrouve sa vitesse dès que vous y revenez.");
    EXPECT_EQ(row.badgeSpot()->accessibleName(), "Mise au ralenti par Sorvel");
    EXPECT_GT(row.badgeSpot()->geometry().left(), idleSpot.left()) << "a longer name pushes the badge";

    // One minute is under the hour the unused badge needs, and the empty facts drop the throttle,
    // so neither badge has a reason left and the spot must be gone.
    idle.idleFor = 60;
    row.setApp(idle, {});
    EXPECT_FALSE(row.badgeSpot());
}

TEST(AppRow, ClosedRowIsGreyedAndShowsDashes)
{
    MotionSwitch motion(false);
    // In a list, as the page shows them: the greying is drawn by the row's parent.
    QWidget closedList, openList;
    // Both rows get the same app, so any difference between the pictures comes from the closed
    // flag. Each list is the parent of its row and deletes it when the test ends.
    auto* row = new AppRow(app(8, QStringLiteral("Aperçu"), 5, 1'200'000'000), facts([](Facts& f) { f.closed = true; }),
                           false, &closedList);
    auto* open = new AppRow(app(8, QStringLiteral("Aperçu"), 5, 1'200'000'000), {}, false, &openList);
    row->resize(900, 58);
    open->resize(900, 58);
    // The app still reports 5 % and 1.2 GB; being closed is what turns the value into a dash and
    // empties the bar.
    EXPECT_EQ(row->processorColumn()->figure().value, QStringLiteral("—"));
    EXPECT_EQ(row->memoryColumn()->figure().fraction, 0);
    const QColor grey(128, 128, 128);
    const QImage closedImage = WidgetPictures::render(closedList, grey, QSize(900, 58), 2);
    const QImage openImage = WidgetPictures::render(openList, grey, QSize(900, 58), 2);
    // The glass at 0.6: between the open row's glass and the backdrop.
    const QPointF point(500, 5);
    // The point is close to the top edge, above the row's texts, so the glass itself is sampled in
    // both pictures.
    const QColor closedColor = PixelProbe::colorAt(closedImage, point);
    const QColor openColor = PixelProbe::colorAt(openImage, point);
    // The closed colour is derived from the open one, not written down: a channel at 228 over the
    // grey's 128 would become 128 + 0.6 × 100 = 188. The small distance allowed below absorbs the
    // rounding of colours to whole steps.
    const QColor expected = WidgetPictures::over(openColor, grey, Theme::closedRowOpacity);
    EXPECT_LT(WidgetPictures::distance(closedColor, expected), 4) << closedColor.name().toStdString();
}
