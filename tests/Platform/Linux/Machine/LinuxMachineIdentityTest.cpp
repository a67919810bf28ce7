#include "TestPaths.h"
#include "Platform/Linux/Machine/LinuxMachineIdentity.h"
#include "System/MachineInfo.h"

#include "FixtureCopy.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

LinuxMachineIdentity identityOf(const char* tree, QByteArray machine = "x86_64")
{
    const QString root = QStringLiteral(SORVEL_FIXTURES "/identity/") + tree;
    return LinuxMachineIdentity(root + "/proc", root + "/sys", {root + "/etc/os-release", root + "/usr/lib/os-release"},
                                std::move(machine));
}

} // namespace

TEST(LinuxMachineIdentityTest, FirmwareAndDeviceTreeMachines)
{
    struct Row {
        const char* tree;
        std::optional<QByteArray> model;
        std::optional<QByteArray> product;
        // As the app then shows it.
        QString fullName;
        bool isLaptop;
        QString chip;
        uint64_t memory;
        QString system;
        bool makersOwnChip;
    };
    const Row rows[] = {
        // The machine type stands as the product; the name people know is the version. A notebook
        // enclosure makes a laptop although no name says "book".
        {"thinkpad", "Notebook,20XK0015GE", "Lenovo ThinkPad T14 Gen 1", "Lenovo ThinkPad T14 Gen 1", true,
         "AMD Ryzen 7 PRO 4750U with Radeon Graphics", 16093404ull * 1024, "Debian GNU/Linux 12 (bookworm)", false},
        // A desktop enclosure; os-release only under /usr/lib, with no code name.
        {"optiplex", "PC,OptiPlex 7090", "Dell OptiPlex 7090", "Dell OptiPlex 7090", false,
         "11th Gen Intel(R) Core(TM) i7-11700 @ 2.50GHz", 32610508ull * 1024, "Fedora Linux 39", false},
        // A convertible is carried around too; the vendor already opens the name.
        {"spectre", "Notebook,HP Spectre x360 Convertible 14-ea0xxx", "HP Spectre x360 Convertible 14-ea0xxx",
         "HP Spectre x360 Convertible 14-ea0xxx", true, "Intel(R) Core(TM) i7-1165G7 @ 2.80GHz", 7960224ull * 1024,
         "Ubuntu 22.04 (jammy)", false},
        // A Mac keeps its own identifier, and its family names it.
        {"macbook-air", "MacBookAir7,2", std::nullopt, "MacBook Air", true, "Intel(R) Core(TM) i5-5350U CPU @ 1.80GHz",
         8052076ull * 1024, "Linux", false},
        // Only filler in the tables, an empty brand line, a pretty name alone.
        {"filler-board", "PC", std::nullopt, "Ordinateur", false, "Processeur inconnu", 65781400ull * 1024, "Arch Linux", false},
        // No firmware tables: the device tree's zero-terminated names, the ARM kernel's hardware line.
        {"raspberry-pi", "PC,raspberrypi,4-model-b", QByteArray("Raspberry Pi 4 Model B Rev 1.4\0", 31),
         "Raspberry Pi 4 Model B Rev 1.4", false, "BCM2835", 3884328ull * 1024, "Raspbian GNU/Linux 11 (bullseye)",
         false},
        // The device tree's own enclosure type; no brand at all in this kernel's processor list.
        {"kevin", "Notebook,google,kevin-rev15", QByteArray("Google Kevin\0", 13), "Google Kevin", true,
         "Processeur inconnu", 3978652ull * 1024, "Linux", false},
        // A Mac with Apple's own chip running this system: no firmware tables, its device tree read
        // where sysfs keeps it, and Apple's names among the compatible boards.
        {"macbook-air-m1", "Notebook,apple,j313", QByteArray("Apple MacBook Air (M1, 2020)\0", 29),
         "Apple MacBook Air (M1, 2020)", true, "Processeur inconnu", 7853172ull * 1024, "Fedora Linux 40", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.tree);
        // Every board as if on 64-bit ARM: the device tree alone tells Apple's chips apart.
        LinuxMachineIdentity identity = identityOf(row.tree, "aarch64");
        EXPECT_EQ(identity.modelIdentifier(), row.model);
        EXPECT_EQ(identity.productName(), row.product);
        EXPECT_FALSE(identity.cachedModelNames());
        EXPECT_FALSE(identity.systemVersion().knownRelease) << "no known release here, whatever the machine";

        const MachineInfo info = MachineInfo::read(identity);
        EXPECT_EQ(info.fullName, row.fullName);
        EXPECT_EQ(info.isLaptop, row.isLaptop);
        EXPECT_EQ(info.chip, row.chip);
        EXPECT_EQ(info.memory, row.memory);
        EXPECT_EQ(info.systemVersion, row.system);
        EXPECT_EQ(identity.isMakersOwnChip(), row.makersOwnChip);
    }
}

TEST(LinuxMachineIdentityTest, TheMakersOwnChipNeedsArmAndTheMakersBoard)
{
    const struct {
        const char* name;
        QByteArray machine;
        const char* where; // the device tree's folder, none for no tree
        QByteArrayList compatible; // each name ends in a zero byte, as the kernel writes them
        bool makersOwnChip;
    } rows[] = {
        {"board first, through /proc", "aarch64", "proc/device-tree", {"apple,j274", "apple,t8103"}, true},
        {"board first, through sysfs", "aarch64", "sys/firmware/devicetree/base", {"apple,j274"}, true},
        {"Apple's chip after another board", "aarch64", "proc/device-tree", {"acme,dev", "apple,t6000"}, true},
        {"the spelling of other kernels", "arm64", "proc/device-tree", {"apple,j313"}, true},
        {"another ARM board", "aarch64", "proc/device-tree", {"raspberrypi,4-model-b", "brcm,bcm2711"}, false},
        {"a name that only begins like Apple's", "aarch64", "proc/device-tree", {"applied,board", "apple"}, false},
        {"an empty list", "aarch64", "proc/device-tree", {}, false},
        {"no device tree", "aarch64", nullptr, {}, false},
        {"an Apple tree on another processor", "x86_64", "proc/device-tree", {"apple,j313"}, false},
        {"an unknown processor", "", "proc/device-tree", {"apple,j313"}, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        FixtureCopy tree("identity/kevin");
        tree.remove(QStringLiteral("proc/device-tree"));
        if (row.where) {
            QByteArray list;
            for (const QByteArray& name : row.compatible)
                list += name + '\0';
            tree.write(QLatin1String(row.where) + QStringLiteral("/compatible"), list);
        }
        LinuxMachineIdentity identity(tree.path(QStringLiteral("proc")), tree.path(QStringLiteral("sys")), {},
                                      row.machine);
        EXPECT_EQ(identity.isMakersOwnChip(), row.makersOwnChip);
    }
}

TEST(LinuxMachineIdentityTest, NothingToRead)
{
    LinuxMachineIdentity identity = identityOf("missing");
    EXPECT_FALSE(identity.modelIdentifier());
    EXPECT_FALSE(identity.productName());
    EXPECT_FALSE(identity.processorBrand());
    EXPECT_GT(identity.physicalMemory(), 0u) << "the kernel's own count when /proc/meminfo is missing";
    const MachineIdentity::SystemVersion system = identity.systemVersion();
    EXPECT_EQ(system.name, "Linux");
    EXPECT_TRUE(system.version.isEmpty());
    EXPECT_FALSE(system.releaseName);
}

TEST(LinuxMachineIdentityTest, VendorNames)
{
    const std::pair<const char*, const char*> rows[] = {
        {"LENOVO", "Lenovo"},
        {"Dell Inc.", "Dell"},
        {"Hewlett-Packard", "HP"},
        {"ASUSTeK COMPUTER INC.", "ASUS"},
        {"Micro-Star International Co., Ltd.", "MSI"},
        {"Framework", "Framework"},
        {"Star Labs Systems Ltd", "Star Labs Systems"},
        {"Purism SPC", "Purism SPC"},
        {"QEMU", "QEMU"},
        {"System manufacturer", ""},
        {"", ""},
    };
    for (const auto& [vendor, name] : rows) {
        SCOPED_TRACE(vendor);
        EXPECT_EQ(LinuxMachineIdentity::vendorName(vendor), QString::fromUtf8(name));
    }
}

TEST(LinuxMachineIdentityTest, RealMachine)
{
    LinuxMachineIdentity identity;
    (void)identity.modelIdentifier();
    (void)identity.productName();
    (void)identity.processorBrand();
    EXPECT_GT(identity.physicalMemory(), 0u);
    EXPECT_FALSE(identity.systemVersion().name.isEmpty());

    const MachineInfo& info = MachineInfo::current();
    EXPECT_GT(info.memory, 0u);
    EXPECT_FALSE(info.fullName.isEmpty());
    EXPECT_EQ(&info, &MachineInfo::current()) << "worked out once for the run";
}

// The firmware's tables are the board maker's text: an escape sequence or a bell written into them
// reaches neither the model nor the name the app shows.
TEST(LinuxMachineIdentityTest, FirmwareTextIsCleaned)
{
    QTemporaryDir root;
    const QString dmi = root.filePath(QStringLiteral("sys/class/dmi/id"));
    ASSERT_TRUE(QDir().mkpath(dmi));
    const auto write = [&](const char* name, const QByteArray& value) {
        QFile file(dmi + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(value + '\n');
    };
    write("sys_vendor", "Dell\x1b[2J Inc.");
    write("product_name", "Opti\x07Plex\x1b]0;owned\x07 7090");
    write("chassis_type", "3");
    LinuxMachineIdentity identity(root.filePath(QStringLiteral("proc")), root.filePath(QStringLiteral("sys")), {});
    EXPECT_EQ(identity.modelIdentifier(), QByteArray("PC,OptiPlex]0;owned 7090"));
    const std::optional<QByteArray> product = identity.productName();
    ASSERT_TRUE(product);
    for (const char c : *product)
        EXPECT_GE(static_cast<unsigned char>(c), 0x20) << product->toStdString();
}
