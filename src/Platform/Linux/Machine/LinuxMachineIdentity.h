#pragma once

#include "Platform/MachineIdentity.h"

#include <memory>
#include <string_view>

class PrettyHostName;

// The machine's identity from the firmware's tables (/sys/class/dmi/id), or the device tree on
// boards that have none, /proc/cpuinfo, /proc/meminfo and os-release. `machine` is the kernel's
// name for the processor family ("x86_64", "aarch64"); `hostName` the name the user gave the
// computer (none: it has none).
class LinuxMachineIdentity final : public MachineIdentity {
public:
    explicit LinuxMachineIdentity(QString procRoot = QStringLiteral("/proc"), QString sysRoot = QStringLiteral("/sys"),
                                  QStringList osReleaseFiles = {QStringLiteral("/etc/os-release"),
                                                                QStringLiteral("/usr/lib/os-release")},
                                  QByteArray machine = kernelMachine(),
                                  std::shared_ptr<const PrettyHostName> hostName = nullptr);

    std::optional<QByteArray> modelIdentifier() override;
    std::optional<QByteArray> productName() override;
    std::optional<QStringList> cachedModelNames() override;
    std::optional<QString> prettyHostName() override;
    std::optional<QByteArray> processorBrand() override;
    bool isMakersOwnChip() override;
    uint64_t physicalMemory() override;
    SystemVersion systemVersion() override;

    // The running kernel's processor family, as uname(2) gives it.
    [[nodiscard]] static QByteArray kernelMachine();
    // Whether a device tree's zero-separated "compatible" list names one of Apple's boards.
    [[nodiscard]] static bool isAppleBoard(const QByteArray& compatible);

    // The firmware's enclosure types of a machine carried around: portable, laptop, notebook,
    // sub-notebook, convertible and detachable.
    [[nodiscard]] static bool isPortableChassis(int64_t type);
    // The vendor as people say it ("Lenovo" for "LENOVO", "Dell" for "Dell Inc."); empty for a filler.
    [[nodiscard]] static QString vendorName(const QByteArray& vendor);
    // The processor's brand line of /proc/cpuinfo: "model name", else the board's "Hardware" or
    // "Model" that ARM kernels write instead.
    [[nodiscard]] static std::optional<QByteArray> cpuInfoBrand(std::string_view cpuInfo);
    // NAME, VERSION_ID and VERSION_CODENAME of an os-release file; PRETTY_NAME alone when NAME is
    // missing; "Linux" when both are.
    [[nodiscard]] static SystemVersion osRelease(std::string_view text);

private:
    // The firmware's description of the machine; fillers such as "To Be Filled By O.E.M." read
    // as empty.
    struct Dmi {
        QByteArray vendor;
        QByteArray name;
        QByteArray version;
        QByteArray family;
        std::optional<int64_t> chassis;

        [[nodiscard]] bool exists() const;
        [[nodiscard]] bool isApple() const;
    };
    [[nodiscard]] Dmi dmi() const;
    [[nodiscard]] std::optional<QByteArray> deviceTree(const char* property) const;

    QString m_procRoot;
    QString m_sysRoot;
    QStringList m_osReleaseFiles;
    QByteArray m_machine;
    std::shared_ptr<const PrettyHostName> m_hostName;
};
