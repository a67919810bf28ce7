#pragma once

// One thing that opens with the computer, as far as the notices need it.
struct StartupEntry {
    enum class Impact { low, medium, high };

    bool enabled = true;
    Impact impact = Impact::low;
    bool essential = false; // never to be suggested for removal
    bool orphan = false;    // its program is gone

    bool operator==(const StartupEntry&) const = default;
};
