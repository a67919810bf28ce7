/*
 * Checks which files are attributed to an app, using real files in a temporary home and the Linux
 * file code. locate() names the candidates in table order, and find() adds the app itself and the
 * sizes and sorts by them. The tests cover matching by identifier, name, program and autostart
 * entry, then the limits: shared folders, links, hostile names and the bundle itself. Since a
 * wrong match could send someone's files to the Trash, several tests compare a snapshot of the
 * tree before and after.
 */
#include "FakeApps.h"
#include "FakeClock.h"
#include "FixtureHome.h"
#include "Platform/Linux/Files/LinuxTrash.h"
#include "Platform/Linux/Files/LinuxUserFiles.h"
#include "System/AppLeftovers.h"
#include "System/DiskScanner.h"
#include "WithoutFileCapabilities.h"

#include <QDir>
#include <QDirIterator>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Found {
    QString path; // relative to the home
    QString label;

    bool operator==(const Found&) const = default;
};

// The test library finds this by argument type, so it has to stay in the same namespace as the
// struct; otherwise a failure would print raw bytes.
void PrintTo(const Found& f, std::ostream* out)
{
    *out << f.path.toStdString() << " (" << f.label.toStdString() << ")";
}

const QString data = QStringLiteral("Données de l'app");
const QString caches = QStringLiteral("Fichiers temporaires");
const QString logs = QStringLiteral("Journaux");
const QString settings = QStringLiteral("Réglages de l'app");
const QString isolated = QStringLiteral("Données de l'app (isolées)");
const QString launch = QStringLiteral("Lancement automatique");

// The target need not exist, which is what allows a link to itself. The call fails if something
// already stands at the path, so a folder there has to be removed first.
void makeLink(const QString& target, const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()), 0);
}

// Every name under a tree with its inode and contents: what must stay as it is.
QStringList snapshot(const QString& root)
{
    QStringList lines;
    // Hidden entries are where a home keeps its settings, and the system flag brings in broken
    // links and pipes, which would otherwise be left out. Links to folders are listed but not
    // entered.
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Filled by lstat, so a link is described as itself and not as its target. Contents are
        // read for regular files only, since opening a pipe could block.
        struct stat st {};
        ::lstat(QFile::encodeName(path).constData(), &st);
        QFile file(path);
        const QByteArray contents = S_ISREG(st.st_mode) && file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        // The inode is included so that a file replaced by an identical copy counts as a change.
        lines << path + ' ' + QString::number(st.st_ino) + ' ' + QString::fromUtf8(contents);
    }
    // A directory has no fixed order, and the two snapshots must compare equal when nothing
    // changed.
    lines.sort();
    return lines;
}

class AppLeftoversTest : public ::testing::Test {
protected:
    FakeApps apps;
    FakeClock clock;

    std::vector<AppLeftovers::Part> parts(const FixtureHome& home, const UserFolders& folders, const QString& id,
                                          const QString& name, bool containers = false)
    {
        LinuxUserFiles files(folders);
        DiskScanner scanner(files, apps, clock);
        return AppLeftovers(files, scanner).find(home.path("Apps/Outil"), id, name, containers);
    }
    // Checks that the app comes first and only there, then leaves it out. Paths come back
    // resolved, so the home is resolved too before its prefix is cut. An empty result therefore
    // means that the app was found without leftovers.
    std::vector<Found> found(const FixtureHome& home, const UserFolders& folders, const QString& id,
                             const QString& name, bool containers = false)
    {
        const std::vector<AppLeftovers::Part> all = parts(home, folders, id, name, containers);
        EXPECT_FALSE(all.empty());
        std::vector<Found> list;
        const QString prefix = QFileInfo(home.home()).canonicalFilePath() + '/';
        for (size_t i = 0; i < all.size(); ++i) {
            EXPECT_EQ(all[i].isApp, i == 0);
            if (i > 0)
                list.push_back({QString(all[i].url).remove(0, prefix.size()), all[i].label});
        }
        return list;
    }
};

// The family rule takes the identifier followed by a dot: org.outil.Outil.helper belongs to the
// app, org.outil.Outilx does not. With an empty identifier that prefix would be a lone dot and
// match every hidden file, hence the last row. Where name and identifier are equal, both lead to
// the same folder, which must be listed once.
TEST_F(AppLeftoversTest, FindsWhatTheAppLeftInItsFoldersOnce)
{
    struct Row {
        const char* name;
        QStringList made; // files or, ending in '/', folders
        QString id;
        QString appName;
        bool containers;
        std::vector<Found> expected;
    } rows[] = {
        {"none", {}, "org.outil.Outil", "Outil", false, {}},
        {"name equals the id",
         {".local/share/org.outil.Outil/", ".cache/org.outil.Outil/", ".local/state/org.outil.Outil/"},
         "org.outil.Outil", "org.outil.Outil", false,
         {{".local/share/org.outil.Outil", data}, {".cache/org.outil.Outil", caches},
          {".local/state/org.outil.Outil", logs}}},
        {"isolated data left out without the permission", {".var/app/org.outil.Outil/"}, "org.outil.Outil", "Outil",
         false, {}},
        {"isolated data with it", {".var/app/org.outil.Outil/"}, "org.outil.Outil", "Outil", true,
         {{".var/app/org.outil.Outil", isolated}}},
        {"settings by id, by name and the id's family",
         {".config/org.outil.Outil/", ".config/Outil/", ".config/org.outil.Outil.helper/", ".config/org.outil.Outilx/"},
         "org.outil.Outil", "Outil", false,
         {{".config/org.outil.Outil", settings}, {".config/Outil", settings},
          {".config/org.outil.Outil.helper", settings}}},
        {"autostart: the exact entry and another case are not its own",
         {".config/autostart/org.outil.Outil.desktop", ".config/autostart/org.outil.Outil.tray.desktop",
          ".config/autostart/ORG.outil.Outil.tray.desktop", ".config/autostart/org.outil.Outil.tray.txt"},
         "org.outil.Outil", "Outil", false, {{".config/autostart/org.outil.Outil.tray.desktop", launch}}},
        {"no id: no id rows and no family scan",
         {".config/.hidden", ".config/autostart/.x.desktop", ".cache/Outil/"}, "", "Outil", true,
         {{".cache/Outil", caches}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FixtureHome home;
        home.put("Apps/Outil/outil");
        for (const QString& made : row.made)
            made.endsWith('/') ? (void)home.mkdir(made) : (void)home.put(made);
        EXPECT_EQ(found(home, home.folders(), row.id, row.appName, row.containers), row.expected);
    }
}

// The app has the smallest file and still comes first. The 1 MiB folder follows, then the two
// caches of 8192 bytes, where the tie leaves the identifier's folder before the name's.
TEST_F(AppLeftoversTest, LargestFirstAfterTheAppEqualSizesInTableOrder)
{
    FixtureHome home;
    home.put("Apps/Outil/outil", 4096);
    home.put(".cache/org.outil.Outil/a", 8192);
    home.put(".cache/Outil/a", 8192);
    home.put(".local/share/Outil/big", 1 << 20);
    const std::vector<AppLeftovers::Part> all = parts(home, home.folders(), "org.outil.Outil", "Outil");
    ASSERT_EQ(all.size(), 4u);
    EXPECT_TRUE(all[0].isApp);
    EXPECT_EQ(all[0].url, home.path("Apps/Outil"));
    EXPECT_GT(all[0].size, 0);
    EXPECT_TRUE(all[1].url.endsWith(".local/share/Outil"));
    EXPECT_GT(all[1].size, all[0].size);
    EXPECT_TRUE(all[2].url.endsWith(".cache/org.outil.Outil"));
    EXPECT_TRUE(all[3].url.endsWith(".cache/Outil"));
    // Confirms that the two really tie; otherwise the order above would prove nothing about equal
    // sizes.
    EXPECT_EQ(all[2].size, all[3].size);
}

TEST_F(AppLeftoversTest, AnUnreadableAutostartFolderHidesOnlyItsOwnEntries)
{
    FixtureHome home;
    home.put(".config/autostart/org.outil.Outil.tray.desktop");
    home.mkdir(".cache/org.outil.Outil");
    ::chmod(QFile::encodeName(home.path(".config/autostart")).constData(), 0);
    std::vector<Found> list;
    // A process with root's capabilities reads the folder whatever its mode, so the search runs
    // without them. The result is compared only after the mode is restored, so a failed check does
    // not leave a locked folder behind.
    withoutFileCapabilities([&] { list = found(home, home.folders(), "org.outil.Outil", "Outil"); });
    ::chmod(QFile::encodeName(home.path(".config/autostart")).constData(), 0755);
    EXPECT_EQ(list, (std::vector<Found>{{".cache/org.outil.Outil", caches}}));
}

TEST_F(AppLeftoversTest, HostileNamesNeverReachASharedFolderOrOutsideTheHome)
{
    FixtureHome home;
    const QString outside = home.root() + "/sentinel";
    QDir().mkpath(outside + "/deep");
    {
        QFile f(outside + "/deep/keep.txt");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep");
    }
    // Gives the climbing names something real to hit: from .cache, ../../sentinel leads to the
    // folder beside the home and x/../../Documents to this one. Without targets, an empty result
    // would prove little.
    home.put("Documents/sentinel/notes.txt");
    // These shared folders must exist for the same reason: an identifier such as fonts or Trash
    // would otherwise match nothing anyway.
    for (const char* shared : {".local/share/applications/other.desktop", ".local/share/Trash/files/x",
                               ".local/share/flatpak/app/x", ".local/share/fonts/f.ttf", ".config/autostart/other.desktop",
                               ".cache/thumbnails/t.png", ".config/fontconfig/fonts.conf", ".config/-rf"})
        home.put(shared);
    const QStringList before = snapshot(home.root());
    const QStringList ids{"applications", "Trash", "autostart", "flatpak", "fonts", "thumbnails", ".", "..", "/"};
    const QStringList names{"", "..", "/", "../../sentinel", "fonts", "new\nline", "x/../../Documents", "Documents",
                            "fontconfig", "applications"};
    LinuxUserFiles files(home.folders());
    DiskScanner scanner(files, apps, clock);
    const AppLeftovers finder(files, scanner);
    for (const QString& id : ids)
        for (const QString& name : names) {
            SCOPED_TRACE((id + " / " + name).toStdString());
            // All 90 pairs must give nothing, with isolated data allowed as well so that its
            // folder is tried too. Only locations are asked for, and the snapshot at the end shows
            // that asking changes nothing.
            EXPECT_TRUE(finder.locate(home.path("Apps/Outil"), id, name, true).empty());
        }
    // A name that is only odd, not hostile, finds its own folder and nothing else.
    const std::vector<AppLeftovers::Item> odd = finder.locate(home.path("Apps/Outil"), "", "-rf", false);
    ASSERT_EQ(odd.size(), 1u);
    EXPECT_EQ(odd[0].url, QFileInfo(home.path(".config")).canonicalFilePath() + "/-rf");
    EXPECT_EQ(snapshot(home.root()), before);
}

TEST_F(AppLeftoversTest, LinksAreOfferedAndMovedAsLinksAndRootsAreResolvedOnce)
{
    FixtureHome home;
    const QString outside = home.root() + "/sentinel";
    QDir().mkpath(outside);
    {
        QFile f(outside + "/keep.txt");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep");
    }
    // ~/.config is a link into a dotfiles folder.
    QDir(home.path(".config")).removeRecursively();
    home.mkdir("dotfiles/config/Outil");
    // The folder was removed just above because a link cannot be created where something already
    // stands.
    makeLink(home.path("dotfiles/config"), home.path(".config"));
    // A cache entry that is a link to a folder outside the home, and one that loops.
    makeLink(outside, home.path(".cache/Outil"));
    // A link to itself cannot be resolved, so it must be passed over rather than offered or
    // followed for ever.
    makeLink(home.path(".cache/org.outil.Outil"), home.path(".cache/org.outil.Outil"));
    const QStringList before = snapshot(outside);

    UserFolders folders = home.folders();
    const std::vector<Found> list = found(home, folders, "org.outil.Outil", "Outil");
    // The two links are treated differently. The settings folder is a root and is resolved, so its
    // entry shows under dotfiles; the cache entry is a part and keeps the link's own path.
    EXPECT_EQ(list, (std::vector<Found>{{".cache/Outil", caches}, {"dotfiles/config/Outil", settings}}))
        << "the loop leads nowhere";

    // A root at the home or outside it is no root.
    folders.cacheHome = home.home();
    folders.configHome = outside;
    EXPECT_TRUE(found(home, folders, "org.outil.Outil", "Outil").empty());

    // Moving them moves the link, never what it leads to.
    LinuxUserFiles files(home.folders());
    DiskScanner scanner(files, apps, clock);
    LinuxTrash trash(home.folders(), clock);
    for (const AppLeftovers::Item& item : AppLeftovers(files, scanner).locate(home.path("Apps/Outil"), "org.outil.Outil", "Outil", false)) {
        SCOPED_TRACE(item.url.toStdString());
        // The root found with the item is the only one the move may use. As it is already
        // resolved, the item reached through the linked settings folder still lies inside it.
        const std::optional<QString> trashed = trash.moveToTrash(item.url, {item.root});
        ASSERT_TRUE(trashed);
        // Put back at once, so the home is whole again for the next item.
        EXPECT_EQ(trash.putBack({item.url, *trashed}), Trash::PutBack::moved);
    }
    EXPECT_EQ(snapshot(outside), before);
}

TEST_F(AppLeftoversTest, TheBundleAndWhatHoldsItAreNeverLeftovers)
{
    FixtureHome home;
    home.put(".local/share/Outil/bin/outil");
    LinuxUserFiles files(home.folders());
    DiskScanner scanner(files, apps, clock);
    const AppLeftovers finder(files, scanner);
    // The name matches .local/share/Outil in all three cases. The bundle is that folder, then a
    // folder inside it, then the folder around it; offering the match would move the app, or a
    // piece of it, as if it were a leftover.
    for (const QString& bundle : {home.path(".local/share/Outil"), home.path(".local/share/Outil/bin"),
                                  home.path(".local/share")}) {
        SCOPED_TRACE(bundle.toStdString());
        EXPECT_TRUE(finder.locate(bundle, "", "Outil", false).empty());
    }
}

// A key becomes one path component, so separators, control characters, the empty name and names
// starting with a dot are refused. Spaces, accents and a leading dash are harmless there. The key
// with a zero character is built in pieces because a plain literal would end at it.
TEST(AppLeftoversKeys, OnlyPlainNamesStandForAnApp)
{
    const struct {
        QString key;
        bool usable;
    } rows[] = {{"org.outil.Outil", true}, {"Outil 2", true}, {"-rf", true}, {"É", true},
                {"", false}, {".", false}, {"..", false}, {".hidden", false}, {"/", false},
                {"a/b", false}, {QString("a") + QChar(0) + "b", false}, {"new\nline", false}, {"tab\t", false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.key.toStdString());
        EXPECT_EQ(AppLeftovers::usableKey(row.key), row.usable);
    }
}

} // namespace

// The program's name is a weaker clue than the identifier, so it is used for the ordinary folders
// but not for isolated data, even with containers allowed.
TEST_F(AppLeftoversTest, TheProgramsNameFindsFoldersButNeverIsolatedDataOrAnEscape)
{
    FixtureHome home;
    for (const char* made : {".config/outil-bin/", ".cache/outil-bin/", ".local/share/outil-bin/", ".local/state/outil-bin/",
                             ".var/app/outil-bin/"})
        home.mkdir(made);
    LinuxUserFiles files(home.folders());
    DiskScanner scanner(files, apps, clock);
    QStringList urls;
    for (const AppLeftovers::Item& item :
         AppLeftovers(files, scanner).locate(home.path("Apps/Outil"), "org.outil.Outil", "Outil", true, "outil-bin"))
        urls.append(QString(item.url).remove(0, QFileInfo(home.home()).canonicalFilePath().size() + 1));
    // Table order and not size order, because locate() does not measure.
    EXPECT_EQ(urls, (QStringList{".local/share/outil-bin", ".cache/outil-bin", ".local/state/outil-bin",
                                 ".config/outil-bin"}));
    // Identifier and name are left empty, so anything found could come only from the program's
    // name.
    for (const char* hostile : {"..", "/", "../../x", ".hidden", "fonts"}) {
        SCOPED_TRACE(hostile);
        EXPECT_TRUE(AppLeftovers(files, scanner).locate(home.path("Apps/Outil"), "", "", true, hostile).empty());
    }
}

// An app's own autostart entry goes with it whatever it is called: its Exec starts the app's program.
TEST_F(AppLeftoversTest, AnAutostartEntryThatStartsTheAppIsItsOwn)
{
    FixtureHome home;
    // Resolved in advance, so that the path written to Exec and the one passed to locate() are the
    // same text.
    const QString program = QFileInfo(home.put("Apps/Outil/outil")).canonicalFilePath();
    home.mkdir(".config/autostart");
    // The file's name says nothing about the app. The match must read Exec, take off the quotes
    // and ignore the argument after them.
    home.writeFile("home/.config/autostart/outil-tray.desktop",
                   ("[Desktop Entry]\nType=Application\nName=Outil\nExec=\"" + program + "\" --tray\n").toUtf8());
    home.writeFile("home/.config/autostart/other.desktop",
                   "[Desktop Entry]\nType=Application\nName=Autre\nExec=/usr/bin/true\n");
    // An entry without Exec starts nothing and must not be taken for the app's.
    home.writeFile("home/.config/autostart/no-exec.desktop", "[Desktop Entry]\nType=Application\nName=Rien\n");
    // A pipe where an entry should be is never opened: reading it would wait for ever.
    ASSERT_EQ(::mkfifo(QFile::encodeName(home.path(".config/autostart/pipe.desktop")).constData(), 0600), 0);
    LinuxUserFiles files(home.folders());
    DiskScanner scanner(files, apps, clock);
    QStringList urls;
    for (const AppLeftovers::Item& item : AppLeftovers(files, scanner)
                                               .locate(home.path("Apps/Outil"), "org.outil.Outil", "Outil", false, {},
                                                       program)) {
        urls.append(QString(item.url).remove(0, QFileInfo(home.home()).canonicalFilePath().size() + 1));
        EXPECT_EQ(item.label, launch);
    }
    // One of the four entries qualifies; the foreign program, the entry without Exec and the pipe
    // stay out.
    EXPECT_EQ(urls, QStringList{".config/autostart/outil-tray.desktop"});
    // Without the program only the names count.
    EXPECT_TRUE(AppLeftovers(files, scanner).locate(home.path("Apps/Outil"), "org.outil.Outil", "Outil", false).empty());
}
