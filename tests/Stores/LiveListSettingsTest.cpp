/*
 * Checks that the list settings live in the defaults store: setters write through, a second object
 * on the same store reads the values back, and an unknown sort key falls back to the name.
 */
#include "Stores/LiveListSettings.h"

#include "MemoryDefaults.h"
#include "SignalCounter.h"

#include <gtest/gtest.h>

TEST(LiveListSettings, DefaultsRoundTripAndUnknownKeyReadsAsName)
{
    MemoryDefaults defaults;
    {
        LiveListSettings settings(defaults);
        EXPECT_EQ(settings.sortKey(), LiveListSettings::SortKey::name);
        EXPECT_TRUE(settings.ascending());
        EXPECT_FALSE(settings.showServices());
        EXPECT_TRUE(defaults.values.isEmpty()); // registered defaults are never written out
        SignalCounter changed(&settings, &LiveListSettings::changed);
        settings.setSortKey(LiveListSettings::SortKey::memory);
        settings.setAscending(false);
        settings.setShowServices(true);
        settings.setShowServices(true);
        // Four calls but three signals: setting showServices to true again changes nothing.
        EXPECT_EQ(changed.count(), 3);
    }
    EXPECT_EQ(defaults.values.value(QStringLiteral("liveSortKey")).toString(), QStringLiteral("memory"));
    LiveListSettings again(defaults);
    EXPECT_EQ(again.sortKey(), LiveListSettings::SortKey::memory);
    EXPECT_FALSE(again.ascending());
    EXPECT_TRUE(again.showServices());

    // The object was built before this write, so its getter must read the store at each call.
    defaults.values.insert(QStringLiteral("liveSortKey"), QStringLiteral("énergie"));
    EXPECT_EQ(again.sortKey(), LiveListSettings::SortKey::name);
}
