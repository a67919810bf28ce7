#pragma once

#include <QSet>

#include <cstdint>

class Activity;
class SoundStreams;

// Names the processes that play or record sound, or on whose behalf the machine is kept awake. The
// sound server's streams, when given, count as well: behind a server the sound cards show only it.
// May wait for the sound server: call it from a worker.
class AudioActivity {
public:
    explicit AudioActivity(Activity& activity, SoundStreams* streams = nullptr);

    [[nodiscard]] QSet<int32_t> busyPIDs() const;

private:
    [[nodiscard]] QSet<int32_t> soundPIDs() const;

    Activity& m_activity;
    SoundStreams* m_streams;
};
