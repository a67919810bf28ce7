#include "Platform/Linux/SettingsDefaults.h"

#include "Platform/Linux/XdgAppFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSettings>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <set>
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

// Writes the changes (an invalid value removes its key) into a staged copy of the file, checks the
// copy by parsing it afresh, and only then puts it in place. Qt's own save file, which the settings
// write through, reports success when a full disk refuses its final flush, leaving an empty or cut
// file: that file is the copy here, never the user's settings.
bool writeChanges(const QString& fileName, const QVariantMap& changes)
{
    // A link to the file (a folder of dotfiles) keeps pointing at it: the file it leads to is replaced.
    const QFileInfo given(fileName);
    const QString target = given.isSymLink() ? given.symLinkTarget() : given.absoluteFilePath();
    const QString folder = QFileInfo(target).absolutePath();
    if (!QDir().mkpath(folder))
        return false;
    XdgAppFiles files(folder);
    const AppFiles::Read current = files.read(target);
    if (current.status == AppFiles::Read::Status::failed)
        return false;

    const QString stage = XdgAppFiles::temporaryNameOf(target);
    const QString check = XdgAppFiles::temporaryNameOf(target);
    const auto cleanUp = [&] {
        QFile::remove(stage);
        QFile::remove(check);
    };
    if (!files.writeAtomically(stage, current.data)) {
        cleanUp();
        return false;
    }
    QSet<QString> expected;
    {
        QSettings settings(stage, QSettings::IniFormat);
        const QStringList before = settings.allKeys();
        expected = QSet<QString>(before.begin(), before.end());
        for (auto it = changes.begin(); it != changes.end(); ++it) {
            if (it.value().isValid()) {
                settings.setValue(it.key(), it.value());
                expected.insert(it.key());
            } else {
                settings.remove(it.key());
                expected.remove(it.key());
            }
        }
        settings.sync();
        if (settings.status() != QSettings::NoError) {
            cleanUp();
            return false;
        }
    }

    // Parsed afresh under another name: the settings keep what they parsed of a name in memory.
    const AppFiles::Read written = files.read(stage);
    bool whole = written.status == AppFiles::Read::Status::ok && (expected.isEmpty() || written.data.endsWith('\n'))
        && QFile::link(stage, check);
    if (whole) {
        const QSettings reread(check, QSettings::IniFormat);
        const QStringList keys = reread.allKeys();
        whole = reread.status() == QSettings::NoError && QSet<QString>(keys.begin(), keys.end()) == expected;
        for (auto it = changes.begin(); whole && it != changes.end(); ++it)
            whole = !it.value().isValid() || reread.value(it.key()).toString() == it.value().toString();
    }
    QFile::remove(check);
    if (!whole || ::rename(QFile::encodeName(stage).constData(), QFile::encodeName(target).constData()) != 0) {
        cleanUp();
        return false;
    }
    return true;
}

} // namespace

SettingsDefaults::SettingsDefaults()
    : SettingsDefaults(userFileName())
{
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
    load();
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

bool SettingsDefaults::isSafeToParse(const QString& fileName)
{
    const QByteArray name = QFile::encodeName(fileName);
    struct stat st;
    if (::stat(name.constData(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR; // nothing to parse; a dangling link neither
    if (!S_ISREG(st.st_mode) || st.st_size > maxFileSize)
        return false;
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return false;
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
    return ok && filled <= maxFileSize && longestEncodedValue(text) <= maxEncodedValue;
}

void SettingsDefaults::load()
{
    // A write cut short by a kill leaves a copy of the file beside it.
    XdgAppFiles::removeUnfinishedWritesOf(m_fileName);
    if (!isSafeToParse(m_fileName) && !XdgAppFiles::moveAside(m_fileName)) {
        // Neither parsed nor out of the way: the app runs on its defaults and writes nothing over it.
        m_writes = false;
        return;
    }
    const QSettings settings(m_fileName, QSettings::IniFormat);
    if (settings.status() == QSettings::FormatError) {
        // What the parser skipped would be lost at the first write: a copy keeps it.
        if (!XdgAppFiles(QFileInfo(m_fileName).absolutePath()).keepAside(m_fileName))
            m_writes = false;
    }
    for (const QString& key : settings.allKeys())
        m_values.insert(key, settings.value(key));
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
    for (auto it = values.begin(); it != values.end(); ++it) {
        m_values.insert(it.key(), it.value());
        m_changed.insert(it.key());
    }
    write();
}

void SettingsDefaults::erase(const QString& key)
{
    m_values.remove(key);
    m_changed.insert(key);
    write();
}

void SettingsDefaults::write()
{
    if (!m_writes)
        return;
    // The changed keys with their values now; an absent value is a removal.
    QVariantMap changes;
    for (const QString& key : std::as_const(m_changed))
        changes.insert(key, m_values.value(key));
    (void)QtConcurrent::run(&m_writer, [fileName = m_fileName, changes, failing = m_failing] {
        if (writeChanges(fileName, changes))
            *failing = false;
        else if (!failing->exchange(true))
            qWarning("Sorvel : les réglages n'ont pas pu être enregistrés dans « %s » ; nouvel essai au "
                     "prochain changement.",
                     qUtf8Printable(fileName));
    });
}
