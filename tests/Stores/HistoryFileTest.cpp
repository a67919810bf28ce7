/*
 * Fixes the journal's JSON form to the byte and shows what the reader saves from a damaged file.
 * HistoryFile::encode() gives the bytes, or nothing when an entry cannot be written; decode()
 * gives the entries it could read and an intact flag that falls as soon as something was lost or
 * malformed. Damage stays local: a bad undo costs the undo, a bad entry costs itself, and a list
 * the parser refuses is read entry by entry. sampleEntry() and sampleJson() describe the same
 * entry and must be changed together.
 */
#include "TestPaths.h"
#include "Stores/HistoryFile.h"

#include <QFile>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

using Undo = HistoryEntry::Undo;
using StartupItem = HistoryEntry::StartupItem;

// The check does not stop the test: a file that cannot be opened is reported by name, and the
// caller goes on with empty bytes.
QByteArray fixture(const char* name)
{
    QFile file(QStringLiteral(SORVEL_FIXTURES "/history/") + QLatin1String(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

// Dates in the journal are seconds since the start of 2001 in UTC. The cast cuts anything below a
// millisecond; the fractions used here, .25 and .125, are exact in a double and give 250 and 125
// ms.
QDateTime sinceReference(double seconds)
{
    return QDateTime(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc()).addMSecs(qint64(seconds * 1000));
}

// Fields not set here keep their defaults, which sampleJson() spells out as undone false and zeros
// for diskFreed and startupRemoved.
HistoryEntry sampleEntry(std::optional<Undo> undo)
{
    HistoryEntry e;
    // Given in lower case on purpose: the expected JSON has it in upper case, so the writer must
    // convert it.
    e.id = QUuid::fromString(QStringLiteral("0b6e3f9a-52c1-4d8e-9f20-7a1c3b5d9e01"));
    e.date = sinceReference(794131200.25);
    e.kind = HistoryEntry::Kind::lighten;
    e.title = QStringLiteral("Safari quitté");
    e.detail = QStringLiteral("1,2\u00a0Go libérés");
    e.undo = std::move(undo);
    e.memoryFreed = 1288490188;
    return e;
}

QByteArray sampleJson(const QByteArray& undo)
{
    // The order of the keys is part of what is compared. Without an undo its key is left out
    // altogether, not written as null. The no-break space is spliced in because a raw string takes
    // no escapes.
    return R"([{"id":"0B6E3F9A-52C1-4D8E-9F20-7A1C3B5D9E01","date":794131200.25,"kind":"lighten",)"
           R"("title":"Safari quitté","detail":"1,2)"
           + QStringLiteral("\u00a0").toUtf8() + R"(Go libérés",)" + (undo.isEmpty() ? "" : "\"undo\":" + undo + ",")
           + R"("undone":false,"memoryFreed":1288490188,"diskFreed":0,"startupRemoved":0}])";
}

struct UndoRow {
    const char* name;
    Undo undo;
    // The value expected under "undo": an object with one key, the name of the case. Named values
    // keep their names and an unnamed one goes under "_0", so a brightness of 0.75 gives
    // {"restoreBrightness":{"_0":0.75}}. A case without values gives an empty object, and a
    // missing bundle identifier is left out.
    QByteArray json;
};

// Every undo case, written exactly as the other versions of the app write and read it.
const UndoRow undoRows[] = {
    {"reopenApp", {Undo::ReopenApp{"/Applications/Safari.app"}},
     R"({"reopenApp":{"path":"/Applications/Safari.app"}})"},
    {"restoreFiles",
     {Undo::RestoreFiles{{{"/Users/a/x.log", "/Users/a/.Trash/x.log"}, {"/b \"c\"", "/t/b \"c\""}}}},
     R"({"restoreFiles":{"_0":[{"original":"/Users/a/x.log","trashed":"/Users/a/.Trash/x.log"},)"
     R"({"original":"/b \"c\"","trashed":"/t/b \"c\""}]}})"},
    {"restoreFiles empty", {Undo::RestoreFiles{}}, R"({"restoreFiles":{"_0":[]}})"},
    {"reenableStartup",
     {Undo::ReenableStartup{{StartupItem{StartupItem::Agents{{"com.a.helper", "com.a.updater"}}},
                             StartupItem{StartupItem::LoginItem{{"Notes", "/Applications/Notes.app", true}}},
                             StartupItem{StartupItem::Sorvel{}}}}},
     R"({"reenableStartup":{"_0":[{"agents":{"_0":["com.a.helper","com.a.updater"]}},)"
     R"({"loginItem":{"_0":{"name":"Notes","path":"/Applications/Notes.app","hidden":true}}},{"sorvel":{}}]}})"},
    {"resumeTask", {Undo::ResumeTask{"photoanalysisd"}}, R"({"resumeTask":{"name":"photoanalysisd"}})"},
    {"restoreBrightness", {Undo::RestoreBrightness{0.75}}, R"({"restoreBrightness":{"_0":0.75}})"},
    {"disableLowPowerMode", {Undo::DisableLowPowerMode{}}, R"({"disableLowPowerMode":{}})"},
    {"reopenTabs", {Undo::ReopenTabs{"com.google.Chrome", {"https://a.org/?q=1&r=2", "https://b.org/é"}}},
     R"({"reopenTabs":{"bundleID":"com.google.Chrome","urls":["https://a.org/?q=1&r=2","https://b.org/é"]}})"},
    {"restoreSpeed", {Undo::RestoreSpeed{4242, QStringLiteral("com.apple.dt.Xcode")}},
     R"({"restoreSpeed":{"pid":4242,"bundleID":"com.apple.dt.Xcode"}})"},
    {"restoreSpeed without bundle", {Undo::RestoreSpeed{-1, std::nullopt}}, R"({"restoreSpeed":{"pid":-1}})"},
};

TEST(HistoryFile, WritesEveryUndoCaseExactlyAndReadsItBack)
{
    for (const UndoRow& row : undoRows) {
        SCOPED_TRACE(row.name);
        const std::vector<HistoryEntry> entries{sampleEntry(row.undo)};
        const auto encoded = HistoryFile::encode(entries);
        ASSERT_TRUE(encoded.has_value());
        // Compared as text rather than bytes so that a failure prints something readable.
        EXPECT_EQ(QString::fromUtf8(*encoded), QString::fromUtf8(sampleJson(row.json)));

        const HistoryFile::Decoded decoded = HistoryFile::decode(*encoded);
        EXPECT_TRUE(decoded.intact);
        EXPECT_EQ(decoded.entries, entries);
    }
}

TEST(HistoryFile, LeavesOutEmptyOptionalsAndPlacesTheTagAfterUndone)
{
    HistoryEntry e = sampleEntry(std::nullopt);
    EXPECT_EQ(HistoryFile::encode({e}), sampleJson({}));

    e.undone = true;
    e.tag = QStringLiteral("Rétabli à votre retour");
    const QByteArray text = *HistoryFile::encode({e});
    // Three neighbouring keys in one search string prove the place of the tag, not just its
    // presence.
    EXPECT_TRUE(text.contains(R"("undone":true,"tag":"Rétabli à votre retour","memoryFreed")")) << text.constData();
}

TEST(HistoryFile, KeepsIdentifiersUpperCaseAndFiguresWhole)
{
    HistoryEntry e = sampleEntry(std::nullopt);
    // This is 2 to the power 53, plus 1. A figure passed through a double would come back as
    // 9007199254740992, so both writer and reader must keep it as an integer.
    e.memoryFreed = 9'007'199'254'740'993; // beyond a double's exact integers
    e.diskFreed = -5;
    const QByteArray text = *HistoryFile::encode({e});
    EXPECT_TRUE(text.contains("\"memoryFreed\":9007199254740993,")) << text.constData();
    EXPECT_EQ(HistoryFile::decode(text).entries.at(0).memoryFreed, 9'007'199'254'740'993);
    EXPECT_TRUE(text.contains("0B6E3F9A-52C1-4D8E-9F20-7A1C3B5D9E01"));
}

TEST(HistoryFile, RefusesABrightnessThatIsNotANumber)
{
    // JSON has no way to write NaN. One such value makes encode() return nothing at all, instead
    // of a list with a hole in it.
    EXPECT_FALSE(HistoryFile::encode({sampleEntry(Undo{Undo::RestoreBrightness{std::nan("")}})}).has_value());
}

// The sample journal: every case, French texts, escapes. Read and written again, it comes out identical.
TEST(HistoryFile, SampleJournalRoundTripsByteForByte)
{
    const QByteArray sample = fixture("history.json");
    const HistoryFile::Decoded decoded = HistoryFile::decode(sample);
    // Stops here if something is wrong, because the lines below index entries up to 10.
    ASSERT_TRUE(decoded.intact);
    ASSERT_EQ(decoded.entries.size(), 11u);

    const HistoryEntry& startup = decoded.entries[2];
    EXPECT_EQ(startup.kind, HistoryEntry::Kind::startup);
    EXPECT_EQ(startup.date, sinceReference(794124000.125));
    EXPECT_EQ(startup.startupRemoved, 3);
    ASSERT_TRUE(startup.undo.has_value());
    // std::get throws when the undo holds another case, so a wrong type fails the test here. The
    // reference points into decoded and lives as long as it does.
    const auto& items = std::get<Undo::ReenableStartup>(startup.undo->value).items;
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(std::get<StartupItem::LoginItem>(items[1].value).info,
              (LoginItemInfo{"Notes rapides", "/Applications/Notes rapides.app", true}));

    EXPECT_TRUE(decoded.entries[3].undone);
    EXPECT_EQ(decoded.entries[9].tag, QStringLiteral("Rétabli à votre retour"));
    // A tag can stand without an undo; the two are read independently.
    EXPECT_FALSE(decoded.entries[9].undo.has_value());
    EXPECT_EQ(decoded.entries[10].kind, HistoryEntry::Kind::alert);
    EXPECT_EQ(decoded.entries[10].detail, QStringLiteral("Charge élevée\ndepuis 2\u00a0min"));

    EXPECT_EQ(HistoryFile::encode(decoded.entries), sample);
}

// Another writer may escape slashes, order keys otherwise, write nulls, lower-case identifiers and
// spaces; the reader takes all of it.
TEST(HistoryFile, ReadsWhatAnotherWriterLaysOutDifferently)
{
    const HistoryFile::Decoded other = HistoryFile::decode(fixture("other-writer.json"));
    const HistoryFile::Decoded sample = HistoryFile::decode(fixture("history.json"));
    ASSERT_TRUE(other.intact);
    ASSERT_EQ(other.entries.size(), 3u);
    // The three entries hold the same content as entries 0, 8 and 10 of the sample, so a
    // difference in layout must leave no trace after reading.
    EXPECT_EQ(other.entries[0], sample.entries[0]);
    EXPECT_EQ(other.entries[1], sample.entries[8]);
    EXPECT_EQ(other.entries[2], sample.entries[10]);
}

// Shared by two tables that fill it differently: in brokenEntries the text is a whole element of
// the list, in brokenUndos only the value of the "undo" key.
struct BrokenRow {
    const char* name;
    const char* entry;
};

// Placed after the broken text in both tests, so it is found only if the reader carries on past
// the damage.
const char* const goodEntry =
    R"({"id":"94F7C283-EB5A-4617-E8B9-03A5C4E6C79A","date":794098800,"kind":"lighten","title":"Gardé",)"
    R"("detail":"d","undone":false,"memoryFreed":1,"diskFreed":2,"startupRemoved":3})";

// Entries no version could read: they are left out, the others stay.
const BrokenRow brokenEntries[] = {
    {"missing title", R"({"id":"0B6E3F9A-52C1-4D8E-9F20-7A1C3B5D9E01","date":1,"kind":"alert","detail":"",)"
                      R"("undone":false,"memoryFreed":0,"diskFreed":0,"startupRemoved":0})"},
    {"unknown kind", R"({"id":"0B6E3F9A-52C1-4D8E-9F20-7A1C3B5D9E01","date":1,"kind":"tidy","title":"","detail":"",)"
                     R"("undone":false,"memoryFreed":0,"diskFreed":0,"startupRemoved":0})"},
    {"braced id", R"({"id":"{0B6E3F9A-52C1-4D8E-9F20-7A1C3B5D9E01}","date":1,"kind":"alert","title":"","detail":"",)"
                  R"("undone":false,"memoryFreed":0,"diskFreed":0,"startupRemoved":0})"},
    {"date as text", R"({"id":"0B6E3F9A-52C1-4D8E-9F20-7A1C3B5D9E01","date":"1","kind":"alert","title":"","detail":"",)"
                     R"("undone":false,"memoryFreed":0,"diskFreed":0,"startupRemoved":0})"},
    {"fractional bytes", R"({"id":"0B6E3F9A-52C1-4D8E-9F20-7A1C3B5D9E01","date":1,"kind":"alert","title":"",)"
                         R"("detail":"","undone":false,"memoryFreed":1.5,"diskFreed":0,"startupRemoved":0})"},
    {"undone as number", R"({"id":"0B6E3F9A-52C1-4D8E-9F20-7A1C3B5D9E01","date":1,"kind":"alert","title":"",)"
                         R"("detail":"","undone":0,"memoryFreed":0,"diskFreed":0,"startupRemoved":0})"},
    {"not an object", R"("entry")"},
};

TEST(HistoryFile, LeavesOutOnlyTheEntriesItCannotRead)
{
    for (const BrokenRow& row : brokenEntries) {
        SCOPED_TRACE(row.name);
        const QByteArray file = QByteArray("[") + row.entry + "," + goodEntry + "]";
        const HistoryFile::Decoded decoded = HistoryFile::decode(file);
        // One entry read well does not make the file intact; the flag tells the caller that
        // something was left out.
        EXPECT_FALSE(decoded.intact);
        ASSERT_EQ(decoded.entries.size(), 1u);
        EXPECT_EQ(decoded.entries[0].title, QStringLiteral("Gardé"));
        EXPECT_EQ(decoded.entries[0].startupRemoved, 3);
    }
}

// An undo this version cannot read: the entry stays, without the undo, and when that undo was still
// pending the entry says it can no longer be undone.
const BrokenRow brokenUndos[] = {
    {"two case keys", R"({"reopenApp":{"path":"/A.app"},"resumeTask":{"name":"x"}})"},
    {"unknown case", R"({"rebootMac":{}})"},
    {"payload not an object", R"({"disableLowPowerMode":true})"},
    {"missing payload key", R"({"reopenApp":{}})"},
    {"pid beyond 32 bits", R"({"restoreSpeed":{"pid":4294967296}})"},
    {"unknown startup item", R"({"reenableStartup":{"_0":[{"sorvel":{}},{"daemon":{"_0":"x"}}]}})"},
    {"login item without hidden", R"({"reenableStartup":{"_0":[{"loginItem":{"_0":{"name":"a","path":"b"}}}]}})"},
};

TEST(HistoryFile, KeepsAnEntryWhoseUndoItCannotRead)
{
    // A value is refused rather than bent to fit: the pid 4294967296 would wrap to 0 in 32 bits. A
    // startup list with one known and one unknown item loses the whole undo, not just the unknown
    // item.
    for (const BrokenRow& row : brokenUndos) {
        SCOPED_TRACE(row.name);
        // Both states are needed: with undone false the entry gets the tag for an unreadable undo,
        // with undone true nothing was pending and it gets none.
        for (const bool undone : {false, true}) {
            const QByteArray file =
                QByteArray(R"([{"id":"0B6E3F9A-52C1-4D8E-9F20-7A1C3B5D9E01","date":1,"kind":"lighten",)")
                + R"("title":"t","detail":"d","undo":)" + row.entry + R"(,"undone":)" + (undone ? "true" : "false")
                + R"(,"memoryFreed":7,"diskFreed":0,"startupRemoved":0},)" + goodEntry + "]";
            const HistoryFile::Decoded decoded = HistoryFile::decode(file);
            EXPECT_FALSE(decoded.intact);
            ASSERT_EQ(decoded.entries.size(), 2u);
            EXPECT_FALSE(decoded.entries[0].undo.has_value());
            // The figure 7 shows that the fields around the bad undo were still read.
            EXPECT_EQ(decoded.entries[0].memoryFreed, 7);
            EXPECT_EQ(decoded.entries[0].tag,
                      undone ? std::nullopt : std::optional(HistoryFile::unreadableUndoTag));
        }
    }
}

TEST(HistoryFile, ReadsNothingFromAFileThatIsNotAList)
{
    // Covers no bytes, broken text, valid JSON of another type, and a cut-off list whose elements
    // are not entries; reading entry by entry must find nothing in the last one either.
    for (const char* text : {"", "{", R"({"id":"x"})", "null", "[1,2"}) {
        SCOPED_TRACE(text);
        const HistoryFile::Decoded decoded = HistoryFile::decode(text);
        EXPECT_FALSE(decoded.intact);
        EXPECT_TRUE(decoded.entries.empty());
    }
    // An empty list is a sound journal without entries, which the flag keeps apart from a file
    // that could not be read.
    const HistoryFile::Decoded empty = HistoryFile::decode("[]");
    EXPECT_TRUE(empty.intact);
    EXPECT_TRUE(empty.entries.empty());
}

// When the parser refuses the file as a whole, each entry is read on its own: the split at the list's
// commas must not be fooled by commas, brackets and escaped quotes inside the texts.
TEST(HistoryFile, ARefusedTokenCostsOnlyItsEntry)
{
    HistoryEntry tricky = sampleEntry(std::nullopt);
    // Holds what a naive split would take for the end of an entry or of the list: a quote followed
    // by a bracket and a comma, braces, and a backslash.
    tricky.title = QStringLiteral(R"(fin "]," et {début}, \ « ok »)");
    HistoryEntry plain = sampleEntry(Undo{Undo::ResumeTask{"Spotlight"}});
    // Its own identifier, since sampleEntry() gives the same one each time.
    plain.id = QUuid::createUuid();
    const QByteArray good = *HistoryFile::encode({tricky, plain});
    // The position of the comma between the two entries: the search finds the closing brace and
    // the 1 steps over it. The tricky title has a space after its "},", so it does not match. Text
    // inserted here with a leading comma becomes a third element in the middle.
    const qsizetype between = good.indexOf("},{") + 1;
    const struct {
        const char* what;
        QByteArray text;
        // How many entries must survive. Cutting three bytes takes the end of the second entry as
        // well as the bracket, so one is left; the other rows keep both.
        int read;
    } rows[] = {
        {"a number out of range", good.left(between) + R"(,{"memoryFreed":1e999})" + good.mid(between), 2},
        {"a bare word", good.left(between) + ",{nope}" + good.mid(between), 2},
        {"a file cut off", good.chopped(3), 1},
        {"a trailing comma", good.chopped(1) + ",]", 2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const HistoryFile::Decoded decoded = HistoryFile::decode(row.text);
        EXPECT_FALSE(decoded.intact);
        ASSERT_EQ(int(decoded.entries.size()), row.read);
        // Equality of the whole entry shows that the split neither cut nor altered the title.
        EXPECT_EQ(decoded.entries[0], tricky);
        if (row.read == 2) {
            EXPECT_EQ(decoded.entries[1], plain);
        }
    }
}

} // namespace
