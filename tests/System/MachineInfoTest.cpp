/*
 * Checks how raw identity data of a machine becomes the texts shown to the user: full and short
 * name, year, tooltip, processor and system version. The tests are tables: a row fills a fresh
 * fake identity, MachineInfo::read turns it into a finished value, and the fields are compared.
 * Names come from a chain of sources where an empty or missing one hands over to the next:
 * firmware product name, family in the model identifier, cached names or the name the user gave,
 * then the plain word "Ordinateur".
 */
#include "FakeMachineIdentity.h"
#include "System/MachineInfo.h"

#include <gtest/gtest.h>

namespace {

// A negative size reads up to the first zero byte. Rows that test embedded or trailing zeros must
// pass the full length, or the constructor would drop the very bytes under test.
QByteArray bytes(const char* text, qsizetype size = -1)
{
    return size < 0 ? QByteArray(text) : QByteArray(text, size);
}

} // namespace

TEST(MachineInfoTest, NameFromTheFirstSourceThatGivesOne)
{
    struct Row {
        const char* what;
        std::optional<QByteArray> model;
        std::optional<QByteArray> product;
        std::optional<QStringList> cached;
        QString fullName;
        bool isLaptop;
    };
    const QStringList iMac = {QStringLiteral("iMac (24-inch, M1, 2021)")};
    // Family names match by exact case, while the laptop test ignores it: "macbookpro1,1" gets no
    // family name but still counts as a laptop. The laptop flag also follows the firmware name, as
    // "Mac14,2" with a MacBook Pro product is one. In the tidied identifier, 21 bytes are 2
    // blanks, 14 characters, the zero and "junk"; what follows the zero must not reach the match.
    const Row rows[] = {
        {"only the Mac family", bytes("Mac14,2"), {}, {}, "Ordinateur", false},
        {"a MacBook Pro", bytes("MacBookPro18,3"), {}, {}, "MacBook Pro", true},
        {"a MacBook Air", bytes("MacBookAir10,1"), {}, {}, "MacBook Air", true},
        {"a MacBook", bytes("MacBook10,1"), {}, {}, "MacBook", true},
        {"an iMac Pro", bytes("iMacPro1,1"), {}, {}, "iMac Pro", false},
        {"an iMac", bytes("iMac21,1"), {}, {}, "iMac", false},
        {"a Mac mini", bytes("Macmini9,1"), {}, {}, "Ordinateur", false},
        {"a Mac Pro", bytes("MacPro7,1"), {}, {}, "Ordinateur", false},
        {"no identifier", {}, {}, {}, "Ordinateur", false},
        {"an empty identifier", bytes(""), {}, {}, "Ordinateur", false},
        {"the identifier tidied before use", bytes(" \tMacBookAir10,1\0junk", 21), {}, {}, "MacBook Air", true},
        {"families match in their own case, the laptop word in any", bytes("macbookpro1,1"), {}, {}, "Ordinateur", true},
        {"another family that is a notebook", bytes("Notebook,20XK0015GE"), {}, {}, "Ordinateur", true},
        {"the firmware's name first", bytes("Mac14,2"), bytes("MacBook Pro (14-inch, 2021)\0\0", 29), iMac,
         "MacBook Pro (14-inch, 2021)", true},
        {"an empty firmware name falls through", bytes("Mac14,2"), bytes("\0", 1), iMac, "iMac (24-inch, M1, 2021)",
         false},
        {"no cached name either", bytes("Macmini9,1"), {}, QStringList(), "Ordinateur", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // A new fake for each row, so that no source set by an earlier row can supply the name.
        FakeMachineIdentity identity;
        identity.model = row.model;
        identity.product = row.product;
        identity.cachedNames = row.cached;
        const MachineInfo info = MachineInfo::read(identity);
        EXPECT_EQ(info.fullName, row.fullName);
        EXPECT_EQ(info.isLaptop, row.isLaptop);
    }
}

TEST(MachineInfoTest, TheNameTheUserGaveComesAfterTheFirmwaresAndBeforeTheWord)
{
    struct Row {
        const char* what;
        std::optional<QByteArray> model;
        std::optional<QByteArray> product;
        std::optional<QString> hostName;
        QString fullName;
        QString shortName;
    };
    // Holds a laptop word, a year and brackets on purpose: were it parsed like a firmware name,
    // the short name would lose "(2021)" and the year and laptop checks at the end would fail.
    const QString given = QStringLiteral("Notebook de Léa (2021)");
    // With the same given name, the identifier "PC,X" has no known family and lets it through,
    // while "MacBookPro18,3" yields a family that wins over it. Of these sources, the firmware
    // name is the one that is shortened.
    const Row rows[] = {
        {"the firmware's name", bytes("PC,X"), bytes("Lenovo ThinkPad T14 (2020)"), given, "Lenovo ThinkPad T14 (2020)",
         "Lenovo ThinkPad T14"},
        {"the firmware's family", bytes("MacBookPro18,3"), {}, given, "MacBook Pro", "MacBook Pro"},
        {"the given name, whole", bytes("PC,X"), {}, given, given, given},
        {"no given name", bytes("PC,X"), {}, {}, "Ordinateur", "Ordinateur"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        FakeMachineIdentity identity;
        identity.model = row.model;
        identity.product = row.product;
        identity.hostName = row.hostName;
        const MachineInfo info = MachineInfo::read(identity);
        EXPECT_EQ(info.fullName, row.fullName);
        EXPECT_EQ(info.shortName, row.shortName);
    }
    // A given name tells neither the year nor a laptop.
    FakeMachineIdentity identity;
    identity.model = bytes("PC,X");
    identity.hostName = given;
    const MachineInfo info = MachineInfo::read(identity);
    EXPECT_EQ(info.year, std::nullopt);
    EXPECT_FALSE(info.isLaptop);
}

TEST(MachineInfoTest, ShortNameYearAndTooltip)
{
    struct Row {
        const char* fullName;
        const char* shortName;
        std::optional<QString> year;
        const char* tooltip;
    };
    // The bracket is cut from the short name, and a screen size found in it is put back with an
    // inch sign, its decimal mark kept as written (13,3 or 15.4). The size is the number before
    // "-inch", "pouces" or "po", so "Retina 5K, 27 po" gives 27 and not 5. Chip names such as M2
    // are dropped, and "T14 Gen 1", being outside brackets, stays.
    const Row rows[] = {
        {"MacBook Pro (14-inch, 2021)", "MacBook Pro 14″", "2021", "MacBook Pro 14″ · 2021"},
        {"MacBook Air (M2, 2022)", "MacBook Air", "2022", "MacBook Air · 2022"},
        {"MacBook Pro (13,3-inch, 2011)", "MacBook Pro 13,3″", "2011", "MacBook Pro 13,3″ · 2011"},
        {"MacBook Pro (15.4-inch, Mid 2015)", "MacBook Pro 15.4″", "2015", "MacBook Pro 15.4″ · 2015"},
        {"iMac (24 pouces, M1, 2021)", "iMac 24″", "2021", "iMac 24″ · 2021"},
        {"iMac (Retina 5K, 27 po, 2019)", "iMac 27″", "2019", "iMac 27″ · 2019"},
        {"Power Mac G4 (1999)", "Power Mac G4", "1999", "Power Mac G4 · 1999"},
        {"Mac Studio", "Mac Studio", std::nullopt, "Mac Studio"},
        {"Lenovo ThinkPad T14 Gen 1", "Lenovo ThinkPad T14 Gen 1", std::nullopt, "Lenovo ThinkPad T14 Gen 1"},
        {"Mac (M2 Ultra)", "Mac", std::nullopt, "Mac"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fullName);
        FakeMachineIdentity identity;
        identity.model = bytes("Mac14,14");
        identity.product = QByteArray(row.fullName);
        const MachineInfo info = MachineInfo::read(identity);
        EXPECT_EQ(info.fullName, QString::fromUtf8(row.fullName));
        EXPECT_EQ(info.shortName, QString::fromUtf8(row.shortName));
        EXPECT_EQ(info.year, row.year);
        // Without a year the tooltip is the short name alone, with no separator left hanging.
        EXPECT_EQ(info.tooltip(), QString::fromUtf8(row.tooltip));
    }
}

TEST(MachineInfoTest, ProcessorAndMemory)
{
    struct Row {
        const char* what;
        std::optional<QByteArray> brand;
        QString chip;
    };
    // The text ends at the first zero byte and is then trimmed, so " \t\0" becomes empty and falls
    // back like a missing value. The lengths 12 and 3 count the embedded zeros.
    const Row rows[] = {
        {"as given", bytes("Apple M1 Pro"), "Apple M1 Pro"},
        {"spaces and tabs trimmed", bytes("  Intel(R) Core(TM) i7-8550U CPU @ 1.80GHz\t "),
         "Intel(R) Core(TM) i7-8550U CPU @ 1.80GHz"},
        {"cut at the first zero byte", bytes("Apple M2\0Max", 12), "Apple M2"},
        {"invalid UTF-8 replaced", bytes("Intel\xff"), QStringLiteral("Intel\uFFFD")},
        {"unreadable", std::nullopt, "Processeur inconnu"},
        {"empty", bytes(""), "Processeur inconnu"},
        {"blank", bytes(" \t\0", 3), "Processeur inconnu"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        FakeMachineIdentity identity;
        identity.brand = row.brand;
        // 24 GiB is 25,769,803,776 bytes, beyond 32 bits, hence the ull suffix. The amount must
        // come through unchanged even in rows where the processor is unknown.
        identity.memory = 24ull << 30;
        const MachineInfo info = MachineInfo::read(identity);
        EXPECT_EQ(info.chip, row.chip);
        EXPECT_EQ(info.memory, 24ull << 30);
    }
}

TEST(MachineInfoTest, SystemVersionText)
{
    using V = OperatingSystemVersion;
    using S = MachineIdentity::SystemVersion;
    struct Row {
        S system;
        const char* text;
    };
    // A zero patch number is left out, a zero minor number is not: 14.0.0 reads "14.0". Versions
    // without a known name, here 10.12 and 16, show the number alone. When there is no version
    // number structure, the name, version and codename texts are joined, and an empty version adds
    // neither a space nor brackets.
    const Row rows[] = {
        {S{V{14, 0, 0}, {}, {}, {}}, "Système Sonoma 14.0"},
        {S{V{15, 1, 1}, {}, {}, {}}, "Système Sequoia 15.1.1"},
        {S{V{12, 7, 6}, {}, {}, {}}, "Système Monterey 12.7.6"},
        {S{V{13, 6, 0}, {}, {}, {}}, "Système Ventura 13.6"},
        {S{V{26, 0, 1}, {}, {}, {}}, "Système Tahoe 26.0.1"},
        // The same names as the supported-system texts, older releases included.
        {S{V{11, 7, 10}, {}, {}, {}}, "Système Big Sur 11.7.10"},
        {S{V{10, 15, 7}, {}, {}, {}}, "Système Catalina 10.15.7"},
        {S{V{10, 12, 6}, {}, {}, {}}, "Système 10.12.6"},
        {S{V{16, 0, 0}, {}, {}, {}}, "Système 16.0"},
        // Another system in its own words.
        {S{std::nullopt, "Debian GNU/Linux", "12", "bookworm"}, "Debian GNU/Linux 12 (bookworm)"},
        {S{std::nullopt, "Fedora Linux", "39", std::nullopt}, "Fedora Linux 39"},
        {S{std::nullopt, "Arch Linux", "", std::nullopt}, "Arch Linux"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        FakeMachineIdentity identity;
        identity.version = row.system;
        EXPECT_EQ(MachineInfo::read(identity).systemVersion, QString::fromUtf8(row.text));
    }
}
