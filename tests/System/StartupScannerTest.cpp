/*
 * Checks which launch agent records are listed and which app each belongs to, how a login item is
 * read from JSON and written back, and what switching the program's own login item answers. Each
 * test walks a table of rows, and those that need the system build a new FakeStartupItems per row,
 * so no state carries over through it. The one state shared between rows is the list of captured
 * log lines, which has to be emptied before the call and filled only while the test's message
 * handler is installed.
 */
#include "FakeStartupItems.h"
#include "System/LoginItem.h"
#include "System/StartupScanner.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

using Record = StartupItems::AgentRecord;

TEST(StartupScannerTest, ListsTheAgentsThatStartAtLoginWithTheirApp)
{
    // std::nullopt leaves a flag unset, which is distinct from false. The last parameter marks a
    // keep-alive given as conditions: org.b has both flags unset and is still listed, with
    // keepAlive true.
    const auto record = [](const char* label, std::optional<bool> runAtLoad, std::optional<bool> keepAlive,
                           bool conditions = false) {
        Record r;
        r.label = label;
        r.file = QStringLiteral("/agents/%1.plist").arg(label);
        r.runAtLoad = runAtLoad;
        r.keepAlive = keepAlive;
        r.keepAliveConditions = conditions;
        return r;
    };
    const struct {
        const char* what;
        Record record;
        bool listed;
        bool keepAlive;
        std::optional<QString> appPath;
        bool missing;
    } rows[] = {
        {"run at load, no keep-alive", record("org.a", true, std::nullopt), true, false, std::nullopt, false},
        {"keep-alive as conditions", record("org.b", std::nullopt, std::nullopt, true), true, true, std::nullopt, false},
        {"neither", record("org.c", false, false), false, false, std::nullopt, false},
        {"the system's own", record("com.apple.x", true, true), false, false, std::nullopt, false},
        {"the same letters without the dot", record("com.applesauce", true, std::nullopt), true, false, std::nullopt, false},
        {"a program inside a bundle", [&] {
             Record r = record("org.d", true, std::nullopt);
             // The app is the path up to and including its .app component, here
             // /Applications/Outil.app. The agent counts as missing because items.existing below
             // holds nothing but /usr/bin/tool.
             r.program = "/Applications/Outil.app/Contents/MacOS/Outil";
             return r;
         }(), true, false, "/Applications/Outil.app", true},
        {"a nested app gives the outer one", [&] {
             Record r = record("org.e", true, std::nullopt);
             r.program = "/Applications/A.app/Contents/Helpers/B.app/Contents/MacOS/B";
             return r;
         }(), true, false, "/Applications/A.app", true},
        {"an app named only in a later argument", [&] {
             Record r = record("org.f", true, std::nullopt);
             // Only the first argument stands for the program. It is in items.existing, so nothing
             // is missing, and X.app in the second argument must not be taken for the agent's app.
             r.programArguments = {"/usr/bin/tool", "/Applications/X.app/Contents/MacOS/X"};
             return r;
         }(), true, false, std::nullopt, false},
        {"a relative program never counts as missing", [&] {
             Record r = record("org.g", true, std::nullopt);
             // This name isn't in items.existing either, yet it must not be reported: a bare name
             // gives no full path to look for.
             r.programArguments = {"tool"};
             return r;
         }(), true, false, std::nullopt, false},
        {"an associated identifier decides first", [&] {
             Record r = record("org.h", true, std::nullopt);
             // org.none is unknown and passed over, then org.known gives /apps/known, which wins
             // over the Other.app bundle in the program's path. Neither path is in items.existing,
             // so the row expects missing.
             r.associatedIdentifiers = {"org.none", "org.known"};
             r.program = "/Applications/Other.app/x";
             return r;
         }(), true, false, "/apps/known", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        FakeStartupItems items;
        items.applications["org.known"] = "/apps/known";
        items.existing = {"/usr/bin/tool"};
        items.records = {row.record};
        // Disabled for each row: a disabled agent must stay in the list and carry the flag, not
        // drop out of it.
        items.disabled = {row.record.label};
        const auto agents = StartupScanner(items).launchAgents();
        // An assertion, not an expectation, because agents[0] is read below and a wrong size would
        // make that access invalid.
        ASSERT_EQ(agents.size(), row.listed ? 1u : 0u);
        if (!row.listed)
            continue;
        EXPECT_EQ(agents[0].label, row.record.label);
        EXPECT_EQ(agents[0].keepAlive, row.keepAlive);
        EXPECT_EQ(agents[0].appPath, row.appPath);
        EXPECT_EQ(agents[0].programMissing, row.missing);
        EXPECT_TRUE(agents[0].disabled);
    }
}

TEST(StartupScannerTest, LoginItemInfoReadsOnlyItsThreeTypedMembers)
{
    const struct {
        const char* json;
        std::optional<LoginItemInfo> item;
    } rows[] = {
        {R"({"name":"A","path":"/a","hidden":true})", LoginItemInfo{"A", "/a", true}},
        {R"({"hidden":false,"extra":[1],"path":"/b","name":"B \"x\""})", LoginItemInfo{"B \"x\"", "/b", false}},
        {R"({"name":"A","path":"/a"})", std::nullopt},
        {R"({"name":"A","path":"/a","hidden":"true"})", std::nullopt},
        {R"({"name":1,"path":"/a","hidden":true})", std::nullopt},
        {R"(["A","/a",true])", std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.json);
        // Wrapping the text in an array lets at(0) hand over a QJsonValue of whatever type the row
        // holds, including the bare array of the last row.
        const QJsonDocument doc = QJsonDocument::fromJson(QByteArray("[") + row.json + "]");
        EXPECT_EQ(LoginItemInfo::fromJson(doc.array().at(0)), row.item);
    }
    const LoginItemInfo item{"Ö \\ \"", "/p", true};
    EXPECT_EQ(LoginItemInfo::fromJson(item.toJson()), item);
    // QJsonObject returns its keys sorted, so this checks that there are these three and no
    // others, not the order they were inserted in.
    EXPECT_EQ(item.toJson().keys(), (QStringList{"hidden", "name", "path"}));
}

// Qt takes a plain function as message handler, which can't capture a local variable, so the lines
// are gathered out here.
QStringList g_messages;
void keep(QtMsgType, const QMessageLogContext&, const QString& text)
{
    g_messages << text;
}

TEST(StartupScannerTest, OwnLoginItemAnswersTheStatusReadAfterwardsAndLogsOneLineOnFailure)
{
    using Status = LoginItem::Status;
    const struct {
        const char* what;
        Status before;
        Status whenOn;
        bool fails;
        bool enable;
        // What set() must return: the status found after the attempt, not the one asked for.
        // Enabling can answer requiresApproval, and a failed unregistration answers disabled along
        // with its one log line.
        Status answer;
        int lines;
    } rows[] = {
        {"registering", Status::disabled, Status::enabled, false, true, Status::enabled, 0},
        {"waiting for approval", Status::disabled, Status::requiresApproval, false, true, Status::requiresApproval, 0},
        {"unregistering what never was", Status::disabled, Status::enabled, true, false, Status::disabled, 1},
        {"unsupported changes nothing", Status::unsupported, Status::enabled, false, true, Status::unsupported, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        FakeStartupItems items;
        items.own = row.before;
        items.ownWhenOn = row.whenOn;
        if (row.fails)
            items.failing = {"own"};
        g_messages.clear();
        // The handler is process-wide. It is put back right after the call and before the checks,
        // so an assertion that ends the test early can't leave it installed.
        const auto previous = qInstallMessageHandler(keep);
        const Status answer = LoginItem(items).set(row.enable);
        qInstallMessageHandler(previous);
        EXPECT_EQ(answer, row.answer);
        ASSERT_EQ(g_messages.size(), row.lines);
        if (row.lines) {
            EXPECT_EQ(g_messages[0], QStringLiteral("Sorvel · ouverture au démarrage : Permission non accordée"));
        }
        // Without support, set() has to stop before it asks the system for anything, so the fake
        // must have recorded no call.
        if (row.before == Status::unsupported) {
            EXPECT_TRUE(items.calls().isEmpty());
        }
    }
}

} // namespace
