#pragma once

#include "Stores/DiskStore.h"
#include "Stores/HistoryStore.h"
#include "DrainWorkers.h"
#include "FakeApps.h"
#include "FakeClock.h"
#include "FakeTimers.h"
#include "FakeTrash.h"
#include "FakeUserFiles.h"
#include "TempAppFiles.h"
#include "WaitUntil.h"

#include <QDateTime>

// A disk store over a fake home: its listings, its Trash and apps, a journal in a folder of its
// own, and a clock the test moves.
struct DiskRig {
    FakeClock clock;
    FakeTimers timers{clock};
    FakeUserFiles files;
    FakeTrash trash;
    FakeApps apps;
    TempAppFiles appFiles;
    HistoryStore history{appFiles, clock, false};
    DiskStore store{files, trash, apps, clock, timers, history};
    // A scan or a file task may still be using the fakes: it ends first.
    ~DiskRig() { drainWorkers(); }

    // A regular file of `size` bytes in the place, added and last changed 400 days ago.
    void item(UserFiles::Place listing, const QString& path, int64_t size)
    {
        UserFiles::Entry e;
        e.path = path;
        e.allocated = size;
        e.isRegular = true;
        e.added = e.modified = clock.now().addDays(-400);
        files.add(listing, e);
    }

    // Scans and waits for the report; false when it has not come within the deadline.
    [[nodiscard]] bool scanned(int deadlineMs = 10000)
    {
        store.scan();
        return waitUntil([this] { return !store.isScanning(); }, deadlineMs);
    }
};
