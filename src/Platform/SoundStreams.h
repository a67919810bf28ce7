#pragma once

#include <cstdint>
#include <vector>

// The sound server's streams: processes that play or record through it, which the sound cards alone
// do not show (the server holds the card for all of them).
class SoundStreams {
public:
    struct Stream {
        int32_t pid = 0;
        bool output = false; // playing; else recording

        bool operator==(const Stream&) const = default;
    };

    virtual ~SoundStreams() = default;
    // The streams running now. Slow (may wait for the server): call it from a worker.
    [[nodiscard]] virtual std::vector<Stream> running() = 0;
};
