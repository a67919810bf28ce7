#pragma once

#include <QString>

#include <cstdint>
#include <optional>

class MachineIdentity;

// This machine in words a user recognises: its model, year, processor, memory and system.
struct MachineInfo {
    QString fullName;            // the marketing name, for example "MacBook Pro (14-inch, 2021)"
    QString shortName;           // "MacBook Pro 14″"
    std::optional<QString> year; // "2021"
    QString chip;
    uint64_t memory = 0;         // bytes
    QString systemVersion;       // "Debian GNU/Linux 12 (bookworm)"
    bool isLaptop = false;

    bool operator==(const MachineInfo&) const = default;

    // The short name and the year joined by a middle dot; the short name alone without a year.
    [[nodiscard]] QString tooltip() const;

    // Worked out from what the machine says about itself.
    [[nodiscard]] static MachineInfo read(MachineIdentity& identity);
    // This machine, read on first use and kept for the run: a system update while the app runs is
    // not seen.
    [[nodiscard]] static const MachineInfo& current();
};
