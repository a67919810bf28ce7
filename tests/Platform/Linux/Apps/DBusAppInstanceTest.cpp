/*
 * Sets up several instances of the launch guard inside one process and checks which role each of
 * them claims. Each guard gets a bus connection with its own name, so one process can stand for
 * several launches. The first test claims in turn, lets the second guard call the first from a
 * worker thread, and claims once more after both guards are destroyed. The other two tests cover a
 * bus that cannot be reached and a name that nobody owns.
 */
#include "Platform/Linux/Apps/DBusAppInstance.h"

#include "PrivateBus.h"
#include "SignalCounter.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QtConcurrent>

#include <gtest/gtest.h>

namespace {

TEST(DBusAppInstanceTest, TheSecondLaunchMakesTheFirstComeForward)
{
    PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon could not be started";
    {
        // The inner braces end both guards before the claim further down. Their connections stay
        // registered under their names until disconnectFromBus(), so the name has to be given up
        // by the guard and not by a closing connection.
        DBusAppInstance first(QDBusConnection::connectToBus(bus.address(), QStringLiteral("sorvel-instance-1")));
        DBusAppInstance second(QDBusConnection::connectToBus(bus.address(), QStringLiteral("sorvel-instance-2")));
        SignalCounter activations(&first, &AppInstance::activated);
        ASSERT_EQ(first.claim(), AppInstance::Role::first);
        ASSERT_EQ(second.claim(), AppInstance::Role::second);

        // The second waits on a worker while this thread serves the first, as two processes would.
        QFuture<bool> answered = QtConcurrent::run([&second] { return second.activateFirst(); });
        while (!answered.isFinished())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        EXPECT_TRUE(answered.result());
        EXPECT_EQ(activations.count(), 1);
        SignalCounter none(&second, &AppInstance::activated);
        EXPECT_EQ(none.count(), 0);
    }
    // Once the first has gone, the name is free for the next launch.
    DBusAppInstance next(QDBusConnection::connectToBus(bus.address(), QStringLiteral("sorvel-instance-3")));
    EXPECT_EQ(next.claim(), AppInstance::Role::first);
    QDBusConnection::disconnectFromBus(QStringLiteral("sorvel-instance-1"));
    QDBusConnection::disconnectFromBus(QStringLiteral("sorvel-instance-2"));
    QDBusConnection::disconnectFromBus(QStringLiteral("sorvel-instance-3"));
}

TEST(DBusAppInstanceTest, WithoutABusEveryLaunchRunsAlone)
{
    // connectToBus() returns a connection object even when the socket does not exist, so claim()
    // has to tell a missing bus from a name already taken.
    DBusAppInstance lonely(QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/sorvel-bus"),
                                                          QStringLiteral("sorvel-instance-none")));
    EXPECT_EQ(lonely.claim(), AppInstance::Role::alone);
    QDBusConnection::disconnectFromBus(QStringLiteral("sorvel-instance-none"));
}

TEST(DBusAppInstanceTest, AFirstThatDoesNotAnswerIsGivenUpOn)
{
    PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty());
    DBusAppInstance second(QDBusConnection::connectToBus(bus.address(), QStringLiteral("sorvel-instance-4")));
    EXPECT_FALSE(second.activateFirst()) << "nobody owns the name";
    QDBusConnection::disconnectFromBus(QStringLiteral("sorvel-instance-4"));
}

} // namespace
