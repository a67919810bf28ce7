#pragma once

#include <functional>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

// Runs `work` on a thread of its own that cannot bypass file permissions, so a folder the test made
// unreadable really is, even for root. Threads that thread starts inherit the same limits.
inline void withoutFileCapabilities(const std::function<void()>& work)
{
    std::thread runner([&work] {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[2] = {};
        if (::syscall(SYS_capget, &header, data) == 0) {
            for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}) {
                data[cap / 32].effective &= ~(1u << (cap % 32));
                data[cap / 32].permitted &= ~(1u << (cap % 32));
            }
            ::syscall(SYS_capset, &header, data);
        }
        work();
    });
    runner.join();
}
