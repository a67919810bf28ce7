/*
 * Checks how an InboxStore accepts, limits, saves and reloads notices. Notices arrive through add
 * or through the disk, startup and monitor checks; a time kept per kind decides whether one is
 * accepted, and an accepted notice replaces the older one of its kind at the front of the list.
 * The list and the times are saved as JSON under two settings keys. Tests that start from stored
 * data put it in the settings before building the store, then move a fake clock to cross the
 * cool-downs. The last test runs the same path through a real settings file.
 */
#include "Stores/InboxStore.h"
#include "FakeClock.h"
#include "MemoryDefaults.h"
#include "MonitorRig.h"
#include "Platform/Linux/Settings/SettingsDefaults.h"
#include "SignalCounter.h"
#include "System/SystemSnapshot.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <limits>

namespace {

using Kind = InboxItem::Kind;
using Impact = StartupEntry::Impact;

// Cool-downs and clock steps are both in seconds.
constexpr double hour = 3600;

// The store is not a member: each test builds its own, so it can fill the settings first or open a
// second store on the same ones.
class InboxStoreTest : public ::testing::Test {
protected:
    MemoryDefaults defaults;
    FakeClock clock;

    // With the default cool-down of 0, a second notice of the same kind is accepted even at the
    // same instant.
    void addNotice(InboxStore& inbox, Kind kind, const QString& title, double cooldown = 0)
    {
        inbox.add(kind, title, QStringLiteral("corps"), cooldown);
    }

    // Keeps the order of the items, so one comparison checks both which notices are there and how
    // they are sorted.
    static QStringList titles(const std::vector<InboxItem>& items)
    {
        QStringList list;
        for (const InboxItem& i : items)
            list << i.title;
        return list;
    }

    // Gives an empty array when the key is absent or its bytes are not a JSON array, so tests
    // check the size before relying on the content.
    QJsonArray storedList() const
    {
        return QJsonDocument::fromJson(defaults.values.value(InboxStore::itemsKey).toByteArray()).array();
    }

    void storeList(const QJsonArray& list)
    {
        defaults.setData(InboxStore::itemsKey, QJsonDocument(list).toJson(QJsonDocument::Compact));
    }

    // Builds a notice in the form the store accepts: an upper-case id without braces, a date in
    // seconds since 2001 and a real boolean for read. The base date is 2026-03-02 08:00 UTC and n
    // adds seconds, so a higher n is a newer notice. Being already read, these notices give
    // markAllRead nothing to do.
    static QJsonObject storedItem(int n, const QString& kind = QStringLiteral("health"))
    {
        return QJsonObject{{"id", QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()},
                           {"date", 794131200.0 + n},
                           {"kind", kind},
                           {"title", QStringLiteral("notice %1").arg(n)},
                           {"body", "corps"},
                           {"read", true}};
    }

    // Fills in just the two disk fields, in bytes, which is what checkDisk is tested on.
    static SystemSnapshot disk(int64_t available, int64_t total)
    {
        SystemSnapshot s;
        s.diskAvailable = available;
        s.diskTotal = total;
        return s;
    }
};

TEST_F(InboxStoreTest, KeepsOneNoticePerKindNewestFirstAndUnread)
{
    InboxStore inbox(defaults, clock);
    SignalCounter changed(&inbox, &InboxStore::itemsChanged);

    addNotice(inbox, Kind::disk, "disque");
    clock.advance(1);
    addNotice(inbox, Kind::battery, "batterie");
    inbox.markAllRead();
    clock.advance(1);
    addNotice(inbox, Kind::disk, "disque encore");

    // The first disk notice is gone, not merely pushed down: accepting a notice removes the older
    // one of its kind.
    EXPECT_EQ(titles(inbox.items()), QStringList({"disque encore", "batterie"}));
    EXPECT_FALSE(inbox.items()[0].read) << "a newer notice of a kind comes back unread";
    EXPECT_EQ(inbox.items()[0].date, clock.now());
    EXPECT_TRUE(inbox.items()[1].read);
    EXPECT_EQ(inbox.unreadCount(), 1);
    EXPECT_EQ(titles(inbox.unread()), QStringList({"disque encore"}));
    // Three accepted notices and one markAllRead that changed something make 4 signals.
    EXPECT_EQ(changed.count(), 4);
}

TEST_F(InboxStoreTest, EachKindWaitsForItsCooldownSinceTheLastAcceptedNotice)
{
    InboxStore inbox(defaults, clock);
    addNotice(inbox, Kind::battery, "première", 6 * hour);
    inbox.markAllRead();

    clock.advance(5 * hour);
    addNotice(inbox, Kind::battery, "trop tôt", 6 * hour);
    EXPECT_EQ(titles(inbox.items()), QStringList({"première"}));
    EXPECT_TRUE(inbox.items()[0].read) << "a refused notice leaves the first one as it was";

    // Counted from the first notice: the refused call did not move the kind's time.
    clock.advance(1 * hour + 1);
    // This is 6 h 1 s after the first notice but only 1 h 1 s after the refused one, so it would
    // be refused if the refused call had counted.
    addNotice(inbox, Kind::battery, "seconde", 6 * hour);
    EXPECT_EQ(titles(inbox.items()), QStringList({"seconde"}));

    // Kinds do not share their cool-downs; a cool-down of 0 lets the same instant through.
    addNotice(inbox, Kind::slowdown, "alerte 1");
    addNotice(inbox, Kind::slowdown, "alerte 2");
    EXPECT_EQ(titles(inbox.items()), QStringList({"alerte 2", "seconde"}));
}

TEST_F(InboxStoreTest, AClockSetBackHoldsEveryKindUntilItPassesTheLastTimeAgain)
{
    InboxStore inbox(defaults, clock);
    addNotice(inbox, Kind::slowdown, "alerte");
    addNotice(inbox, Kind::disk, "disque", 10);
    // The last times now lie 60 s in the future, so the elapsed time is -60 and even a cool-down
    // of 0 is not met.
    clock.advance(-60);
    addNotice(inbox, Kind::slowdown, "alerte refusée");
    addNotice(inbox, Kind::disk, "disque refusé", 10);
    EXPECT_EQ(titles(inbox.items()), QStringList({"disque", "alerte"}));
    // Back at the exact instant of the first notices: 0 s have elapsed, which is enough for a
    // cool-down of 0.
    clock.advance(60);
    addNotice(inbox, Kind::slowdown, "alerte acceptée");
    EXPECT_EQ(titles(inbox.items()), QStringList({"alerte acceptée", "disque"}));
}

// A stored time far ahead of the clock (1e18, a clock once a year ahead) counts as now and is stored
// as now: the kind waits one cool-down, not until the clock reaches that time.
TEST_F(InboxStoreTest, ATimeAheadOfTheClockCountsAsNow)
{
    // Keeps the milliseconds, since the stored time is compared with this value further down.
    const double now = double(clock.now().toMSecsSinceEpoch()) / 1000.0;
    for (const double ahead : {1e18, now + 365 * 86400.0}) {
        SCOPED_TRACE(ahead);
        MemoryDefaults stored;
        stored.setData(InboxStore::lastByKindKey, QJsonDocument(QJsonObject{{"disk", ahead}}).toJson());
        InboxStore inbox(stored, clock);
        addNotice(inbox, Kind::disk, "refusé", hour);
        EXPECT_TRUE(inbox.items().empty()) << "the cool-down runs from now";
        const QJsonObject times = QJsonDocument::fromJson(*stored.dataValue(InboxStore::lastByKindKey)).object();
        // The corrected time reaches the settings even though the notice was refused. Otherwise
        // the next launch would find the far-off time again.
        EXPECT_DOUBLE_EQ(times["disk"].toDouble(), now);

        clock.advance(hour + 1);
        addNotice(inbox, Kind::disk, "accepté", hour);
        EXPECT_EQ(titles(inbox.items()), QStringList({"accepté"}));
        // Puts the clock back where it was, because now was computed once before the loop and the
        // second row relies on it too.
        clock.advance(-(hour + 1));
    }
}

// A notice costs the settings file one write, its time and the list together.
TEST_F(InboxStoreTest, WritesTheTimeAndTheListInOneWrite)
{
    // Records each write as the list of keys it held. A single-key store goes through storeAll as
    // well, so saving the time and the list separately would count as two writes. Removals are not
    // counted.
    class CountingDefaults final : public Defaults {
    public:
        QVariantMap values;
        std::vector<QStringList> writes;

    protected:
        QVariant stored(const QString& key) const override { return values.value(key); }
        void store(const QString& key, const QVariant& value) override { storeAll({{key, value}}); }
        void erase(const QString& key) override { values.remove(key); }
        void storeAll(const QVariantMap& all) override
        {
            values.insert(all);
            writes.push_back(all.keys());
        }
    } counting;
    InboxStore inbox(counting, clock);
    addNotice(inbox, Kind::disk, "disque", hour);
    ASSERT_EQ(counting.writes.size(), 1u);
    // QVariantMap keeps its keys sorted, so this is the sort order of the two keys and says
    // nothing about which was set first.
    EXPECT_EQ(counting.writes[0], QStringList({InboxStore::itemsKey, InboxStore::lastByKindKey}));
}

TEST_F(InboxStoreTest, WritesTheNoticesAsJsonWithDatesSince2001AndTheTimesSince1970)
{
    // The 250 ms check that fractions survive: a quarter of a second is exact in a double, so it
    // must come out as .25 in both times.
    clock.wall = QDateTime(QDate(2026, 3, 2), QTime(10, 0, 0, 250), QTimeZone::utc());
    InboxStore inbox(defaults, clock);
    inbox.add(Kind::disk, QStringLiteral("Votre disque se remplit"), QStringLiteral("« libre »"), 0);
    const InboxItem& item = inbox.items().front();

    const QJsonArray list = storedList();
    ASSERT_EQ(list.size(), 1);
    const QJsonObject o = list[0].toObject();
    EXPECT_EQ(o.keys(), QStringList({"body", "date", "id", "kind", "read", "title"}));
    EXPECT_EQ(o["id"].toString(), item.id.toString(QUuid::WithoutBraces).toUpper());
    // The same instant as the 1772445600.25 below. The two differ by 978307200 s, the span from
    // 1970 to 2001, so mixing up the two bases would shift a date by 31 years.
    EXPECT_DOUBLE_EQ(o["date"].toDouble(), 794138400.25);
    EXPECT_EQ(o["kind"].toString(), "disk");
    EXPECT_EQ(o["title"].toString(), item.title);
    EXPECT_EQ(o["body"].toString(), QStringLiteral("« libre »"));
    EXPECT_EQ(o["read"], QJsonValue(false));

    // The times are JSON bytes like the notices: the settings parser never decodes a nested value.
    ASSERT_EQ(defaults.values.value(InboxStore::lastByKindKey).typeId(), QMetaType::QByteArray);
    const QJsonObject last = QJsonDocument::fromJson(*defaults.dataValue(InboxStore::lastByKindKey)).object();
    EXPECT_EQ(last.keys(), QStringList({"disk"}));
    EXPECT_DOUBLE_EQ(last["disk"].toDouble(), 1772445600.25);

    // Read back by the next launch exactly as written.
    InboxStore again(defaults, clock);
    // Compares whole items, so the id, date, kind, texts and read flag must all survive the trip
    // through the settings.
    EXPECT_EQ(again.items(), inbox.items());
}

// A time that does not read costs only its own kind; the others keep their cool-down.
TEST_F(InboxStoreTest, AMalformedCooldownTimeCountsAsNoneForItsKindOnly)
{
    const double now = double(clock.now().toSecsSinceEpoch());
    // The battery time is unreadable or missing in each row, so the battery notice gets through
    // each time. The disk notice is held back only where its own time could be read, since that
    // time is now and the cool-down is a day.
    const struct {
        const char* what;
        QVariant stored;
        bool diskHeldBack;
    } rows[] = {
        {"an earlier version's dictionary", QVariantMap{{"disk", now}, {"battery", QStringLiteral("hier")}}, true},
        {"JSON bytes", QByteArray(R"({"disk":)" + QByteArray::number(now, 'f', 0) + R"(,"battery":"hier"})"), true},
        {"an endless time", QVariantMap{{"disk", now}, {"battery", std::numeric_limits<double>::infinity()}}, true},
        {"not a dictionary", QStringLiteral("pas un dictionnaire"), false},
        {"bytes that are not JSON", QByteArray("{disk"), false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        MemoryDefaults stored;
        // Put straight into the map, not through setData, so that values other than bytes can be
        // planted too.
        stored.values.insert(InboxStore::lastByKindKey, row.stored);
        InboxStore inbox(stored, clock);
        addNotice(inbox, Kind::battery, "batterie", 86400);
        addNotice(inbox, Kind::disk, "disque", 86400);
        EXPECT_EQ(titles(inbox.items()),
                  row.diskHeldBack ? QStringList({"batterie"}) : QStringList({"disque", "batterie"}));
        // The times are written back as JSON bytes; what did not read went aside first.
        EXPECT_EQ(stored.values.value(InboxStore::lastByKindKey).typeId(), QMetaType::QByteArray);
        // The aside copy keeps the original value and its type, even in rows where the disk time
        // was read, because saving the times again drops the battery value that could not be read.
        EXPECT_EQ(stored.values.value(QStringLiteral("inboxLastByKind.unreadable")), row.stored);
    }
}

// One notice that cannot be read (a kind from a newer version, a date out of range, a value of
// another type, a number the JSON parser refuses) costs only itself; the list as stored is copied to
// an aside key before the first save replaces it, and loading writes nothing.
TEST_F(InboxStoreTest, ReadsTheStoredListNoticeByNotice)
{
    // Builds the compact bytes of a list, in the same form as a saved one.
    const auto list = [](std::initializer_list<QJsonObject> items) {
        QJsonArray a;
        for (const QJsonObject& o : items)
            a.append(o);
        return QJsonDocument(a).toJson(QJsonDocument::Compact);
    };
    // Works on its own copy of the object. An undefined value removes the key, which is how the
    // row with a missing body is made.
    const auto with = [](QJsonObject o, const char* key, const QJsonValue& value) {
        if (value.isUndefined())
            o.remove(QLatin1String(key));
        else
            o.insert(QLatin1String(key), value);
        return o;
    };
    // Nothing is converted to make a notice fit: an id in braces or a 1 in place of true drops it.
    // In the row with the refused number, one list loses its closing bracket and the other its
    // opening one, so they join into a single array around the bad element. That array fails to
    // parse as a whole, yet the notices on both sides must still be found, hence 2.
    const struct {
        const char* what;
        QVariant stored;
        int expected;
        bool intact;
    } rows[] = {
        {"two notices", list({storedItem(1), storedItem(2, "heat")}), 2, true},
        {"not JSON", QByteArray("[{"), 0, false},
        {"not a list", QByteArray(R"({"id":1})"), 0, false},
        {"a kind from a newer version", list({storedItem(1), storedItem(2, "weather")}), 1, false},
        {"an id in braces", list({with(storedItem(1), "id", QUuid::createUuid().toString()), storedItem(2)}), 1, false},
        {"read as a number", list({storedItem(2), with(storedItem(1), "read", 1)}), 1, false},
        {"a missing body", list({with(storedItem(1), "body", QJsonValue::Undefined), storedItem(3)}), 1, false},
        {"a date out of range", list({with(storedItem(1), "date", 1e300), storedItem(3)}), 1, false},
        {"a number the parser refuses",
         list({storedItem(1)}).chopped(1) + R"(,{"id":"x","date":1e999},)" + list({storedItem(3)}).mid(1), 2, false},
        {"a value of another type", QStringLiteral("[liste écrite à la main]"), 0, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        MemoryDefaults stored;
        stored.values.insert(InboxStore::itemsKey, row.stored);
        InboxStore inbox(stored, clock);
        EXPECT_EQ(int(inbox.items().size()), row.expected);
        EXPECT_EQ(stored.values.value(InboxStore::itemsKey), row.stored) << "loading writes nothing";

        // The loaded notices are all read already, so this changes nothing and the add below is
        // what first replaces the stored list.
        inbox.markAllRead();
        // No row holds a startup notice, so this one is added to the loaded ones instead of
        // replacing one, which gives expected + 1.
        addNotice(inbox, Kind::startup, "démarrage");
        EXPECT_EQ(int(inbox.items().size()), row.expected + 1);
        // An absent key yields an invalid QVariant, so an intact list must leave no aside copy at
        // all.
        EXPECT_EQ(stored.values.value(QStringLiteral("inbox.unreadable")), row.intact ? QVariant() : row.stored);
        EXPECT_FALSE(stored.values.contains(QStringLiteral("inbox.unreadable-2"))) << "kept aside once";
    }
}

TEST_F(InboxStoreTest, AStoredListOfFortyIsShownAsStoredAndTrimmedToThirtyAtTheNextAdd)
{
    QJsonArray stored;
    for (int n = 0; n < 40; ++n)
        stored.append(storedItem(n));
    storeList(stored);

    InboxStore inbox(defaults, clock);
    ASSERT_EQ(inbox.items().size(), 40u);
    // Notice 39 has the latest date and still comes last: loading keeps the stored order and does
    // not sort. Nor does it reduce the forty health notices to one per kind.
    EXPECT_EQ(inbox.items()[39].title, "notice 39");

    addNotice(inbox, Kind::disk, "disque");
    ASSERT_EQ(inbox.items().size(), 30u) << "the health notices all stay: trimming is by position";
    EXPECT_EQ(inbox.items()[0].title, "disque");
    // The new notice takes the first place and notices 0 to 28 fill the other 29, so notices 29 to
    // 39 are dropped.
    EXPECT_EQ(inbox.items()[29].title, "notice 28");
    EXPECT_EQ(storedList().size(), 30);
}

TEST_F(InboxStoreTest, MarkingAllReadWritesOnceAndOnlyWhenSomethingWasUnread)
{
    InboxStore inbox(defaults, clock);
    addNotice(inbox, Kind::disk, "disque");
    addNotice(inbox, Kind::battery, "batterie");
    addNotice(inbox, Kind::heat, "chaleur");
    // Created after the three notices, so it counts only the signals of markAllRead.
    SignalCounter changed(&inbox, &InboxStore::itemsChanged);

    inbox.markAllRead();
    EXPECT_EQ(inbox.unreadCount(), 0);
    EXPECT_TRUE(inbox.unread().empty());
    EXPECT_EQ(changed.count(), 1);
    for (const QJsonValue& v : storedList())
        EXPECT_EQ(v.toObject()["read"], QJsonValue(true));

    // With the key gone, even a write of the same list would bring it back and be noticed.
    defaults.values.remove(InboxStore::itemsKey);
    inbox.markAllRead();
    EXPECT_FALSE(defaults.values.contains(InboxStore::itemsKey)) << "nothing unread: nothing written";
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(InboxStoreTest, ARemovedNoticeDoesNotComeBackBeforeItsCooldown)
{
    InboxStore inbox(defaults, clock);
    // 5 GB free is under the 15 GB limit, so this gives a disk notice and starts its cool-down of
    // one day.
    inbox.checkDisk(disk(5'000'000'000, 100'000'000'000));
    addNotice(inbox, Kind::battery, "batterie");
    ASSERT_EQ(inbox.items().size(), 2u);

    // Index 1 is the disk notice, since the battery one came later and stands in front. Removing
    // it leaves the time of its kind in place.
    inbox.remove(inbox.items()[1].id);
    EXPECT_EQ(titles(inbox.items()), QStringList({"batterie"}));
    EXPECT_EQ(storedList().size(), 1);

    // One second short of a day, so the check is refused; the extra second below makes exactly
    // 86,400 and is accepted.
    clock.advance(86'399);
    inbox.checkDisk(disk(5'000'000'000, 100'000'000'000));
    EXPECT_EQ(inbox.items().size(), 1u);
    clock.advance(1);
    inbox.checkDisk(disk(5'000'000'000, 100'000'000'000));
    EXPECT_EQ(inbox.items().size(), 2u);
}

TEST_F(InboxStoreTest, AStoreThatDoesNotPersistWritesNothing)
{
    // The false turns saving off. The notices still live in memory, which is why items()[0] can be
    // read below.
    InboxStore inbox(defaults, clock, false);
    addNotice(inbox, Kind::disk, "disque");
    inbox.markAllRead();
    inbox.remove(inbox.items()[0].id);
    EXPECT_TRUE(defaults.values.isEmpty());
}

TEST_F(InboxStoreTest, NoticesALowDiskByBytesOrByShare)
{
    // A notice needs less than 15 GB free or less than 10 % free, both limits excluded. For 40 GB
    // of 500 GB the bytes are enough but 40/500 is 8 %, so it is given; 50 GB of 500 GB is exactly
    // 10 % and is not. A total of 0 or below gives no share to work with and blocks the notice,
    // though 1 GB alone would be under the byte limit.
    const struct {
        const char* what;
        int64_t available;
        int64_t total;
        bool notice;
    } rows[] = {
        {"15 GB free of 100 GB", 15'000'000'000, 100'000'000'000, false},
        {"one byte under 15 GB", 14'999'999'999, 100'000'000'000, true},
        {"40 GB of 500 GB (8 %)", 40'000'000'000, 500'000'000'000, true},
        {"exactly 10 %", 50'000'000'000, 500'000'000'000, false},
        {"total size 0", 1'000'000'000, 0, false},
        {"negative total", 1'000'000'000, -1, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // New settings for each row, or the cool-down stored by an earlier row's notice would hold
        // back the later ones.
        MemoryDefaults fresh;
        InboxStore inbox(fresh, clock);
        inbox.checkDisk(disk(row.available, row.total));
        EXPECT_EQ(inbox.items().size(), row.notice ? 1u : 0u);
    }

    InboxStore inbox(defaults, clock);
    inbox.checkDisk(disk(1'500'000'000, 500'000'000'000));
    ASSERT_EQ(inbox.items().size(), 1u);
    EXPECT_EQ(inbox.items()[0].kind, Kind::disk);
    EXPECT_EQ(inbox.items()[0].title, QStringLiteral("Votre disque se remplit"));
    // The amount is in decimal units, 1,500,000,000 bytes being 1,5 Go, written with a comma and a
    // no-break space before the unit.
    EXPECT_EQ(inbox.items()[0].body,
              QStringLiteral("Il ne reste que 1,5\u00A0Go d'espace libre. Sorvel peut libérer de la place : "
                             "fichiers temporaires, anciens téléchargements\u2026"));
}

TEST_F(InboxStoreTest, CountsTheStartupItemsThatOpenForNothing)
{
    const auto e = [](bool enabled, Impact impact, bool essential, bool orphan) {
        StartupEntry entry;
        entry.enabled = enabled;
        entry.impact = impact;
        entry.essential = essential;
        entry.orphan = orphan;
        return entry;
    };
    // Counts on its own: enabled, not essential, and of more than low impact. The rows add other
    // entries to it to reach, or miss, the two that a notice needs.
    const StartupEntry needless = e(true, Impact::medium, false, false);
    const QString two = QStringLiteral("2 apps s'ouvrent au démarrage sans que vous en ayez besoin.");
    // A disabled entry does not count, even as an orphan. In the orphan row, the needless entry
    // and the enabled orphan make 2, although that orphan is essential and of low impact; the
    // disabled one would have made 3. A body of nullopt means that no notice is expected.
    const struct {
        const char* what;
        std::vector<StartupEntry> entries;
        std::optional<QString> body;
    } rows[] = {
        {"one", {needless, e(true, Impact::low, false, false)}, std::nullopt},
        {"two", {needless, e(true, Impact::high, false, false)}, two},
        {"disabled and essential ones do not count",
         {needless, e(false, Impact::high, false, false), e(true, Impact::high, true, false)}, std::nullopt},
        {"an orphan counts whatever its impact",
         {needless, e(true, Impact::low, true, true), e(false, Impact::low, false, true)}, two},
        {"twelve", std::vector<StartupEntry>(12, needless),
         QStringLiteral("12 apps s'ouvrent au démarrage sans que vous en ayez besoin.")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        MemoryDefaults fresh;
        InboxStore inbox(fresh, clock);
        inbox.checkStartup(row.entries);
        // Rows without a body stop here, because reading items()[0] from an empty list would be
        // invalid.
        if (!row.body) {
            EXPECT_TRUE(inbox.items().empty());
            continue;
        }
        ASSERT_EQ(inbox.items().size(), 1u);
        EXPECT_EQ(inbox.items()[0].kind, Kind::startup);
        EXPECT_EQ(inbox.items()[0].title, QStringLiteral("Démarrage plus lent que nécessaire"));
        EXPECT_EQ(inbox.items()[0].body, *row.body);
    }

    InboxStore inbox(defaults, clock);
    inbox.checkStartup({needless, needless});
    inbox.remove(inbox.items()[0].id);
    // A week is 604,800 s, so this is one second short of it. The notice was removed before, so an
    // empty list shows that the cool-down outlives the notice.
    clock.advance(604'799);
    inbox.checkStartup({needless, needless});
    EXPECT_TRUE(inbox.items().empty()) << "a week between two startup notices";
}

// The disk is checked with the snapshot the monitor holds when watching begins, then with each new one.
TEST_F(InboxStoreTest, WatchesTheMonitorsSnapshotsTheCurrentOneIncluded)
{
    MonitorRig rig(clock);
    // 5 GB of 500 GB is 1 %, low by bytes and by share, so each sample taken from this reading
    // calls for a disk notice.
    rig.set([](SystemMonitor::Reading& r) {
        r.raw.diskAvailable = 5'000'000'000;
        r.raw.diskTotal = 500'000'000'000;
    });
    // Sampled before watching begins, so the monitor already holds a snapshot and the first notice
    // cannot come from a later one.
    ASSERT_TRUE(rig.sample());

    InboxStore inbox(defaults, clock);
    inbox.watch(rig.monitor);
    ASSERT_EQ(inbox.items().size(), 1u);
    EXPECT_EQ(inbox.items()[0].kind, Kind::disk);

    inbox.remove(inbox.items()[0].id);
    // Exactly the disk cool-down of one day; without this step the next sample would be refused
    // even though the notice was removed.
    clock.advance(86'400);
    ASSERT_TRUE(rig.sample());
    EXPECT_EQ(inbox.items().size(), 1u);
}

// Through the real settings file: an earlier version's dictionary of times and a list with a notice
// this version cannot read. The good notice is shown, the times still hold their kind back, and the
// first notice writes the times as JSON bytes and the list whole, the old list kept aside first.
TEST_F(InboxStoreTest, KeepsTheUsersNoticesInTheRealSettingsFile)
{
    QTemporaryDir home;
    const QString file = home.filePath("Sorvel/Sorvel.conf");
    const double now = double(clock.now().toSecsSinceEpoch());
    // The second notice has a kind that cannot be read, which makes the store keep these exact
    // bytes aside when it first saves.
    const QByteArray list =
        QJsonDocument(QJsonArray{storedItem(1), storedItem(2, "weather")}).toJson(QJsonDocument::Compact);
    {
        // The block ends the life of this QSettings, which writes its values to the file before
        // the store's settings open it.
        QSettings earlier(file, QSettings::IniFormat);
        earlier.setValue(InboxStore::lastByKindKey, QVariantMap{{"disk", now}});
        earlier.setValue(InboxStore::itemsKey, list);
    }
    {
        SettingsDefaults settings(file);
        InboxStore inbox(settings, clock);
        EXPECT_EQ(titles(inbox.items()), QStringList({"notice 1"}));
        // Refused because of the time in the stored dictionary, which shows that this form is
        // still understood when read from a real file.
        addNotice(inbox, Kind::disk, "disque", hour);
        EXPECT_EQ(titles(inbox.items()), QStringList({"notice 1"})) << "the disk kind is still cooling down";
        addNotice(inbox, Kind::heat, "chaleur", hour);
        // Waits for the pending writes, so that the file is complete when it is read again below.
        settings.waitForWrites();
    }
    const QSettings written(file, QSettings::IniFormat);
    EXPECT_EQ(written.value("inbox.unreadable").toByteArray(), list);
    const QJsonObject times = QJsonDocument::fromJson(written.value(InboxStore::lastByKindKey).toByteArray()).object();
    // The disk time is carried over from the old dictionary and heat is added beside it; the
    // refused disk notice did not erase it.
    EXPECT_EQ(times.keys(), QStringList({"disk", "heat"}));
    const QJsonArray stored = QJsonDocument::fromJson(written.value(InboxStore::itemsKey).toByteArray()).array();
    // The heat notice and notice 1. The unreadable one is no longer in this list and remains only
    // in the copy kept aside.
    EXPECT_EQ(stored.size(), 2);
}

} // namespace
