/*
 * Checks the text that BrowserTabs sends to the browsers and how it reads their answers. The
 * script builders and the parsers are static and are compared with literals, with no browser
 * running. The last test drives a BrowserTabs object over FakeScripting, whose answer function
 * stands for the script's output and whose scripts() shows what was run. The listing script and
 * parseLine share one line format, so a change to either has to be matched in the other.
 */
#include "FakeScripting.h"
#include "System/BrowserTabs.h"

#include <gtest/gtest.h>

namespace {

using Tab = BrowserTabs::Tab;

TEST(BrowserTabsTest, ScriptsAreTheWireFormatByteForByte)
{
    // Windows and tabs are counted from 1 by the script itself, and ti = ai writes the true or
    // false that parseLine reads as the third field. The title goes last because it may itself
    // contain the tab character that separates the fields.
    EXPECT_EQ(BrowserTabs::listingScript("com.google.Chrome", BrowserTabs::Kind::chromium),
              "set T to character id 9\n"
              "set L to character id 10\n"
              "set out to \"\"\n"
              "tell application id \"com.google.Chrome\"\n"
              "    set wi to 0\n"
              "    repeat with w in windows\n"
              "        set wi to wi + 1\n"
              "        set ai to active tab index of w\n"
              "        set ti to 0\n"
              "        repeat with t in tabs of w\n"
              "            set ti to ti + 1\n"
              "            set out to out & wi & T & ti & T & (ti = ai) & T & (URL of t as text) & T & (title of t as text) & L\n"
              "        end repeat\n"
              "    end repeat\n"
              "end tell\n"
              "return out");
    // Safari's wi grows inside the try, after the current tab has been read: a window where that
    // read fails is skipped and takes no number. The title is read as name of t here, not title of
    // t.
    EXPECT_EQ(BrowserTabs::listingScript("com.apple.Safari", BrowserTabs::Kind::safari),
              "set T to character id 9\n"
              "set L to character id 10\n"
              "set out to \"\"\n"
              "tell application id \"com.apple.Safari\"\n"
              "    set wi to 0\n"
              "    repeat with w in windows\n"
              "        try\n"
              "            set ci to index of current tab of w\n"
              "            set wi to wi + 1\n"
              "            set ti to 0\n"
              "            repeat with t in tabs of w\n"
              "                set ti to ti + 1\n"
              "                set out to out & wi & T & ti & T & (ti = ci) & T & (URL of t as text) & T & (name of t as text) & L\n"
              "            end repeat\n"
              "        end try\n"
              "    end repeat\n"
              "end tell\n"
              "return out");
    // Tabs are visited from the last to the first, so closing one does not shift those still to
    // come. With four tabs and the second one current, the visits are 4, 3, 2 (kept as current)
    // and 1, and ai stays right until its turn has passed.
    EXPECT_EQ(BrowserTabs::closingScript("com.apple.Safari", BrowserTabs::Kind::safari, {"https://a.fr/", "https://b.fr/"}),
              "set targets to {\"https://a.fr/\", \"https://b.fr/\"}\n"
              "set closed to 0\n"
              "tell application id \"com.apple.Safari\"\n"
              "    repeat with w in windows\n"
              "        try\n"
              "            set ai to index of current tab of w\n"
              "            repeat with ti from (count of tabs of w) to 1 by -1\n"
              "                if ti is not ai then\n"
              "                    set u to (URL of tab ti of w) as text\n"
              "                    if targets contains u then\n"
              "                        close tab ti of w\n"
              "                        set closed to closed + 1\n"
              "                    end if\n"
              "                end if\n"
              "            end repeat\n"
              "        end try\n"
              "    end repeat\n"
              "end tell\n"
              "return closed");
    // The new tab is asked of the front window, so a window has to be made first when the browser
    // has none.
    EXPECT_EQ(BrowserTabs::memorySaverScript("com.brave.Browser"),
              "tell application id \"com.brave.Browser\"\n"
              "    activate\n"
              "    if (count of windows) is 0 then make new window\n"
              "    tell front window to make new tab with properties {URL:\"chrome://settings/performance\"}\n"
              "end tell");
}

TEST(BrowserTabsTest, TargetsAreEscapedBackslashFirst)
{
    // In the second target a backslash is followed by a quote. Doubling the backslash first gives
    // three backslashes and the quote; quotes first would give four backslashes and a bare quote,
    // which ends the AppleScript string early.
    EXPECT_EQ(BrowserTabs::targetList({"https://a.fr/?q=\"x\"", "https://b.fr/\\\""}),
              "{\"https://a.fr/?q=\\\"x\\\"\", \"https://b.fr/\\\\\\\"\"}");
    EXPECT_EQ(BrowserTabs::targetList({}), "{}");
}

TEST(BrowserTabsTest, ListingLinesParseOrAreSkipped)
{
    const struct {
        // The first four tabs split the line and the rest is the title, further tabs included.
        // With no fourth tab the URL serves as title, while an empty title after a fourth tab
        // stays empty. Only the exact text "true" marks the current tab. A number may carry a
        // sign, but a leading blank, a lone sign or a value too large for the type drops the line.
        QString line;
        std::optional<Tab> tab;
    } rows[] = {
        {"2\t5\ttrue\thttps://a.fr/\tTitre\tavec tab", Tab{2, 5, true, "https://a.fr/", "Titre\tavec tab"}},
        {"1\t1\tfalse\thttps://a.fr/", Tab{1, 1, false, "https://a.fr/", "https://a.fr/"}},
        {"1\t2\tTrue\tu\tt", Tab{1, 2, false, "u", "t"}},
        {"1\t2\t1\tu\t", Tab{1, 2, false, "u", ""}},
        {"+3\t-4\ttrue\tu\tt", Tab{3, -4, true, "u", "t"}},
        {"1\t2\ttrue", std::nullopt},
        {"x\t2\ttrue\tu\tt", std::nullopt},
        {" 1\t2\ttrue\tu\tt", std::nullopt},
        {"+\t2\ttrue\tu\tt", std::nullopt},
        {"99999999999999999999\t2\ttrue\tu\tt", std::nullopt},
    };
    for (const auto& row : rows)
        EXPECT_EQ(BrowserTabs::parseLine(row.line), row.tab) << row.line.toStdString();
    // The blank line and "bad" are dropped without stopping the parse, so the good line after them
    // still counts.
    EXPECT_EQ(BrowserTabs::parseListing("1\t1\ttrue\tu\tt\n\nbad\n1\t2\tfalse\tv\tw\n").size(), 2u);
}

TEST(BrowserTabsTest, UnsupportedBrowsersRunNothing)
{
    FakeScripting scripting;
    scripting.answer = [](const QString&) { return QStringLiteral("3\n"); };
    BrowserTabs tabs(scripting);
    EXPECT_FALSE(tabs.list("org.mozilla.firefox"));
    EXPECT_FALSE(tabs.close("org.mozilla.firefox", {"https://a.fr/"}));
    // An empty target list ends the call before a script is run, even for a supported browser.
    EXPECT_FALSE(tabs.close("com.google.Chrome", {}));
    EXPECT_FALSE(tabs.openMemorySaver("com.apple.Safari"));
    // This has to come before the two accepted calls below, which do run scripts.
    EXPECT_TRUE(scripting.scripts().isEmpty());
    EXPECT_EQ(tabs.close("com.google.Chrome", {"https://a.fr/"}), 3);
    EXPECT_TRUE(tabs.openMemorySaver("com.google.Chrome"));
    // The script runs this time, but an answer that is not a number makes the close fail.
    scripting.answer = [](const QString&) { return QStringLiteral("trois"); };
    EXPECT_FALSE(tabs.close("com.google.Chrome", {"https://a.fr/"}));
}

} // namespace
