/*
 * Calls the settings page's text and list functions directly, with no settings widget built, and
 * compares their answers with exact French strings and index lists. The two searches return
 * positions in a list rather than items, so each expected number depends on the order of the list
 * passed or built in. Where a function picks between several answers, a table sets the inputs
 * beside the expected result and a loop walks it, with a trace naming the failing case.
 */
#include "Views/Settings/AboutTab.h"
#include "Views/Settings/AppSearch.h"
#include "Views/Settings/HelpQuestions.h"
#include "Views/Settings/ProtectedAppsCard.h"

#include "Design/FlowLayout.h"
#include "Design/Theme.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

// Lets a braced list stand inside EXPECT_EQ: the preprocessor splits macro arguments at commas
// inside bare braces, but not inside the parentheses of this call. `ints({})` gives an empty
// vector.
std::vector<int> ints(std::initializer_list<int> list)
{
    return list;
}

TEST(HelpQuestionsTest, TheSearchTrimsSpacesFoldsCaseAndKeepsAccents)
{
    struct Case {
        QString query;
        std::vector<int> kept;
    };
    // The numbers are positions in HelpQuestions::all(). A no-break space and a tab are trimmed
    // but a line break is not, so "\ncorbeille" finds nothing. Case is folded and accents count:
    // "MÉMOIRE" finds question 1, "memoire" none.
    const Case cases[] = {
        {QString(), ints({0, 1, 2, 3, 4, 5, 6})},
        {QStringLiteral("\u00A0corbeille\t"), ints({4, 5})},
        {QStringLiteral("CORBEILLE"), ints({4, 5})},
        {QStringLiteral("\ncorbeille"), ints({})},
        {QStringLiteral("memoire"), ints({})},
        {QStringLiteral("MÉMOIRE"), ints({1})},
        {QStringLiteral("   "), ints({0, 1, 2, 3, 4, 5, 6})},
        {QStringLiteral("xyzzy"), ints({})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query.toStdString());
        EXPECT_EQ(HelpQuestions::filtered(c.query), c.kept);
    }
    EXPECT_EQ(HelpQuestions::all().size(), 7u);
    EXPECT_EQ(HelpQuestions::all()[0].q, QStringLiteral("Sorvel peut-il abîmer mon ordinateur ?"));
}

TEST(HelpQuestionsTest, OneRowUnfoldsByHandAndEveryRowWhileTheFieldHoldsText)
{
    // The arguments are the row, the row opened by hand and the field's text. The text counts
    // untrimmed here: two spaces unfold row 3, although the search takes blanks as an empty query.
    EXPECT_TRUE(HelpQuestions::isOpen(0, 0, QString()));
    EXPECT_FALSE(HelpQuestions::isOpen(1, 0, QString()));
    EXPECT_TRUE(HelpQuestions::isOpen(3, std::nullopt, QStringLiteral("  ")));
    // Here the open row comes first and the clicked one second, the reverse of isOpen. Clicking
    // the open row folds it, and clicking another replaces it.
    EXPECT_EQ(HelpQuestions::toggled(0, 0), std::nullopt);
    EXPECT_EQ(HelpQuestions::toggled(0, 2), 2);
    EXPECT_EQ(HelpQuestions::toggled(std::nullopt, 5), 5);
}

TEST(AppSearchTest, OffersTheUnprotectedAppsAndKeepsHiddenTicks)
{
    const std::vector<InstalledApps::Entry> installed{
        {QStringLiteral("org.a.mail"), QStringLiteral("Mail"), QStringLiteral("/apps/mail.desktop")},
        {QStringLiteral("org.a.music"), QStringLiteral("Musique"), QStringLiteral("/apps/music.desktop")},
        {QStringLiteral("org.a.notes"), QStringLiteral("Notes"), QStringLiteral("/apps/notes.desktop")},
    };
    // Mail is protected already and drops out, so the positions below count in the shortened list:
    // Musique is 0 and Notes is 1.
    const auto apps = AppSearch::addable(installed, {{QStringLiteral("org.a.mail"), QStringLiteral("Mail"), {}}});
    ASSERT_EQ(apps.size(), 2u);
    EXPECT_EQ(AppSearch::filtered(apps, QStringLiteral(" \tnot ")), ints({1}));
    EXPECT_EQ(AppSearch::filtered(apps, QStringLiteral("MUS")), ints({0}));
    EXPECT_EQ(AppSearch::filtered(apps, QStringLiteral("   ")), ints({0, 1}));
    EXPECT_EQ(AppSearch::filtered(apps, QStringLiteral("\nNotes")), ints({}));
    EXPECT_EQ(AppSearch::filtered(apps, QStringLiteral("zzz")), ints({}));

    // The ticks come as Notes then Musique, but the result follows the order of `apps`, with
    // Musique first and its path filled in.
    const auto chosen = AppSearch::chosen(apps, {QStringLiteral("org.a.notes"), QStringLiteral("org.a.music")});
    ASSERT_EQ(chosen.size(), 2u);
    EXPECT_EQ(chosen[0], (ProtectedApp{QStringLiteral("org.a.music"), QStringLiteral("Musique"),
                                       QStringLiteral("/apps/music.desktop")}));
    EXPECT_EQ(AppSearch::toastText(chosen), QStringLiteral("2 apps protégées"));
    EXPECT_EQ(AppSearch::toastText({chosen[0]}), QStringLiteral("Musique est protégée"));
    EXPECT_EQ(AppSearch::buttonLabel(0), QStringLiteral("Ajouter"));
    EXPECT_EQ(AppSearch::buttonLabel(3), QStringLiteral("Ajouter (3)"));
}

TEST(ProtectedAppsCardTest, TheToastsAndTheRowBreaksFollowTheNames)
{
    EXPECT_EQ(ProtectedAppsCard::removedText(QStringLiteral("Mail")), QStringLiteral("Mail n'est plus protégée"));
    EXPECT_EQ(ProtectedAppsCard::restoredText(QStringLiteral("Mail")), QStringLiteral("Mail est de nouveau protégée"));
    EXPECT_EQ(ProtectedAppsCard::chipWidth(QStringLiteral("Mail")), Theme::textWidth(QStringLiteral("Mail"), 15, QFont::Normal) + 86);
    EXPECT_EQ(ProtectedAppsCard::addWidth(), Theme::textWidth(QStringLiteral("Ajouter"), 15, QFont::Medium) + 57);
    // A long name starts a row of its own rather than overflow the one before.
    const std::vector<QString> names{QStringLiteral("Mail"), QStringLiteral("Un nom d'app vraiment très très long")};
    // The two widths and the gap of 8 exceed 300, so the second name opens row 1.
    const auto rows = FlowLayout::rows(names, 300, 8, [](const QString& n) { return ProtectedAppsCard::chipWidth(n); });
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].front(), names[1]);
}

TEST(AboutTabTest, TheUpdateStatusTakesTheFirstRuleThatApplies)
{
    const QLocale french(QLocale::French, QLocale::France);
    // Made in local time, so the expected 09:30 does not depend on the machine's time zone.
    const QDateTime checked(QDate(2024, 6, 4), QTime(9, 30), Qt::LocalTime);
    using Kind = Updater::Status::Kind;
    struct Case {
        bool controller;
        Updater::Status status;
        std::optional<QDateTime> last;
        QString line;
    };
    // The order of precedence shows in the pairs: without a controller even an available version
    // is not announced, and a known state wins over the date of the last check. The date is used
    // when the state is unknown, and the general sentence when there is no date either.
    const Case cases[] = {
        {false, {Kind::available, QStringLiteral("2.1")}, checked,
         QStringLiteral("Mises à jour coupées dans la version de développement.")},
        {true, {Kind::available, QStringLiteral("2.1")}, checked, QStringLiteral("Sorvel 2.1 est disponible.")},
        {true, {Kind::upToDate, {}}, checked, QStringLiteral("Vous avez la dernière version.")},
        {true, {Kind::unknown, {}}, std::nullopt, QStringLiteral("Sorvel vérifie les mises à jour une fois par jour.")},
        {true, {Kind::unknown, {}}, checked, QStringLiteral("Dernière vérification : 4 juin 2024 09:30")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        EXPECT_EQ(AboutTab::updateStatus(c.controller, c.status, c.last, french), c.line);
    }
    EXPECT_EQ(AboutTab::versionLine(std::nullopt, std::nullopt), QStringLiteral("Version ? (?)"));
    EXPECT_EQ(AboutTab::versionLine(QStringLiteral("0.1"), QStringLiteral("57")), QStringLiteral("Version 0.1 (57)"));
}

} // namespace
