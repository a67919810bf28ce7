/*
 * Takes three apps through beginning and finishing a quit, and checks that successful quits alone
 * add to the freed memory and the closed list.
 */
#include "Views/Live/LiveState.h"

#include "LiveSamples.h"

#include <gtest/gtest.h>

using LiveSamples::app;

TEST(LiveState, QuitsAddUpAndOnlyAQuitAppIsClosed)
{
    LiveState state;
    EXPECT_EQ(state.freed(), 0u);
    const AppUsage a = app(500, QStringLiteral("A"), 1, 1'000'000'000, 111);
    const AppUsage b = app(501, QStringLiteral("B"), 1, 500'000'000);
    const AppUsage c = app(502, QStringLiteral("C"), 1, 700'000'000);
    for (const AppUsage& x : {a, b, c})
        state.beginQuit(x);
    EXPECT_TRUE(state.isQuitting(a.identity()));
    // A new process under a's pid is not a's quit.
    EXPECT_FALSE(state.isQuitting(app(500, QStringLiteral("A"), 1, 0, 112).identity()));
    state.finishQuit(a, true);
    state.finishQuit(c, false);
    state.finishQuit(b, true);
    EXPECT_FALSE(state.hasQuitting());
    // C's quit finished with false, so its 700,000,000 bytes are left out: 1,000,000,000 +
    // 500,000,000 = 1,500,000,000. The same flag keeps C off the closed list, which holds A and B
    // in order.
    EXPECT_EQ(state.freed(), 1'500'000'000u);
    ASSERT_EQ(state.closed().size(), 2u);
    EXPECT_EQ(state.closed()[0].name, QStringLiteral("A"));
    EXPECT_EQ(state.closed()[1].name, QStringLiteral("B"));
    EXPECT_TRUE(state.isClosed(a.identity()));
    EXPECT_FALSE(state.isClosed(c.identity()));
    EXPECT_FALSE(state.isClosed(app(500, QStringLiteral("A"), 1, 0, 112).identity()));
}
