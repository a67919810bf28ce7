#pragma once

#include "Platform/Timers.h"

// Waits made of single-shot QTimers on the thread that asks (the main thread).
class MainThreadTimers final : public Timers {
public:
    std::unique_ptr<Pending> after(double seconds, std::function<void()> fire) override;
};
