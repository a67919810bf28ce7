/*
 * Checks the rules behind the relief pages as plain functions, with no page shown: stage geometry,
 * chip and status texts, rounding, the load formula, the before and after figures, and the grid of
 * the done list. Most tests run a table of inputs and expected results, with SCOPED_TRACE naming
 * the row that fails. Two small builders make the session steps that the text and grid rules take
 * as input. Many rows sit on either side of a limit, so changing a limit in the views means
 * changing the matching pair here.
 */
#include "Core/Format.h"
#include "Design/Theme.h"
#include "Views/Lighten/BeforeAfterBar.h"
#include "Views/Lighten/DoneSection.h"
#include "Views/Lighten/DoneTile.h"
#include "Views/Lighten/LightenResultView.h"
#include "Views/Lighten/LightenStage.h"
#include "Views/Lighten/LighteningView.h"
#include "Design/StageCanvas.h"
#include "Views/Lighten/StepRow.h"

#include <gtest/gtest.h>

namespace {

using State = LightenStep::State;
using Measure = LightenSession::Measure;
const QString nb = Format::nbsp;
constexpr uint64_t gib = 1'073'741'824;

// By default a step holds 2 GiB, has no idle time and can be relaunched. Tests that need an app
// without an entry must reset bundleURL themselves.
LightenStep step(int32_t id, State state, uint64_t memory = 2 * gib, std::optional<double> idle = {})
{
    LightenStep s;
    s.id = id;
    s.name = QStringLiteral("App %1").arg(id);
    s.state = state;
    s.memory = memory;
    s.idleFor = idle;
    s.bundleURL = QStringLiteral("/usr/share/applications/app%1.desktop").arg(id);
    return s;
}

// Ids run from 1 in the order the states are given.
std::vector<LightenStep> steps(std::initializer_list<State> states)
{
    std::vector<LightenStep> list;
    int32_t id = 1;
    for (State state : states)
        list.push_back(step(id++, state));
    return list;
}

TEST(LightenStageRulesTest, TheCanvasScalesDownNeverUpAndChipsStayWithinTheirLimits)
{
    // The scale is the width over 680, with the width held between 1 and 680: 510 gives 0.75, 1200
    // gives 1, and both 0 and -5 count as 1, so the scale stays above zero.
    const struct {
        qreal width;
        qreal scale;
    } scales[] = {{340, 0.5}, {680, 1}, {1200, 1}, {0, 1.0 / 680}, {-5, 1.0 / 680}, {510, 0.75}};
    for (const auto& row : scales) {
        SCOPED_TRACE(row.width);
        EXPECT_DOUBLE_EQ(StageCanvas::scale(row.width), row.scale);
    }
    // A chip starts at the smaller of x and maxRight - width, but not left of 0. With a limit of
    // 676, a width of 120 moves it from 560 to 556, while 80 would allow 596 and so leaves it at
    // 560. For 232 - 300 = -68 the result is 0.
    const struct {
        qreal x;
        qreal maxRight;
        qreal width;
        qreal left;
    } spots[] = {
        {560, 676, 120, 556}, // pushed left to end at its limit
        {560, 676, 80, 560},  // fits where asked
        {96, 232, 300, 0},    // wider than its limit: at the canvas' left edge
        {500, 676, 176, 500}, // ends exactly at its limit
    };
    for (const auto& row : spots) {
        SCOPED_TRACE(row.width);
        EXPECT_DOUBLE_EQ(StageCanvas::spotX(row.x, row.maxRight, row.width), row.left);
    }
    // The spots of the relief stage, in order.
    const auto& table = LightenStage::spots();
    EXPECT_EQ(table[0].icon, QPointF(92, 22));
    EXPECT_EQ(table[1].chip, QPointF(560, 80));
    EXPECT_EQ(table[2].size, 64);
    EXPECT_EQ(table[2].maxRight, 300);
    EXPECT_EQ(table[0].rotation, -10);
}

TEST(LightenStageRulesTest, EachStepChipSaysHowItsAppStands)
{
    // The true minus sign, not a hyphen; the two do not compare equal.
    const QString minus(QChar(0x2212));
    // The flag matters for a step that is done: the first chip gives the memory freed, here the
    // builder's 2 GiB, and a later one just says "Quitté".
    const struct {
        State state;
        bool first;
        QString text;
        QColor ink;
        QString symbol;
    } rows[] = {
        {State::pending, true, "En attente", Theme::inkSecondary, ""},
        {State::running, true, "En cours…", Theme::violetInk, ""},
        {State::waiting, false, "Attend votre réponse", Theme::warnInk, ""},
        {State::done, true, minus + "2,0" + nb + "Go", Theme::okInk, "checkmark"},
        {State::done, false, "Quitté", Theme::okInk, "checkmark"},
        {State::refused, false, "Non fermé", Theme::inkSecondary, ""},
        {State::reopened, true, "Rouvert", Theme::inkSecondary, "arrow.uturn.backward"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text.toStdString());
        const LightenStage::StepChip chip = LightenStage::stepChip(step(1, row.state), row.first);
        EXPECT_EQ(chip.text, row.text);
        EXPECT_EQ(chip.ink, row.ink);
        EXPECT_EQ(chip.symbol, row.symbol);
    }
    EXPECT_EQ(LightenStage::stepChip(step(1, State::done), true).symbolWeight, QFont::ExtraBold);
    EXPECT_EQ(LightenStage::stepChip(step(1, State::reopened), true).symbolWeight, QFont::Bold);
    // Pending and reopened apps are dimmed alike, since neither counts as closed.
    EXPECT_EQ(LightenStage::iconOpacity(State::pending), 0.55);
    EXPECT_EQ(LightenStage::iconOpacity(State::reopened), 0.55);
    EXPECT_EQ(LightenStage::iconOpacity(State::done), 1);
    // 1.2 GiB in bytes, rounded up from 1 288 490 188.8.
    EXPECT_EQ(LightenStage::freedText(1'288'490'189), "1,2" + nb + "Go libérés");
    // The freed chip ends at 676 at the latest.
    const QRectF freed = LightenStage::freedChipRect(1'288'490'189);
    // The small margin absorbs floating-point error in the computed right edge.
    EXPECT_LE(freed.right(), 676.0001);
    EXPECT_EQ(freed.top(), 150);
}

TEST(LighteningRulesTest, PercentCountAndTextsFollowTheSession)
{
    // Halves round up: 0.125 is 12.5 % and reads 13, where rounding to even would give 12. 0.995
    // already reads 100 before the session is complete.
    const struct {
        double progress;
        const char* text;
    } percents[] = {{0.004, "0"}, {0.995, "100"}, {0.125, "13"}, {0, "0"}, {1, "100"}, {0.5, "50"}};
    for (const auto& row : percents)
        EXPECT_EQ(LighteningView::percentText(row.progress), QString::fromUtf8(row.text) + nb + "%") << row.progress;

    // Every state but pending and running counts as dealt with, so a step waiting for an answer, a
    // refused one and a reopened one give 3 of 3.
    EXPECT_EQ(LighteningView::countText(steps({State::running, State::pending, State::pending})), "0 sur 3");
    EXPECT_EQ(LighteningView::countText(steps({State::done, State::running, State::pending})), "1 sur 3");
    EXPECT_EQ(LighteningView::countText(steps({State::waiting, State::refused, State::reopened})), "3 sur 3");
    EXPECT_EQ(LighteningView::countText({}), "0 sur 0");

    // While the session runs, the 5 leaves no trace in the texts. Once it is over, zero or not
    // zero decides between the two closing sentences.
    const auto running = LighteningView::texts(false, 5);
    EXPECT_EQ(running.pill, LightenStatusPill::State::running);
    EXPECT_EQ(running.pillText, "Allègement en cours");
    EXPECT_EQ(running.caption, "en cours");
    EXPECT_EQ(running.headline.plainText(), "Sorvel allège votre ordinateur…");
    // The headline is built of runs, and the accented word is the second; at() throws if the split
    // changes and leaves fewer.
    EXPECT_EQ(running.headline.runs().at(1).text, "allège"); // the serif accent
    EXPECT_EQ(running.sentence, "Quelques secondes. Vous pouvez continuer à travailler.");
    const auto nothing = LighteningView::texts(true, 0);
    EXPECT_EQ(nothing.pill, LightenStatusPill::State::done);
    EXPECT_EQ(nothing.pillText, "Allègement terminé");
    EXPECT_EQ(nothing.caption, "terminé");
    EXPECT_EQ(nothing.headline.plainText(), "C'est fait" + nb + "!");
    EXPECT_EQ(nothing.headline.runs().at(1).text, "fait");
    EXPECT_EQ(nothing.sentence, "Aucune application n'a été fermée pour l'instant.");
    EXPECT_EQ(LighteningView::texts(true, 1).sentence, "Votre ordinateur va mieux.");

    // The two arrays are paired by index, so a new state needs an entry in both and a higher loop
    // bound. These words differ from the stage chips: a done step reads "Fait" here, "Quitté"
    // there.
    const State all[] = {State::pending, State::running, State::waiting, State::done, State::refused, State::reopened};
    const char* status[] = {"En attente", "En cours", "Attend votre réponse", "Fait", "Non fermé", "Rouvert"};
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(StepRow::statusText(all[i]), QString::fromUtf8(status[i]));
}

TEST(LightenResultRulesTest, LoadBlendsMemoryOnItsCurveWithTheProcessor)
{
    // Each measure is memory used, processor percent, memory total. The loads fit 0.7 of the
    // larger part plus 0.3 of the smaller: full memory alone gives 70, a processor at 50 alone
    // gives 35. The memory part is not linear: half full counts as 25, since 0.7 x 25 = 17.5, and
    // three quarters as 57, since 0.7 x 57 + 0.3 x 40 = 51.9. A negative processor figure counts
    // as 0.
    const struct {
        Measure measure;
        double load;
        const char* shown;
    } rows[] = {
        {{12 * gib, 40, 16 * gib}, 51.9, "52"},
        {{8 * gib, 0, 16 * gib}, 17.5, "18"},
        {{20 * gib, 0, 16 * gib}, 70, "70"},   // above the total: the memory part stays 100
        {{0, 50, 0}, 35, "35"},                 // no total: the memory part is 0
        {{16 * gib, 100, 16 * gib}, 100, "100"},
        {{0, 0, 16 * gib}, 0, "0"},
        {{0, -5, 0}, 0, "0"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.load);
        EXPECT_NEAR(row.measure.load(), row.load, 1e-9);
        // The load itself keeps its decimals; only the text rounds, 17.5 to 18 and 51.9 to 52.
        EXPECT_EQ(Format::percent(row.measure.load()), QString::fromUtf8(row.shown) + nb + "%");
    }
}

TEST(LightenResultRulesTest, MemoryPairWritesASharedUnitOnce)
{
    // The cast drops the fraction of a byte, far too little to change the one decimal shown.
    const uint64_t g62 = uint64_t(6.2 * double(gib));
    const uint64_t g48 = uint64_t(4.8 * double(gib));
    auto pair = BeforeAfterBar::memoryPair(g62, g48);
    EXPECT_EQ(pair.first, "6,2");
    EXPECT_EQ(pair.second, "4,8" + nb + "Go");
    // Mo and Go differ, so each side keeps its own unit. The product 900 x 1 048 576 is computed
    // as an int and fits; from 2048 on it would overflow before being widened.
    pair = BeforeAfterBar::memoryPair(900 * 1'048'576, uint64_t(1.2 * double(gib)));
    EXPECT_EQ(pair.first, "900" + nb + "Mo");
    EXPECT_EQ(pair.second, "1,2" + nb + "Go");
    // With no second figure to carry the unit, the first one keeps it.
    pair = BeforeAfterBar::memoryPair(g62, std::nullopt);
    EXPECT_EQ(pair.first, "6,2" + nb + "Go");
    EXPECT_FALSE(pair.second);
}

TEST(LightenResultRulesTest, CaptionSummaryHeadlineAndCellsByMeasure)
{
    const Measure before{12 * gib, 40, 16 * gib};
    const Measure after{8 * gib, 0, 16 * gib};
    EXPECT_EQ(LightenResultView::caption(before, std::nullopt), "nouvelle mesure…");
    // With no measure from before there is nothing to compare with, so the caption falls back to
    // naming the figure.
    EXPECT_EQ(LightenResultView::caption(std::nullopt, after), "de charge");
    EXPECT_EQ(LightenResultView::caption(before, after), "au lieu de 52" + nb + "%");
    EXPECT_EQ(LightenResultView::figure(std::nullopt), "…");
    EXPECT_EQ(LightenResultView::centreLabel(before, std::nullopt), "nouvelle mesure…");
    EXPECT_EQ(LightenResultView::centreLabel(before, after), "Charge 18" + nb + "%, au lieu de 52" + nb + "%");

    EXPECT_EQ(LightenResultView::summary(0),
              "Les applications sont restées ouvertes. Aucun document n'a été fermé ni supprimé.");
    EXPECT_EQ(LightenResultView::summary(1'288'490'189),
              "1,2" + nb + "Go de mémoire libérés en quelques secondes. Aucun document n'a été fermé ni supprimé.");
    // One freed byte is enough for the good news; only zero gives the other headline.
    EXPECT_EQ(LightenResultView::headline(1).plainText(), "Votre ordinateur va mieux");
    EXPECT_EQ(LightenResultView::headline(0).plainText(), "Rien n'a été fermé");

    const auto pending = BeforeAfterBar::cells(before, std::nullopt);
    const auto measured = BeforeAfterBar::cells(before, after);
    const char* symbols[] = {"memorychip", "cpu", "waveform.path.ecg", "checkmark.shield"};
    const char* labels[] = {"Mémoire", "Processeur", "Charge globale", "Documents"};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(measured[i].symbol, symbols[i]);
        EXPECT_EQ(measured[i].label, QString::fromUtf8(labels[i]));
        // Only the last cell, the documents one, is marked ok.
        EXPECT_EQ(measured[i].ok, i == 3);
    }
    EXPECT_EQ(pending[0].before, "12,0" + nb + "Go");
    EXPECT_FALSE(pending[0].after);
    EXPECT_EQ(measured[0].before, "12,0");
    EXPECT_EQ(measured[0].after, "8,0" + nb + "Go");
    EXPECT_EQ(pending[1].before, "40" + nb + "%");
    EXPECT_FALSE(pending[1].after);
    // Zero is a real measure and must be shown as such, unlike the empty optional of the pending
    // cell above. Percentages also keep their sign on both sides, where memory shares one unit.
    EXPECT_EQ(measured[1].after, "0" + nb + "%");
    EXPECT_EQ(measured[2].before, "52" + nb + "%");
    EXPECT_EQ(measured[2].after, "18" + nb + "%");
    // The documents cell depends on no measure: it has no earlier value and reads "Intacts" even
    // while the others are pending.
    EXPECT_FALSE(pending[3].before);
    EXPECT_EQ(pending[3].after, "Intacts");
    EXPECT_EQ(CompareCell::spoken(measured[0]), "Mémoire, 12,0 puis 8,0" + nb + "Go");
    EXPECT_EQ(CompareCell::spoken(pending[2]), "Charge globale, 52" + nb + "% puis mesure…");
}

TEST(DoneListRulesTest, TilesSayWhatBecameOfEachAppAndOfferWhatFits)
{
    using T = DoneTile::Trailing;
    const QString freed = "2,0" + nb + "Go libérés";
    // Idle time is mentioned from 1800 seconds, so 1799 falls back to the ordinary note. A long
    // idle time also replaces the memory note of a running step. A reopened step still states what
    // it had freed, and only a done step offers "Rouvrir".
    const struct {
        LightenStep step;
        QString result;
        QString note;
        T trailing;
    } rows[] = {
        {step(1, State::waiting), "En attente", "Un document attend peut-être d'être enregistré", T::show},
        {step(1, State::done), freed, "Quitté normalement", T::reopen},
        {step(1, State::done, 2 * gib, 1800), freed, "Inutilisé depuis " + Format::duration(1800), T::reopen},
        {step(1, State::done, 2 * gib, 1799), freed, "Quitté normalement", T::reopen},
        {step(1, State::reopened), freed, "Rouvert à votre demande", T::undone},
        {step(1, State::refused), "Non fermé", "Le système ne peut pas la fermer · fermez-la à la main", T::none},
        {step(1, State::pending), "Non fermé", "2,0" + nb + "Go de mémoire", T::none},
        {step(1, State::running, 2 * gib, 3600), "Non fermé", "Inutilisé depuis " + Format::duration(3600), T::none},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.note.toStdString());
        EXPECT_EQ(DoneTile::resultText(row.step), row.result);
        EXPECT_EQ(DoneTile::note(row.step), row.note);
        EXPECT_EQ(DoneTile::trailing(row.step), row.trailing);
    }
    LightenStep closedWithoutEntry = step(1, State::done);
    closedWithoutEntry.bundleURL.reset();
    EXPECT_EQ(DoneTile::trailing(closedWithoutEntry), T::none);
    // The list is reversible if at least one step is both done and has an entry to launch. The
    // refused and reopened steps here have entries, but their state rules them out; the done one
    // has none.
    EXPECT_FALSE(DoneSection::isReversible({closedWithoutEntry, step(2, State::refused), step(3, State::reopened)}));
    EXPECT_TRUE(DoneSection::isReversible({closedWithoutEntry, step(2, State::done)}));
}

TEST(DoneListRulesTest, TheGridFollowsThePageWidth)
{
    // The widths fit a gap of 14 between tiles, and a tile goes inline from 560 wide: 2 x 560 + 14
    // = 1134 is inline, 1133 is not. At 567 two tiles get 276.5 each and share a row; at 553 they
    // would get 269.5, so each takes its own. In the row of 1150, four tiles are stacked while the
    // fifth, alone on the full width, is inline. Even a width of 200 keeps one column.
    const struct {
        qreal width;
        size_t steps;
        std::vector<size_t> rows;
        std::vector<bool> inlineRows;
    } cases[] = {
        {600, 1, {1}, {true}},
        {850, 3, {3}, {false}},
        {1150, 5, {4, 1}, {false, true}},
        {1134, 2, {2}, {true}},
        {1133, 2, {2}, {false}},
        {200, 3, {1, 1, 1}, {false, false, false}},
        {560, 1, {1}, {true}},
        {559, 1, {1}, {false}},
        {567, 4, {2, 2}, {false, false}},
        {553, 4, {1, 1, 1, 1}, {false, false, false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        std::vector<LightenStep> list;
        for (size_t i = 0; i < c.steps; ++i)
            list.push_back(step(int32_t(i + 1), State::done));
        const auto rows = DoneSection::rows(list, c.width);
        ASSERT_EQ(rows.size(), c.rows.size());
        // Runs on across the rows, so a step lost, repeated or moved between rows shows up as a
        // wrong id.
        int32_t next = 1;
        for (size_t r = 0; r < rows.size(); ++r) {
            EXPECT_EQ(rows[r].size(), c.rows[r]);
            EXPECT_EQ(DoneSection::isInline(c.width, rows[r].size()), c.inlineRows[r]) << r;
            for (const LightenStep& s : rows[r])
                EXPECT_EQ(s.id, next++) << "the session's order";
        }
    }
    // With no steps the count is still one column, however wide the page.
    EXPECT_EQ(DoneSection::columns(10000, 0), 1);
}

} // namespace
