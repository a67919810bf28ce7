/*
 * Lists and switches the desktop entries started at login. The user's folder comes before the
 * system ones, and the first file of a given name decides: folders() gives the order, deciding()
 * finds that file and opens() judges whether its text lets it start. Disabling a system entry
 * leaves it untouched and puts a hidden copy in the user's folder; enabling removes that copy. The
 * program's own entry is kept out of the list and has its own methods. The files hold all the
 * state and are read anew on each call.
 */
#include "Platform/Linux/LinuxStartupItems.h"

#include "Platform/Linux/DesktopEntry.h"
#include "Platform/Linux/DesktopEntryEdit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#include <cstdio>
#include <dirent.h>

namespace {

const QString desktopSuffix = QStringLiteral(".desktop");

std::optional<QByteArray> readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

// A name with a slash is tested as a path, a bare one is searched for in PATH. The isFile() test
// there keeps out directories, whose execute bit only means they can be entered.
bool isExecutable(const QString& program)
{
    if (program.contains(QLatin1Char('/')))
        return QFileInfo(program).isExecutable();
    const QStringList path = qEnvironmentVariable("PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    return std::any_of(path.cbegin(), path.cend(), [&](const QString& dir) {
        const QFileInfo info(dir + QLatin1Char('/') + program);
        return info.isFile() && info.isExecutable();
    });
}

} // namespace

LinuxStartupItems::LinuxStartupItems(Roots roots)
    : m_roots(std::move(roots))
{
}

QString LinuxStartupItems::userFolder() const
{
    return QDir::cleanPath(m_roots.configHome + QStringLiteral("/autostart"));
}

// The order is the precedence, so the user's folder must stay first. The paths are cleaned because
// entryName() compares them as plain text.
QStringList LinuxStartupItems::folders() const
{
    QStringList list{userFolder()};
    for (const QString& dir : m_roots.configDirs)
        list.append(QDir::cleanPath(dir + QStringLiteral("/autostart")));
    return list;
}

std::optional<QString> LinuxStartupItems::deciding(const QString& fileName) const
{
    for (const QString& folder : folders()) {
        const QString path = folder + QLatin1Char('/') + fileName;
        // exists() follows links and is false for a dangling one, which still takes the name and
        // so shadows the entries in later folders.
        if (QFileInfo(path).exists() || QFileInfo(path).isSymLink())
            return path;
    }
    return std::nullopt;
}

bool LinuxStartupItems::opens(const QString& path) const
{
    const auto text = readAll(path);
    if (!text)
        return false;
    const DesktopEntry entry = DesktopEntry::parse(*text);
    if (!entry.hasGroup(DesktopEntry::mainGroup) || entry.value(QStringLiteral("Type")) != QLatin1String("Application")
        || !entry.value(QStringLiteral("Exec")) || entry.boolean(QStringLiteral("Hidden"))
        || entry.value(QStringLiteral("X-GNOME-Autostart-enabled")) == QLatin1String("false"))
        return false;
    const QStringList only = entry.list(QStringLiteral("OnlyShowIn"));
    const QStringList not_ = entry.list(QStringLiteral("NotShowIn"));
    const auto named = [&](const QStringList& list) {
        return std::any_of(m_roots.desktops.cbegin(), m_roots.desktops.cend(), [&](const QString& d) { return list.contains(d); });
    };
    // With the desktops ubuntu and GNOME, OnlyShowIn=GNOME; passes and NotShowIn=GNOME; refuses.
    // When no desktop is known, any OnlyShowIn list refuses and no NotShowIn list does.
    if (!only.isEmpty() && !named(only))
        return false;
    if (named(not_))
        return false;
    if (const auto tryExec = entry.value(QStringLiteral("TryExec")); tryExec && !isExecutable(*tryExec))
        return false;
    return true;
}

bool LinuxStartupItems::programExists(const QString& path)
{
    return QFileInfo::exists(path);
}

std::optional<std::vector<LoginItemInfo>> LinuxStartupItems::loginItems()
{
    // QDir lists an unreadable folder as empty, which would look like a user without items;
    // opendir() tells the two apart. A folder that does not exist is a normal case and passes.
    if (QFileInfo(userFolder()).isDir()) {
        DIR* dir = ::opendir(QFile::encodeName(userFolder()).constData());
        if (!dir)
            return std::nullopt; // there, but not to be listed: the items cannot be told
        ::closedir(dir);
    }
    QStringList seen;
    std::vector<LoginItemInfo> items;
    for (const QString& folder : folders()) {
        const QStringList names = QDir(folder).entryList({QStringLiteral("*.desktop")},
                                                          QDir::Files | QDir::System | QDir::Hidden, QDir::Name);
        for (const QString& name : names) {
            // A name that is not valid text cannot be carried by the journal or the defaults.
            if (name.contains(QChar::ReplacementCharacter) || seen.contains(name))
                continue;
            // The name is recorded before the entry is judged: a hidden or unreadable file in the
            // user's folder must still shadow its system namesake, or the disabled item would be
            // listed again.
            seen.append(name);
            if (name == ownFileName)
                continue;
            const QString path = folder + QLatin1Char('/') + name;
            if (!opens(path))
                continue;
            const auto entry = DesktopEntry::read(path);
            const auto title = entry ? entry->localizedValue(QStringLiteral("Name"), QStringLiteral("fr_FR")) : std::nullopt;
            // An entry with a missing or empty title is shown under its file name.
            items.push_back({title && !title->isEmpty() ? *title : name, path, false});
        }
    }
    return items;
}

// Looks for an entry of the same file name among the installed applications, where the first data
// folder that has it wins; otherwise the path comes back unchanged.
QString LinuxStartupItems::appLocation(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    for (const QString& dir : m_roots.dataDirs) {
        const QString app = QDir::cleanPath(dir + QStringLiteral("/applications/") + name);
        if (QFileInfo::exists(app))
            return app;
    }
    return path;
}

// Accepts only a clean path directly inside one of the autostart folders, with something before
// the suffix. With /etc/xdg among the config folders, /etc/xdg/autostart/foo.desktop gives
// foo.desktop, while /etc/xdg/autostart/sub/foo.desktop gives nothing.
std::optional<QString> LinuxStartupItems::entryName(const QString& path) const
{
    if (path != QDir::cleanPath(path) || path.contains(QStringLiteral("/../")))
        return std::nullopt;
    const QFileInfo info(path);
    const QString name = info.fileName();
    if (!name.endsWith(desktopSuffix) || name.size() == desktopSuffix.size() || !folders().contains(info.path()))
        return std::nullopt;
    return name;
}

// Returns the error text, so a value means failure and no value means the file was written.
std::optional<QString> LinuxStartupItems::writeInPlace(const QString& path, const QByteArray& text)
{
    if (QFileInfo(path).isSymLink()) {
        // A save file would write through the link into its target: replace the link itself.
        QTemporaryFile file(QFileInfo(path).path() + QStringLiteral("/.sorvel-XXXXXX"));
        // The temporary file lies beside the link because rename() works only within one file
        // system.
        if (!file.open() || file.write(text) != text.size() || !file.flush())
            return file.errorString();
        // From here the file has to outlive its object, as the rename makes it the entry itself.
        // With automatic removal off, a failed rename must delete it by hand.
        file.setAutoRemove(false);
        file.close();
        if (std::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(path).constData()) != 0) {
            QFile::remove(file.fileName());
            return QStringLiteral("impossible de remplacer ") + path;
        }
        return std::nullopt;
    }
    // QSaveFile writes to a temporary file and renames it on commit, so a failure on the way
    // leaves the old entry whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
        return file.errorString();
    return std::nullopt;
}

std::optional<QString> LinuxStartupItems::writeOverride(const QString& name, const QByteArray& text, bool replace) const
{
    const QString folder = userFolder();
    if (!QDir().mkpath(folder))
        return QStringLiteral("impossible de créer ") + folder;
    // Applied to a folder that already existed as well: only its owner keeps access.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString path = folder + QLatin1Char('/') + name;
    if (replace)
        return writeInPlace(path, text);
    QFile file(path);
    // A namesake that appeared meanwhile is the user's: never overwritten.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return file.errorString();
    // A half-written file would already shadow the system entry, so it is removed. The error text
    // is copied first because remove() resets it.
    if (file.write(text) != text.size() || !file.flush()) {
        const QString error = file.errorString();
        file.remove();
        return error;
    }
    return std::nullopt;
}

bool LinuxStartupItems::setLoginItemEnabled(const LoginItemInfo& item, bool enabled)
{
    const auto name = entryName(item.path);
    if (!name || *name == ownFileName)
        return false;
    const QString userPath = userFolder() + QLatin1Char('/') + *name;
    const bool isUser = item.path == userPath;
    if (!enabled) {
        // Only the deciding file can be switched off; an entry shadowed by a namesake is refused.
        if (deciding(*name) != item.path)
            return false;
        const auto text = readAll(item.path);
        // Stays false when the file cannot be read, as hide() is then not called, so one test
        // covers both failures.
        bool ok = false;
        const QByteArray hidden = text ? DesktopEntryEdit::hide(*text, &ok) : QByteArray();
        if (!ok)
            return false;
        // A value from either writer is an error. The user's own file is changed in place, while a
        // system entry gets a new copy that must not exist yet.
        if (isUser ? writeInPlace(item.path, hidden) : writeOverride(*name, hidden, false))
            return false;
    } else if (isUser) {
        if (deciding(*name) != item.path)
            return false;
        const auto text = readAll(item.path);
        if (!text || writeInPlace(item.path, DesktopEntryEdit::show(*text)))
            return false;
    } else {
        // The system entry is still there; the user's hiding namesake goes, and only such a one.
        if (!QFileInfo::exists(item.path))
            return false;
        const QFileInfo override(userPath);
        // Without a namesake there is nothing to remove, and the check at the end tells whether
        // the entry opens.
        if (override.exists()) {
            const auto text = readAll(userPath);
            if (override.isSymLink() || !override.isFile() || !text
                || !DesktopEntry::parse(*text).boolean(QStringLiteral("Hidden")) || !QFile::remove(userPath))
                return false;
        }
    }
    // Success is judged by the outcome, not by the writes: an entry shown again may still be
    // refused, for example by OnlyShowIn, and that returns false. The deciding file is looked up
    // anew because an override added or removed above changes it.
    const auto now = deciding(*name);
    return now && opens(*now) == enabled;
}

LinuxStartupItems::OwnStatus LinuxStartupItems::ownItemStatus()
{
    const auto path = deciding(ownFileName);
    return path && opens(*path) ? OwnStatus::enabled : OwnStatus::disabled;
}

// Applies two layers in a fixed order: first the quoting of an Exec argument, then the escaping of
// a desktop entry string, which doubles the backslashes the first added. So /opt/a$b becomes
// "/opt/a\$b" and then "/opt/a\\$b". A percent sign is doubled because a single one starts a field
// code.
QString LinuxStartupItems::execValue(const QString& program)
{
    QString quoted;
    for (const QChar c : program) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    quoted = QLatin1Char('"') + quoted + QLatin1Char('"');
    QString value;
    for (const QChar c : quoted) {
        if (c == QLatin1Char('\\'))
            value += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            value += QStringLiteral("\\n");
        else if (c == QLatin1Char('\t'))
            value += QStringLiteral("\\t");
        else if (c == QLatin1Char('\r'))
            value += QStringLiteral("\\r");
        else if (c == QLatin1Char('%'))
            value += QStringLiteral("%%");
        else
            value += c;
    }
    return value;
}

std::optional<QString> LinuxStartupItems::setOwnItem(bool enabled)
{
    const QString userPath = userFolder() + QLatin1Char('/') + ownFileName;
    if (enabled) {
        QByteArray text;
        // Copies the template without its empty lines and puts the real program path in place of
        // its Exec line.
        for (const QByteArray& line : m_roots.ownEntry.split('\n')) {
            if (line.isEmpty())
                continue;
            text += line.startsWith("Exec=") ? "Exec=" + execValue(m_roots.executable).toUtf8() : line;
            text += '\n';
        }
        if (!QDir().mkpath(userFolder()))
            return QStringLiteral("impossible de créer ") + userFolder();
        return writeInPlace(userPath, text);
    }
    // The user's file goes first, since removing it may uncover a system namesake that the lookup
    // below has to find.
    if (QFileInfo(userPath).exists() || QFileInfo(userPath).isSymLink()) {
        QFile file(userPath);
        if (!file.remove())
            return file.errorString();
    }
    // A system namesake that still opens is hidden for this user.
    if (const auto now = deciding(ownFileName); now && opens(*now)) {
        const auto text = readAll(*now);
        bool ok = false;
        const QByteArray hidden = text ? DesktopEntryEdit::hide(*text, &ok) : QByteArray();
        if (!ok)
            return QStringLiteral("entrée illisible : ") + *now;
        // The user's file was removed above, so one found there now is new and is not replaced.
        return writeOverride(ownFileName, hidden, false);
    }
    return std::nullopt;
}
