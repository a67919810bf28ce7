/*
 * Runs SystemSupport over tables of rows: the text stored in a fake bundle must give a minimum
 * version, a running version is held against a minimum, and a version becomes a French phrase.
 * Each row has its own SCOPED_TRACE, so a failure names the row and the rows after it still run.
 * No state passes from one test to the next.
 */
#include "FakeBundleInfo.h"
#include "System/SystemSupport.h"

#include <gtest/gtest.h>

// GoogleTest finds this by argument-dependent lookup and prints 12.1.0 in a failure, where it
// would otherwise dump the bytes of the struct.
static void PrintTo(const OperatingSystemVersion& v, std::ostream* os)
{
    *os << v.major << '.' << v.minor << '.' << v.patch;
}

using V = OperatingSystemVersion;

TEST(SystemSupportTest, MinimumFromTheBundle)
{
    struct Row {
        // An absent value leaves the key out of the bundle, while the empty string is stored as a
        // value; both must give 12.0.0.
        std::optional<QString> value;
        V minimum;
    };
    // Pieces that are not numbers are dropped and the rest move up, so 12.x.3 gives 12.3.0. Three
    // numbers at most are kept, and absent ones are zero.
    const Row rows[] = {
        {std::nullopt, V{12, 0, 0}},
        {"12.0", V{12, 0, 0}},
        {"13", V{13, 0, 0}},
        {"10.15.7", V{10, 15, 7}},
        {"1..2", V{1, 2, 0}},
        {"12.x.3", V{12, 3, 0}},
        {"14.1.2.9", V{14, 1, 2}},
        {".13.1", V{13, 1, 0}},
        // Nothing to read a version from: as if the value were missing.
        {"", V{12, 0, 0}},
        {"douze", V{12, 0, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.value.value_or("missing").toStdString());
        FakeBundleInfo bundle;
        if (row.value)
            bundle.values.insert(SystemSupport::minimumKey, *row.value);
        EXPECT_EQ(SystemSupport::minimum(bundle), row.minimum);
    }
}

TEST(SystemSupportTest, MinimumIsReadAtEachUse)
{
    FakeBundleInfo bundle;
    bundle.values.insert(QStringLiteral("LSMinimumSystemVersion"), QStringLiteral("13.1"));
    EXPECT_EQ(SystemSupport::minimum(bundle), (V{13, 1, 0}));
    // Same bundle object, new value: a minimum remembered from the first call would still be
    // 13.1.0 here.
    bundle.values.insert(QStringLiteral("LSMinimumSystemVersion"), QStringLiteral("14"));
    EXPECT_EQ(SystemSupport::minimum(bundle), (V{14, 0, 0}));

    EXPECT_EQ(SystemSupport::minimum(), (V{12, 0, 0})) << "this program carries no minimum of its own";
}

TEST(SystemSupportTest, SupportedSystems)
{
    struct Row {
        const char* what;
        std::optional<V> running;
        V minimum;
        bool supported;
    };
    // The first part that differs decides: 13.0.0 passes 12.7.0 although its minor is lower. An
    // unknown running version counts as supported.
    const Row rows[] = {
        {"the minimum itself", V{12, 0, 0}, V{12, 0, 0}, true},
        {"a newer major", V{13, 0, 0}, V{12, 7, 0}, true},
        {"an older major", V{11, 7, 10}, V{12, 0, 0}, false},
        {"an older minor", V{12, 0, 1}, V{12, 1, 0}, false},
        {"an older patch", V{12, 0, 4}, V{12, 0, 5}, false},
        {"a newer patch", V{12, 0, 6}, V{12, 0, 5}, true},
        {"not le système", std::nullopt, V{12, 0, 0}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(SystemSupport::isSupported(row.running, row.minimum), row.supported);
    }
}

TEST(SystemSupportTest, Describe)
{
    struct Row {
        V version;
        bool isShort;
        const char* text;
    };
    // The patch is left out and so is a zero minor. The short form also drops the minor for 13, 14
    // and 15, but keeps it for 10.x, where it tells the systems apart. 10.12 and 27 get no name in
    // parentheses.
    const Row rows[] = {
        {V{12, 0, 0}, false, "la version 12 (Monterey) du système"},
        {V{14, 5, 0}, false, "la version 14.5 (Sonoma) du système"},
        {V{14, 5, 0}, true, "la version 14 (Sonoma) du système"},
        {V{14, 5, 1}, false, "la version 14.5 (Sonoma) du système"},
        {V{10, 15, 7}, false, "la version 10.15 (Catalina) du système"},
        {V{10, 15, 0}, true, "la version 10.15 (Catalina) du système"},
        {V{10, 13, 0}, true, "la version 10.13 (High Sierra) du système"},
        {V{10, 14, 6}, false, "la version 10.14 (Mojave) du système"},
        {V{10, 12, 0}, false, "la version 10.12 du système"},
        {V{11, 7, 0}, false, "la version 11.7 (Big Sur) du système"},
        {V{13, 0, 0}, true, "la version 13 (Ventura) du système"},
        {V{15, 2, 0}, true, "la version 15 (Sequoia) du système"},
        {V{26, 1, 0}, false, "la version 26.1 (Tahoe) du système"},
        {V{27, 0, 0}, false, "la version 27 du système"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(SystemSupport::describe(row.version, row.isShort), QString::fromUtf8(row.text));
    }
}
