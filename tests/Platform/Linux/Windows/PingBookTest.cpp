#include "FakeClock.h"
#include "Platform/Linux/Windows/PingBook.h"

#include <gtest/gtest.h>

namespace {

constexpr uint64_t second = 1'000'000'000;

class PingBookTest : public ::testing::Test {
protected:
    FakeClock clock;
    PingBook book{5 * second};
    uint32_t serial = 0;

    // Pings every window that is due, as the monitor's round does.
    void round()
    {
        for (uint32_t w : book.due())
            book.sent(w, ++serial, clock.monotonicTicks());
    }
    // As the monitor asks, right after the server answered a request made now.
    bool hung(int32_t pid)
    {
        book.heard(clock.monotonicTicks());
        return book.isUnresponsive(pid);
    }
};

TEST_F(PingBookTest, AnUnansweredPingMakesTheAppUnresponsiveOnlyAfterTheTimeout)
{
    book.setWindows({{0x100, 42}});
    round();
    clock.advance(5);
    EXPECT_FALSE(hung(42)) << "exactly at the timeout the app still counts as responsive";
    clock.advance(0.5);
    EXPECT_TRUE(hung(42));
    EXPECT_TRUE(book.due().empty()) << "a window keeps its first unanswered ping";
    EXPECT_FALSE(hung(43));

    book.answered(0x100, serial);
    EXPECT_FALSE(hung(42));
    EXPECT_EQ(book.due(), std::vector<uint32_t>{0x100});
}

TEST_F(PingBookTest, AnAnswerToAnotherPingDoesNotCount)
{
    book.setWindows({{0x100, 42}});
    round();
    book.answered(0x100, serial + 1000); // the window manager's own ping coming back
    book.answered(0x200, serial);        // not one of our windows
    clock.advance(6);
    EXPECT_TRUE(hung(42));
}

TEST_F(PingBookTest, OneHungWindowMakesTheWholeAppUnresponsive)
{
    book.setWindows({{0x100, 42}, {0x101, 42}, {0x200, 7}});
    round();
    book.answered(0x100, 1);
    book.answered(0x200, 3);
    clock.advance(6);
    EXPECT_TRUE(hung(42));
    EXPECT_FALSE(hung(7));
}

TEST_F(PingBookTest, WindowsThatGoOrChangeHandsLoseTheirPendingPing)
{
    book.setWindows({{0x100, 42}, {0x101, 43}});
    round();
    clock.advance(6);
    ASSERT_TRUE(hung(42));

    // 0x100 closed, 0x101 reused by another process.
    book.setWindows({{0x101, 44}});
    EXPECT_FALSE(hung(42));
    EXPECT_FALSE(hung(43));
    EXPECT_FALSE(hung(44));
    EXPECT_EQ(book.due(), std::vector<uint32_t>{0x101});

    // A window still listed keeps its ping.
    round();
    clock.advance(6);
    book.setWindows({{0x101, 44}});
    EXPECT_TRUE(hung(44));
}

// The server itself holding every answer (stopped, swamped) is no reason to call an app hung: the
// wait counts only up to the latest request the server answered.
TEST_F(PingBookTest, LatenessIsCountedByTheServersAnswers)
{
    book.setWindows({{0x100, 42}});
    const uint64_t sent = clock.monotonicTicks();
    round();
    clock.advance(30); // the server answers nothing meanwhile
    EXPECT_FALSE(book.isUnresponsive(42));

    book.heard(sent + 5 * second); // an answer to a request made right at the timeout
    EXPECT_FALSE(book.isUnresponsive(42));
    book.heard(sent + 3 * second); // an older request answered late changes nothing
    book.heard(sent + 6 * second);
    EXPECT_TRUE(book.isUnresponsive(42));
}

} // namespace
