#pragma once

#include <cstdint>

class Activity;

// Asks the window server whether an app has stopped responding.
class HangDetector {
public:
    explicit HangDetector(Activity& activity);

    // False when the window server cannot tell (none, or the process is unknown to it).
    [[nodiscard]] bool isUnresponsive(int32_t pid) const;

private:
    Activity& m_activity;
};
