#pragma once

#include <QSet>

#include <cstdint>

class Activity;

// Names the processes that play or record sound, or on whose behalf the machine is kept awake.
class AudioActivity {
public:
    explicit AudioActivity(Activity& activity);

    [[nodiscard]] QSet<int32_t> busyPIDs() const;

private:
    [[nodiscard]] QSet<int32_t> soundPIDs() const;

    Activity& m_activity;
};
