#include "Platform/Linux/Processes/UnixTerminationSignals.h"

#include "SignalCounter.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <cstring>
#include <string>

namespace {

// Each test starts from the given disposition of both signals and leaves them as it found them.
class Dispositions {
public:
    explicit Dispositions(void (*handler)(int))
    {
        struct sigaction action = {};
        action.sa_handler = handler;
        sigemptyset(&action.sa_mask);
        for (size_t i = 0; i < std::size(signals); ++i)
            ::sigaction(signals[i], &action, &m_saved[i]);
    }
    ~Dispositions()
    {
        for (size_t i = 0; i < std::size(signals); ++i)
            ::sigaction(signals[i], &m_saved[i], nullptr);
    }

    static constexpr int signals[] = {SIGINT, SIGTERM, SIGHUP};

private:
    struct sigaction m_saved[std::size(signals)] = {};
};

class UnixTerminationSignalsTest : public ::testing::TestWithParam<int> {};

// The request comes through the event loop, once for signals that arrive before it runs.
TEST_P(UnixTerminationSignalsTest, BringsTheSignalToTheMainThread)
{
    const Dispositions defaults(SIG_DFL);
    UnixTerminationSignals bridge;
    ASSERT_TRUE(bridge.isListening());
    SignalCounter requests(&bridge, &TerminationSignals::terminationRequested);

    ASSERT_EQ(::raise(GetParam()), 0);
    ASSERT_EQ(::raise(GetParam()), 0);
    ASSERT_TRUE(waitUntil([&] { return requests.count() > 0; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(requests.count(), 1);

    ASSERT_EQ(::raise(GetParam()), 0);
    EXPECT_TRUE(waitUntil([&] { return requests.count() == 2; }));
}

// A signal the program was started with ignored (a shell's background job) stays ignored.
TEST_P(UnixTerminationSignalsTest, LeavesAnIgnoredSignalIgnored)
{
    const Dispositions ignored(SIG_IGN);
    UnixTerminationSignals bridge;
    SignalCounter requests(&bridge, &TerminationSignals::terminationRequested);

    ASSERT_EQ(::raise(GetParam()), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(requests.count(), 0);
}

INSTANTIATE_TEST_SUITE_P(Signals, UnixTerminationSignalsTest, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

volatile sig_atomic_t g_testHandlerCalls = 0;
void testHandler(int)
{
    g_testHandlerCalls = g_testHandlerCalls + 1;
}

// Its end hands the signals back to whoever had them, an inner bridge to the outer one included.
TEST(UnixTerminationSignalsEnd, GivesBackTheHandlersItFound)
{
    const Dispositions mine(testHandler);
    {
        UnixTerminationSignals outer;
        SignalCounter outerRequests(&outer, &TerminationSignals::terminationRequested);
        {
            UnixTerminationSignals inner;
            SignalCounter innerRequests(&inner, &TerminationSignals::terminationRequested);
            ASSERT_EQ(::raise(SIGTERM), 0);
            ASSERT_TRUE(waitUntil([&] { return innerRequests.count() == 1; }));
        }
        ASSERT_EQ(::raise(SIGTERM), 0);
        EXPECT_TRUE(waitUntil([&] { return outerRequests.count() == 1; }));
        EXPECT_EQ(int(g_testHandlerCalls), 0);
    }

    struct sigaction now = {};
    ASSERT_EQ(::sigaction(SIGTERM, nullptr, &now), 0);
    EXPECT_EQ(now.sa_handler, &testHandler);
    ASSERT_EQ(::raise(SIGTERM), 0);
    EXPECT_EQ(int(g_testHandlerCalls), 1);
}

} // namespace
