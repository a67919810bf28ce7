#pragma once

#include "Stores/HistoryStore.h"
#include "Stores/ToastCenter.h"
#include "Stores/Uninstaller.h"

#include "DrainWorkers.h"
#include "FakeApps.h"
#include "FakeClock.h"
#include "FakeMachineIdentity.h"
#include "FakeTimers.h"
#include "FakeTrash.h"
#include "FakeUserFiles.h"
#include "FakeWorkspace.h"
#include "TempAppFiles.h"
#include "WaitUntil.h"

#include <QFileInfo>

// The uninstaller on fakes: its journal in a temporary folder, its toasts on the fake timers, and
// the app folders of Application Support and Caches under /h.
struct UninstallRig {
    FakeClock clock;
    FakeTimers timers{clock};
    FakeApps apps;
    FakeUserFiles files;
    FakeTrash trash;
    FakeWorkspace workspace;
    FakeMachineIdentity identity;
    TempAppFiles appFiles;
    HistoryStore history{appFiles, clock, false};
    ToastCenter toasts{timers};
    Uninstaller store{apps, files, trash, workspace, identity, history, clock};
    // A listing or a removal may still be using the fakes: it ends first.
    ~UninstallRig() { drainWorkers(); }

    const QString data = QStringLiteral("/h/data");
    const QString cache = QStringLiteral("/h/cache");

    UninstallRig()
    {
        store.toasts = &toasts;
        files.appFolders[UserFiles::Place::appData] = {data, {}, {}, false, {}};
        files.appFolders[UserFiles::Place::caches] = {cache, {}, {}, false, {}};
    }

    // An app at `path`, in the folder that holds it, measured at `size`.
    void install(const QString& path, const QString& id, int64_t size)
    {
        apps.install(path, id, QFileInfo(path).path());
        apps.names[path] = QFileInfo(path).fileName();
        files.sizes[path] = {size, true, 0};
    }
    // A folder the app left, measured at `size`.
    void leftover(const QString& path, int64_t size)
    {
        UserFiles::Entry entry;
        entry.path = path;
        entry.isDirectory = true;
        files.entries[path] = entry;
        files.sizes[path] = {size, true, 0};
    }
    // Lists and measures; false when that never ended.
    [[nodiscard]] bool loadNow()
    {
        store.load();
        return waitUntil([this] { return !store.isLoading() && !store.isMeasuring(); });
    }
};
