/*
 * Runs LinuxUserFiles against real files in a throwaway home and compares its answers with what
 * lstat, du or a D-Bus service on a private bus report. Each test fills a FixtureHome, builds the
 * object from home.folders(), changed first where a rule about odd folders is at stake, and then
 * asks for places, listings, sizes or a reveal. Sizes arrive through a callback, so the tests go
 * through a helper that blocks until it has run. Where permissions matter, the refused access runs
 * inside withoutFileCapabilities, and the mode is put back before the test ends.
 */
#include "FixtureHome.h"
#include "Platform/Linux/Files/LinuxUserFiles.h"
#include "Platform/Linux/Files/TrashInfo.h"
#include "WithoutFileCapabilities.h"

#include <QDir>
#include <QProcess>
#include <QSemaphore>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using Place = UserFiles::Place;

// Keeps the part after the last slash, so "/x/Downloads/folder" becomes "folder", and sorts the
// names so that a comparison doesn't depend on the order in which the directory was read.
QStringList paths(const UserFiles::Listing& listing)
{
    QStringList list;
    for (const UserFiles::Entry& e : listing.entries)
        list << e.path.section('/', -1);
    list.sort();
    return list;
}

// Turns the asynchronous measure into a plain call. The default deadline function always answers
// false, so such a walk runs to its end. The callback must come from another thread or before
// measure returns: this thread sleeps in acquire and handles no events meanwhile.
UserFiles::SizeWalk measureNow(LinuxUserFiles& files, const QString& path, std::function<bool()> past = [] { return false; })
{
    QSemaphore done;
    UserFiles::SizeWalk result;
    // The callback writes to locals of this function by reference, so the function must not return
    // before it has run.
    files.measure(path, std::move(past), [&](UserFiles::SizeWalk walk) {
        result = walk;
        done.release();
    });
    // A release that came before this line is still counted, so a callback that finishes early
    // can't be missed.
    done.acquire();
    return result;
}

// Counts what /proc/self/fd lists. Reading that folder takes a descriptor of its own, which is in
// each count alike and so cancels out when two counts are compared. QDir::System keeps entries
// such as sockets, pipes and devices, which the filter would otherwise drop.
int openDescriptors()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System).size());
}

TEST(LinuxUserFiles, PlacesAsTheDesktopHasThem)
{
    FixtureHome home;
    UserFolders folders = home.folders();
    folders.downloads = home.home(); // switched off by pointing it at the home
    // Resolves to the parent of the home. A user folder that is the home or lies above it must
    // give nothing to list, or a cleaning would offer the whole home.
    folders.videos = home.home() + "/..";
    home.mkdir(".local/state/editor/log");
    home.mkdir(".local/state/player/logs");
    // From here on the folders must stay out of the logs: one has no log folder, one is hidden,
    // one lies outside the state folder, and the last reaches its log through a symbolic link.
    home.mkdir(".local/state/settings-only");
    home.mkdir(".local/state/.hidden/log");
    home.mkdir("elsewhere/log");
    QDir().mkpath(home.path(".local/state/linked"));
    ::symlink(QFile::encodeName(home.path("elsewhere/log")).constData(),
              QFile::encodeName(home.path(".local/state/linked/log")).constData());
    LinuxUserFiles files(folders);

    EXPECT_EQ(files.folder(Place::caches).listed, QStringList({home.path(".cache")}));
    EXPECT_TRUE(files.folder(Place::downloads).listed.isEmpty());
    EXPECT_TRUE(files.folder(Place::videos).listed.isEmpty());
    EXPECT_EQ(files.folder(Place::desktop).roots, QStringList({home.path("Desktop")}));
    // What is listed are the log folders themselves, one level below each app's state folder,
    // under either name, "log" or "logs". The root stays the state folder they were found in.
    EXPECT_EQ(files.folder(Place::logs).listed,
              QStringList({home.path(".local/state/editor/log"), home.path(".local/state/player/logs")}));
    EXPECT_EQ(files.folder(Place::logs).roots, QStringList({home.path(".local/state")}));
    // The places only apps keep items in are not read by the cleaning.
    for (const Place none : {Place::appData, Place::settings, Place::sandboxes, Place::startupItems}) {
        EXPECT_TRUE(files.folder(none).listed.isEmpty()) << int(none);
        EXPECT_TRUE(files.list(none).entries.empty()) << int(none);
        EXPECT_FALSE(files.list(none).denied) << int(none);
    }
    // An entry is shown under the name of the app's folder, "editor", and not under its last path
    // component, which would read "log" or "logs" on each row.
    const UserFiles::Listing logs = files.list(Place::logs);
    ASSERT_EQ(logs.entries.size(), 2u);
    EXPECT_EQ(logs.entries[0].displayName, "editor");
    EXPECT_EQ(logs.entries[1].displayName, "player");
    EXPECT_EQ(files.ownCacheFolder(), home.path(".cache/Sorvel"));
    // No Trash yet: nothing listed, nothing made.
    EXPECT_TRUE(files.folder(Place::trash).listed.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(home.path(".local/share/Trash")));
}

TEST(LinuxUserFiles, AppPlacesAreTheXdgFoldersInsideTheHome)
{
    FixtureHome home;
    home.mkdir(".config/autostart");
    home.mkdir(".var/app");
    LinuxUserFiles files(home.folders());
    // The roots come back beneath the canonical home, so the expected paths start there too. The
    // two spellings differ when the temporary directory is itself reached through a link.
    const QString real = QFileInfo(home.home()).canonicalFilePath();
    const struct {
        Place place;
        const char* root; // beneath the home; empty: none
        const char* suffix;
    } rows[] = {
        {Place::appData, ".local/share", ""},
        {Place::caches, ".cache", ""},
        {Place::logs, ".local/state", ""},
        {Place::settings, ".config", ""},
        {Place::sandboxes, ".var/app", ""},
        {Place::startupItems, ".config/autostart", ".desktop"},
        {Place::downloads, "", ""},
        {Place::trash, "", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.root);
        const UserFiles::AppFolder folder = files.appFolder(row.place);
        // An empty root in the table stands for a place where no app has a folder of its own.
        // QString treats null and empty as equal, so either answer passes.
        EXPECT_EQ(folder.root, QString(row.root).isEmpty() ? QString() : real + "/" + row.root);
        EXPECT_EQ(folder.itemSuffix, row.suffix);
    }
    EXPECT_TRUE(files.appFolder(Place::settings).takesNames);
    // The applications folder below the data root holds the desktop entries of many apps, so it
    // must be refused as the data of a single one.
    EXPECT_TRUE(files.appFolder(Place::appData).denied.contains("applications"));

    // A folder outside the home is never one app's own.
    UserFolders outside = home.folders();
    outside.dataHome = QDir::tempPath();
    EXPECT_TRUE(LinuxUserFiles(outside).appFolder(Place::appData).root.isEmpty());
}

TEST(LinuxUserFiles, ListingSkipsHiddenAndNamesThatAreNotText)
{
    FixtureHome home;
    LinuxUserFiles files(home.folders());
    home.put("Downloads/visible.txt", 5000);
    home.put("Downloads/.hidden", 10);
    home.mkdir("Downloads/folder");
    // The bytes ff and fe never occur in valid UTF-8, so no QString can carry this name. It is put
    // together as bytes and created with the system call for that reason.
    const QByteArray odd = QFile::encodeName(home.path("Downloads/")) + "bad\xff\xfe.bin";
    ::close(::open(odd.constData(), O_CREAT | O_WRONLY, 0644));

    const UserFiles::Listing listing = files.list(Place::downloads);
    EXPECT_FALSE(listing.denied);
    EXPECT_EQ(paths(listing), QStringList({"folder", "visible.txt"}));
    // Sizes are the space taken on disk, in the 512-byte units of st_blocks, and not the length of
    // the file. The 5000 bytes of visible.txt take 8192 on a file system with 4 KiB blocks.
    for (const UserFiles::Entry& e : listing.entries) {
        struct stat st {};
        ASSERT_EQ(::lstat(QFile::encodeName(e.path).constData(), &st), 0);
        EXPECT_EQ(e.allocated, int64_t(st.st_blocks) * 512);
        // The time added is the inode's change time, which also moves on a rename or a change of
        // mode.
        EXPECT_EQ(e.added->toSecsSinceEpoch(), st.st_ctim.tv_sec);
        EXPECT_EQ(e.modified->toSecsSinceEpoch(), st.st_mtim.tv_sec);
        EXPECT_EQ(e.isDirectory, e.path.endsWith("folder"));
    }
    // The odd name is still measured with its folder.
    EXPECT_GT(measureNow(files, home.path("Downloads")).size, listing.entries[1].allocated);

    // A folder that doesn't exist is not a denied one: denied is kept for a folder that is there
    // but can't be read.
    EXPECT_FALSE(files.list(home.path("missing")).denied);
    home.mkdir("Downloads/locked");
    ::chmod(QFile::encodeName(home.path("Downloads/locked")).constData(), 0);
    // Root passes over permission bits, so without dropping those capabilities mode 0 would refuse
    // nothing when the tests run as root.
    withoutFileCapabilities([&] {
        const UserFiles::Listing refused = files.list(home.path("Downloads/locked"));
        EXPECT_TRUE(refused.denied);
        EXPECT_TRUE(refused.entries.empty());
    });
    ::chmod(QFile::encodeName(home.path("Downloads/locked")).constData(), 0755);
    ::unlink(odd.constData()); // the temporary folder cannot name it
}

TEST(LinuxUserFiles, TrashEntriesAreNamedFromTheirRecord)
{
    FixtureHome home;
    home.mkdir(".local/share/Trash/files");
    home.mkdir(".local/share/Trash/info");
    home.put(".local/share/Trash/files/rapport.pdf.2", 100);
    // The record carries the stored name plus ".trashinfo", and its Path is escaped. The shown
    // name is the last component of that path, so "rapport.pdf.2" is listed as "Rapport
    // final.pdf". The orphan has no record and falls back to its own name.
    home.writeFile("home/.local/share/Trash/info/rapport.pdf.2.trashinfo",
                   "[Trash Info]\nPath=" + TrashInfo::escape(QFile::encodeName(home.path("Documents/Rapport final.pdf")))
                       + "\nDeletionDate=2026-01-01T10:00:00\n");
    home.put(".local/share/Trash/files/orphan", 100);
    LinuxUserFiles files(home.folders());
    EXPECT_EQ(files.folder(Place::trash).listed, QStringList({home.path(".local/share/Trash/files")}));
    UserFiles::Listing listing = files.list(Place::trash);
    ASSERT_EQ(listing.entries.size(), 2u);
    // Sorted by path so that the indexes below are fixed: "orphan" comes before "rapport.pdf.2".
    std::sort(listing.entries.begin(), listing.entries.end(),
              [](const auto& a, const auto& b) { return a.path < b.path; });
    EXPECT_EQ(listing.entries[0].displayName, "orphan");
    EXPECT_EQ(listing.entries[1].displayName, "Rapport final.pdf");
}

// A volume's trash counts when it is the user's folder inside a shared .Trash that is sticky and
// no link, or a .Trash-<uid> that is no link and belongs to the user. Each row builds one of these
// cases on a fresh volume, and the rows with an empty expectation break one condition each.
TEST(LinuxUserFiles, VolumeTrashRules)
{
    const QString uid = QString::number(::getuid());
    struct Row {
        const char* name;
        std::function<void(const QString& top)> make;
        QString expected; // relative to the volume's top; empty for none
    };
    // Creates a folder with exactly the given mode. The chmod is needed because the umask trims
    // the mode that mkpath gives, and the sticky bit has to be set separately. A per-user folder
    // also gets its files and info folders; the shared .Trash gets neither.
    const auto mk = [](const QString& p, mode_t mode) {
        QDir().mkpath(p);
        ::chmod(QFile::encodeName(p).constData(), mode);
        QDir().mkpath(p.endsWith("/.Trash") ? p : p + "/files");
        if (!p.endsWith("/.Trash"))
            QDir().mkpath(p + "/info");
    };
    const Row rows[] = {
        {"sticky shared", [&](const QString& t) { mk(t + "/.Trash", 01777); mk(t + "/.Trash/" + uid, 0700); }, "/.Trash/" + uid},
        {"shared not sticky", [&](const QString& t) { mk(t + "/.Trash", 0777); mk(t + "/.Trash/" + uid, 0700); }, ""},
        {"own", [&](const QString& t) { mk(t + "/.Trash-" + uid, 0700); }, "/.Trash-" + uid},
        {"shared linked", [&](const QString& t) {
             // The target would pass on its own, sticky and with a private user folder inside, so
             // the row fails for the link alone.
             mk(t + "/real", 01777); mk(t + "/real/" + uid, 0700);
             ::symlink("real", QFile::encodeName(t + "/.Trash").constData()); }, ""},
        {"own linked", [&](const QString& t) {
             mk(t + "/real", 0700); ::symlink("real", QFile::encodeName(t + "/.Trash-" + uid).constData()); }, ""},
        {"own, someone else's", [&](const QString& t) {
             mk(t + "/.Trash-" + uid, 0700);
             ::chown(QFile::encodeName(t + "/.Trash-" + uid).constData(), ::getuid() + 1, ::getgid()); }, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Matches just the last row, whose chown needs root.
        if (::getuid() != 0 && QString(row.name).contains("else"))
            continue; // only root can give a folder to someone else
        FixtureHome home;
        // Two volumes per row: the tested one, and a network share with a well-formed
        // .Trash-<uid>. The share must not appear in any row, so each expectation checks for its
        // absence as well.
        const QString top = home.root() + "/volume";
        const QString share = home.root() + "/share";
        QDir().mkpath(top);
        QDir().mkpath(share + "/.Trash-" + uid + "/files");
        QDir().mkpath(share + "/.Trash-" + uid + "/info");
        row.make(top);
        // The two folders are volumes only through this table, nothing is really mounted. It has
        // to be written before the trash is looked up.
        home.writeFile("mounts", "/dev/sdz1 " + QFile::encodeName(top) + " ext4 rw 0 0\nserver:/x "
                                     + QFile::encodeName(share) + " nfs4 rw 0 0\n");
        LinuxUserFiles files(home.folders());
        // The home has no trash here, so the list holds volume trashes alone. With user id 1000,
        // the row "own" gives "/.Trash-1000/files" beneath the volume.
        const QStringList listed = files.folder(Place::trash).listed;
        if (QString(row.expected).isEmpty())
            EXPECT_TRUE(listed.isEmpty()) << listed.join(',').toStdString();
        else
            EXPECT_EQ(listed, QStringList({top + row.expected + "/files"}));
    }
}

TEST(LinuxUserFiles, FullAccessProbeOpensTheFirstFolderThatExists)
{
    FixtureHome home;
    LinuxUserFiles files(home.folders());
    EXPECT_EQ(files.privacyProbes(), QStringList({home.path("Desktop"), home.path("Documents")}));
    const int before = openDescriptors();
    // Fifty rounds make a descriptor left open by each probe plain in the count below.
    for (int i = 0; i < 50; ++i)
        EXPECT_TRUE(files.canOpenForReading(home.path("Desktop")));
    EXPECT_EQ(openDescriptors(), before);
    // A missing folder and a refused one both answer false, so the caller can't tell them apart by
    // this call.
    EXPECT_FALSE(files.canOpenForReading(home.path("missing")));
    ::chmod(QFile::encodeName(home.path("Desktop")).constData(), 0);
    withoutFileCapabilities([&] { EXPECT_FALSE(files.canOpenForReading(home.path("Desktop"))); });
    ::chmod(QFile::encodeName(home.path("Desktop")).constData(), 0755);
    files.openPrivacySettings(); // no such pane: nothing happens
}

// The deadline given here has passed from the start, so how far a walk gets shows how often it
// asks. With 499 files it never reaches the check and completes; with 2000 it stops near the first
// one.
TEST(LinuxUserFiles, MeasureStopsAtItsDeadlineOnlyEvery500Entries)
{
    FixtureHome home;
    LinuxUserFiles files(home.folders());
    const QString small = home.mkdir("small");
    for (int i = 0; i < 499; ++i)
        home.put(QStringLiteral("small/f%1").arg(i), 1);
    const QString big = home.mkdir("big");
    for (int i = 0; i < 2000; ++i)
        home.put(QStringLiteral("big/f%1").arg(i), 1);
    struct stat one {};
    ::lstat(QFile::encodeName(small + "/f0").constData(), &one);
    // The space one file of a single byte takes on this file system. The sizes below are multiples
    // of it, which avoids assuming a block size.
    const int64_t block = int64_t(one.st_blocks) * 512;

    const UserFiles::SizeWalk all = measureNow(files, small, [] { return true; });
    EXPECT_TRUE(all.complete);
    EXPECT_EQ(all.size, 499 * block);

    const UserFiles::SizeWalk cut = measureNow(files, big, [] { return true; });
    EXPECT_FALSE(cut.complete);
    // The lower bound leaves room for a walk that stops before the 500th entry is added. The upper
    // one allows each further worker one entry already in hand: with 8 threads at most 507 blocks.
    EXPECT_GE(cut.size, 499 * block);
    EXPECT_LE(cut.size, (500 + QThread::idealThreadCount() - 1) * block);

    // A path to a plain file gives that file's own size, and a missing path gives 0 rather than an
    // error.
    const UserFiles::SizeWalk file = measureNow(files, small + "/f1");
    EXPECT_EQ(file.size, block);
    EXPECT_EQ(measureNow(files, home.path("nothing-here")).size, 0);
}

TEST(LinuxUserFiles, MeasureEqualsDuLessTheFoldersOwnBlocks)
{
    FixtureHome home;
    const QString tree = home.mkdir("tree");
    // The tree gathers what makes a size go wrong: a second hard link to a.bin, which must not
    // count twice, two links that point at each other, and a link to "/", which must not be
    // followed.
    home.put("tree/a.bin", 100'000);
    home.put("tree/sub/b.bin", 30'000);
    home.put("tree/sub/deeper/c.bin", 5000);
    ::link(QFile::encodeName(tree + "/a.bin").constData(), QFile::encodeName(tree + "/sub/a-again.bin").constData());
    ::symlink("loop2", QFile::encodeName(tree + "/loop1").constData());
    ::symlink("loop1", QFile::encodeName(tree + "/loop2").constData());
    ::symlink("/", QFile::encodeName(tree + "/root").constData());
    {
        // Only the first 4096 bytes are written, the rest up to 50 MB is a hole. Counting lengths
        // instead of blocks would put the total far off.
        QFile sparse(tree + "/sparse.img");
        ASSERT_TRUE(sparse.open(QIODevice::WriteOnly));
        sparse.write(QByteArray(4096, 's'));
        sparse.resize(50'000'000);
    }
    home.put("tree/locked/secret.bin", 40'000);
    ::chmod(QFile::encodeName(tree + "/locked").constData(), 0);

    // du sees the same unreadable folder: as root it runs without the capabilities that bypass it.
    QProcess du;
    // One summary line, on one file system, in bytes, so the figure can be compared without
    // rounding.
    QStringList args = {"-s", "-x", "--block-size=1", tree};
    if (::getuid() == 0)
        du.start("setpriv", QStringList({"--bounding-set=-dac_override,-dac_read_search,-fowner", "du"}) + args);
    else
        du.start("du", args);
    // The exit status is left unchecked, because du reports the locked folder as an error and
    // still prints its total.
    ASSERT_TRUE(du.waitForFinished(20000));
    const int64_t duTotal = du.readAllStandardOutput().split('\t').first().toLongLong();

    // du adds the blocks of the folders themselves and measure doesn't, so they are taken off. The
    // locked folder is among them: its own size can be read even though its contents can't.
    int64_t folders = 0;
    for (const char* sub : {"", "/sub", "/sub/deeper", "/locked"}) {
        struct stat st {};
        ::lstat(QFile::encodeName(tree + sub).constData(), &st);
        folders += int64_t(st.st_blocks) * 512;
    }
    UserFiles::SizeWalk ours;
    // Capabilities belong to a thread and pass on to the threads it starts, so the object is both
    // built and used inside.
    withoutFileCapabilities([&] {
        LinuxUserFiles files(home.folders());
        ours = measureNow(files, tree);
    });
    EXPECT_GT(duTotal, 0);
    EXPECT_EQ(ours.size, duTotal - folders);
    EXPECT_TRUE(ours.complete);
    EXPECT_EQ(ours.unreadable, 1);
    ::chmod(QFile::encodeName(tree + "/locked").constData(), 0755);
}

// A file and its hard links, in one folder or in two measured apart, count once across the measures
// of one scan (60 MB twice offered "Libérer 122 Mo" where nothing would be freed); the next scan
// counts them afresh.
TEST(LinuxUserFiles, HardLinksCountOnceAcrossTheMeasuresOfAScan)
{
    FixtureHome home;
    LinuxUserFiles files(home.folders());
    home.put("dl/film.mkv", 600'000);
    home.put("other/keep.bin", 20'000);
    const QString dl = home.path("dl");
    // Without the link these would be separate files and the figures below would prove nothing,
    // hence the ASSERT.
    ASSERT_EQ(::link(QFile::encodeName(dl + "/film.mkv").constData(), QFile::encodeName(dl + "/film-copy.mkv").constData()), 0);
    ASSERT_EQ(::link(QFile::encodeName(dl + "/film.mkv").constData(),
                     QFile::encodeName(home.path("other/film-again.mkv")).constData()),
              0);
    struct stat st {};
    ::lstat(QFile::encodeName(dl + "/film.mkv").constData(), &st);
    const int64_t film = int64_t(st.st_blocks) * 512;
    ::lstat(QFile::encodeName(home.path("other/keep.bin")).constData(), &st);
    const int64_t keep = int64_t(st.st_blocks) * 512;

    // Starts a scan. From here the film is charged to the first measure that meets it, the copy
    // then adds 0, and the other folder adds keep.bin alone.
    files.startMeasures();
    const int64_t first = measureNow(files, dl + "/film.mkv").size;
    const int64_t second = measureNow(files, dl + "/film-copy.mkv").size;
    const int64_t folder = measureNow(files, home.path("other")).size;
    EXPECT_EQ(first, film);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(folder, keep) << "the link in another folder is the same file";

    // The order is turned round: the other folder comes first and now carries the film, which
    // leaves nothing for dl.
    files.startMeasures();
    EXPECT_EQ(measureNow(files, home.path("other")).size, keep + film);
    EXPECT_EQ(measureNow(files, dl).size, 0);
}

} // namespace

#include "FakeFileManager.h"
#include "PrivateBus.h"
#include "WaitUntil.h"

#include <QUrl>

namespace {

// The service name and the bus connection are handed in, so the request goes to the fake on a
// private bus and not to the desktop's own file manager. The item is never created: the request is
// made from its path alone.
TEST(LinuxUserFilesReveal, AsksTheFileManagerToShowTheItem)
{
    PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon could not be started";
    const QString service = QStringLiteral("org.freedesktop.FileManager1");
    FakeFileManager manager(service, bus.address());
    ASSERT_TRUE(manager.isRegistered());
    FixtureHome home;
    LinuxUserFiles files(home.folders(), service, bus.connect(QStringLiteral("sorvel-user-files-client")));
    files.reveal(home.path("Downloads/odd name #1.txt"));
    // The call travels over the bus, so it may arrive after reveal has returned.
    ASSERT_TRUE(waitUntil([&manager] { return !manager.shown.isEmpty(); }));
    // The path must travel as an encoded address: the blanks become %20 and "#" becomes %23, as a
    // bare "#" would start a fragment and cut the name short.
    EXPECT_EQ(manager.shown, QStringList({QUrl::fromLocalFile(home.path("Downloads/odd name #1.txt")).toString(QUrl::FullyEncoded)}));
}

} // namespace
