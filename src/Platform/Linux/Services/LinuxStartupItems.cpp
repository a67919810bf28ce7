/*
 * Lists and switches what starts with the user's session: autostart desktop entries as login
 * items, and the user's systemd services as agents. For entries, the first folder holding a file
 * name decides, the user's folder coming first, so a system entry is switched off by a hidden copy
 * in the user's folder and back on by removing it. For services, the unit files are read here but
 * changes go through the manager held in m_roots.units. Both switching methods look at the
 * resulting state again before they report success. The index of applications is built while
 * agents are listed and shared under m_indexLock.
 */
#include "Platform/Linux/Services/LinuxStartupItems.h"
#include "Platform/Linux/Common/ShownText.h"

#include "Platform/Linux/Common/RegularFile.h"

#include "Platform/Linux/Apps/DesktopEntry.h"
#include "Platform/Linux/Apps/DesktopEntryEdit.h"
#include "Platform/Linux/Apps/DesktopEntryIndex.h"
#include "Platform/Linux/Services/SystemdUnitText.h"

#include <QDir>
#include <QFile>
#include <QDBusConnection>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

const QString desktopSuffix = QStringLiteral(".desktop");

// Entries and units are a few kilobytes; anything past this is no file of theirs.
constexpr qint64 largestEntry = 1 << 20;

std::optional<QByteArray> readAll(const QString& path)
{
    return RegularFile::read(path, largestEntry);
}

// Writes the whole text to a new file beside `path` and syncs it, so that what takes the path's place
// is whole on the disk before it does; its name, or none with the error.
struct Staged {
    QString name;
    QString error;
};
Staged stage(const QString& path, const QByteArray& text)
{
    // The new file sits in the same folder because rename and link work only within one file
    // system.
    QTemporaryFile file(QFileInfo(path).path() + QStringLiteral("/.sorvel-XXXXXX"));
    // flush hands Qt's buffer to the kernel before fsync puts it on the disk; the other way round,
    // the sync could miss the last bytes.
    if (!file.open() || file.write(text) != text.size() || !file.flush() || ::fsync(file.handle()) != 0)
        return {QString(), file.errorString().isEmpty() ? QStringLiteral("écriture impossible") : file.errorString()};
    // Until this point the temporary file deletes itself, which cleans up after a failed write.
    // From here on the caller has to rename it or remove it.
    file.setAutoRemove(false);
    return {file.fileName(), QString()};
}

// The folder's entries on the disk: a rename or a new name outlives a power cut.
void syncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that can't be opened is passed over in silence: the change itself has already been
    // made by then.
    if (fd < 0)
        return;
    (void)::fsync(fd);
    ::close(fd);
}

// Whether a desktop entry says nothing: empty, cut before its group, or not an entry at all. Where the
// user's folder holds such a namesake of a system entry, a write of ours was cut short: it hides the
// entry as the user asked, and switching it back on removes it.
bool saysNothing(const QByteArray& text)
{
    return !DesktopEntry::parse(text).hasGroup(DesktopEntry::mainGroup);
}

bool isExecutable(const QString& program)
{
    // A name with a slash is tested as a path and PATH is not searched; a bare name has to be an
    // executable file in one of PATH's folders.
    if (program.contains(QLatin1Char('/')))
        return QFileInfo(program).isExecutable();
    const QStringList path = qEnvironmentVariable("PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    return std::any_of(path.cbegin(), path.cend(), [&](const QString& dir) {
        const QFileInfo info(dir + QLatin1Char('/') + program);
        return info.isFile() && info.isExecutable();
    });
}


const QString serviceSuffix = QStringLiteral(".service");

bool isBeneath(const QString& folder, const QString& root)
{
    // The added slash keeps siblings apart: /run/user lies beneath /run, while /runner does not.
    return folder == root || folder.startsWith(root + QLatin1Char('/'));
}

// A mask is a link to /dev/null (or an empty file): it hides the units further down, defines nothing.
bool isMask(const QString& path)
{
    const QFileInfo info(path);
    return info.symLinkTarget() == QLatin1String("/dev/null") || (info.isFile() && info.size() == 0);
}

QStringList absoluteList(const QString& variable)
{
    QStringList list;
    for (const QString& dir : qEnvironmentVariable(variable.toLatin1().constData()).split(QLatin1Char(':'), Qt::SkipEmptyParts))
        if (QDir::isAbsolutePath(dir))
            list.append(QDir::cleanPath(dir));
    return list;
}

} // namespace

LinuxStartupItems::Roots LinuxStartupItems::Roots::fromEnvironment(const QString& executable, const QByteArray& ownEntry)
{
    Roots roots;
    const QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    // An unset variable reads as an empty string, which is not an absolute path, so it takes the
    // default just as a relative value does.
    roots.configHome = QDir::isAbsolutePath(configHome) ? QDir::cleanPath(configHome) : QDir::homePath() + QStringLiteral("/.config");
    roots.configDirs = absoluteList(QStringLiteral("XDG_CONFIG_DIRS"));
    if (roots.configDirs.isEmpty())
        roots.configDirs = {QStringLiteral("/etc/xdg")};
    const QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    roots.dataHome = QDir::isAbsolutePath(dataHome) ? QDir::cleanPath(dataHome) : QDir::homePath() + QStringLiteral("/.local/share");
    QStringList dataDirs = absoluteList(QStringLiteral("XDG_DATA_DIRS"));
    if (dataDirs.isEmpty())
        dataDirs = {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")};
    // The user's own data folder comes first, so appLocation and the application folders give it
    // precedence over the system's.
    roots.dataDirs = QStringList{roots.dataHome} + dataDirs;
    roots.desktops = qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    roots.executable = executable;
    roots.ownEntry = ownEntry;
    roots.distributionUnitDirs = {QStringLiteral("/usr/lib/systemd/user"), QStringLiteral("/usr/share/systemd/user"),
                                  QStringLiteral("/lib/systemd/user")};
    roots.runtimeUnitDirs = {QStringLiteral("/run")};
    if (const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR"); QDir::isAbsolutePath(runtime))
        roots.runtimeUnitDirs.append(QDir::cleanPath(runtime));
    roots.units.emplace(QDBusConnection::sessionBus(), QStringLiteral("org.freedesktop.systemd1"), 5000);
    return roots;
}

LinuxStartupItems::LinuxStartupItems(Roots roots)
    : m_roots(std::move(roots))
{
}

LinuxStartupItems::~LinuxStartupItems() = default;

QString LinuxStartupItems::userFolder() const
{
    // Cleaned so that it equals, character for character, the folder part of the paths that
    // entryName and setLoginItemEnabled compare with it.
    return QDir::cleanPath(m_roots.configHome + QStringLiteral("/autostart"));
}

QStringList LinuxStartupItems::folders() const
{
    // The order is the precedence: deciding and loginItems both take the first folder that holds a
    // name.
    QStringList list{userFolder()};
    for (const QString& dir : m_roots.configDirs)
        list.append(QDir::cleanPath(dir + QStringLiteral("/autostart")));
    return list;
}

std::optional<QString> LinuxStartupItems::deciding(const QString& fileName) const
{
    for (const QString& folder : folders()) {
        const QString path = folder + QLatin1Char('/') + fileName;
        // exists follows links and is false for a dangling one, hence the second test: such a link
        // still decides for its name and hides the entries further down.
        if (QFileInfo(path).exists() || QFileInfo(path).isSymLink())
            return path;
    }
    return std::nullopt;
}

bool LinuxStartupItems::opens(const QString& path) const
{
    const auto text = readAll(path);
    // An entry that can't be read counts as one that does not open.
    return text && opens(DesktopEntry::parse(*text));
}

bool LinuxStartupItems::opens(const DesktopEntry& entry) const
{
    if (!entry.hasGroup(DesktopEntry::mainGroup) || entry.value(QStringLiteral("Type")) != QLatin1String("Application")
        || !entry.value(QStringLiteral("Exec")) || entry.boolean(QStringLiteral("Hidden"))
        || entry.value(QStringLiteral("X-GNOME-Autostart-enabled")) == QLatin1String("false"))
        return false;
    const QStringList only = entry.list(QStringLiteral("OnlyShowIn"));
    const QStringList not_ = entry.list(QStringLiteral("NotShowIn"));
    const auto named = [&](const QStringList& list) {
        // One common name is enough: with the desktops ubuntu and GNOME, OnlyShowIn=GNOME lets the
        // entry open. When no desktop is known, any OnlyShowIn list shuts the entry out and
        // NotShowIn has no effect.
        return std::any_of(m_roots.desktops.cbegin(), m_roots.desktops.cend(), [&](const QString& d) { return list.contains(d); });
    };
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
    // A missing folder is normal and means no entries of the user's own. Only a folder that is
    // there but can't be opened makes the whole answer empty, which the caller can tell apart from
    // a list without items.
    if (QFileInfo(userFolder()).isDir()) {
        DIR* dir = ::opendir(QFile::encodeName(userFolder()).constData());
        if (!dir)
            return std::nullopt; // there, but not to be listed: the items cannot be told
        ::closedir(dir);
    }
    QSet<QString> seen;
    std::vector<LoginItemInfo> items;
    for (const QString& folder : folders()) {
        // Without QDir::System dangling links would be left out, and a system namesake would be
        // listed although deciding stops at the link.
        const QStringList names = QDir(folder).entryList({QStringLiteral("*.desktop")},
                                                          QDir::Files | QDir::System | QDir::Hidden, QDir::Name);
        for (const QString& name : names) {
            // A name that is not valid text cannot be carried by the journal or the defaults.
            if (name.contains(QChar::ReplacementCharacter) || seen.contains(name))
                continue;
            // Marked as seen before the entry is read or judged, so a user's hidden or unreadable
            // entry also keeps the system entry of that name off the list.
            seen.insert(name);
            if (name == ownFileName)
                continue;
            const QString path = folder + QLatin1Char('/') + name;
            // Read once: whether it opens and its name come from the same text.
            const auto text = readAll(path);
            if (!text)
                continue;
            const DesktopEntry entry = DesktopEntry::parse(*text);
            if (!opens(entry))
                continue;
            const QString title = ShownText::clean(entry.localizedValue(QStringLiteral("Name"), QStringLiteral("fr_FR")).value_or(QString()));
            items.push_back({title.isEmpty() ? ShownText::clean(name) : title, path, false});
        }
    }
    return items;
}

QString LinuxStartupItems::appLocation(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    // For /etc/xdg/autostart/x.desktop this may give /usr/share/applications/x.desktop. When no
    // data folder has an entry of that name, the path comes back unchanged.
    for (const QString& dir : m_roots.dataDirs) {
        const QString app = QDir::cleanPath(dir + QStringLiteral("/applications/") + name);
        if (QFileInfo::exists(app))
            return app;
    }
    return path;
}

std::optional<QString> LinuxStartupItems::entryName(const QString& path) const
{
    // The path is given by the caller and later written to or used to find a file to remove, so it
    // must already be in its clean form and lie directly in one of the autostart folders.
    if (path != QDir::cleanPath(path) || path.contains(QStringLiteral("/../")))
        return std::nullopt;
    const QFileInfo info(path);
    const QString name = info.fileName();
    // The length test refuses a file called just .desktop, which has no name before its suffix.
    if (!name.endsWith(desktopSuffix) || name.size() == desktopSuffix.size() || !folders().contains(info.path()))
        return std::nullopt;
    return name;
}

std::optional<QString> LinuxStartupItems::writeInPlace(const QString& path, const QByteArray& text)
{
    // Whole on the disk under another name, then put in the path's place (a link there is replaced
    // itself, never written through): no kill or power cut leaves a cut entry.
    const Staged staged = stage(path, text);
    if (staged.name.isEmpty())
        return staged.error;
    // Replaces whatever has the name, in one step: a reader finds either the old text or the new
    // one. An empty result means success and a text is the error, here and in writeOverride.
    if (std::rename(QFile::encodeName(staged.name).constData(), QFile::encodeName(path).constData()) != 0) {
        // The staged file no longer removes itself, so a failed rename has to clear it away.
        QFile::remove(staged.name);
        return QStringLiteral("impossible de remplacer ") + path;
    }
    syncFolder(QFileInfo(path).path());
    return std::nullopt;
}

std::optional<QString> LinuxStartupItems::writeOverride(const QString& name, const QByteArray& text, bool replace) const
{
    const QString folder = userFolder();
    if (!QDir().mkpath(folder))
        return QStringLiteral("impossible de créer ") + folder;
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString path = folder + QLatin1Char('/') + name;
    if (replace)
        return writeInPlace(path, text);
    const Staged staged = stage(path, text);
    if (staged.name.isEmpty())
        return staged.error;
    // A second name for the whole file: a namesake that appeared meanwhile is the user's, and the link
    // never replaces it.
    const bool linked = ::link(QFile::encodeName(staged.name).constData(), QFile::encodeName(path).constData()) == 0;
    // Saved at once, since removing the staged file can change errno before the message is built.
    const int error = errno;
    QFile::remove(staged.name);
    if (!linked)
        return QString::fromLocal8Bit(std::strerror(error));
    syncFolder(folder);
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
        // An entry that is itself hidden by a namesake in an earlier folder is refused, as
        // changing it would not change what the session does.
        if (deciding(*name) != item.path)
            return false;
        const auto text = readAll(item.path);
        // Stays false when the text could not be read, so an unreadable entry is never replaced by
        // an empty one.
        bool ok = false;
        const QByteArray hidden = text ? DesktopEntryEdit::hide(*text, &ok) : QByteArray();
        if (!ok)
            return false;
        // Both calls return an error text or nothing, so a value here is a failure. The user's own
        // entry is rewritten in place; a system entry is left alone and a hidden copy goes into
        // the user's folder, provided no file has that name there yet.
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
        if (override.exists()) {
            const auto text = readAll(userPath);
            // A link, something other than a regular file, or an entry that has content and is not
            // hidden may be the user's own work, so switching on fails and leaves it there.
            if (override.isSymLink() || !override.isFile() || !text
                || !(saysNothing(*text) || DesktopEntry::parse(*text).boolean(QStringLiteral("Hidden")))
                || !QFile::remove(userPath))
                return false;
            syncFolder(userFolder());
        }
    }
    // Judged afresh from the disk: an entry can still be kept shut by TryExec, OnlyShowIn or
    // another file that decides for its name, and the switch then reports failure.
    const auto now = deciding(*name);
    return now && opens(*now) == enabled;
}

LinuxStartupItems::OwnStatus LinuxStartupItems::ownItemStatus()
{
    const auto path = deciding(ownFileName);
    // A hidden entry in the user's folder gives disabled even when a system entry of the same name
    // would open, because deciding stops at the first.
    return path && opens(*path) ? OwnStatus::enabled : OwnStatus::disabled;
}

QString LinuxStartupItems::execValue(const QString& program)
{
    // First layer, the quoting of a program within Exec: /opt/a$b becomes "/opt/a\$b", quotes
    // included.
    QString quoted;
    for (const QChar c : program) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    quoted = QLatin1Char('"') + quoted + QLatin1Char('"');
    // Second layer, the escaping of any string value in a desktop entry, and it must come second
    // so that the backslashes added above are doubled too: "/opt/a\$b" is written as "/opt/a\\$b".
    // A percent sign is doubled because Exec would read it as the start of a field code.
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
        for (const QByteArray& line : m_roots.ownEntry.split('\n')) {
            // Splitting a text that ends in a newline gives an empty last piece; skipping it
            // avoids a blank line at the end, and blank lines inside the template go as well.
            if (line.isEmpty())
                continue;
            // The other lines are copied as they are; the Exec line gets the path of the program
            // given in the roots.
            text += line.startsWith("Exec=") ? "Exec=" + execValue(m_roots.executable).toUtf8() : line;
            text += '\n';
        }
        if (!QDir().mkpath(userFolder()))
            return QStringLiteral("impossible de créer ") + userFolder();
        // Replacing in place also takes over a hiding entry left by an earlier switch-off.
        return writeInPlace(userPath, text);
    }
    // The second test catches a dangling link, and remove takes away the link itself, not what it
    // points to.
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
        // The user's file was removed above, so the name is free unless something has created it
        // since; in that case the link fails and its error is returned.
        return writeOverride(ownFileName, hidden, false);
    }
    return std::nullopt;
}

// ---- Agents: the user's systemd units

QStringList LinuxStartupItems::userUnitFolders() const
{
    // The configuration folder must stay first: listedUnits looks there for the user's links and
    // setLabelEnabled for the user's mask, both through front().
    return {QDir::cleanPath(m_roots.configHome + QStringLiteral("/systemd/user")),
            QDir::cleanPath(m_roots.dataHome + QStringLiteral("/systemd/user"))};
}

LinuxStartupItems::Place LinuxStartupItems::placeOf(const QString& folder) const
{
    // The order of the tests matters, and what matches none of them falls to the administrator, as
    // /etc/systemd/user does. The folder must be given in its clean form, since it is compared as
    // a string.
    if (userUnitFolders().contains(folder))
        return Place::user;
    const auto beneath = [&](const QStringList& roots) {
        return std::any_of(roots.cbegin(), roots.cend(), [&](const QString& root) { return isBeneath(folder, root); });
    };
    // Generated units are recognised by the folder's name wherever it lies, for example
    // /run/user/1000/systemd/generator.late.
    if (beneath(m_roots.runtimeUnitDirs) || folder.contains(QLatin1String("generator")))
        return Place::runtime;
    if (beneath(m_roots.distributionUnitDirs))
        return Place::distribution;
    return Place::administrator;
}

std::optional<QString> LinuxStartupItems::definingFile(const QString& name, const QStringList& unitPath) const
{
    for (const QString& folder : unitPath) {
        const QString path = QDir::cleanPath(folder) + QLatin1Char('/') + name;
        const QFileInfo info(path);
        // Masks are passed over, so a masked unit still leads to its real text: with a link to
        // /dev/null in the user's folder and a file in /usr/lib/systemd/user, the second is
        // returned. Other dangling links count as a definition.
        if ((info.exists() || info.isSymLink()) && !isMask(path))
            return path;
    }
    return std::nullopt;
}

bool LinuxStartupItems::wantedFrom(const QStringList& folders, const QString& name) const
{
    for (const QString& folder : folders) {
        const QStringList wants = QDir(folder).entryList({QStringLiteral("*.wants"), QStringLiteral("*.requires")},
                                                         QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString& want : wants) {
            // The link alone says that the unit is wanted, so it counts even when its target is
            // gone.
            if (QFileInfo(folder + QLatin1Char('/') + want + QLatin1Char('/') + name).isSymLink())
                return true;
        }
    }
    return false;
}

std::vector<LinuxStartupItems::Unit> LinuxStartupItems::listedUnits(const std::vector<SystemdUnitFiles::UnitFile>& files) const
{
    // m_roots.units must hold a value here; agentRecords checks that before calling. If the
    // manager doesn't tell its search path, the user's two folders stand in for it.
    const QStringList unitPath = m_roots.units->unitPath().value_or(userUnitFolders());
    QStringList machineFolders;
    for (const QString& folder : unitPath) {
        const Place place = placeOf(QDir::cleanPath(folder));
        if (place == Place::administrator || place == Place::distribution)
            machineFolders.append(QDir::cleanPath(folder));
    }
    const QStringList userFolders{userUnitFolders().front()};
    std::vector<Unit> user;
    std::vector<Unit> machine;
    for (const SystemdUnitFiles::UnitFile& listed : files) {
        const QString name = listed.name();
        // Templates start nothing by themselves; run-time and generated units are the session's own.
        if (!name.endsWith(serviceSuffix) || name.endsWith(QStringLiteral("@") + serviceSuffix)
            || listed.state.endsWith(QLatin1String("-runtime")) || listed.state == QLatin1String("generated")
            || listed.state == QLatin1String("transient")
            || placeOf(QFileInfo(listed.path).path()) == Place::runtime)
            continue;
        const auto file = definingFile(name, unitPath);
        if (!file)
            continue;
        const Place place = placeOf(QFileInfo(*file).path());
        // The path the manager listed was tested above, but the file found along the search path
        // may be a different one, so its place is tested again.
        if (place == Place::runtime)
            continue;
        // The distribution's units are the system's own unless the user alone switched one on.
        if (place == Place::distribution && (!wantedFrom(userFolders, name) || wantedFrom(machineFolders, name)))
            continue;
        (place == Place::user ? user : machine).push_back({name, *file, place});
    }
    const auto byName = [](const Unit& a, const Unit& b) { return a.name < b.name; };
    std::sort(user.begin(), user.end(), byName);
    std::sort(machine.begin(), machine.end(), byName);
    // The user's units come first, then the administrator's and the distribution's together, each
    // part sorted by name.
    user.insert(user.end(), machine.begin(), machine.end());
    return user;
}

QStringList LinuxStartupItems::applicationFolders() const
{
    QStringList folders;
    for (const QString& dir : m_roots.dataDirs)
        folders.append(QDir::cleanPath(dir + QStringLiteral("/applications")));
    return folders;
}

std::vector<StartupItems::AgentRecord> LinuxStartupItems::agentRecords()
{
    if (!m_roots.units)
        return {};
    const auto files = m_roots.units->list();
    // A manager that doesn't answer gives the same empty list as a session without agents.
    if (!files)
        return {};
    std::vector<AgentRecord> records;
    for (const Unit& unit : listedUnits(*files)) {
        const auto text = readAll(unit.file);
        if (!text)
            continue;
        const SystemdUnitText facts = SystemdUnitText::parse(*text);
        // Only what the session pulls in opens at login; a restart starts nothing by itself.
        if (!facts.startsAtLogin())
            continue;
        AgentRecord record;
        record.label = unit.name;
        record.file = unit.file;
        // True for every record made here, as units that don't start at login were skipped above.
        record.runAtLoad = true;
        record.keepAlive = facts.restarts();
        record.program = facts.program;
        if (facts.program) {
            // Held until the identifier has been copied out: the app pointer leads into the index,
            // which applicationFor also reads under this lock.
            std::lock_guard lock(m_indexLock);
            if (!m_index) {
                m_index = std::make_unique<DesktopEntryIndex>(
                    applicationFolders(), qEnvironmentVariable("PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts),
                    QStringLiteral("fr_FR"));
            }
            // Refreshed before the search so that the index built by an earlier call can follow
            // changes in the application folders.
            m_index->refresh();
            if (const DesktopEntryIndex::App* app = m_index->forProgram(*facts.program))
                record.associatedIdentifiers = {app->id};
        }
        records.push_back(std::move(record));
    }
    return records;
}

QSet<QString> LinuxStartupItems::disabledLabels()
{
    QSet<QString> labels;
    if (!m_roots.units)
        return labels;
    // Any state other than enabled counts, so static and masked units are included. If the listing
    // fails the set is empty, as if nothing were disabled.
    for (const SystemdUnitFiles::UnitFile& file : m_roots.units->list().value_or(std::vector<SystemdUnitFiles::UnitFile>{}))
        if (file.state != QLatin1String("enabled"))
            labels.insert(file.name());
    return labels;
}

std::optional<QString> LinuxStartupItems::applicationFor(const QString& identifier)
{
    std::lock_guard lock(m_indexLock);
    // The index exists only after agentRecords has met a unit with a program; before that, no
    // identifier can be resolved.
    if (!m_index)
        return std::nullopt;
    const DesktopEntryIndex::App* app = m_index->find(identifier);
    return app ? std::optional(app->path) : std::nullopt;
}

bool LinuxStartupItems::setLabelEnabled(const QString& label, bool enabled)
{
    if (!m_roots.units)
        return false;
    const SystemdUnitFiles& units = *m_roots.units;
    // The manager links whatever path it is given as a name: only a plain unit name it lists is used.
    static const QRegularExpression plainName(
        QRegularExpression::anchoredPattern(QStringLiteral(R"([A-Za-z0-9:_.\-]+(@[A-Za-z0-9:_.\-]+)?\.service)")));
    if (!plainName.match(label).hasMatch())
        return false;
    const auto files = units.list();
    if (!files || std::none_of(files->cbegin(), files->cend(), [&](const auto& f) { return f.name() == label; }))
        return false;
    const QStringList unitPath = units.unitPath().value_or(userUnitFolders());
    const auto file = definingFile(label, unitPath);
    // A unit without a defining file is treated like one of the distribution's, which keeps it
    // from being masked below.
    const bool distribution = !file || placeOf(QFileInfo(*file).path()) == Place::distribution;

    std::optional<QString> state = units.state(label);
    // The manager reloads its units before the state is asked for again, so the decisions that
    // follow rest on the effect of the last change.
    const auto settle = [&] {
        (void)units.reload();
        state = units.state(label);
    };
    if (!enabled) {
        if (!units.disable(label))
            return false;
        settle();
        if (state == QLatin1String("enabled")) {
            // The administrator's links keep it on: masked for this user, like a per-user disable.
            if (distribution || !units.mask(label))
                return false;
            settle();
        }
        // An unknown state is a failure: the unit is reported as switched off only when the
        // manager names a state that isn't enabled.
        return state && *state != QLatin1String("enabled");
    }
    const QString userMask = userUnitFolders().front() + QLatin1Char('/') + label;
    // Only a mask in the user's own configuration folder is lifted; one placed elsewhere stays,
    // and the enabling below then has to succeed by itself.
    if (state == QLatin1String("masked") && isMask(userMask)) {
        if (!units.unmask(label))
            return false;
        settle();
    }
    // Asked again after the unmasking, because that alone may be enough: an administrator's unit
    // that was masked for this user still has its links, so it goes from masked straight back to
    // enabled.
    if (state != QLatin1String("enabled")) {
        if (!units.enable(label))
            return false;
        settle();
    }
    return state == QLatin1String("enabled");
}
