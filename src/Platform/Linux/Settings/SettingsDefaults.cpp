#include "Platform/Linux/Settings/SettingsDefaults.h"

#include "Platform/Linux/Apps/XdgAppFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPromise>
#include <QSet>
#include <QSettings>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <utility>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The writers alive, waited for at the process's exit: a window system that lost its display ends
// the process from inside the event loop, past every destructor on the stack.
std::mutex g_writersMutex;
std::set<QThreadPool*>& liveWriters()
{
    static std::set<QThreadPool*> writers;
    return writers;
}

void waitForAllWriters()
{
    const std::lock_guard lock(g_writersMutex);
    for (QThreadPool* writer : liveWriters())
        writer->waitForDone();
}

QString userFileName()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("Sorvel/Sorvel.conf"));
}

// The length of the longest encoded value, up to the end of its logical line (a backslash at the
// end of a line continues it).
qsizetype longestEncodedValue(const QByteArray& text)
{
    qsizetype longest = 0;
    for (qsizetype at = text.indexOf("@Variant("); at >= 0; at = text.indexOf("@Variant(", at + 1)) {
        qsizetype end = at;
        while (end < text.size() && !(text[end] == '\n' && text[end - 1] != '\\'))
            ++end;
        longest = std::max(longest, end - at);
    }
    return longest;
}

// Flushes a file, or a folder's entries, to the disk.
bool syncPath(const QString& path, int flags)
{
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0 || errno == EINVAL || errno == EROFS;
    ::close(fd);
    return synced;
}

// Writes the whole of the values into a staged copy, checks the copy by parsing it afresh, syncs it
// and only then puts it in place. Qt's own save file, which the settings write through, reports
// success when a full disk refuses its final flush, leaving an empty or cut file: that file is the
// copy here, never the user's settings. What the file held that the app did not load was dealt with
// once, at start, so nothing in it can stop a write.
bool writeValues(const QString& fileName, const QVariantMap& values)
{
    // A link to the file (a folder of dotfiles) keeps pointing at it: the file it leads to is replaced.
    const QFileInfo given(fileName);
    const QString target = given.isSymLink() ? given.symLinkTarget() : given.absoluteFilePath();
    const QString folder = QFileInfo(target).absolutePath();
    if (!QDir().mkpath(folder))
        return false;
    XdgAppFiles files(folder);

    const QString stage = XdgAppFiles::temporaryNameOf(target);
    const QString check = XdgAppFiles::temporaryNameOf(target);
    const auto cleanUp = [&] {
        QFile::remove(stage);
        QFile::remove(check);
    };
    if (!files.writeAtomically(stage, QByteArray())) {
        cleanUp();
        return false;
    }
    {
        QSettings settings(stage, QSettings::IniFormat);
        for (auto it = values.begin(); it != values.end(); ++it)
            settings.setValue(it.key(), it.value());
        settings.sync();
        if (settings.status() != QSettings::NoError) {
            cleanUp();
            return false;
        }
    }

    // Parsed afresh under another name: the settings keep what they parsed of a name in memory.
    const AppFiles::Read written = files.read(stage);
    bool whole = written.status == AppFiles::Read::Status::ok && (values.isEmpty() || written.data.endsWith('\n'))
        && QFile::link(stage, check);
    if (whole) {
        const QSettings reread(check, QSettings::IniFormat);
        const QStringList keys = reread.allKeys();
        const QStringList expected = values.keys();
        whole = reread.status() == QSettings::NoError
            && QSet<QString>(keys.begin(), keys.end()) == QSet<QString>(expected.begin(), expected.end());
        for (auto it = values.begin(); whole && it != values.end(); ++it)
            whole = reread.value(it.key()).toString() == it.value().toString();
    }
    QFile::remove(check);
    // On the disk before it replaces the file, and the replacement on the disk before the write
    // counts as done: a record written ahead of an act (a pause) must outlive a power cut.
    if (!whole || !syncPath(stage, O_RDONLY)
        || ::rename(QFile::encodeName(stage).constData(), QFile::encodeName(target).constData()) != 0) {
        cleanUp();
        return false;
    }
    return syncPath(folder, O_RDONLY | O_DIRECTORY);
}

// A private copy of the settings' bytes for the parser, which reads only from a name. The parser keeps
// what it parsed of a name in memory and parses it again only when the size or the modification time
// it sees differ: the descriptors' names come back, so each copy is given a modification time of its
// own (a count, never a real date), and a copy alike to an earlier one is still parsed for itself.
class PrivateCopy {
public:
    static std::optional<PrivateCopy> make(const QByteArray& text, const QString& settingsFile)
    {
        const int fd = ::memfd_create("sorvel-settings", MFD_CLOEXEC);
        if (fd >= 0) {
            PrivateCopy copy(fd, QStringLiteral("/proc/self/fd/%1").arg(fd));
            // The name must lead to that very file: a parser given a name that leads nowhere reads an
            // empty file, and the user's settings would then be written over.
            struct stat own {};
            struct stat named {};
            if (copy.fill(text) && ::fstat(fd, &own) == 0
                && ::stat(QFile::encodeName(copy.m_name).constData(), &named) == 0 && own.st_dev == named.st_dev
                && own.st_ino == named.st_ino)
                return copy;
        }
        // No file in memory (or no /proc to reach it by): a copy under a name of its own beside the
        // settings, gone once parsed; a kill meanwhile leaves it to the sweep of cut writes.
        const QString name = XdgAppFiles::temporaryNameOf(settingsFile);
        const int named = ::open(QFile::encodeName(name).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (named < 0)
            return std::nullopt;
        PrivateCopy copy(named, name);
        copy.m_remove = true;
        if (!copy.fill(text))
            return std::nullopt;
        return copy;
    }
    PrivateCopy(PrivateCopy&& other) noexcept
        : m_fd(std::exchange(other.m_fd, -1))
        , m_name(std::move(other.m_name))
        , m_remove(std::exchange(other.m_remove, false))
    {
    }
    PrivateCopy& operator=(PrivateCopy&&) = delete;
    ~PrivateCopy()
    {
        if (m_remove)
            ::unlink(QFile::encodeName(m_name).constData());
        if (m_fd >= 0)
            ::close(m_fd);
    }

    [[nodiscard]] const QString& name() const { return m_name; }

private:
    PrivateCopy(int fd, QString name)
        : m_fd(fd)
        , m_name(std::move(name))
    {
    }
    bool fill(const QByteArray& text)
    {
        qsizetype done = 0;
        while (done < text.size()) {
            const ssize_t n = ::write(m_fd, text.constData() + done, size_t(text.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            done += n;
        }
        static std::atomic<qint64> made{0};
        const timespec times[2] = {{0, UTIME_OMIT}, {time_t(++made), 0}};
        return ::futimens(m_fd, times) == 0;
    }

    int m_fd = -1;
    QString m_name;
    bool m_remove = false;
};

} // namespace

SettingsDefaults::SettingsDefaults()
    : SettingsDefaults(userFileName())
{
}

// The one reading started ahead of its object, taken by the first object made for its file.
struct SettingsDefaults::ReadAhead {
    std::mutex mutex;
    QString fileName;
    QFuture<Read> read; // not valid once taken
};

SettingsDefaults::ReadAhead& SettingsDefaults::readAheadSlot()
{
    static ReadAhead slot;
    return slot;
}

void SettingsDefaults::readAhead()
{
    readAhead(userFileName());
}

void SettingsDefaults::readAhead(const QString& fileName)
{
    ReadAhead& slot = readAheadSlot();
    const std::lock_guard lock(slot.mutex);
    if (slot.read.isValid())
        return;
    slot.fileName = fileName;
    // The shared pool: the application object, once made, waits for its work when it ends, so a
    // start that ends early (a second copy) never leaves the reading running past it.
    slot.read = QtConcurrent::run([fileName] { return read(fileName); });
}

SettingsDefaults::SettingsDefaults(const QString& fileName)
    : m_fileName(fileName)
{
    m_writer.setMaxThreadCount(1); // first in, first out
    m_writer.setThreadPriority(QThread::LowPriority);
    {
        const std::lock_guard lock(g_writersMutex);
        // The list is made before the exit wait is registered, so that it is still there when that runs.
        liveWriters().insert(&m_writer);
    }
    static std::once_flag atExit;
    std::call_once(atExit, [] {
        std::atexit(waitForAllWriters);
        // The end that leaves workers stuck on the system behind still lands the settings.
        std::at_quick_exit(waitForAllWriters);
    });
    // A write cut short by a kill leaves a copy of the file beside it. Swept here, not where the file
    // is read ahead: that reading comes before the start knows it is the session's one copy, and a
    // second copy's sweep would take the first one's write under way.
    XdgAppFiles::removeUnfinishedWritesOf(m_fileName);
    QFuture<Read> ahead;
    {
        ReadAhead& slot = readAheadSlot();
        const std::lock_guard lock(slot.mutex);
        if (slot.read.isValid() && slot.fileName == m_fileName)
            ahead = std::exchange(slot.read, QFuture<Read>());
    }
    load(ahead.isValid() ? ahead.takeResult() : read(m_fileName));
}

SettingsDefaults::~SettingsDefaults()
{
    {
        const std::lock_guard lock(g_writersMutex);
        liveWriters().erase(&m_writer);
    }
    m_writer.waitForDone();
}

void SettingsDefaults::waitForWrites()
{
    m_writer.waitForDone();
}

std::optional<QByteArray> SettingsDefaults::safeText(const QString& fileName)
{
    const QByteArray name = QFile::encodeName(fileName);
    struct stat st;
    if (::stat(name.constData(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return QByteArray(); // nothing to parse; a dangling link neither
        return std::nullopt;
    }
    if (!S_ISREG(st.st_mode) || st.st_size > maxFileSize)
        return std::nullopt;
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;
    QByteArray text(maxFileSize + 1, Qt::Uninitialized);
    qsizetype filled = 0;
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    while (ok && filled < text.size()) {
        const ssize_t n = ::read(fd, text.data() + filled, size_t(text.size() - filled));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        filled += n;
    }
    ::close(fd);
    text.truncate(filled);
    if (!ok || filled > maxFileSize || longestEncodedValue(text) > maxEncodedValue)
        return std::nullopt;
    return text;
}

bool SettingsDefaults::isSafeToParse(const QString& fileName)
{
    return safeText(fileName).has_value();
}

SettingsDefaults::Read SettingsDefaults::read(const QString& fileName)
{
    const std::optional<QByteArray> text = safeText(fileName);
    if (!text)
        return {Read::Outcome::unsafe, {}};
    if (text->isEmpty())
        return {};
    // The bytes checked are the bytes parsed, from a private copy: the file may change meanwhile. The
    // parser reads only from a name, so the copy is a file in memory reached through its descriptor:
    // nothing on any disk, so neither a missing or full temporary folder nor a read-only one stops it.
    // Where the system has no such file, the copy is made beside the settings instead.
    const std::optional<PrivateCopy> copy = PrivateCopy::make(*text, fileName);
    if (!copy)
        return {Read::Outcome::unreadable, {}};
    Read result;
    const QSettings settings(copy->name(), QSettings::IniFormat);
    for (const QString& key : settings.allKeys())
        result.values.insert(key, settings.value(key));
    if (settings.status() == QSettings::FormatError)
        result.outcome = Read::Outcome::formatError;
    return result;
}

void SettingsDefaults::load(Read loaded)
{
    switch (loaded.outcome) {
    case Read::Outcome::parsed:
        m_values = std::move(loaded.values);
        return;
    case Read::Outcome::unsafe:
        // Neither parsed nor out of the way: the app runs on its defaults and writes nothing over it.
        if (!XdgAppFiles::moveAside(m_fileName)) {
            m_writes = false;
            meet(Trouble::unreadable);
        }
        return;
    case Read::Outcome::unreadable:
        // What the user set before is in the file: written over with this run's values, it would be lost.
        m_writes = false;
        meet(Trouble::unreadable);
        return;
    case Read::Outcome::formatError:
        // A line the parser skipped (a stray line typed by hand, binary garbage) stays in the file
        // moved aside; the app goes on with what parsed, written at once as the new file.
        m_values = std::move(loaded.values);
        if (!XdgAppFiles::moveAside(m_fileName)) {
            m_writes = false;
            meet(Trouble::unreadable);
            return;
        }
        write();
        return;
    }
}

QVariant SettingsDefaults::stored(const QString& key) const
{
    return m_values.value(key);
}

void SettingsDefaults::store(const QString& key, const QVariant& value)
{
    storeAll({{key, value}});
}

void SettingsDefaults::storeAll(const QVariantMap& values)
{
    bool changed = false;
    for (auto it = values.begin(); it != values.end(); ++it) {
        const auto stored = m_values.constFind(it.key());
        if (stored != m_values.constEnd() && *stored == it.value())
            continue;
        m_values.insert(it.key(), it.value());
        changed = true;
    }
    writeIf(changed);
}

void SettingsDefaults::erase(const QString& key)
{
    writeIf(m_values.remove(key) > 0);
}

void SettingsDefaults::writeIf(bool changed)
{
    // The stores clear their records at every start, most often of nothing: a write staged, checked
    // and synced to the disk for no change. A write that failed is made again all the same.
    if (changed || m_failing->load())
        write();
}

void SettingsDefaults::write()
{
    if (!m_writes)
        return;
    QObject* context = m_context.get();
    (void)QtConcurrent::run(&m_writer, [this, context, fileName = m_fileName, values = m_values, failing = m_failing] {
        if (writeValues(fileName, values)) {
            *failing = false;
            return;
        }
        if (!failing->exchange(true))
            qWarning("Sorvel : les réglages n'ont pas pu être enregistrés dans « %s » ; nouvel essai au "
                     "prochain changement.",
                     qUtf8Printable(fileName));
        // The object outlives its writes, and the context ends with it: a call still posted goes with it.
        QMetaObject::invokeMethod(context, [this] { meet(Trouble::unwritten); }, Qt::QueuedConnection);
    });
}

void SettingsDefaults::meet(Trouble trouble)
{
    m_met |= 1u << unsigned(trouble);
    const unsigned bit = 1u << unsigned(trouble);
    if (!m_tell || (m_told & bit))
        return;
    m_told |= bit;
    m_tell(trouble);
}

void SettingsDefaults::onTrouble(std::function<void(Trouble)> tell)
{
    m_tell = std::move(tell);
    for (const Trouble trouble : {Trouble::unreadable, Trouble::unwritten})
        if (m_met & (1u << unsigned(trouble)))
            meet(trouble);
}

QFuture<bool> SettingsDefaults::written()
{
    if (!m_writes)
        return QtFuture::makeReadyFuture(false);
    // The writer takes its jobs in order: this one runs once every change made so far was tried. The
    // answer is a promise the job keeps, not the job's own future: waiting on a job's future runs
    // the job at once on the waiting thread when it has not started, ahead of the writes before it.
    const auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    QFuture<bool> answer = promise->future();
    m_writer.start([promise, failing = m_failing] {
        promise->addResult(!failing->load());
        promise->finish();
    });
    return answer;
}
