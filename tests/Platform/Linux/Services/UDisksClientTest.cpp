#include "Platform/Linux/Files/StartupDisks.h"
#include "Platform/Linux/Services/UDisksClient.h"

#include "FakeUDisks.h"
#include "PrivateBus.h"
#include "WaitUntil.h"

#include <QFutureWatcher>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

const QString ata = QStringLiteral("org.freedesktop.UDisks2.Drive.Ata");
const QString nvme = QStringLiteral("org.freedesktop.UDisks2.NVMe.Controller");

// The time is wrapped as an unsigned 64-bit value, the type the property has on the bus. Zero
// stands for health data never read.
QVariantMap ataHealth(qulonglong updated, bool failing)
{
    return {{QStringLiteral("SmartUpdated"), QVariant::fromValue(updated)}, {QStringLiteral("SmartFailing"), failing}};
}

// NVMe has no single failing flag, only a list of warnings; an empty list means a healthy drive.
QVariantMap nvmeHealth(qulonglong updated, const QStringList& warnings)
{
    return {{QStringLiteral("SmartUpdated"), QVariant::fromValue(updated)},
            {QStringLiteral("SmartCriticalWarning"), warnings}};
}

// The fake's objects as the client reads them.
UDisksClient::Objects asRead(const FakeUDisks::Objects& objects)
{
    // The fake keys its objects by D-Bus path and the client by plain string; the interfaces and
    // their properties pass through unchanged.
    UDisksClient::Objects out;
    for (auto it = objects.begin(); it != objects.end(); ++it)
        out.insert(it.key().path(), it.value());
    return out;
}

using Answer = std::optional<std::optional<QString>>;
// The outer optional tells whether an answer came at all, the inner one whether it held a verdict.
// This constant is an answer without a verdict, so an ask() that ran out of time does not compare
// equal to it.
const Answer nothing{std::optional<QString>()};
const Answer verified{std::optional(QStringLiteral("Verified"))};
const Answer failing{std::optional(QStringLiteral("Failing"))};

// Numbers as Linux gives them: major 8 is for SCSI disks, with sixteen minors each, so sda is 8:0,
// sdb 8:16 and the unknown disk further down, 8:32, would be sdc.
const uint64_t sda = StartupDisks::deviceNumber(8, 0);
const uint64_t sdb = StartupDisks::deviceNumber(8, 16);
const uint64_t nvme0 = StartupDisks::deviceNumber(259, 0);
const uint64_t vda = StartupDisks::deviceNumber(254, 0);

} // namespace

// A zero time outweighs the rest: a degraded NVMe drive never updated gives no verdict.
// Temperature alone still verifies, but not next to "degraded". In the last row the time is a
// string and the flag an int, and neither is converted.
TEST(UDisksClientTest, DrivesGiveTheirVerdict)
{
    const struct {
        const char* name;
        QString interface;
        QVariantMap health;
        std::optional<QString> verdict;
    } rows[] = {
        {"ata good", ata, ataHealth(1700000000, false), QStringLiteral("Verified")},
        {"ata failing", ata, ataHealth(1700000000, true), QStringLiteral("Failing")},
        {"ata never updated", ata, ataHealth(0, false), std::nullopt},
        {"ata without SMART", ata, {}, std::nullopt},
        {"nvme none", nvme, nvmeHealth(1700000000, {}), QStringLiteral("Verified")},
        {"nvme temperature only", nvme, nvmeHealth(1700000000, {"temperature"}), QStringLiteral("Verified")},
        {"nvme spare", nvme, nvmeHealth(1700000000, {"spare"}), QStringLiteral("Failing")},
        {"nvme degraded", nvme, nvmeHealth(1700000000, {"temperature", "degraded"}), QStringLiteral("Failing")},
        {"nvme never updated", nvme, nvmeHealth(0, {"degraded"}), std::nullopt},
        {"virtio: a drive with no health", QString(), {}, std::nullopt},
        {"wrong types", ata, {{"SmartUpdated", QStringLiteral("yesterday")}, {"SmartFailing", 1}}, std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        FakeUDisks::Objects objects;
        FakeUDisks::addDisk(objects, QStringLiteral("disk"), sda, row.interface, row.health);
        EXPECT_EQ(UDisksClient::verdict(asRead(objects), {sda}), row.verdict);
    }
}

// One failing disk settles the matter, even beside one without health data: vda and sdb give
// "Failing". "Verified" needs every disk to be good, so sda and vda give nothing.
TEST(UDisksClientTest, SeveralDisksFailTogetherAndVerifyOnlyAllTogether)
{
    FakeUDisks::Objects disks;
    FakeUDisks::addDisk(disks, QStringLiteral("sda"), sda, ata, ataHealth(1, false));
    FakeUDisks::addDisk(disks, QStringLiteral("sdb"), sdb, ata, ataHealth(1, true));
    FakeUDisks::addDisk(disks, QStringLiteral("vda"), vda, QString(), {});
    FakeUDisks::addDisk(disks, QStringLiteral("nvme0n1"), nvme0, nvme, nvmeHealth(1, {}));
    const UDisksClient::Objects objects = asRead(disks);
    EXPECT_EQ(UDisksClient::verdict(objects, {sda, sdb}), QStringLiteral("Failing"));
    EXPECT_EQ(UDisksClient::verdict(objects, {vda, sdb}), QStringLiteral("Failing"));
    EXPECT_EQ(UDisksClient::verdict(objects, {sda, nvme0}), QStringLiteral("Verified"));
    EXPECT_EQ(UDisksClient::verdict(objects, {sda, vda}), std::nullopt);
    // A disk the service does not know tells nothing; no disk at all neither.
    EXPECT_EQ(UDisksClient::verdict(objects, {sda, StartupDisks::deviceNumber(8, 32)}), std::nullopt);
    EXPECT_EQ(UDisksClient::verdict(objects, {}), std::nullopt);
}

namespace {

class UDisksServiceTest : public ::testing::Test {
protected:
    PrivateBus bus;

    std::optional<std::optional<QString>> ask(UDisksClient& client, std::vector<uint64_t> devices, int waitMs = 3000)
    {
        QFuture<std::optional<QString>> future = client.smartStatus(std::move(devices));
        if (!waitUntil([&] { return future.isFinished(); }, waitMs))
            return std::nullopt;
        return future.result();
    }
};

} // namespace

TEST_F(UDisksServiceTest, AsksTheServiceWithoutPromptOrStart)
{
    ASSERT_FALSE(bus.address().isEmpty());
    FakeUDisks disks(bus.connect(QStringLiteral("udisks")));
    ASSERT_TRUE(disks.isRegistered());
    disks.addDisk(QStringLiteral("sda"), sda, ata, ataHealth(1700000000, false));
    UDisksClient client(bus.connect(QStringLiteral("client")));

    EXPECT_EQ(ask(client, {sda}), verified);
    ASSERT_EQ(disks.calls.size(), 1u);
    EXPECT_EQ(disks.calls[0].member, "GetManagedObjects");
    // The call must not allow interactive authorization, or reading a disk's health could bring up
    // a password prompt.
    EXPECT_FALSE(disks.calls[0].interactive);

    // The same client sees the disk turn bad on its next question, so an earlier answer is not
    // kept.
    disks.objects.clear();
    disks.addDisk(QStringLiteral("sda"), sda, ata, ataHealth(1700000000, true));
    EXPECT_EQ(ask(client, {sda}), failing);

    // Nothing asked for no disk.
    EXPECT_EQ(ask(client, {}), nothing);
    // Still two calls: the question about no disk was answered without going to the bus.
    EXPECT_EQ(disks.calls.size(), 2u);
}

TEST_F(UDisksServiceTest, AnythingButObjectsTellsNothing)
{
    ASSERT_FALSE(bus.address().isEmpty());
    FakeUDisks disks(bus.connect(QStringLiteral("udisks")));
    ASSERT_TRUE(disks.isRegistered());
    disks.addDisk(QStringLiteral("sda"), sda, ata, ataHealth(1700000000, false));
    UDisksClient client(bus.connect(QStringLiteral("client")));
    for (FakeUDisks::Answer answer : {FakeUDisks::Answer::wrongShape, FakeUDisks::Answer::error}) {
        disks.answer = answer;
        EXPECT_EQ(ask(client, {sda}), nothing);
    }
}

// The first client has a working bus on which nobody owns the service name; the second has a
// connection name that was never opened. Both futures must still finish, and do so without a
// verdict.
TEST_F(UDisksServiceTest, AbsentServiceOrNoBusTellsNothing)
{
    ASSERT_FALSE(bus.address().isEmpty());
    UDisksClient client(bus.connect(QStringLiteral("client")));
    EXPECT_EQ(ask(client, {sda}), nothing);
    UDisksClient nowhere{QDBusConnection(QStringLiteral("sorvel-no-such-connection"))};
    EXPECT_EQ(ask(nowhere, {sda}), nothing);
}

TEST_F(UDisksServiceTest, ASilentServiceTellsNothingOnceTheWaitIsOver)
{
    ASSERT_FALSE(bus.address().isEmpty());
    FakeUDisks disks(bus.connect(QStringLiteral("udisks")));
    ASSERT_TRUE(disks.isRegistered());
    disks.answer = FakeUDisks::Answer::never;
    UDisksClient client(bus.connect(QStringLiteral("client")));
    // ask() is not used here, as the ticker has to start between the question and the wait.
    QFuture<std::optional<QString>> future = client.smartStatus({sda});
    // The main thread keeps turning while the answer is awaited.
    int turns = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++turns; });
    ticker.start(100);
    // The wait is tied to the client's own time-out with 3 seconds to spare, so it follows if that
    // constant changes.
    ASSERT_TRUE(waitUntil([&] { return future.isFinished(); }, UDisksClient::timeoutMs + 3000));
    EXPECT_EQ(future.result(), std::nullopt);
    // At one tick per 100 ms, more than 10 turns means the event loop ran for over a second during
    // the wait. A client that blocked this thread until its time-out would leave the count near
    // zero.
    EXPECT_GT(turns, 10);
}
