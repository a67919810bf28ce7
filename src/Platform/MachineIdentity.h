#pragma once

#include "Platform/OperatingSystemVersion.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

// What the machine says about itself: its model, its processor, its memory and the system it runs.
// The texts come as the system stores them (raw bytes, possibly ending in a zero byte); the caller
// decodes and tidies them. Each reader answers "unavailable" (an empty optional) when the source
// is missing.
class MachineIdentity {
public:
    // The running system's version.
    struct SystemVersion {
        // Its numbers when it is the system whose releases the rules know (supported versions, release
        // names, what it refuses); none for any other system.
        std::optional<OperatingSystemVersion> knownRelease;
        // Another system as it names itself: its name ("Debian GNU/Linux", never empty), its version
        // as it writes it ("12", "22.04"; may be empty) and its release name when it has one.
        QString name;
        QString version;
        std::optional<QString> releaseName;
    };

    virtual ~MachineIdentity() = default;

    // The model identifier, family first and then the model (for example "MacBookPro18,3"). The
    // family word of a portable machine contains "book", as in "MacBookPro", so the identifier
    // alone tells a laptop. None when it cannot be read or is empty.
    [[nodiscard]] virtual std::optional<QByteArray> modelIdentifier() = 0;
    // The model's marketing name as the firmware gives it (for example
    // "MacBook Pro (14-inch, 2021)"); none when it gives none.
    [[nodiscard]] virtual std::optional<QByteArray> productName() = 0;
    // The model names the system's hardware report kept from its last run, in the order they are
    // read; none when that record is missing, unreadable or not made of texts.
    [[nodiscard]] virtual std::optional<QStringList> cachedModelNames() = 0;
    // The name the user gave this computer ("Portable de Léa"); none when it has none, or while the
    // system has not told it yet. Never waits.
    [[nodiscard]] virtual std::optional<QString> prettyHostName() = 0;
    // The processor's brand text; none when it cannot be read or is empty.
    [[nodiscard]] virtual std::optional<QByteArray> processorBrand() = 0;
    // Whether the processor is the machine maker's own chip (which the maker keeps updating); false
    // when it cannot be told.
    [[nodiscard]] virtual bool isMakersOwnChip() = 0;
    // Physical memory in bytes.
    [[nodiscard]] virtual uint64_t physicalMemory() = 0;
    [[nodiscard]] virtual SystemVersion systemVersion() = 0;

    // The machine this program runs on, made on first use and kept for the run.
    [[nodiscard]] static MachineIdentity& system();
};
