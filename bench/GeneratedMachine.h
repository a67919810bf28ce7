#pragma once

#include <QString>

// A machine of 2,000 processes written once per run into a temporary folder, laid out as the Linux
// readers expect it: proc/ with the machine's figures and, per process, stat, status, statm, cgroup
// and the exe link; sys/ with the app units' cgroup folders, a battery and a mains adapter, thermal
// zones and processor frequency caps; share/applications/ with a desktop entry per app unit. Every
// 40 processes share an app unit; the processes are the running user's.
class GeneratedMachine {
public:
    static constexpr int processCount = 2000;

    // The folder that holds proc/ and sys/; written at the first call.
    [[nodiscard]] static QString root();
};
