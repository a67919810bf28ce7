#pragma once

#include "Platform/MachineIdentity.h"

// A machine described by fields the test sets; an empty optional plays a missing source. By
// default a recent Mac laptop on macOS 14.5.
class FakeMachineIdentity final : public MachineIdentity {
public:
    std::optional<QByteArray> model = QByteArray("MacBookPro18,3");
    std::optional<QByteArray> product;
    std::optional<QStringList> cachedNames;
    std::optional<QString> hostName;
    std::optional<QByteArray> brand = QByteArray("Apple M1 Pro");
    bool makersOwnChip = true;
    uint64_t memory = 16ull << 30;
    SystemVersion version{OperatingSystemVersion{14, 5, 0}, {}, {}, {}};

    std::optional<QByteArray> modelIdentifier() override { return model; }
    std::optional<QByteArray> productName() override { return product; }
    std::optional<QStringList> cachedModelNames() override { return cachedNames; }
    std::optional<QString> prettyHostName() override { return hostName; }
    std::optional<QByteArray> processorBrand() override { return brand; }
    bool isMakersOwnChip() override { return makersOwnChip; }
    uint64_t physicalMemory() override { return memory; }
    SystemVersion systemVersion() override { return version; }
};
