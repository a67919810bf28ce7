#pragma once

#include "Platform/ProcessKey.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

// Slows a process by lowering the processor share of the group the system keeps it in, and gives that
// share back. Slowing is two steps so the caller can store what undoes it before anything changes:
// `prepare` reads what the group runs with now, `slow` lowers it. Every answer arrives later on the
// main thread, through `context` (no answer once it is gone).
class Slowing {
public:
    // What one slowing changed and how to undo it: the group, the run of the group it applies to (a
    // group started again is another run, already back to normal), and the share read before.
    struct Record {
        QString group;
        QString run;
        std::optional<uint64_t> share; // none: the group had no share of its own set

        bool operator==(const Record&) const = default;
    };

    enum class Outcome {
        done,        // slowed, or given back
        failed,      // the system refused or did not answer; nothing changed as far as we know
        leftSlowed,  // not slowed as asked, and the share read before could not be put back: the group
                     // may run slowed until a give-back ends it
        unavailable, // this process cannot be slowed here (no group of its own, no share control)
    };

    using Prepared = std::function<void(std::optional<Record> record, Outcome outcome)>;
    using Answer = std::function<void(Outcome outcome)>;

    virtual ~Slowing() = default;

    // Finds the process's group and reads its share. A group already slowed in this run answers the
    // record of its first slowing, so the share given back is the one it had before.
    virtual void prepare(const ProcessKey& process, const QObject* context, Prepared done) = 0;
    // Lowers the group's share; done only when the system reports it in force. Anything short of that
    // first puts the share read before back, and answers leftSlowed when that fails too.
    virtual void slow(const Record& record, const QObject* context, Answer done) = 0;
    // Puts the share read before back, while the group still runs as recorded; a group that ended or
    // started again needs nothing and counts as done.
    virtual void giveBack(const Record& record, const QObject* context, Answer done) = 0;
};
