#pragma once

#include <compare>

// A system version as the platform numbers it. Versions order by major, then minor, then patch.
struct OperatingSystemVersion {
    int major = 0;
    int minor = 0;
    int patch = 0;

    auto operator<=>(const OperatingSystemVersion&) const = default;
};
