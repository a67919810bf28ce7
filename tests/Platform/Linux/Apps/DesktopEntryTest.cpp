/*
 * Feeds desktop entry text to the parser and checks the values that come out. Text passes through
 * two layers: parse() splits groups and keys and undoes the string escapes, and execArguments()
 * then splits an Exec value by its own quoting rules. One shared sample carries the odd cases for
 * the first two tests, and the last test runs both layers in their proper order.
 */
#include "Platform/Linux/Apps/DesktopEntry.h"

#include <gtest/gtest.h>

namespace {

// This is a raw string, so each backslash is one byte of the file: C:\\dir\\sub really holds
// doubled backslashes and is read as C:\dir\sub. The tests depend on the order of the lines, as
// the first Name and the first [Desktop Entry] group are the ones that count.
const QByteArray sample = R"(# comment before any group
Stray=ignored
[Desktop Entry]
Type=Application
Name=Editor
Name[fr]=Éditeur
Name[fr_FR]=Éditeur de France
Name[sr@latin]=Urednik
Name[sr]=Уредник
Comment = spaced around the sign
Exec=editor --title="A \\s B" %F
Path=C:\\dir\\sub
Lines=one\ntwo\tthree\rfour\sfive
Unknown=keep \q as is
Keywords=text;edit\;write;;last;
Hidden=True
NoDisplay=true
Name=second Name is ignored
not a key line
=no key

[Desktop Action new]
Name=New window
Name[fr]=Nouvelle fenêtre

[Desktop Entry]
Name=a repeated group is ignored
Terminal=true
)";

} // namespace

TEST(DesktopEntryTest, ReadsGroupsKeysAndEscapes)
{
    const DesktopEntry entry = DesktopEntry::parse(sample);
    EXPECT_TRUE(entry.hasGroup("Desktop Entry"));
    EXPECT_TRUE(entry.hasGroup("Desktop Action new"));
    EXPECT_FALSE(entry.hasGroup("Other"));

    EXPECT_EQ(entry.value("Type"), "Application");
    EXPECT_EQ(entry.value("Name"), "Editor") << "the first of two same keys counts";
    EXPECT_EQ(entry.value("Comment"), "spaced around the sign");
    EXPECT_EQ(entry.value("Lines"), "one\ntwo\tthree\rfour five");
    EXPECT_EQ(entry.value("Path"), "C:\\dir\\sub");
    EXPECT_EQ(entry.value("Unknown"), "keep \\q as is");
    EXPECT_EQ(entry.value("Stray"), std::nullopt) << "lines before the first group belong to none";
    EXPECT_EQ(entry.value("Terminal"), std::nullopt) << "a repeated group adds nothing";
    EXPECT_EQ(entry.value("Name", "Desktop Action new"), "New window");
    EXPECT_EQ(entry.value("Missing"), std::nullopt);

    // An escaped semicolon stays inside its item, the two semicolons in a row give an empty item,
    // and the one at the end adds none.
    EXPECT_EQ(entry.list("Keywords"), (QStringList{"text", "edit;write", "", "last"}));
    EXPECT_TRUE(entry.list("Missing").isEmpty());
    EXPECT_TRUE(entry.boolean("NoDisplay"));
    EXPECT_FALSE(entry.boolean("Hidden")) << "only the literal true is true";
    EXPECT_FALSE(entry.boolean("Missing"));
}

TEST(DesktopEntryTest, LocalizedValuesFallBackFromTheMostPreciseLocale)
{
    const DesktopEntry entry = DesktopEntry::parse(sample);
    struct Row {
        const char* locale;
        const char* name;
    };
    // The encoding is dropped before matching. For sr_RS@latin the sample has no exact key, and
    // sr@latin is preferred to plain sr, so the modifier counts for more than falling back to the
    // language alone. A locale without a translation ends at the plain key.
    const Row rows[] = {
        {"fr_FR", "Éditeur de France"},
        {"fr_FR.UTF-8", "Éditeur de France"},
        {"fr_CA", "Éditeur"},
        {"fr", "Éditeur"},
        {"sr_RS@latin", "Urednik"},
        {"sr_RS", "Уредник"},
        {"de_DE", "Editor"},
        {"", "Editor"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.locale);
        EXPECT_EQ(entry.localizedValue("Name", row.locale), QString::fromUtf8(row.name));
    }
    EXPECT_EQ(entry.localizedValue("Name", "fr_FR", "Desktop Action new"), "Nouvelle fenêtre");
    EXPECT_EQ(entry.localizedValue("Missing", "fr_FR"), std::nullopt);
}

TEST(DesktopEntryTest, ExecArgumentsHonourQuotesAndTheirEscapes)
{
    struct Row {
        const char* exec;
        QStringList args;
    };
    // Outside quotes, runs of spaces separate arguments. Quotes may start in the middle of an
    // argument, so --x="a b" stays one, and an empty pair of quotes is an argument too. Inside
    // quotes a backslash frees a quote, dollar, backtick or backslash; before another character,
    // as in \n, it is kept.
    const Row rows[] = {
        {"editor %F", {"editor", "%F"}},
        {"  spaced   out  ", {"spaced", "out"}},
        {R"("/opt/my app/run" --name "two words")", {"/opt/my app/run", "--name", "two words"}},
        {R"(sh -c "echo \"hi\" \$HOME \`x\` \\ \n")", {"sh", "-c", R"(echo "hi" $HOME `x` \ \n)"}},
        {R"(prog "" last)", {"prog", "", "last"}},
        {R"(prog --x="a b")", {"prog", "--x=a b"}},
        {"", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.exec);
        EXPECT_EQ(DesktopEntry::execArguments(row.exec), row.args);
    }
}

TEST(DesktopEntryTest, ExecGoesThroughStringEscapesFirst)
{
    // In the file a backslash inside quotes is written twice: once for the string, once for Exec.
    const DesktopEntry entry = DesktopEntry::parse("[Desktop Entry]\nExec=run \"a\\\\\\\\b\" \"c\\\\\"d\"\n");
    EXPECT_EQ(DesktopEntry::execArguments(*entry.value("Exec")), (QStringList{"run", "a\\b", "c\"d"}));
}
