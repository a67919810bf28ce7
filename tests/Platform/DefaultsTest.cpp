#include "MemoryDefaults.h"
#include "Platform/Linux/Settings/SettingsDefaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentRun>
#include <gtest/gtest.h>

#include <iostream>
#include <vector>
#include <sys/mount.h>
#include <sys/stat.h>

namespace {

// Both backends must behave the same: registered defaults answer but are never written out.
template <typename Make>
void checkDefaultsContract(Make make)
{
    auto defaults = make();
    defaults->registerDefaults({{"alertsEnabled", true}, {"alertSensitivity", "normal"}});

    EXPECT_TRUE(defaults->boolValue("alertsEnabled"));
    EXPECT_EQ(defaults->stringValue("alertSensitivity"), QString("normal"));
    EXPECT_FALSE(defaults->boolValue("missing"));
    EXPECT_FALSE(defaults->dataValue("missing").has_value());

    defaults->setBool("alertsEnabled", false);
    defaults->setData("protectedApps", QByteArray("[1,2]"));
    defaults->setDictionary("inboxLastByKind", {{"disk", 12.5}});
    EXPECT_FALSE(defaults->boolValue("alertsEnabled"));
    EXPECT_EQ(defaults->dataValue("protectedApps"), QByteArray("[1,2]"));
    EXPECT_EQ(defaults->dictionaryValue("inboxLastByKind")->value("disk").toDouble(), 12.5);

    defaults->remove("alertsEnabled");
    EXPECT_TRUE(defaults->boolValue("alertsEnabled")) << "the registered default answers again";
}

TEST(Defaults, MemoryBackendKeepsRegisteredDefaultsApart)
{
    checkDefaultsContract([] { return std::make_unique<MemoryDefaults>(); });
    MemoryDefaults d;
    d.registerDefaults({{"showMenuBarIcon", true}});
    EXPECT_TRUE(d.values.isEmpty());
}

TEST(Defaults, SettingsBackendRoundTripsThroughTheFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("sorvel.ini");
    checkDefaultsContract([&] { return std::make_unique<SettingsDefaults>(file); });

    SettingsDefaults reread(file);
    EXPECT_EQ(reread.dataValue("protectedApps"), QByteArray("[1,2]"));
    EXPECT_FALSE(reread.contains("alertSensitivity")) << "registered defaults are never written";
}

// What may not be handed to the settings parser is moved aside whole before it parses anything: the
// app starts on its registered defaults, and its first change starts a new file.
TEST(SettingsDefaultsFile, AFileThatIsUnsafeToParseIsMovedAsideAtStart)
{
    const struct {
        const char* what;
        std::function<void(const QString&)> make;
    } rows[] = {
        {"a pipe", [](const QString& f) { ASSERT_EQ(::mkfifo(QFile::encodeName(f).constData(), 0600), 0); }},
        {"a link to /dev/zero", [](const QString& f) { ASSERT_TRUE(QFile::link("/dev/zero", f)); }},
        {"a file too large", [](const QString& f) {
             QFile file(f);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write("[General]\nalertsEnabled=false\n");
             file.write(QByteArray(SettingsDefaults::maxFileSize, ' '));
         }},
        {"an encoded value deep enough to exhaust the stack", [](const QString& f) {
             // Each level of a nested list is a dozen bytes; this is far past what the parser survives.
             QByteArray nested = "[General]\nalertsEnabled=false\ninboxLastByKind=@Variant(";
             for (int i = 0; i < 200'000; ++i)
                 nested += "\\0\\0\\0\\t\\0\\0\\0\\0\\x1";
             QFile file(f);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write(nested + ")\n");
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        QTemporaryDir dir;
        const QString file = dir.filePath("Sorvel.conf");
        row.make(file);
        struct stat before;
        ASSERT_EQ(::lstat(QFile::encodeName(file).constData(), &before), 0);

        std::unique_ptr<SettingsDefaults> defaults;
        QFuture<void> made = QtConcurrent::run([&] { defaults = std::make_unique<SettingsDefaults>(file); });
        for (int i = 0; i < 500 && !made.isFinished(); ++i)
            QThread::msleep(10);
        if (!made.isFinished()) {
            ADD_FAILURE() << "blocked";
            std::_Exit(1);
        }
        defaults->registerDefaults({{"alertsEnabled", true}});
        EXPECT_TRUE(defaults->boolValue("alertsEnabled")) << "the registered default answers";

        struct stat aside;
        ASSERT_EQ(::lstat(QFile::encodeName(dir.filePath("Sorvel-unreadable.conf")).constData(), &aside), 0);
        EXPECT_EQ(aside.st_ino, before.st_ino) << "moved as it stood, not copied";

        defaults->setBool("alertsEnabled", false);
        defaults->waitForWrites();
        EXPECT_FALSE(SettingsDefaults(file).boolValue("alertsEnabled"));
    }
}

// A line the settings parser skips (typed by hand, a line of NUL bytes, binary garbage) is dealt with
// once, at start: the file goes aside as it stood, the app goes on with what parsed, and every write
// after lands, in this run and the next, without a word on standard error. A stray line added while
// the app runs stops no write either.
TEST(SettingsDefaultsFile, ALineThatDoesNotParseNeverStopsTheWrites)
{
    const struct {
        const char* what;
        QByteArray line;
    } rows[] = {
        {"a stray line", "just some words\n"},
        {"a line of NUL bytes", QByteArray(16, '\0') + '\n'},
        {"binary garbage", QByteArray("\x01\x02\xff\xfe\x80 \x7f\x1b[2J\n", 12)},
    };
    static QStringList said;
    said.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) { said << m; });
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        QTemporaryDir dir;
        const QString file = dir.filePath("Sorvel.conf");
        const QByteArray before = "[General]\nalertsEnabled=false\n" + row.line + "alertSensitivity=attentive\n";
        {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(before);
        }
        {
            SettingsDefaults defaults(file);
            EXPECT_FALSE(defaults.boolValue("alertsEnabled"));
            EXPECT_EQ(defaults.stringValue("alertSensitivity"), QString("attentive"));
            defaults.setData("protectedApps", "[1]");
            EXPECT_TRUE(defaults.written().result());
        }
        QFile aside(dir.filePath("Sorvel-unreadable.conf"));
        ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
        EXPECT_EQ(aside.readAll(), before) << "kept as it stood";

        {
            SettingsDefaults defaults(file);
            EXPECT_EQ(defaults.dataValue("protectedApps"), QByteArray("[1]"));
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::Append));
            f.write(row.line);
            f.close();
            defaults.setBool("onboardingDone", true);
            EXPECT_TRUE(defaults.written().result());
        }
        const SettingsDefaults reread(file);
        EXPECT_FALSE(reread.boolValue("alertsEnabled"));
        EXPECT_EQ(reread.stringValue("alertSensitivity"), QString("attentive"));
        EXPECT_EQ(reread.dataValue("protectedApps"), QByteArray("[1]"));
        EXPECT_TRUE(reread.boolValue("onboardingDone"));
    }
    qInstallMessageHandler(previous);
    EXPECT_TRUE(said.isEmpty()) << said.join('\n').toStdString();
}

// A write that fails (no folder can be made for the file) is said once on standard error and made
// again, with every change since start, at the next change that can land.
TEST(SettingsDefaultsFile, AFailedWriteIsSaidOnceAndMadeAgainAtTheNextChange)
{
    QTemporaryDir dir;
    QFile blocker(dir.filePath("Sorvel"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    blocker.close();
    const QString file = dir.filePath("Sorvel/Sorvel.conf");

    static QStringList said;
    said.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) { said << m; });
    {
        SettingsDefaults defaults(file);
        defaults.setBool("alertsEnabled", false);
        defaults.setString("alertSensitivity", "attentive");
        defaults.waitForWrites();
        EXPECT_EQ(said.size(), 1);
        EXPECT_TRUE(said.value(0).contains(file)) << said.value(0).toStdString();

        ASSERT_TRUE(QFile::remove(blocker.fileName()));
        ASSERT_TRUE(QDir(dir.path()).mkdir("Sorvel"));
        defaults.setData("protectedApps", "[]");
        defaults.waitForWrites();
    }
    qInstallMessageHandler(previous);
    EXPECT_EQ(said.size(), 1);

    const QSettings written(file, QSettings::IniFormat);
    EXPECT_EQ(written.value("alertsEnabled").toString(), "false");
    EXPECT_EQ(written.value("alertSensitivity").toString(), "attentive");
    EXPECT_EQ(written.value("protectedApps").toByteArray(), "[]");
}

// The small dictionary an earlier version wrote still reads; a write cut short by a kill leaves
// "Sorvel.conf.XXXXXX", removed at start.
TEST(SettingsDefaultsFile, ReadsAnEarlierVersionsDictionaryAndRemovesLeftovers)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("Sorvel.conf");
    {
        QSettings earlier(file, QSettings::IniFormat);
        earlier.setValue("inboxLastByKind", QVariantMap{{"disk", 1.5e9}});
    }
    QFile leftover(file + ".q1W2e3");
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    leftover.close();

    SettingsDefaults defaults(file);
    EXPECT_EQ(defaults.dictionaryValue("inboxLastByKind")->value("disk").toDouble(), 1.5e9);
    EXPECT_FALSE(QFileInfo::exists(leftover.fileName()));
}

// Qt's save file reports success when a full disk refuses its last flush, and leaves the file empty or
// cut: on a real small file system (where the machine lets the test mount one), the settings file
// keeps its bytes, the failure is said, and the next change after room came back writes everything.
TEST(SettingsDefaultsFile, AFullFileSystemNeverEmptiesTheSettings)
{
    QTemporaryDir mountPoint;
    if (::mount("tmpfs", QFile::encodeName(mountPoint.path()).constData(), "tmpfs", 0, "size=64k") != 0) {
        std::cout << "no tmpfs here\n";
        return;
    }
    static QStringList said;
    said.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) { said << m; });
    {
        const QString file = mountPoint.filePath("Sorvel/Sorvel.conf");
        QByteArray before;
        {
            SettingsDefaults defaults(file);
            defaults.setData("protectedApps", QByteArray(R"([{"bundleID":"com.apple.mail","name":"Mail"}])"));
            defaults.setBool("alertsEnabled", false);
            defaults.waitForWrites();
            QFile written(file);
            ASSERT_TRUE(written.open(QIODevice::ReadOnly));
            before = written.readAll();
        }
        for (const qint64 room : {0, 4096, 8192}) {
            SCOPED_TRACE(room);
            QFile filler(mountPoint.filePath("filler"));
            ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
            const QByteArray block(1024, 'x');
            while (filler.write(block) == block.size() && filler.flush()) {
            }
            filler.close();
            ASSERT_TRUE(filler.resize(filler.size() - room));

            SettingsDefaults defaults(file);
            defaults.setData("inbox", QByteArray(9000, 'n'));
            defaults.waitForWrites();
            QFile kept(file);
            ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
            EXPECT_EQ(kept.readAll(), before);
            EXPECT_EQ(QDir(mountPoint.filePath("Sorvel")).entryList(QDir::Files), QStringList({"Sorvel.conf"}));
            ASSERT_TRUE(filler.remove());
        }
        EXPECT_EQ(said.size(), 3) << "once per run of the app";

        SettingsDefaults defaults(file);
        defaults.setData("inbox", QByteArray(9000, 'n'));
        defaults.waitForWrites();
        const SettingsDefaults reread(file);
        EXPECT_FALSE(reread.boolValue("alertsEnabled"));
        EXPECT_EQ(reread.dataValue("inbox"), QByteArray(9000, 'n'));
        EXPECT_EQ(reread.dataValue("protectedApps"), QByteArray(R"([{"bundleID":"com.apple.mail","name":"Mail"}])"));
    }
    qInstallMessageHandler(previous);
    ::umount(QFile::encodeName(mountPoint.path()).constData());
}

} // namespace

// Each file is read for itself, however alike the one read before it: same size, written the same
// moment, its copy made where the one before had its own.
TEST(SettingsDefaultsFile, EachFileIsReadForItself)
{
    QTemporaryDir dir;
    for (int i = 0; i < 50; ++i) {
        const QString first = dir.filePath(QStringLiteral("first%1.ini").arg(i));
        const QString second = dir.filePath(QStringLiteral("second%1.ini").arg(i));
        for (const auto& [file, text] : {std::pair{first, "[General]\nk=1\n"}, std::pair{second, "[General]\nk=2\n"}}) {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(text);
        }
        const SettingsDefaults before(first);
        const SettingsDefaults after(second);
        ASSERT_EQ(before.stringValue(QStringLiteral("k")), std::optional<QString>(QStringLiteral("1"))) << i;
        ASSERT_EQ(after.stringValue(QStringLiteral("k")), std::optional<QString>(QStringLiteral("2"))) << i;
    }
}

// The reading started ahead of the object goes to the first object made for its file, and to no
// other. It changes nothing on the disk: moving aside what did not parse, and sweeping what looks
// like a cut write (another copy's write under way, when the reading comes before the start knows it
// is the session's one copy), are the object's to do.
TEST(SettingsDefaultsFile, AReadingAheadGoesToItsOwnFileOnly)
{
    QTemporaryDir ahead;
    QTemporaryDir other;
    const QString aheadFile = ahead.filePath("Sorvel.conf");
    const QString otherFile = other.filePath("Sorvel.conf");
    const auto put = [](const QString& file, const QByteArray& text) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    };
    put(aheadFile, "[General]\nk=1\njust some words\n");
    put(otherFile, "[General]\nk=2\n");
    // What another copy of the app may be writing at that moment.
    const QString underWay = ahead.filePath("Sorvel.conf.Ab12Cd");
    put(underWay, "[General]\nk=5\n");

    SettingsDefaults::readAhead(aheadFile);
    QThreadPool::globalInstance()->waitForDone(); // the reading is done
    EXPECT_FALSE(QFileInfo::exists(ahead.filePath("Sorvel-unreadable.conf")));
    EXPECT_TRUE(QFileInfo::exists(underWay));
    {
        const SettingsDefaults defaults(otherFile);
        EXPECT_EQ(defaults.stringValue("k"), std::optional<QString>("2"));
    }
    EXPECT_FALSE(QFileInfo::exists(ahead.filePath("Sorvel-unreadable.conf")));

    // Changed after it was read: the object has what was read, and decides on the file then.
    put(aheadFile, "[General]\nk=3\n");
    {
        SettingsDefaults defaults(aheadFile);
        EXPECT_EQ(defaults.stringValue("k"), std::optional<QString>("1"));
        EXPECT_TRUE(defaults.written().result());
    }
    EXPECT_TRUE(QFileInfo::exists(ahead.filePath("Sorvel-unreadable.conf")));
    EXPECT_FALSE(QFileInfo::exists(underWay)) << "a leftover once the object is made";
    put(aheadFile, "[General]\nk=4\n");
    EXPECT_EQ(SettingsDefaults(aheadFile).stringValue("k"), std::optional<QString>("4")) << "read afresh once taken";
}

// A change that changes nothing (a record cleared that was never kept, a value set to what it is)
// leaves the file as it is; a real change still replaces it, and is on the disk when the answer to
// `written()` comes, however soon it is waited for.
TEST(SettingsDefaultsFile, NothingChangedIsNothingWritten)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("Sorvel.conf");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[General]\nalertSensitivity=attentive\nonboardingDone=true\n");
    }
    const auto inode = [&] {
        struct stat st {};
        return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    const ino_t before = inode();
    SettingsDefaults defaults(file);
    defaults.remove("pausedProcesses");
    defaults.setString("alertSensitivity", "attentive");
    defaults.setBool("onboardingDone", true);
    EXPECT_TRUE(defaults.written().result());
    EXPECT_EQ(inode(), before);

    defaults.setString("alertSensitivity", "normal");
    EXPECT_TRUE(defaults.written().result());
    EXPECT_NE(inode(), before);
    EXPECT_EQ(SettingsDefaults(file).stringValue("alertSensitivity"), std::optional<QString>("normal"));
}

namespace {

// A small file system of the test's own, made read-only or full on demand; none where the machine
// lets no test mount one.
struct SmallDisk {
    QTemporaryDir point;
    bool mounted = false;

    SmallDisk() { mounted = ::mount("tmpfs", QFile::encodeName(point.path()).constData(), "tmpfs", 0, "size=256k") == 0; }
    ~SmallDisk()
    {
        if (mounted)
            ::umount2(QFile::encodeName(point.path()).constData(), MNT_DETACH);
    }
    bool readOnly(bool on)
    {
        return ::mount("tmpfs", QFile::encodeName(point.path()).constData(), "tmpfs",
                       MS_REMOUNT | (on ? MS_RDONLY : 0), "size=256k") == 0;
    }
    bool fill()
    {
        QFile filler(point.filePath("filler"));
        if (!filler.open(QIODevice::WriteOnly))
            return false;
        const QByteArray block(1024, 'x');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        return true;
    }
    bool empty() { return QFile::remove(point.filePath("filler")); }
};

QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The settings are read whatever the temporary folder is (missing, read-only), and when their own
// disk refuses a write (read-only, full), nothing the user set is lost: the values stay in force, the
// file keeps what it held, the trouble is told once, and the next change after the disk came back
// writes everything.
TEST(SettingsDefaultsFile, WhateverTheTempFolderOrTheDiskNothingSetIsLost)
{
    SmallDisk disk;
    ASSERT_TRUE(disk.mounted) << "the tests run as root";
    SmallDisk temp;
    ASSERT_TRUE(temp.mounted);
    ASSERT_TRUE(temp.readOnly(true));

    enum class Fault { noTempFolder, readOnlyTempFolder, readOnlyDisk, fullDisk };
    const struct {
        const char* what;
        Fault fault;
    } rows[] = {
        {"temporary folder missing", Fault::noTempFolder},
        {"temporary folder read-only", Fault::readOnlyTempFolder},
        {"settings' disk read-only", Fault::readOnlyDisk},
        {"settings' disk full", Fault::fullDisk},
    };
    const QByteArray previousTemp = qgetenv("TMPDIR");
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // A folder for each: the parser keeps what it read of a name.
        const QString folder = disk.point.filePath(QString::number(int(row.fault)));
        const QString file = folder + QStringLiteral("/Sorvel.conf");
        {
            SettingsDefaults first(file);
            first.setBool("alertsEnabled", false);
            first.setString("alertSensitivity", "attentive");
            first.waitForWrites();
        }
        const QByteArray before = contentsOf(file);
        ASSERT_FALSE(before.isEmpty());

        const bool diskFault = row.fault == Fault::readOnlyDisk || row.fault == Fault::fullDisk;
        qputenv("TMPDIR", row.fault == Fault::noTempFolder ? QByteArray("/nonexistent/tmp") : QFile::encodeName(temp.point.path()));
        ASSERT_TRUE(row.fault != Fault::readOnlyDisk || disk.readOnly(true));
        ASSERT_TRUE(row.fault != Fault::fullDisk || disk.fill());

        std::vector<Defaults::Trouble> told;
        {
            SettingsDefaults defaults(file);
            defaults.onTrouble([&told](Defaults::Trouble trouble) { told.push_back(trouble); });
            EXPECT_FALSE(defaults.boolValue("alertsEnabled")) << "what was set before is read";
            EXPECT_EQ(defaults.stringValue("alertSensitivity"), QString("attentive"));
            defaults.setBool("videoCallMode", false);
            defaults.setData("inbox", QByteArray(2000, 'n'));
            defaults.waitForWrites();
            QCoreApplication::processEvents();
            EXPECT_FALSE(defaults.boolValue("videoCallMode")) << "what is set now stays in force";
            if (diskFault) {
                EXPECT_EQ(told, std::vector<Defaults::Trouble>{Defaults::Trouble::unwritten});
                EXPECT_EQ(contentsOf(file), before) << "the file keeps what it held";
                ASSERT_TRUE(row.fault != Fault::readOnlyDisk || disk.readOnly(false));
                ASSERT_TRUE(row.fault != Fault::fullDisk || disk.empty());
            } else {
                EXPECT_TRUE(told.empty());
            }
            defaults.setString("liveSortKey", "memory");
            defaults.waitForWrites();
            QCoreApplication::processEvents();
            EXPECT_LE(told.size(), 1u) << "said once";
        }
        qputenv("TMPDIR", previousTemp);
        const QSettings written(file, QSettings::IniFormat);
        EXPECT_EQ(written.value("alertsEnabled").toString(), "false");
        EXPECT_EQ(written.value("alertSensitivity").toString(), "attentive");
        EXPECT_EQ(written.value("videoCallMode").toString(), "false");
        EXPECT_EQ(written.value("inbox").toByteArray(), QByteArray(2000, 'n'));
        EXPECT_EQ(written.value("liveSortKey").toString(), "memory");
        EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList({"Sorvel.conf"}));
    }
    qInstallMessageHandler(previous);
    if (previousTemp.isNull())
        qunsetenv("TMPDIR");
}
