/*
 * Checks how Preferences reads options and the protected app list from a defaults store, and when
 * it writes them back. The tests plant values in a MemoryDefaults, build a Preferences on it, act,
 * then compare the object's answers with what is stored, at times through a second Preferences on
 * the same store. For the protected list, the rules are that a stored list wins over the default
 * one, that creation leaves stored data alone, and that what cannot be read is preserved when the
 * list is next written.
 */
#include "Stores/Preferences.h"
#include "DrainWorkers.h"
#include "FakeApps.h"
#include "QtPrinting.h"
#include "MemoryDefaults.h"
#include "SignalCounter.h"
#include "WaitUntil.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// Gives an empty array for a missing key and for bytes that are not JSON, as well as for a stored
// []. Tests that must tell these apart look at the raw value instead.
QJsonArray storedList(const MemoryDefaults& defaults)
{
    return QJsonDocument::fromJson(defaults.values.value("protectedApps").toByteArray()).array();
}

ProtectedApp app(const QString& id, const QString& name, std::optional<QString> path = std::nullopt)
{
    return {id, name, std::move(path)};
}

class PreferencesTest : public ::testing::Test {
protected:
    MemoryDefaults defaults;
    FakeApps apps;
};

TEST_F(PreferencesTest, FirstLaunchReadsTheRegisteredDefaultsAndWritesOnlyTheProtectedList)
{
    apps.install("/Applications/Mail.app", "com.apple.mail", "/Applications");
    // The file name carries the .app suffix, and the list must show the app as plain Mail.
    apps.names["/Applications/Mail.app"] = "Mail.app";
    Preferences prefs(defaults, apps);

    EXPECT_TRUE(prefs.showMenuBarIcon());
    EXPECT_FALSE(prefs.showCPUInMenuBar());
    EXPECT_TRUE(prefs.alertsEnabled());
    EXPECT_EQ(prefs.alertSensitivity(), AlertSensitivity::normal);
    EXPECT_FALSE(prefs.autoPauseBackgroundTasks());
    EXPECT_TRUE(prefs.autoThrottleApps());
    EXPECT_TRUE(prefs.videoCallMode());
    EXPECT_EQ(prefs.protectedApps(),
              std::vector<ProtectedApp>{app("com.apple.mail", "Mail", "/Applications/Mail.app")});
    EXPECT_EQ(defaults.values.keys(), QStringList{"protectedApps"}) << "registered defaults are never written";
    EXPECT_EQ(storedList(defaults).size(), 1);
}

TEST_F(PreferencesTest, NeitherDefaultAppInstalledWritesAnEmptyListThatStaysEmpty)
{
    { Preferences prefs(defaults, apps); }
    EXPECT_EQ(defaults.values.value("protectedApps").toByteArray(), "[]");
    // Installed only after the empty list was stored: if [] were taken for a missing list, this
    // app would now turn up in it.
    apps.install("/Applications/Music.app", "com.apple.Music");
    Preferences again(defaults, apps);
    EXPECT_TRUE(again.protectedApps().empty()) << "a stored empty list is the user's choice";
}

// A launch that leaves the first launch's list for later shows it once found, on a later turn, unless
// the user made a list meanwhile; a stored list is never replaced.
TEST_F(PreferencesTest, DefaultAppsLookedUpLaterComeOnALaterTurnUnlessTheUserChoseFirst)
{
    DrainedWorkers drained;
    apps.install("/Applications/Mail.app", "com.apple.mail", "/Applications");
    apps.names["/Applications/Mail.app"] = "Mail.app";
    {
        Preferences prefs(defaults, apps, Preferences::DefaultApps::later);
        EXPECT_TRUE(prefs.protectedApps().empty());
        EXPECT_FALSE(defaults.values.contains("protectedApps")) << "nothing is looked up or written yet";
        SignalCounter changed(&prefs, &Preferences::protectedAppsChanged);
        // Only starts the lookup. The result is delivered later, so the list and the store are
        // still unchanged when this returns.
        prefs.lookUpDefaultApps();
        EXPECT_EQ(changed.count(), 0) << "not at once";
        ASSERT_TRUE(waitUntil([&] { return changed.count() > 0; }));
        EXPECT_EQ(prefs.protectedApps(),
                  std::vector<ProtectedApp>{app("com.apple.mail", "Mail", "/Applications/Mail.app")});
        EXPECT_EQ(storedList(defaults).size(), 1);
    }
    {
        MemoryDefaults fresh;
        Preferences prefs(fresh, apps, Preferences::DefaultApps::later);
        prefs.lookUpDefaultApps();
        // The user's choice falls between the start of the lookup and its answer, the one moment
        // when the two could clash.
        prefs.protect({app("org.example.Tool", "Outil")});
        // First the worker has to finish, then its queued answer has to be delivered. Only after
        // both does an unchanged list show that the answer was dropped.
        drainWorkers();
        QCoreApplication::processEvents();
        ASSERT_EQ(prefs.protectedApps().size(), 1u);
        EXPECT_EQ(prefs.protectedApps().front().bundleID, "org.example.Tool") << "the user's list stays";
        EXPECT_EQ(storedList(fresh).size(), 1);
    }
    {
        Preferences prefs(defaults, apps, Preferences::DefaultApps::later);
        // This object has read the list stored by the first block. Removing the key afterwards
        // makes a write by the lookup visible, as the key would come back.
        defaults.values.remove("protectedApps");
        prefs.lookUpDefaultApps();
        drainWorkers();
        QCoreApplication::processEvents();
        EXPECT_FALSE(defaults.values.contains("protectedApps")) << "a stored list had been read: nothing to look up";
    }
}

TEST_F(PreferencesTest, SensitivityTextsAreExact)
{
    // Matching is case-sensitive: Attentive and DISCREET are not recognised and read as normal,
    // just like a text that names no level.
    const std::pair<QString, AlertSensitivity> rows[] = {
        {"discreet", AlertSensitivity::discreet}, {"attentive", AlertSensitivity::attentive},
        {"normal", AlertSensitivity::normal},     {"Attentive", AlertSensitivity::normal},
        {"DISCREET", AlertSensitivity::normal},   {"", AlertSensitivity::normal},
    };
    for (const auto& [text, expected] : rows) {
        SCOPED_TRACE(text.toStdString());
        MemoryDefaults d;
        d.setString("alertSensitivity", text);
        EXPECT_EQ(Preferences(d, apps).alertSensitivity(), expected);
    }
}

TEST_F(PreferencesTest, EveryOptionIsWrittenAtOnceAndSignalsOnlyOnChange)
{
    Preferences prefs(defaults, apps);
    SignalCounter alerts(&prefs, &Preferences::alertsEnabledChanged);
    SignalCounter sensitivity(&prefs, &Preferences::alertSensitivityChanged);

    // True is already the registered default. Once written, the choice no longer depends on that
    // default.
    prefs.setAlertsEnabled(true);
    EXPECT_EQ(defaults.values.value("alertsEnabled"), QVariant(true)) << "written even when unchanged";
    EXPECT_EQ(alerts.count(), 0);
    prefs.setAlertsEnabled(false);
    prefs.setAlertSensitivity(AlertSensitivity::attentive);
    prefs.setShowCPUInMenuBar(true);
    prefs.setVideoCallMode(false);
    EXPECT_EQ(alerts.count(), 1);
    EXPECT_EQ(sensitivity.count(), 1);

    // A second object knows nothing of the setter calls, so its answers show what really reached
    // the store.
    Preferences reread(defaults, apps);
    EXPECT_FALSE(reread.alertsEnabled());
    EXPECT_EQ(reread.alertSensitivity(), AlertSensitivity::attentive);
    EXPECT_EQ(defaults.values.value("alertSensitivity"), QVariant("attentive"));
    EXPECT_TRUE(reread.showCPUInMenuBar());
    EXPECT_FALSE(reread.videoCallMode());
}

TEST_F(PreferencesTest, ProtectAddsNewAppsSortedLikeTheFileManager)
{
    defaults.setData("protectedApps", R"([{"bundleID":"z.tool","name":"zeta"}])");
    Preferences prefs(defaults, apps);
    SignalCounter changed(&prefs, &Preferences::protectedAppsChanged);

    // Entries are matched by bundleID, not by name: z.tool is already in the list, so it is
    // skipped and keeps the name zeta instead of taking the new one.
    prefs.protect({app("a.ten", "Outil 10"), app("z.tool", "again"), app("a.two", "outil 2", "/x/Outil 2.app")});
    std::vector<QString> names;
    for (const ProtectedApp& p : prefs.protectedApps())
        names.push_back(p.name);
    // Case is ignored and digits compare as numbers. Plain text order would put Outil 10 first,
    // since a capital O sorts before a small one and 1 before 2.
    EXPECT_EQ(names, (std::vector<QString>{"outil 2", "Outil 10", "zeta"}));
    // One signal for the whole batch, although two apps were added.
    EXPECT_EQ(changed.count(), 1);

    const QJsonArray stored = storedList(defaults);
    ASSERT_EQ(stored.size(), 3);
    EXPECT_EQ(stored[0].toObject().value("path").toString(), "/x/Outil 2.app");
    EXPECT_FALSE(stored[2].toObject().contains("path")) << "no path, no key";
    EXPECT_EQ(Preferences(defaults, apps).protectedApps(), prefs.protectedApps());
}

TEST_F(PreferencesTest, ProtectingNothingNewChangesAndWritesNothing)
{
    defaults.setData("protectedApps", R"([{"bundleID":"b","name":"B"},{"bundleID":"a","name":"A"}])");
    Preferences prefs(defaults, apps);
    // The object already holds its list. With the key gone from the store, any write from here on
    // would show as the key coming back.
    defaults.values.remove("protectedApps");
    SignalCounter changed(&prefs, &Preferences::protectedAppsChanged);

    prefs.protect({});
    // A known identifier under another name counts as nothing new, so the stored name is not
    // updated either.
    prefs.protect({app("a", "Autre nom")});
    EXPECT_EQ(changed.count(), 0);
    EXPECT_FALSE(defaults.values.contains("protectedApps"));
    EXPECT_EQ(prefs.protectedApps().front().bundleID, "b") << "a stored list keeps its order";
}

TEST_F(PreferencesTest, UnprotectRemovesEveryEntryWithThatIdentifier)
{
    defaults.setData("protectedApps",
                     R"([{"bundleID":"a","name":"A"},{"bundleID":"b","name":"B"},{"bundleID":"a","name":"A2"}])");
    Preferences prefs(defaults, apps);
    prefs.unprotect("a");
    // Both entries with the identifier a are gone, not just the first, which leaves only B.
    ASSERT_EQ(prefs.protectedApps().size(), 1u);
    EXPECT_EQ(storedList(defaults).size(), 1);
}

TEST_F(PreferencesTest, IsProtectedComparesExactly)
{
    defaults.setData("protectedApps", R"([{"bundleID":"org.Example","name":"E"}])");
    Preferences prefs(defaults, apps);
    EXPECT_TRUE(prefs.isProtected(QString("org.Example")));
    EXPECT_FALSE(prefs.isProtected(QString("org.example")));
    // Without an identifier there is nothing to compare, so the answer is false.
    EXPECT_FALSE(prefs.isProtected(std::nullopt));
}

// One entry that does not read must cost neither the other entries nor the entry itself.
TEST_F(PreferencesTest, AnUnreadableEntryKeepsTheOthersAndIsWrittenBackUntouched)
{
    apps.install("/Applications/Mail.app", "com.apple.mail");
    // The middle entry has no name and so does not read; the two others move together, which puts
    // c at index 1.
    defaults.setData("protectedApps", R"([{"bundleID":"a","name":"A"},{"bundleID":"b"},{"bundleID":"c","name":"C"}])");
    Preferences prefs(defaults, apps);
    ASSERT_EQ(prefs.protectedApps().size(), 2u) << "the defaults do not replace the user's list";
    EXPECT_EQ(prefs.protectedApps()[1].bundleID, "c");
    EXPECT_TRUE(defaults.values.value("protectedApps").toByteArray().contains(R"("bundleID":"b")"))
        << "nothing is written at creation";

    prefs.protect({app("d", "D")});
    const QJsonArray stored = storedList(defaults);
    // The readable a, c and d come first, then the unread b. Its content is kept, but not its
    // place in the middle.
    ASSERT_EQ(stored.size(), 4);
    EXPECT_EQ(stored[3].toObject(), (QJsonObject{{"bundleID", "b"}})) << "kept as it was stored";
}

// Bytes that are not JSON, or a value of another type (a hand-edited line, a list of texts), are an
// unreadable list, not a missing one: the defaults are shown, nothing is written at creation, and the
// value goes aside as it stood before the first change replaces it.
TEST_F(PreferencesTest, AListThatDoesNotReadIsKeptAsideBeforeItIsReplaced)
{
    apps.install("/Applications/Mail.app", "com.apple.mail");
    // The four values fail in different ways: bytes and text that are not JSON, a list of texts,
    // and a number. The copy is compared as a QVariant, so its type must survive as well as its
    // content.
    const QVariant rows[] = {QByteArray("not json"), QStringLiteral("[com.apple.mail]"),
                             QStringList({"com.apple.mail", "com.apple.Music"}), 42};
    for (const QVariant& stored : rows) {
        SCOPED_TRACE(stored.toString().toStdString());
        MemoryDefaults d;
        d.values.insert("protectedApps", stored);
        // Occupies the key meant for the copy, so the new one has to move on to the suffix -2
        // instead of overwriting this one.
        d.values.insert(Preferences::unreadableProtectedAppsKey, "an earlier copy");
        Preferences prefs(d, apps);
        EXPECT_EQ(prefs.protectedApps().size(), 1u) << "the default list is shown";
        EXPECT_EQ(d.values.value("protectedApps"), stored) << "not overwritten at creation";

        // The first call puts the old value aside and then stores [], as Mail was the only app
        // shown. The second has a readable list in the store and must not make another copy.
        prefs.unprotect("com.apple.mail");
        prefs.unprotect("com.apple.mail");
        EXPECT_EQ(d.values.value("protectedApps").toByteArray(), "[]");
        EXPECT_EQ(d.values.value(Preferences::unreadableProtectedAppsKey), "an earlier copy");
        EXPECT_EQ(d.values.value(Preferences::unreadableProtectedAppsKey + "-2"), stored) << "kept aside once";
        EXPECT_FALSE(d.values.contains(Preferences::unreadableProtectedAppsKey + "-3"));
    }
}

// A stored option that does not read as a boolean answers with the registered default.
TEST_F(PreferencesTest, AGarbageBooleanFallsBackToTheDefault)
{
    // The option is true by default, so the false answers show that the stored text was really
    // read, while maybe is true only by falling back.
    const std::pair<QVariant, bool> rows[] = {
        {QStringLiteral("maybe"), true}, {QStringLiteral("false"), false}, {QStringLiteral("0"), false},
        {QByteArray("true"), true},      {false, false},                   {QStringLiteral("true"), true},
    };
    for (const auto& [stored, expected] : rows) {
        SCOPED_TRACE(stored.toString().toStdString());
        MemoryDefaults d;
        d.values.insert("alertsEnabled", stored);
        EXPECT_EQ(Preferences(d, apps).alertsEnabled(), expected);
    }
}

} // namespace
