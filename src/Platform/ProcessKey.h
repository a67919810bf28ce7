#pragma once

#include <cstdint>
#include <functional>

// One process for as long as it lives: a pid the kernel reuses is told apart by its start time.
struct ProcessKey {
    int32_t pid = 0;
    uint64_t start = 0;

    bool operator==(const ProcessKey&) const = default;

    struct Hash {
        size_t operator()(const ProcessKey& k) const
        {
            return std::hash<uint64_t>()(k.start * 0x9E3779B97F4A7C15ull ^ uint32_t(k.pid));
        }
    };
};
