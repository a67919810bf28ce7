/*
 * Runs the Uninstaller on real folders in a temporary home, with the Linux app list, trash and
 * file code and fakes for the clock, workspace and machine identity. Control follows the order the
 * store needs: load the list, select an app, wait for its parts, then uninstall. Each step
 * finishes in the background, so the test waits for its flag to clear before going on. The end
 * state is then read from the toast, the history and the disk.
 */
#include "Stores/HistoryStore.h"
#include "Stores/ToastCenter.h"
#include "Stores/Uninstaller.h"
#include "DrainWorkers.h"
#include "Platform/Linux/Apps/LinuxApps.h"
#include "Platform/Linux/Files/LinuxTrash.h"
#include "Platform/Linux/Files/LinuxUserFiles.h"

#include "FakeClock.h"
#include "FakeMachineIdentity.h"
#include "FakeTimers.h"
#include "FakeWorkspace.h"
#include "FixtureHome.h"
#include "TempAppFiles.h"
#include "WaitUntil.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// A per-user Flatpak app on a real home, with a stand-in `flatpak` among the program folders that
// records any call: the app is listed, its removal is refused, nothing moves and nothing is run.
TEST(UninstallerOnDisk, APerUserFlatpakIsRefusedAndNoCommandRuns)
{
    FixtureHome home;
    const QString bin = home.root() + "/bin";
    QDir().mkpath(bin);
    const QString calls = home.root() + "/flatpak-calls";
    {
        QFile standIn(bin + "/flatpak");
        ASSERT_TRUE(standIn.open(QIODevice::WriteOnly));
        // The script appends its arguments to the calls file, so that file exists only if
        // something ran the command.
        standIn.write(("#!/bin/sh\necho \"$@\" >> '" + calls + "'\n").toUtf8());
    }
    ::chmod(QFile::encodeName(bin + "/flatpak").constData(), 0755);
    const QString exports = ".local/share/flatpak/exports/share/applications";
    home.mkdir(exports);
    {
        QFile entry(home.path(exports + "/org.example.Flat.desktop"));
        ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
        entry.write("[Desktop Entry]\nType=Application\nName=Flat\nExec=flatpak run org.example.Flat\n"
                    "X-Flatpak=org.example.Flat\n");
    }
    home.put(".local/share/flatpak/app/org.example.Flat/current/files/bin/flat", 5000);
    home.put(".var/app/org.example.Flat/config/settings", 100);
    home.put(".cache/org.example.Flat/cache.bin", 100);

    LinuxApps::Roots roots;
    roots.dataHome = home.path(".local/share");
    roots.dataDirs = {home.root() + "/usr/share"};
    roots.varLib = home.root() + "/var/lib";
    roots.programDirs = {bin};
    roots.home = home.home();
    roots.keptFolders = {home.path(".config"), home.path(".cache"), home.path(".local/state")};
    roots.readWindows = false;
    LinuxApps apps(roots);
    FakeClock clock;
    FakeTimers timers{clock};
    LinuxUserFiles files(home.folders());
    LinuxTrash trash(home.folders(), clock);
    FakeWorkspace workspace;
    FakeMachineIdentity identity;
    identity.version.knownRelease = std::nullopt; // as on Linux
    TempAppFiles appFiles;
    HistoryStore history{appFiles, clock, false};
    ToastCenter toasts{timers};
    // Locals are destroyed in reverse order: the store goes first, then this object, then the
    // trash, history and other objects the store refers to. Keep its place between them.
    const DrainedWorkers drained;
    Uninstaller store{apps, files, trash, workspace, identity, history, clock};
    store.toasts = &toasts;

    store.load();
    // Measuring can outlast loading, so both must be over before the list is read.
    ASSERT_TRUE(waitUntil([&] { return !store.isLoading() && !store.isMeasuring(); }));
    ASSERT_EQ(store.candidates().size(), 1u);
    EXPECT_EQ(store.candidates()[0].name, "Flat");
    EXPECT_EQ(store.candidates()[0].url, home.path(".local/share/flatpak/app/org.example.Flat"));
    EXPECT_FALSE(store.candidates()[0].lastUsed);
    store.select(store.candidates()[0]);
    ASSERT_TRUE(waitUntil([&] { return !store.isFindingParts(); }));
    // A lower bound, so finding further parts does not break the test.
    EXPECT_GE(store.parts().size(), 2u); // its cache at least is shown
    store.uninstall();
    ASSERT_TRUE(waitUntil([&] { return !store.isRemoving(); }));
    QCoreApplication::processEvents();

    ASSERT_TRUE(toasts.current());
    EXPECT_EQ(toasts.current()->text, "Le système refuse de déplacer Flat : faites-le depuis le gestionnaire de fichiers");
    // A refused removal leaves no history entry, since there is nothing to undo, and the app stays
    // in the list.
    EXPECT_TRUE(history.entries().empty());
    EXPECT_EQ(store.candidates().size(), 1u);
    for (const char* kept : {".local/share/flatpak/app/org.example.Flat/current/files/bin/flat",
                             ".var/app/org.example.Flat/config/settings", ".cache/org.example.Flat/cache.bin",
                             ".local/share/flatpak/exports/share/applications/org.example.Flat.desktop"})
        EXPECT_TRUE(QFileInfo::exists(home.path(kept))) << kept;
    // The desktop trash standard keeps an info file for every trashed item, so an empty folder
    // means nothing was moved there. A folder that was never created also lists as empty.
    EXPECT_TRUE(QDir(home.path(".local/share/Trash/info")).entryList(QDir::Files).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(calls));
}

} // namespace
