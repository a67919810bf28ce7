/*
 * Checks the rules behind the disk screens by calling static functions on hand-built data, with no
 * store, scan or event loop. Small builders make categories and reports, and most tests walk a
 * table of cases whose values sit on both sides of a limit. Expected sizes go through
 * Format::disk, so these tests fix the sentences around a size and not how a size is written.
 */
#include "Core/Format.h"
#include "Views/Disk/CategoryTile.h"
#include "Views/Disk/DiskCleaningView.h"
#include "Views/Disk/DiskColor.h"
#include "Views/Disk/DiskHero.h"
#include "Views/Disk/DiskOrbStage.h"
#include "Views/Disk/DiskView.h"
#include "Views/Disk/StepLine.h"
#include "Views/Disk/FreeableSection.h"

#include <gtest/gtest.h>

namespace {

using ID = CleanCategory::ID;
using State = CleaningRun::Step::State;
// Strings are compared character by character, so an ordinary space before the percent sign would
// fail where this one is expected.
const QChar nbsp(0x00A0);

// Makes one item per size, with paths built from the category's raw id and the index so that they
// differ. An empty list gives a category without items. Denied is just a flag here: it can go with
// an empty list or with sizes, and both combinations are used below.
CleanCategory category(ID id, std::vector<int64_t> sizes, bool denied = false)
{
    CleanCategory c;
    c.id = id;
    c.title = CleanCategory::rawValue(id);
    c.note = QStringLiteral("Note.");
    c.accessDenied = denied;
    for (size_t i = 0; i < sizes.size(); ++i)
        c.items.push_back(CleanItem{QStringLiteral("/%1/%2").arg(c.title).arg(i), QStringLiteral("f%1").arg(i), sizes[i], {},
                                    false, {}, {}, {}});
    return c;
}

// The defaults leave 600 GB used out of 1 TB (1000 - 400), the figure that the tests of the ring
// and the hero count on.
DiskReport report(std::vector<CleanCategory> categories, int64_t total = 1'000'000'000'000, int64_t available = 400'000'000'000)
{
    DiskReport r;
    r.volumeName = QStringLiteral("Disque");
    r.total = total;
    r.available = available;
    r.categories = std::move(categories);
    return r;
}

// Reduces categories to their ids in order, so one comparison covers which categories are present
// and how they are sorted.
std::vector<ID> ids(const std::vector<CleanCategory>& categories)
{
    std::vector<ID> out;
    for (const CleanCategory& c : categories)
        out.push_back(c.id);
    return out;
}

TEST(DiskScreenRules, VisibleCategoriesAndTheSectionTest)
{
    // The Trash has two items but they add up to 0 bytes, so it is dropped. Downloads has no item
    // at all but was refused, so it stays and can ask for access.
    const DiskReport mixed = report({category(ID::caches, {10}), category(ID::trash, {0, 0}), category(ID::downloads, {}, true),
                                     category(ID::largeFiles, {5})});
    EXPECT_EQ(ids(FreeableSection::visibleCategories(mixed)), (std::vector<ID>{ID::caches, ID::downloads, ID::largeFiles}));
    EXPECT_TRUE(FreeableSection::visibleCategories(report({})).empty());

    struct Case {
        const char* name;
        DiskReport report;
        std::optional<int64_t> lastFreed;
        bool shown;
    };
    // Without an earlier cleaning, 50,000,000 bytes is the smallest amount that shows the section.
    // After a cleaning, 1 MB is enough, but nothing left still hides it. A refused folder shows it
    // whatever the amount, here with just 10 bytes to free.
    const Case cases[] = {
        {"exactly 50 MB", report({category(ID::caches, {50'000'000})}), std::nullopt, true},
        {"one byte less", report({category(ID::caches, {49'999'999})}), std::nullopt, false},
        {"just cleaned, 1 MB left", report({category(ID::caches, {1'000'000})}), 5, true},
        {"a refused folder only", report({category(ID::downloads, {}, true), category(ID::caches, {10})}), std::nullopt, true},
        {"all empty", report({category(ID::caches, {0}), category(ID::trash, {})}), 5, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DiskView::sectionShown(c.report, c.lastFreed), c.shown) << c.name;
}

TEST(DiskScreenRules, TilesPerRowAndInlineRows)
{
    // The limits fit tiles of at least 170 with gaps of 12: two need 2 × 170 + 12 = 352, three
    // need 3 × 170 + 24 = 534, and five need 898, which 940 allows. Four would need 716, so 600
    // stays at three. A width too small for one tile still gives 1, which keeps the row count
    // above zero.
    const std::pair<qreal, int> perRow[] = {{351, 1}, {352, 2}, {533, 2}, {534, 3}, {100, 1}, {940, 5}, {600, 3}, {340, 1}};
    for (const auto& [width, count] : perRow)
        EXPECT_EQ(FreeableSection::tilesPerRow(width), count) << width;
    // Each inline tile needs 440, plus 12 between neighbours: 2 × 440 + 12 = 892 and 3 × 440 + 24
    // = 1344. Five tiles would need 2248, so 940 stacks them.
    const std::tuple<int, qreal, bool> inlines[] = {{1, 440, true}, {1, 439, false}, {2, 892, true}, {2, 891, false},
                                                     {5, 940, false}, {3, 1344, true}};
    for (const auto& [n, width, expected] : inlines)
        EXPECT_EQ(FreeableSection::isInline(n, width), expected) << n << " at " << width;

    std::vector<CleanCategory> six;
    for (ID id : CleanCategory::allIDs)
        six.push_back(category(id, {1}));
    // Rows are filled in order and not balanced: at 940 five tiles fit, so six categories split
    // into 5 + 1 and the last id is alone on the second row.
    const auto rows = FreeableSection::rows(six, 940);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].size(), 5u);
    EXPECT_EQ(rows[1].size(), 1u);
    EXPECT_EQ(rows[1][0].id, ID::phoneBackups);
    EXPECT_EQ(FreeableSection::plainTitle(false), "Ce que Sorvel peut");
    EXPECT_EQ(FreeableSection::plainTitle(true), "Ce que Sorvel peut encore");
}

TEST(DiskScreenRules, TileNotesChecksAndValues)
{
    const CleanCategory three = category(ID::downloads, {100, 200, 300});
    // With nothing or everything selected the note stands alone. Only a partial selection puts the
    // amounts before it, here 200 out of 100 + 200 + 300 = 600.
    EXPECT_EQ(CategoryTile::note(three, 0, 0), "Note.");
    EXPECT_EQ(CategoryTile::note(three, 3, 600), "Note.");
    EXPECT_EQ(CategoryTile::note(three, 1, 200), Format::disk(200) + " sélectionnés sur " + Format::disk(600) + " · Note.");
    EXPECT_EQ(CategoryTile::note(category(ID::downloads, {}, true), 0, 0),
              "Sorvel a besoin de l'accès complet au disque pour voir ce dossier.");
    // Mixed is for a count strictly between none and all, and each state has its own spoken value
    // for assistive tools.
    const std::tuple<size_t, size_t, CheckBox::State, const char*> checks[] = {
        {0, 3, CheckBox::State::off, "non sélectionné"},
        {3, 3, CheckBox::State::on, "sélectionné"},
        {1, 3, CheckBox::State::mixed, "en partie sélectionné"}};
    for (const auto& [selected, count, state, value] : checks) {
        EXPECT_EQ(CategoryTile::checkState(selected, count), state);
        EXPECT_EQ(CategoryTile::accessibilityValue(state), QString::fromUtf8(value));
    }
}

TEST(DiskScreenRules, HeroModesTitlesAndSentences)
{
    using Mode = DiskHero::Mode;
    const DiskReport fifty = report({category(ID::caches, {50'000'000})});
    const DiskReport less = report({category(ID::caches, {49'999'999})});
    const DiskReport refused = report({category(ID::caches, {1'000}), category(ID::downloads, {}, true)});
    struct Case {
        const char* name;
        // A reference, so the reports must be named locals that outlive the table; a temporary
        // here would dangle once the table is built.
        const DiskReport& report;
        std::optional<int64_t> lastFreed;
        Mode mode;
        QString headline;
        QString subtitle;
    };
    const QString keep = QStringLiteral("Gardez au moins 10") + nbsp + "% d'espace libre.";
    // The order of the rules shows in the last two cases. A refused folder gives toClean with just
    // 1,000 bytes to free, but the title then names no amount. A known freed amount gives cleaned,
    // although the same report without it gives nothingToClean.
    const Case cases[] = {
        {"50 MB", fifty, std::nullopt, Mode::toClean, Format::disk(50'000'000) + " à libérer",
         "Un disque presque plein ralentit le système. " + keep},
        {"one byte less", less, std::nullopt, Mode::nothingToClean, "Votre disque est propre",
         "Rien d'inutile à libérer pour l'instant. Analysez à nouveau de temps en temps, surtout après de gros téléchargements."},
        {"refused", refused, std::nullopt, Mode::toClean, "Votre disque",
         "Sorvel a besoin de l'accès complet au disque pour voir certains dossiers. " + keep},
        {"cleaned", less, 2'000'000'000, Mode::cleaned, "Votre disque s'allège",
         Format::disk(2'000'000'000) + " libérés. Votre disque dispose maintenant de " + Format::disk(400'000'000'000)
             + " d'espace libre."},
    };
    for (const Case& c : cases) {
        // The mode is worked out once and handed to both texts, so title and subtitle cannot
        // disagree about the state.
        const Mode mode = DiskHero::mode(c.report, c.lastFreed);
        EXPECT_EQ(mode, c.mode) << c.name;
        EXPECT_EQ(DiskHero::title(mode, c.report).plainText(), c.headline) << c.name;
        EXPECT_EQ(DiskHero::subtitle(mode, c.report, c.lastFreed), c.subtitle) << c.name;
    }
    EXPECT_EQ(DiskHero::volumeText(fifty), "Disque · " + Format::disk(1'000'000'000'000) + " au total");

    // The present moment is an argument, so the result does not depend on the day the test runs.
    // The prefix follows the calendar date and not the elapsed time: 21:40 the day before is less
    // than 18 hours earlier, yet it gets no "aujourd'hui".
    const QDateTime now(QDate(2026, 12, 16), QTime(15, 30));
    EXPECT_EQ(DiskHero::time(QDateTime(QDate(2026, 12, 16), QTime(9, 5)), now), "aujourd'hui à 09:05");
    EXPECT_EQ(DiskHero::time(QDateTime(QDate(2026, 12, 15), QTime(21, 40)), now), "21:40");
}

TEST(DiskScreenRules, OrbArcsAndChips)
{
    const int64_t tb = 1'000'000'000'000;
    // A tiny category is drawn at 1.4 % and the used arc gives that back.
    const DiskReport tiny = report({category(ID::caches, {1'000'000'000})}, tb, 400'000'000'000);
    // The category's true share is 1 GB of 1 TB, or 0.001, raised to 0.014. The used arc goes from
    // 0.599 down to 0.586, so both arcs still add up to the 0.6 that is really in use.
    const auto arcs = DiskOrbStage::segments(tiny);
    ASSERT_EQ(arcs.size(), 2u);
    EXPECT_EQ(arcs[0].id, "used");
    EXPECT_EQ(arcs[0].color, DiskOrbStage::usedColor);
    EXPECT_NEAR(arcs[1].fraction, 0.014, 1e-12);
    EXPECT_EQ(arcs[1].color, diskColor(ID::caches));
    EXPECT_NEAR(arcs[0].fraction, (600e9 - 1e9) / 1e12 - (0.014 - 0.001), 1e-12);

    // More to free than is used: freeable is the used space, the used arc and chip are 0.
    const DiskReport over = report({category(ID::downloads, {700'000'000'000})}, tb, 400'000'000'000);
    // Used space is 1000 - 400 = 600 GB, below the 700 GB found. Without the cap the used part
    // would be -100 GB, and the arc would get a negative length.
    EXPECT_EQ(DiskOrbStage::freeable(over), 600'000'000'000);
    EXPECT_EQ(DiskOrbStage::segments(over)[0].fraction, 0);
    EXPECT_EQ(DiskOrbStage::chips(over)[0].text, "Utilisé · " + Format::disk(0));

    // No category: one used arc, the used and free chips only; total 0 counts as 1 byte.
    const DiskReport none = report({category(ID::caches, {}), category(ID::trash, {5}, true)}, 0, 0);
    // The refused Trash carries 5 bytes but gets neither arc nor chip, so refused categories are
    // left out whatever their sizes. Dividing 0 by the substituted 1 gives a plain 0, where 0 / 0
    // would give no number.
    const auto bare = DiskOrbStage::segments(none);
    ASSERT_EQ(bare.size(), 1u);
    EXPECT_EQ(bare[0].fraction, 0);
    const auto twoChips = DiskOrbStage::chips(none);
    ASSERT_EQ(twoChips.size(), 2u);
    EXPECT_EQ(twoChips[1].text, "Libre · " + Format::disk(0));

    // Four categories, two equal: arcs for all in size order (ties keep the report's order), chips
    // for the three largest, and the freeable chip.
    const DiskReport four = report({category(ID::caches, {5'000'000'000}), category(ID::trash, {9'000'000'000}),
                                    category(ID::downloads, {5'000'000'000}), category(ID::largeFiles, {1'000'000'000})},
                                   tb, 400'000'000'000);
    std::vector<QString> order;
    for (const auto& s : DiskOrbStage::segments(four))
        order.push_back(s.id);
    EXPECT_EQ(order, (std::vector<QString>{"used", "trash", "caches", "downloads", "largeFiles"}));
    // The chips come in the order of their places around the ring, not by size: downloads is
    // second although it ranks third. Large files get no chip of their own but still count in the
    // freeable 5 + 9 + 5 + 1 = 20 GB, which is also what the used chip leaves out of its 600 GB.
    std::vector<QString> texts;
    for (const auto& chip : DiskOrbStage::chips(four))
        texts.push_back(chip.text);
    EXPECT_EQ(texts, (std::vector<QString>{"Utilisé · " + Format::disk(600'000'000'000 - 20'000'000'000),
                                            "Téléchargements · " + Format::disk(5'000'000'000),
                                            "Libérable · " + Format::disk(20'000'000'000),
                                            "Corbeille · " + Format::disk(9'000'000'000),
                                            "Temporaires · " + Format::disk(5'000'000'000),
                                            "Libre · " + Format::disk(400'000'000'000)}));

    // A chip too wide for its spot ends at its right limit, never left of the canvas.
    DiskStage::Chip wide{QString(40, QLatin1Char('W')), FloatingChip::Size::medium, 0, {}, QPointF(468, 28), 676};
    const QRectF placed = DiskStage::chipRect(wide);
    EXPECT_NEAR(placed.right(), 676, 1e-9);
    // With a limit of 100 the chip cannot respect both edges. The left edge of the canvas wins,
    // and the chip runs past its right limit.
    wide.maxRight = 100;
    EXPECT_EQ(DiskStage::chipRect(wide).left(), 0);
}

TEST(DiskScreenRules, CleaningTexts)
{
    using Pill = LightenStatusPill::State;
    struct Case {
        bool finished, stopped;
        std::optional<int64_t> available;
        Pill pill;
        const char* pillText;
        const char* title;
        QString subtitle;
    };
    // Finished is looked at first: a run that was asked to stop but has not ended still reads as
    // running, and the available space is ignored until then. Once it has finished, a missing
    // amount means that the free space is still being measured.
    const Case cases[] = {
        {false, false, 5, Pill::running, "Nettoyage en cours", "Sorvel fait le ménage…",
         "Vous pouvez continuer à travailler pendant ce temps."},
        {false, true, 5, Pill::running, "Nettoyage en cours", "Sorvel fait le ménage…",
         "Vous pouvez continuer à travailler pendant ce temps."},
        {true, false, 7'000'000'000, Pill::done, "Nettoyage terminé", "Votre disque est allégé",
         "Il reste maintenant " + Format::disk(7'000'000'000) + " d'espace libre."},
        {true, true, std::nullopt, Pill::neutral, "Nettoyage arrêté", "Nettoyage arrêté", "Sorvel mesure l'espace libre…"},
    };
    for (const Case& c : cases) {
        const DiskCleaningView::Texts texts = DiskCleaningView::texts(c.finished, c.stopped, c.available);
        EXPECT_EQ(texts.pill, c.pill);
        EXPECT_EQ(texts.pillText, QString::fromUtf8(c.pillText));
        EXPECT_EQ(texts.title.plainText(), QString::fromUtf8(c.title));
        EXPECT_EQ(texts.subtitle, c.subtitle);
    }
    // Rounds to the nearest whole number with halves going up: 0.125 is exact in binary, so 12.5
    // really is a tie and becomes 13. 99.4 stays at 99.
    const std::pair<double, QString> percents[] = {{0, "0"}, {0.125, "13"}, {0.5, "50"}, {0.994, "99"}, {1, "100"}};
    for (const auto& [progress, figure] : percents)
        EXPECT_EQ(DiskCleaningView::percentText(progress), figure + nbsp + "%") << progress;

    std::vector<CleaningRun::Step> steps(5);
    const State states[] = {State::done, State::partial, State::stopped, State::running, State::pending};
    for (size_t i = 0; i < steps.size(); ++i)
        steps[i].state = states[i];
    // Done, partial and stopped steps count as handled, because nothing more will happen to them;
    // running and pending ones do not.
    EXPECT_EQ(DiskCleaningView::handledCount(steps), 3);

    // Mail and caches share the same kind of removal but get different lines, so the line depends
    // on the category as well as on how its files are removed.
    const std::pair<CleanCategory, const char*> removals[] = {
        {CleanCategory{ID::mail, {}, {}, {}, CleanCategory::Removal::deleteNow, false, {}, false}, "Toujours disponibles dans vos e-mails"},
        {CleanCategory{ID::caches, {}, {}, {}, CleanCategory::Removal::deleteNow, false, {}, false}, "Recréés automatiquement si besoin"},
        {CleanCategory{ID::downloads, {}, {}, {}, CleanCategory::Removal::moveToTrash, false, {}, false}, "Mis à la corbeille, récupérables"},
        {CleanCategory{ID::trash, {}, {}, {}, CleanCategory::Removal::deleteForever, false, {}, false}, "Supprimés définitivement"}};
    for (const auto& [c, line] : removals)
        EXPECT_EQ(StepLine::removalLine(c), QString::fromUtf8(line));
    // The first amount is the part that was freed and the second the whole; swapping them would
    // still compile, as both are plain byte counts.
    EXPECT_EQ(StepLine::partialText(1'200'000'000, 1'500'000'000),
              Format::disk(1'200'000'000) + " sur " + Format::disk(1'500'000'000));
}

} // namespace
