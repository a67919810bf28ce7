/*
 * Runs DBusNotificationCenter against a fake notification server on a private bus, so no desktop
 * session is involved. Calls on the center go out over the bus and are answered later, hence the
 * tests wait on what the server has recorded before they check it. Clicks travel the other way:
 * the server sends a signal, the center turns its id back into the identifier used in post, and
 * the fixture collects it. The last test does without the fixture, because it needs a bus where no
 * server answers.
 */
#include "FakeNotificationServer.h"
#include "Platform/Linux/Services/DBusNotificationCenter.h"
#include "PrivateBus.h"
#include "WaitUntil.h"


#include <gtest/gtest.h>

namespace {

using Authorization = NotificationCenter::Authorization;

// Waits for the future and gives nullopt when the wait fails or when the future finished without a
// result. A missing answer thus fails a comparison instead of blocking in result().
template <typename T>
std::optional<T> resultOf(QFuture<T> future)
{
    if (!waitUntil([&] { return future.isFinished(); }) || future.resultCount() == 0)
        return std::nullopt;
    return future.result();
}

// A server of our own under the server's well-known name, on a bus of the test's own, and a center
// talking to it.
class DBusNotificationCenterTest : public ::testing::Test {
protected:
    // The server has to own its name before the center is made, as the tests start from a center
    // that can already reach it. A failed assertion here keeps the test body from running.
    void SetUp() override
    {
        ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon could not be started";
        server = std::make_unique<FakeNotificationServer>(service, bus.address());
        ASSERT_TRUE(server->isRegistered());
        center = std::make_unique<DBusNotificationCenter>(bus.connect("sorvel-notifications-client"), service);
        QObject::connect(center.get(), &NotificationCenter::clicked, center.get(),
                         [this](const QString& identifier) { clicks.push_back(identifier); });
    }

    // Finds a notification by its body, so tests give their posts distinct bodies. The result 0
    // means not shown; the server's ids start above that.
    uint shownId(const QString& body) const
    {
        for (const auto& [id, shown] : server->shown)
            if (shown.body == body)
                return id;
        return 0;
    }

    const QString service = "org.freedesktop.Notifications";
    PrivateBus bus;
    // Members are destroyed in reverse order, so the center goes before the server and the bus it
    // talks to.
    std::unique_ptr<FakeNotificationServer> server;
    std::unique_ptr<DBusNotificationCenter> center;
    std::vector<QString> clicks;
};

TEST_F(DBusNotificationCenterTest, AllowedWhileTheServerAnswers)
{
    EXPECT_EQ(resultOf(center->authorization()), Authorization::allowed);
    EXPECT_EQ(resultOf(center->requestAuthorization()), true);
    // Even with a server that answers, there is no settings page to open, and the caller is told
    // so.
    EXPECT_FALSE(center->openSettings("x-apple.systempreferences:com.apple.preference.notifications?id=org.sorvel.Sorvel"));
}

TEST_F(DBusNotificationCenterTest, APostReplacesTheOneUnderTheSameIdentifier)
{
    center->post("sorvel.slowdown", "Votre ordinateur ralentit", "first");
    ASSERT_TRUE(waitUntil([&] { return server->shown.size() == 1; }));
    const uint first = server->shown.begin()->first;
    // Actions come in pairs of key and label. "default" is the one invoked by clicking the
    // notification itself, so it needs no label text.
    EXPECT_EQ(server->shown.at(first).actions, (QStringList{"default", ""}));

    center->post("sorvel.stuck", "Une app ne répond plus", "other");
    center->post("sorvel.slowdown", "Votre ordinateur ralentit", "second");
    center->post("sorvel.slowdown", "Votre ordinateur ralentit", "third"); // sent before the second is answered
    // The third body is the last one posted, so once it is shown the earlier posts have been
    // handled too.
    ASSERT_TRUE(waitUntil([&] { return shownId("third") != 0; }));

    EXPECT_EQ(server->shown.size(), 2u);
    EXPECT_EQ(shownId("third"), first);
    EXPECT_NE(shownId("other"), 0u);
    // The posts "first" and "other" open a new notification and so replace id 0. Both "second" and
    // "third" must name the id given to "first", even though "third" was sent while "second" was
    // still unanswered.
    for (const auto& request : server->requests) {
        SCOPED_TRACE(request.body.toStdString());
        EXPECT_EQ(request.replacesId, request.body == "first" || request.body == "other" ? 0u : first);
    }
}

TEST_F(DBusNotificationCenterTest, RemoveWithdrawsOnlyThatIdentifier)
{
    center->post("sorvel.stuck", "Une app ne répond plus", "stuck");
    center->post("sorvel.heat", "Votre ordinateur chauffe et ralentit", "heat");
    ASSERT_TRUE(waitUntil([&] { return server->shown.size() == 2; }));

    center->remove("sorvel.stuck");
    center->remove("sorvel.battery"); // never posted
    // Waiting for one remaining notification proves that something was closed; the check on "heat"
    // proves it was the right one.
    ASSERT_TRUE(waitUntil([&] { return server->shown.size() == 1; }));
    EXPECT_NE(shownId("heat"), 0u);

    // Withdrawn before the server even answered the post.
    center->post("sorvel.battery", "Batterie faible", "battery");
    center->remove("sorvel.battery");
    // The two close requests are for "stuck" and for this late "battery". Closing needs the
    // server's id, so the withdrawal has to be remembered until the post is answered. The earlier
    // removal of the unposted "battery" adds no request.
    ASSERT_TRUE(waitUntil([&] { return server->closeRequests.size() == 2; }));
    EXPECT_EQ(server->shown.size(), 1u);
}

TEST_F(DBusNotificationCenterTest, AClickComesBackWithTheIdentifier)
{
    center->post("sorvel.slowdown", "Votre ordinateur ralentit", "slowdown");
    center->post("sorvel.stuck", "Une app ne répond plus", "stuck");
    ASSERT_TRUE(waitUntil([&] { return server->shown.size() == 2; }));

    // The first click names an action other than the default and the second an id that belongs to
    // no post, so neither may be reported. The third is valid and comes last, which makes its
    // arrival the sign that the other two have been dealt with.
    server->click(shownId("slowdown"), "other-action");
    server->click(999);
    server->click(shownId("stuck"));
    ASSERT_TRUE(waitUntil([&] { return !clicks.empty(); }));
    EXPECT_EQ(clicks, std::vector<QString>{"sorvel.stuck"}) << "signals arrive in order: the others were ignored";
}

TEST_F(DBusNotificationCenterTest, ANotificationClosedByTheUserIsNotReplacedButShownAnew)
{
    center->post("sorvel.slowdown", "Votre ordinateur ralentit", "first");
    center->post("sorvel.stuck", "Une app ne répond plus", "stuck");
    ASSERT_TRUE(waitUntil([&] { return server->shown.size() == 2; }));
    const uint first = shownId("first");
    // Dismissing makes the server report the closing, and the center must then forget the id
    // linked to this identifier.
    server->dismiss(first);
    server->click(first);           // no longer names a notification of ours
    server->click(shownId("stuck")); // arrives after the two above
    ASSERT_TRUE(waitUntil([&] { return !clicks.empty(); }));
    EXPECT_EQ(clicks, std::vector<QString>{"sorvel.stuck"});

    center->post("sorvel.slowdown", "Votre ordinateur ralentit", "second");
    // This is the third request after "first" and "stuck". It must carry replacesId 0, because the
    // id it would have replaced no longer exists.
    ASSERT_TRUE(waitUntil([&] { return server->requests.size() == 3; }));
    EXPECT_EQ(server->requests.back().replacesId, 0u);
}

TEST(DBusNotificationCenter, WithoutAServerNothingIsPostedAndThePermissionIsDenied)
{
    PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon could not be started";
    struct Row {
        const char* what;
        QDBusConnection bus;
    };
    // A QDBusConnection made from a name that was never connected is a disconnected one, which
    // gives the first case. The second has a working bus on which nobody owns the service name.
    const Row rows[] = {
        {"no bus at all", QDBusConnection(QStringLiteral("sorvel-no-such-bus"))},
        {"a bus without the server", bus.connect("sorvel-notifications-alone")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        DBusNotificationCenter center(row.bus, "org.freedesktop.Notifications");
        EXPECT_EQ(resultOf(center.authorization()), Authorization::denied);
        EXPECT_EQ(resultOf(center.requestAuthorization()), false);
        // Neither call returns anything to check: the point is that both come back without a
        // server to answer them.
        center.post("sorvel.slowdown", "Votre ordinateur ralentit", "body");
        center.remove("sorvel.slowdown");
        EXPECT_FALSE(center.openSettings("x-apple.systempreferences:com.apple.preference.notifications?id="));
    }
}

} // namespace
