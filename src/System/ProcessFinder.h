#pragma once

#include <QSet>
#include <QString>

#include <cstdint>
#include <vector>

class Activity;

// Finds the current user's processes by their exact name.
class ProcessFinder {
public:
    // A process found, with its start time so that an action taken later can make sure the pid
    // still names the same process.
    struct Match {
        int32_t pid = 0;
        uint64_t startTime = 0;

        bool operator==(const Match&) const = default;
    };

    explicit ProcessFinder(Activity& activity);

    // The matching processes in the order of the system's process list.
    [[nodiscard]] std::vector<Match> pids(const QSet<QString>& named) const;

private:
    Activity& m_activity;
};
