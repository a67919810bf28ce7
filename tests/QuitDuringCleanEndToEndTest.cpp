#include "TestPaths.h"
#include "Stores/DiskStore.h"
#include "Stores/HistoryStore.h"
#include "FakeApps.h"
#include "Platform/Linux/Files/LinuxTrash.h"
#include "Platform/Linux/Files/LinuxUserFiles.h"
#include "Platform/Linux/Apps/XdgAppFiles.h"
#include "Platform/MachineIdentity.h"
#include "ProgramOnDesktop.h"
#include "ShellRig.h"
#include "System/MachineInfo.h"
#include "Views/Disk/DiskView.h"
#include "Views/Shell/NavRow.h"
#include "Views/Shell/RootView.h"
#include "Views/Shell/Sidebar.h"
#include "WaitUntil.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QSet>

#include <gtest/gtest.h>
#include <signal.h>

namespace {

constexpr int fileCount = 20'000;
constexpr int daysAhead = 400;
const QString faketime = QStringLiteral("/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1");

// The home's folders as the program finds them from its environment.
UserFolders foldersOf(const QTemporaryDir& home)
{
    UserFolders folders;
    folders.home = home.path();
    folders.cacheHome = home.filePath("cache");
    folders.stateHome = home.filePath(".local/state");
    folders.dataHome = home.filePath("data");
    folders.configHome = home.filePath("config");
    folders.downloads = home.filePath("Downloads");
    folders.ownCache = home.filePath("cache/Sorvel");
    folders.uid = ::getuid();
    return folders;
}

// Where the sidebar's "Disque" row and the disk screen's "Libérer …" button lie in a main window of
// `size`, laid out here as the program lays them out over the same home, its clock as far ahead.
struct Spots {
    QPoint diskRow;
    QPoint clean;
};

Spots spotsIn(QSize size, const UserFolders& folders)
{
    ShellRig shell;
    shell.clock.wall = QDateTime::currentDateTimeUtc().addDays(daysAhead);
    shell.mac = MachineInfo::read(MachineIdentity::system());
    LinuxUserFiles files(folders);
    LinuxTrash trash(folders, shell.clock);
    FakeApps apps;
    apps.own = QStringLiteral("sorvel");
    DiskStore store(files, trash, apps, shell.clock, shell.timers, shell.history);
    RootView root(shell.window(), ShellRig::everyScreen({{Screen::disk, [&]() -> QWidget* {
                                                               return new DiskView(store, shell.router, shell.clock);
                                                           }}}),
                  {});
    root.resize(size);
    root.show();
    QCoreApplication::processEvents();
    Spots spots;
    if (NavRow* row = root.sidebar()->row(Screen::disk))
        spots.diskRow = row->mapTo(&root, row->rect().center());
    shell.router.setScreen(Screen::disk);
    waitUntil([&] { return store.report().has_value() && !store.isScanning(); }, 60000);
    QAbstractButton* clean = nullptr;
    waitUntil(
        [&] {
            shell.timers.advance(0.5);
            for (QAbstractButton* button : root.findChildren<QAbstractButton*>())
                if (button->isVisible() && button->isEnabled() && button->text().startsWith(QStringLiteral("Libérer ")))
                    clean = button;
            return clean != nullptr;
        },
        10000);
    if (clean)
        spots.clean = clean->mapTo(&root, clean->rect().center());
    return spots;
}

QStringList namesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

// The real program cleaning old downloads, ended by SIGTERM in the middle: it exits, and its journal
// holds the clean with every file it moved, which the next launch reads and can put back.
TEST(QuitDuringCleanEndToEndTest, ASignalInTheMiddleOfACleanLeavesItInTheHistory)
{
    ASSERT_TRUE(QFileInfo::exists(faketime)) << "libfaketime is missing (scripts/setup installs it)";
    PrivateDesktop desktop(QSize(1600, 1000), false);
    ProgramOnDesktop program(desktop);
    program.checkReady();
    const UserFolders folders = foldersOf(program.home);
    const QString downloads = folders.downloads;
    ASSERT_TRUE(QDir().mkpath(downloads));
    // Small disk images, each an item of the old downloads preselected for the Trash; they are old
    // to a program whose clock runs ahead (a file's change time can't be set back).
    for (int i = 0; i < fileCount; ++i) {
        QFile file(downloads + QStringLiteral("/image-%1.iso").arg(i, 5, 10, QLatin1Char('0')));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }

    QProcessEnvironment env = program.environment();
    env.insert("LD_PRELOAD", faketime);
    env.insert("FAKETIME", QStringLiteral("+%1d").arg(daysAhead));
    env.insert("FAKETIME_DONT_FAKE_MONOTONIC", "1");
    env.insert("NO_FAKE_STAT", "1");
    markFirstRunDone(program.home.filePath("config"));
    program.app.setProcessEnvironment(env);
    program.app.start(SORVEL_APP, {});
    ASSERT_TRUE(program.app.waitForStarted(30000));
    ASSERT_TRUE(waitUntil([&] { return program.mainWindow().has_value(); }, 30000));
    const QRect frame = program.mainWindow()->geometry;
    const Spots spots = spotsIn(frame.size(), folders);
    ASSERT_FALSE(spots.diskRow.isNull());
    ASSERT_FALSE(spots.clean.isNull()) << "the disk screen offers no clean";

    const QString trashed = folders.homeTrash() + QStringLiteral("/files");
    desktop.click(frame.topLeft() + spots.diskRow);
    // The scan takes a while and the button does nothing until it is done: it is pressed again
    // until the clean starts, each time given a few seconds to show that it did.
    bool started = false;
    for (int attempt = 0; attempt < 20 && !started; ++attempt) {
        waitUntil([] { return false; }, 3000);
        desktop.click(frame.topLeft() + spots.clean);
        started = waitUntil([&] { return !namesIn(trashed).isEmpty(); }, 5000);
    }
    ASSERT_TRUE(started) << "the clean never started";
    ASSERT_TRUE(waitUntil([&] { return namesIn(trashed).size() >= 300; }, 60000));
    ASSERT_EQ(::kill(pid_t(program.app.processId()), SIGTERM), 0);
    ASSERT_TRUE(program.app.waitForFinished(15000)) << "SIGTERM did not end the program";
    EXPECT_EQ(program.app.exitStatus(), QProcess::NormalExit);

    const QStringList inTrash = namesIn(trashed);
    const QStringList left = namesIn(downloads);
    ASSERT_GT(inTrash.size(), 0);
    ASSERT_GT(left.size(), 0) << "the clean ended before the signal: nothing was proved";
    EXPECT_EQ(inTrash.size() + left.size(), fileCount);

    // The next launch reads the journal as it stands.
    FakeClock clock;
    clock.wall = QDateTime::currentDateTimeUtc().addDays(daysAhead);
    XdgAppFiles data(folders.dataHome + QStringLiteral("/Sorvel"));
    HistoryStore history(data, clock);
    ASSERT_FALSE(history.entries().empty()) << "the clean is not in the history";
    const HistoryEntry& entry = history.entries().front();
    EXPECT_EQ(entry.title, "Anciens téléchargements mis à la corbeille");
    EXPECT_FALSE(entry.undone);
    ASSERT_TRUE(entry.undo);
    const auto& moves = std::get<HistoryEntry::Undo::RestoreFiles>(entry.undo->value).moves;
    QSet<QString> recorded;
    for (const HistoryEntry::FileMove& move : moves) {
        EXPECT_FALSE(QFileInfo::exists(move.original)) << move.original.toStdString();
        recorded.insert(move.trashed.section(QLatin1Char('/'), -1));
    }
    EXPECT_EQ(recorded, QSet<QString>(inTrash.begin(), inTrash.end())) << "every file that went is in the entry";

    // And can put them back.
    LinuxTrash trash(folders, clock);
    std::vector<Trash::Move> putBack;
    for (const HistoryEntry::FileMove& move : moves)
        putBack.push_back({move.original, move.trashed});
    const QFuture<std::vector<Trash::PutBack>> back = trash.putBackLater(std::move(putBack));
    ASSERT_TRUE(waitUntil([&] { return back.isFinished(); }, 60000));
    for (const Trash::PutBack outcome : back.result())
        EXPECT_EQ(outcome, Trash::PutBack::moved);
    EXPECT_EQ(namesIn(downloads).size(), fileCount);
    EXPECT_TRUE(namesIn(trashed).isEmpty());
}

} // namespace
