#pragma once

#include "Platform/OperatingSystemVersion.h"

#include <QString>

#include <optional>

class BundleInfo;

// The oldest macOS the app accepts, and macOS versions in words ("la version 14.5 (Sonoma) du système").
class SystemSupport {
public:
    static inline const QString minimumKey = QStringLiteral("LSMinimumSystemVersion");
    static constexpr OperatingSystemVersion fallbackMinimum{12, 0, 0};

    // The program's "LSMinimumSystemVersion" value; 12.0 when it is missing, not a text or holds
    // no number. Read again at each call.
    [[nodiscard]] static OperatingSystemVersion minimum(const BundleInfo& bundle);
    [[nodiscard]] static OperatingSystemVersion minimum();

    // Whether the app may run: a macOS at least the minimum (major, then minor, then patch). A
    // system that is not macOS (no macOS version) is this build's own supported system.
    [[nodiscard]] static bool isSupported(const std::optional<OperatingSystemVersion>& running,
                                          const OperatingSystemVersion& minimum);

    // "la version " and the major number; the minor follows for 10.x, and for any version unless short
    // when it is 1 or more; the release name in parentheses when it has one; then " du système".
    // Never the patch.
    [[nodiscard]] static QString describe(const OperatingSystemVersion& version, bool isShort);

    // The release name of a macOS version ("Sonoma" for any 14.x; 10.x by its minor); none for a
    // version without one. The one table of names: the machine's own description reads it too.
    [[nodiscard]] static std::optional<QString> releaseName(const OperatingSystemVersion& version);
};
