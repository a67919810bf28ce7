/*
 * Answers what is in use on the system by reading proc, the device folder and ALSA's status files,
 * and reports camera changes through inotify. Questions are answered from a fresh read each time;
 * the state kept is the inotify descriptor, its watches and the set of wanted cameras. The watch
 * methods share one descriptor, opened on first need, and readInotify turns its events into
 * signals. Such a signal says that something was opened or closed, and cameraIsRunning then tells
 * whether the camera is held.
 */
#include "Platform/Linux/LinuxActivity.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSocketNotifier>

#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// The number N of a device named videoN; empty for any other name.
std::optional<uint32_t> cameraNumber(QStringView name)
{
    // At most 14 characters leaves up to nine digits after "video", which always fit in 32 bits.
    // "video0" gives 0, while "video" and "video01" give none.
    if (!name.startsWith(u"video") || name.size() == 5 || name.size() > 14)
        return std::nullopt;
    bool ok = false;
    const uint32_t n = name.mid(5).toUInt(&ok);
    // The number as the kernel writes it: digits only, no leading zero.
    if (!ok || !name.back().isDigit() || !name[5].isDigit() || (name[5] == u'0' && name.size() > 6))
        return std::nullopt;
    return n;
}

bool isNumber(const char* name)
{
    // An empty name would pass the loop below untested.
    if (!*name)
        return false;
    for (; *name; ++name) {
        if (*name < '0' || *name > '9')
            return false;
    }
    return true;
}

std::optional<QByteArray> readSmallFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The size is capped, and a longer file is cut there without an error.
    return file.read(64 * 1024);
}

// Whether some process lists target among its open files. Processes that vanish or refuse to show
// their files are passed over.
bool anyProcessHolds(const QByteArray& procRoot, const QByteArray& target)
{
    // Walks the fd folder of each numbered entry and compares where its links lead with target.
    // The comparison is by text, so target must be the resolved path.
    DIR* proc = opendir(procRoot.constData());
    if (!proc)
        return false;
    bool found = false;
    std::string path;
    char link[4096];
    while (!found) {
        const dirent* entry = readdir(proc);
        if (!entry)
            break;
        if (!isNumber(entry->d_name))
            continue;
        path.assign(procRoot.constData()).append("/").append(entry->d_name).append("/fd");
        const int fdDir = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fdDir < 0)
            continue;
        // From here closedir closes fdDir as well; it is closed by hand just when this call fails.
        DIR* fds = fdopendir(fdDir);
        if (!fds) {
            close(fdDir);
            continue;
        }
        while (const dirent* fd = readdir(fds)) {
            if (fd->d_name[0] == '.')
                continue;
            // The link is read relative to the open folder, so no path is built for each
            // descriptor. The result has no closing zero, which is why length and bytes are
            // compared; a failure gives -1 and matches no length.
            const ssize_t n = readlinkat(fdDir, fd->d_name, link, sizeof link);
            if (n == target.size() && std::memcmp(link, target.constData(), size_t(n)) == 0) {
                found = true;
                break;
            }
        }
        closedir(fds);
    }
    closedir(proc);
    return found;
}

// "key : value" lines of an ALSA substream status file.
QByteArray statusField(const QByteArray& text, QByteArrayView key)
{
    for (const QByteArray& line : text.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        // Splits at the first colon, so a value may hold colons itself. A key that is absent gives
        // an empty array, the same as a key with no value.
        if (colon > 0 && line.first(colon).trimmed() == key)
            return line.sliced(colon + 1).trimmed();
    }
    return {};
}

QString orDefault(const QString& value, const char* fallback)
{
    return value.isEmpty() ? QString::fromLatin1(fallback) : value;
}

} // namespace

LinuxActivity::LinuxActivity(Clock& clock, QObject* parent)
    : LinuxActivity(clock, Roots{}, parent)
{
}

LinuxActivity::LinuxActivity(Clock& clock, const Roots& roots, QObject* parent)
    : Activity(parent)
    , m_roots(roots)
    , m_pings(clock, roots.display)
{
    m_roots.proc = orDefault(m_roots.proc, "/proc");
    m_roots.dev = orDefault(m_roots.dev, "/dev");
    m_roots.asound = orDefault(m_roots.asound, "/proc/asound");
    // Open files are listed by their resolved path, so the device folder is compared resolved too.
    const QString resolved = QFileInfo(m_roots.dev).canonicalFilePath();
    // A folder that does not resolve keeps its given path.
    if (!resolved.isEmpty())
        m_roots.dev = resolved;
}

LinuxActivity::~LinuxActivity()
{
    if (m_inotify >= 0)
        close(m_inotify);
}

QString LinuxActivity::cameraPath(uint32_t device) const
{
    return m_roots.dev + QLatin1String("/video") + QString::number(device);
}

// The glob also lets through names such as "videoX"; cameraNumber drops them. Device nodes are not
// regular files, so QDir needs the System filter to list them.
std::vector<uint32_t> LinuxActivity::cameraDevices()
{
    std::vector<uint32_t> devices;
    const QStringList names = QDir(m_roots.dev).entryList({QStringLiteral("video*")}, QDir::System | QDir::Files);
    for (const QString& name : names) {
        if (const auto n = cameraNumber(name))
            devices.push_back(*n);
    }
    // Sorted as numbers, so 2 comes before 10, unlike in the name order of the listing.
    std::sort(devices.begin(), devices.end());
    return devices;
}

// Three answers: none when the node is gone, true when a process whose files can be read holds it
// open, and false otherwise.
std::optional<bool> LinuxActivity::cameraIsRunning(uint32_t device)
{
    const QString path = cameraPath(device);
    if (!QFileInfo::exists(path))
        return std::nullopt;
    return anyProcessHolds(QFile::encodeName(m_roots.proc), QFile::encodeName(path));
}

bool LinuxActivity::openInotify()
{
    if (m_inotify >= 0)
        return true;
    // Non-blocking, because readInotify reads until nothing is left and would otherwise hang on
    // its last read.
    m_inotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_inotify < 0)
        return false;
    m_notifier = new QSocketNotifier(m_inotify, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &LinuxActivity::readInotify);
    return true;
}

void LinuxActivity::watchCameraList()
{
    // A call made while the folder is already watched changes nothing.
    if (m_listWatch >= 0 || !openInotify())
        return;
    // Moves are watched along with creation and deletion, since a node can also appear or go by
    // being renamed. IN_ONLYDIR makes the call fail if the path is not a folder.
    m_listWatch = inotify_add_watch(m_inotify, QFile::encodeName(m_roots.dev).constData(),
                                    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ONLYDIR);
}

void LinuxActivity::watchCamera(uint32_t device)
{
    if (!openInotify())
        return;
    // Remembered even when the node is absent and the watch below fails, so that readInotify can
    // add it once the node appears. That depends on watchCameraList having been called, as the
    // appearance is an event of the folder's watch.
    m_wantedCameras.insert(device);
    addCameraWatch(device);
}

void LinuxActivity::addCameraWatch(uint32_t device)
{
    // A node that was removed and created again is a new file: the old watch is dropped.
    for (auto it = m_cameraByWatch.begin(); it != m_cameraByWatch.end();) {
        if (it->second == device) {
            // Erasing the entry at once means that events still queued for the old watch find no
            // camera and are skipped.
            inotify_rm_watch(m_inotify, it->first);
            it = m_cameraByWatch.erase(it);
        } else {
            ++it;
        }
    }
    const int wd = inotify_add_watch(m_inotify, QFile::encodeName(cameraPath(device)).constData(),
                                     IN_OPEN | IN_CLOSE);
    if (wd >= 0)
        m_cameraByWatch[wd] = device;
}

void LinuxActivity::readInotify()
{
    bool listChanged = false;
    // A set, so that many opens and closes of one camera in a batch give one signal for it.
    std::set<uint32_t> changed;
    // The kernel writes whole event records here, and the cast below needs the alignment of
    // inotify_event.
    alignas(inotify_event) char buffer[8192];
    for (;;) {
        const ssize_t n = read(m_inotify, buffer, sizeof buffer);
        if (n <= 0)
            break;
        for (ssize_t offset = 0; offset < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
            // Records vary in length: the fixed part is followed by len bytes of name. The step is
            // taken before any continue below, or the loop would stay on the same record.
            offset += ssize_t(sizeof(inotify_event) + event->len);
            if (event->wd == m_listWatch) {
                // Events about the folder itself carry no name, and other devices come and go in
                // it too; neither counts as a change to the camera list.
                const auto device = event->len ? cameraNumber(QString::fromLocal8Bit(event->name)) : std::nullopt;
                if (!device)
                    continue;
                listChanged = true;
                if ((event->mask & (IN_CREATE | IN_MOVED_TO)) && m_wantedCameras.contains(*device)) {
                    addCameraWatch(*device);
                    changed.insert(*device); // it may have been opened before the watch was back
                }
                continue;
            }
            const auto camera = m_cameraByWatch.find(event->wd);
            if (camera == m_cameraByWatch.end())
                continue;
            // The kernel sends IN_IGNORED when a watch has ended, for instance because its node
            // was deleted. The entry goes, but the camera stays in m_wantedCameras for its return.
            if (event->mask & IN_IGNORED)
                m_cameraByWatch.erase(camera);
            else if (event->mask & (IN_OPEN | IN_CLOSE))
                changed.insert(camera->second);
        }
    }
    // Signals are sent after the queue is drained, so a slot that calls watchCamera cannot change
    // the map while events are being matched against it. The list's signal goes first.
    if (listChanged)
        Q_EMIT cameraListChanged();
    for (uint32_t device : changed)
        Q_EMIT cameraRunningChanged(device);
}

// Gives one client for each running substream, so a process with two open streams appears twice.
std::vector<Activity::AudioClient> LinuxActivity::audioClients()
{
    static const QRegularExpression card(QStringLiteral("^card[0-9]+$"));
    // The last letter is the direction: "pcm0p" is playback and "pcm0c" is capture.
    static const QRegularExpression pcm(QStringLiteral("^pcm[0-9]+([pc])$"));
    static const QRegularExpression sub(QStringLiteral("^sub[0-9]+$"));

    std::vector<AudioClient> clients;
    const QDir root(m_roots.asound);
    // ALSA also links each card under its id; leaving links out keeps a card from being counted
    // twice.
    for (const QString& cardName : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks)) {
        if (!card.match(cardName).hasMatch())
            continue;
        const QDir cardDir(root.filePath(cardName));
        for (const QString& pcmName : cardDir.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            const QRegularExpressionMatch m = pcm.match(pcmName);
            if (!m.hasMatch())
                continue;
            const bool playback = m.captured(1) == QLatin1String("p");
            const QDir pcmDir(cardDir.filePath(pcmName));
            for (const QString& subName : pcmDir.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
                if (!sub.match(subName).hasMatch())
                    continue;
                const auto status = readSmallFile(pcmDir.filePath(subName) + QLatin1String("/status"));
                // A closed substream has no state line, so its field is empty and it is skipped
                // like a paused or merely prepared one.
                if (!status || statusField(*status, "state") != "RUNNING")
                    continue;
                AudioClient client;
                // A missing or unreadable owner gives 0.
                client.pid = statusField(*status, "owner_pid").toInt();
                client.runningOutput = playback;
                client.runningInput = !playback;
                clients.push_back(client);
            }
        }
    }
    return clients;
}

std::vector<int32_t> LinuxActivity::assertionBeneficiaries()
{
    return {}; // an inhibitor names only its holder: no process is kept awake on another's behalf
}

// Reads three files for each process. One that ends between these reads is left out whole, so no
// entry is half filled.
std::vector<Activity::ProcessEntry> LinuxActivity::processes()
{
    static const long ticksPerSecond = sysconf(_SC_CLK_TCK);
    std::vector<ProcessEntry> entries;
    const QByteArray procRoot = QFile::encodeName(m_roots.proc);
    DIR* proc = opendir(procRoot.constData());
    if (!proc)
        return entries;
    while (const dirent* entry = readdir(proc)) {
        if (!isNumber(entry->d_name))
            continue;
        const QString dir = m_roots.proc + QLatin1Char('/') + QString::fromLatin1(entry->d_name);
        const auto status = readSmallFile(dir + QLatin1String("/status"));
        const auto comm = readSmallFile(dir + QLatin1String("/comm"));
        const auto stat = readSmallFile(dir + QLatin1String("/stat"));
        if (!status || !comm || !stat)
            continue; // gone, or not ours to read

        // The real user id: the user who started the process.
        const QList<QByteArray> uids = statusField(*status, "Uid").simplified().split(' ');
        bool uidOk = false;
        const uint32_t uid = uids.value(0).toUInt(&uidOk);
        // The start time is field 22; the name before it may hold spaces and parentheses.
        const qsizetype close = stat->lastIndexOf(')');
        // For "12 (my app) S 1 ..." the text after ") " begins with the state, which is field 3.
        // Field 22 is therefore at index 19.
        const QList<QByteArray> fields = close < 0 ? QList<QByteArray>() : stat->mid(close + 2).split(' ');
        bool startOk = false;
        const uint64_t startTicks = fields.value(19).toULongLong(&startOk);
        // value returns an empty array for a missing index, which fails to parse, so a short or
        // malformed file ends here.
        if (!uidOk || !startOk || ticksPerSecond <= 0)
            continue;

        ProcessEntry e;
        e.pid = int32_t(std::strtol(entry->d_name, nullptr, 10));
        e.uid = uid;
        QByteArray name = *comm;
        if (name.endsWith('\n'))
            name.chop(1);
        e.name = QString::fromUtf8(name);
        // Nanoseconds since boot, not a calendar time. At 100 ticks a second one tick is
        // 10,000,000 ns, so 250 ticks give 2,500,000,000.
        e.startTime = startTicks * (1'000'000'000ull / uint64_t(ticksPerSecond));
        entries.push_back(std::move(e));
    }
    closedir(proc);
    // readdir promises no order, so the entries are sorted by pid.
    std::sort(entries.begin(), entries.end(), [](const ProcessEntry& a, const ProcessEntry& b) { return a.pid < b.pid; });
    return entries;
}

uint32_t LinuxActivity::currentUser()
{
    return getuid();
}

std::optional<bool> LinuxActivity::isAppUnresponsive(int32_t pid)
{
    return m_pings.isUnresponsive(pid);
}
