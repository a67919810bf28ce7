/*
 * Turns folders of .desktop files into one list of apps, with hash tables that give positions in
 * it by id, path, window class and program. refresh() compares the stored folder times with the
 * disk; when one differs, scan() rebuilds the list folder by folder and index() rebuilds the
 * tables from it. The lookups read only what the last scan left, so refresh() has to come first.
 * The pointers they return lead into the list and are void after the next scan.
 */
#include "Platform/Linux/Apps/DesktopEntryIndex.h"
#include "Platform/Linux/Common/ShownText.h"

#include "Platform/Linux/Apps/DesktopEntry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

// Subfolders deeper than this are not scanned (a link loop, a tree that is no applications folder).
constexpr int maximumDepth = 8;
// Ends the walk when two links name each other.
constexpr int maximumLinkHops = 16;

const QString suffix = QStringLiteral(".desktop");

// Programs that run other programs: every process they start would look like the entry's app.
bool isLauncher(const QString& program)
{
    static const QStringList names = {
        "sh", "bash", "dash", "zsh", "ksh", "fish", "env", "perl", "ruby", "node", "nodejs", "java", "gjs",
        "flatpak", "snap", "wine", "mono", "pkexec", "sudo", "xdg-open", "gio",
    };
    const QString name = QFileInfo(program).fileName();
    // The prefix takes in versioned names such as python3.11.
    return names.contains(name) || name.startsWith(QLatin1String("python"));
}

// Steps through the links at the path itself by hand, because canonicalFilePath() is empty when
// the file is missing: a dangling link still yields the target it names.
QString followLinks(QString path)
{
    for (int hop = 0; hop < maximumLinkHops; ++hop) {
        const QFileInfo info(path);
        if (!info.isSymLink())
            break;
        path = info.symLinkTarget();
    }
    // Links in the folders above (/bin -> usr/bin) as well, when the file is there to resolve.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? path : canonical;
}

} // namespace

DesktopEntryIndex::DesktopEntryIndex(QStringList folders, QStringList programDirs, QString locale)
    : m_folders(std::move(folders))
    , m_programDirs(std::move(programDirs))
    , m_locale(std::move(locale))
{
    // Cleaned once here, so that in() can compare folders as plain strings and the scanned paths
    // match what atPath() looks up.
    for (QString& folder : m_folders)
        folder = QDir::cleanPath(folder);
}

QString DesktopEntryIndex::desktopId(const QString& folder, const QString& path)
{
    QString relative = path;
    // The closing slash keeps /a/apps from claiming /a/apps2/x.desktop. With folder /a/apps, the
    // path /a/apps/kde/x.desktop becomes kde/x.desktop and then the id kde-x.
    const QString prefix = folder.endsWith(u'/') ? folder : folder + u'/';
    if (!folder.isEmpty() && path.startsWith(prefix))
        relative = path.sliced(prefix.size());
    else
        relative = QFileInfo(path).fileName();
    if (relative.endsWith(suffix))
        relative.chop(suffix.size());
    return relative.replace(u'/', u'-');
}

QString DesktopEntryIndex::programOf(const QString& exec, const QStringList& programDirs)
{
    const QStringList args = DesktopEntry::execArguments(exec);
    qsizetype first = 0;
    // Steps over env with its options and assignments: for "env -i LANG=C foo" first stops at 3,
    // on foo.
    if (!args.isEmpty() && QFileInfo(args.front()).fileName() == QLatin1String("env")) {
        first = 1;
        while (first < args.size() && (args[first].contains(u'=') || args[first].startsWith(u'-')))
            ++first;
    }
    // An empty Exec, or env with nothing after its settings, names no program.
    if (first >= args.size())
        return {};
    const QString& word = args[first];
    if (word.startsWith(u'/'))
        return followLinks(QDir::cleanPath(word));
    if (word.contains(u'/'))
        return {}; // relative to a working folder we do not know
    for (const QString& dir : programDirs) {
        const QString candidate = dir + u'/' + word;
        const QFileInfo info(candidate);
        // isFile() follows links and is false for a dangling one, so links are accepted
        // separately. The first folder with a match wins, as in a shell.
        if (info.isSymLink() || info.isFile())
            return followLinks(candidate);
    }
    return {};
}

std::optional<DesktopEntryIndex::App> DesktopEntryIndex::read(const QString& path, const QString& id) const
{
    const std::optional<DesktopEntry> entry = DesktopEntry::read(path);
    // Told apart from an entry with missing keys, which is still returned with those fields empty
    // or false.
    if (!entry || !entry->hasGroup(DesktopEntry::mainGroup))
        return std::nullopt;
    App app;
    app.id = id;
    app.path = path;
    app.application = entry->value(QStringLiteral("Type")) == QLatin1String("Application");
    app.hidden = entry->boolean(QStringLiteral("Hidden"));
    app.noDisplay = entry->boolean(QStringLiteral("NoDisplay"));
    app.terminal = entry->boolean(QStringLiteral("Terminal"));
    app.name = ShownText::clean(entry->localizedValue(QStringLiteral("Name"), m_locale).value_or(QString()));
    app.icon = entry->localizedValue(QStringLiteral("Icon"), m_locale).value_or(QString());
    app.windowClass = entry->value(QStringLiteral("StartupWMClass")).value_or(QString());
    if (const std::optional<QString> exec = entry->value(QStringLiteral("Exec")))
        app.program = programOf(*exec, m_programDirs);
    return app;
}

DesktopEntryIndex::Stamp DesktopEntryIndex::stampOf(const QByteArray& dir)
{
    Stamp stamp{dir};
    struct stat st {};
    // A folder that is missing keeps exists false and zero times, so its later appearance makes
    // the stamps differ.
    if (::stat(dir.constData(), &st) == 0 && S_ISDIR(st.st_mode)) {
        stamp.exists = true;
        stamp.seconds = st.st_mtim.tv_sec;
        stamp.nanoseconds = st.st_mtim.tv_nsec;
    }
    return stamp;
}

void DesktopEntryIndex::refresh()
{
    // The first call has no stamps to compare and scans regardless. Later ones check subfolders
    // too, since each visited folder left a stamp.
    if (m_scanned) {
        bool changed = false;
        for (const Stamp& stamp : m_stamps)
            changed = changed || !(stampOf(stamp.dir) == stamp);
        if (!changed)
            return;
    }
    scan();
}

void DesktopEntryIndex::scan()
{
    m_scanned = true;
    ++m_scans;
    // m_apps and m_folderOf share their positions and must be emptied together; the tables still
    // hold old positions until index() runs.
    m_stamps.clear();
    m_apps.clear();
    m_folderOf.clear();
    for (const QString& folder : m_folders)
        scanFolder(folder, folder, 0);
    index();
}

void DesktopEntryIndex::scanFolder(const QString& folder, const QString& dir, int depth)
{
    // Stamped before listing: a change made during the listing shows at the next refresh.
    m_stamps.push_back(stampOf(QFile::encodeName(dir)));
    if (!m_stamps.back().exists)
        return;
    const QFileInfoList items = QDir(dir).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& item : items) {
        if (item.isDir()) {
            // The given folder is depth 0, so with a maximum of 8 the deepest one listed is depth
            // 7.
            if (depth + 1 < maximumDepth)
                scanFolder(folder, item.filePath(), depth + 1);
        } else if (item.fileName().endsWith(suffix)) {
            const QString path = item.filePath();
            if (std::optional<App> app = read(path, desktopId(folder, path))) {
                m_apps.push_back(std::move(*app));
                // The top folder is stored, not dir, so that in() also finds entries from
                // subfolders.
                m_folderOf.push_back(folder);
            }
        }
    }
}

void DesktopEntryIndex::index()
{
    m_byId.clear();
    m_byPath.clear();
    m_byClass.clear();
    m_byProgram.clear();
    for (qsizetype i = 0; i < qsizetype(m_apps.size()); ++i) {
        m_byPath.insert(m_apps[size_t(i)].path, i);
        // The first entry of an id wins, which lets an earlier folder shadow later ones. It also
        // settles kde/x.desktop against kde-x.desktop, which share the id kde-x.
        if (!m_byId.contains(m_apps[size_t(i)].id))
            m_byId.insert(m_apps[size_t(i)].id, i);
    }

    // Only the entries the desktop uses take part in matching, in folder order.
    std::vector<qsizetype> effective;
    for (qsizetype i = 0; i < qsizetype(m_apps.size()); ++i) {
        const App& app = m_apps[size_t(i)];
        // Holds only for the entry that won its id. When that one is hidden, a copy further down
        // does not step in, so the app drops out of matching.
        if (m_byId.value(app.id) == i && app.application && !app.hidden)
            effective.push_back(i);
    }
    // Three passes rank the class names: a declared window class beats another entry's id even
    // when that entry comes first, and program names fill what is left.
    for (qsizetype i : effective) {
        if (const QString c = m_apps[size_t(i)].windowClass.toLower(); !c.isEmpty() && !m_byClass.contains(c))
            m_byClass.insert(c, i);
    }
    for (qsizetype i : effective) {
        if (const QString c = m_apps[size_t(i)].id.toLower(); !m_byClass.contains(c))
            m_byClass.insert(c, i);
    }
    // A program two entries run, or one that runs others, names no app.
    QHash<QString, int> runs;
    for (qsizetype i : effective) {
        if (const QString& program = m_apps[size_t(i)].program; !program.isEmpty() && !isLauncher(program))
            ++runs[program];
    }
    for (qsizetype i : effective) {
        const QString& program = m_apps[size_t(i)].program;
        // value() gives 0 for a program that was not counted, so empty ones and launchers are
        // skipped here along with those run by two or more entries.
        if (runs.value(program) != 1)
            continue;
        m_byProgram.insert(program, i);
        if (const QString c = QFileInfo(program).fileName().toLower(); !m_byClass.contains(c))
            m_byClass.insert(c, i);
    }
}

const DesktopEntryIndex::App* DesktopEntryIndex::find(const QString& id) const
{
    const auto it = m_byId.constFind(id);
    if (it == m_byId.cend())
        return nullptr;
    const App& app = m_apps[size_t(*it)];
    // A hidden winner gives null rather than the copy it shadows.
    return app.application && !app.hidden ? &app : nullptr;
}

const DesktopEntryIndex::App* DesktopEntryIndex::atPath(const QString& path) const
{
    const auto it = m_byPath.constFind(QDir::cleanPath(path));
    return it == m_byPath.cend() ? nullptr : &m_apps[size_t(*it)];
}

const DesktopEntryIndex::App* DesktopEntryIndex::forWindowClass(const QByteArray& instance,
                                                                const QByteArray& className) const
{
    for (const QByteArray& name : {className, instance}) {
        if (name.isEmpty())
            continue;
        const auto it = m_byClass.constFind(QString::fromUtf8(name).toLower());
        if (it != m_byClass.cend())
            return &m_apps[size_t(*it)];
    }
    return nullptr;
}

const DesktopEntryIndex::App* DesktopEntryIndex::forProgram(const QString& executable) const
{
    // The keys have their links followed, so the caller must pass a resolved path: /bin/foo finds
    // nothing where the key is /usr/bin/foo.
    const auto it = m_byProgram.constFind(executable);
    return it == m_byProgram.cend() ? nullptr : &m_apps[size_t(*it)];
}

std::vector<const DesktopEntryIndex::App*> DesktopEntryIndex::in(const QString& folder) const
{
    std::vector<const App*> apps;
    const QString clean = QDir::cleanPath(folder);
    for (size_t i = 0; i < m_apps.size(); ++i) {
        if (m_folderOf[i] == clean)
            apps.push_back(&m_apps[i]);
    }
    return apps;
}
