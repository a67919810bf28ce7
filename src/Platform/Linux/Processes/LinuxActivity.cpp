/*
 * Answers questions about cameras, sound and processes by reading the system's files at the moment
 * of the call, and reports camera changes through one inotify descriptor opened on first need.
 * That descriptor carries a watch on the device folder and one on each wanted camera node;
 * readInotify() sorts their events by watch number and emits the signals. Camera use and the
 * process list come from the process walk, which may be shared with others, and unresponsive apps
 * from the ping monitor.
 */
#include "Platform/Linux/Processes/LinuxActivity.h"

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
    // At most nine digits follow "video", so the number always fits 32 bits.
    if (!name.startsWith(u"video") || name.size() == 5 || name.size() > 14)
        return std::nullopt;
    // The conversion alone would let through forms such as "+1". "video0" and "video10" pass,
    // while "video01" is refused: cameraPath() would rebuild it as "video1", which is another
    // node.
    bool ok = false;
    const uint32_t n = name.mid(5).toUInt(&ok);
    // The number as the kernel writes it: digits only, no leading zero.
    if (!ok || !name.back().isDigit() || !name[5].isDigit() || (name[5] == u'0' && name.size() > 6))
        return std::nullopt;
    return n;
}

// Reads at most 64 KiB. Only a failed open gives an empty optional; a read that fails after it
// gives an empty array, in which statusField() finds nothing.
std::optional<QByteArray> readSmallFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.read(64 * 1024);
}

// "key : value" lines of an ALSA substream status file.
QByteArray statusField(const QByteArray& text, QByteArrayView key)
{
    // The line is split at its first colon, so a value may hold colons itself: "owner_pid   :
    // 1234" gives "1234" for the key "owner_pid". A missing key gives an empty array, which
    // toInt() turns into 0.
    for (const QByteArray& line : text.split('\n')) {
        const qsizetype colon = line.indexOf(':');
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
    // The defaults are filled in before the walk is made, since a walk of our own starts from
    // m_roots.proc. A walk passed in keeps the root it was made with.
    m_roots.proc = orDefault(m_roots.proc, "/proc");
    m_roots.dev = orDefault(m_roots.dev, "/dev");
    m_roots.asound = orDefault(m_roots.asound, "/proc/asound");
    if (!m_roots.walk)
        m_roots.walk = std::make_shared<ProcessWalk>(m_roots.proc);
    // Open files are listed by their resolved path, so the device folder is compared resolved too.
    const QString resolved = QFileInfo(m_roots.dev).canonicalFilePath();
    // The resolved path is empty when the folder does not exist; the path as given is then kept.
    if (!resolved.isEmpty())
        m_roots.dev = resolved;
}

LinuxActivity::~LinuxActivity()
{
    // Closing the descriptor also releases every watch set on it.
    if (m_inotify >= 0)
        close(m_inotify);
}

QString LinuxActivity::cameraPath(uint32_t device) const
{
    return m_roots.dev + QLatin1String("/video") + QString::number(device);
}

std::vector<uint32_t> LinuxActivity::cameraDevices()
{
    std::vector<uint32_t> devices;
    // Device nodes are listed under the System filter; Files also admits regular files, so that a
    // plain folder can stand in for /dev.
    const QStringList names = QDir(m_roots.dev).entryList({QStringLiteral("video*")}, QDir::System | QDir::Files);
    for (const QString& name : names) {
        if (const auto n = cameraNumber(name))
            devices.push_back(*n);
    }
    // The listing is ordered by name, which puts video10 before video2; callers get numeric order.
    std::sort(devices.begin(), devices.end());
    return devices;
}

std::optional<bool> LinuxActivity::cameraIsRunning(uint32_t device)
{
    const QString path = cameraPath(device);
    // A missing node gives no answer, as distinct from false for a camera that nobody holds open.
    if (!QFileInfo::exists(path))
        return std::nullopt;
    return m_roots.walk->anyProcessHolds(QFile::encodeName(path));
}

bool LinuxActivity::openInotify()
{
    // Both watch methods come through here, so the descriptor and its notifier are made only once.
    // After a failure m_inotify stays negative and the next call tries again.
    if (m_inotify >= 0)
        return true;
    // The descriptor must not block: readInotify() reads until nothing is left, and on a blocking
    // one its last read would stall the event loop.
    m_inotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_inotify < 0)
        return false;
    m_notifier = new QSocketNotifier(m_inotify, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &LinuxActivity::readInotify);
    return true;
}

void LinuxActivity::watchCameraList()
{
    // A second call changes nothing once the watch is set; a watch that failed leaves m_listWatch
    // negative, so a later call tries again.
    if (m_listWatch >= 0 || !openInotify())
        return;
    m_listWatch = inotify_add_watch(m_inotify, QFile::encodeName(m_roots.dev).constData(),
                                    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ONLYDIR);
}

void LinuxActivity::watchCamera(uint32_t device)
{
    if (!openInotify())
        return;
    // The wish is recorded apart from the watch, so it outlives the node. A camera absent now, or
    // unplugged later, is watched when its node appears, provided watchCameraList() has set the
    // folder watch that reports it.
    m_wantedCameras.insert(device);
    addCameraWatch(device);
}

void LinuxActivity::addCameraWatch(uint32_t device)
{
    // A node that was removed and created again is a new file: the old watch is dropped.
    for (auto it = m_cameraByWatch.begin(); it != m_cameraByWatch.end();) {
        if (it->second == device) {
            // Removing a watch queues one last IN_IGNORED event for its number. The map entry is
            // erased here, so readInotify() finds no camera for that event and skips it.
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
    // Changes are gathered in a set and emitted after the queue is drained, so a camera opened and
    // closed several times in one burst is signalled once.
    std::set<uint32_t> changed;
    // Events are read in place, hence the alignment. The buffer must hold at least one event with
    // the longest file name, or read() would fail.
    alignas(inotify_event) char buffer[8192];
    for (;;) {
        const ssize_t n = read(m_inotify, buffer, sizeof buffer);
        if (n <= 0)
            break;
        for (ssize_t offset = 0; offset < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
            // Events vary in length, as len counts the name and its padding. The offset moves on
            // before the event is handled, so that each continue below goes to the next one.
            offset += ssize_t(sizeof(inotify_event) + event->len);
            if (event->wd == m_listWatch) {
                const auto device = event->len ? cameraNumber(QString::fromLocal8Bit(event->name)) : std::nullopt;
                if (!device)
                    continue;
                listChanged = true;
                // When a wanted camera is plugged back in, its old watch belongs to the node that
                // went away, so a new one is set on the new node.
                if ((event->mask & (IN_CREATE | IN_MOVED_TO)) && m_wantedCameras.contains(*device)) {
                    addCameraWatch(*device);
                    changed.insert(*device); // it may have been opened before the watch was back
                }
                continue;
            }
            const auto camera = m_cameraByWatch.find(event->wd);
            if (camera == m_cameraByWatch.end())
                continue;
            // The kernel has dropped this watch, usually because the node is gone. The camera
            // stays in m_wantedCameras, which is what lets the folder event restore the watch.
            if (event->mask & IN_IGNORED)
                m_cameraByWatch.erase(camera);
            else if (event->mask & (IN_OPEN | IN_CLOSE))
                changed.insert(camera->second);
        }
    }
    // Signals go out only once the loop is over: a slot may call watchCamera(), which changes the
    // map the loop looks into.
    if (listChanged)
        Q_EMIT cameraListChanged();
    for (uint32_t device : changed)
        Q_EMIT cameraRunningChanged(device);
}

std::vector<Activity::AudioClient> LinuxActivity::audioClients()
{
    static const QRegularExpression card(QStringLiteral("^card[0-9]+$"));
    static const QRegularExpression pcm(QStringLiteral("^pcm[0-9]+([pc])$"));
    static const QRegularExpression sub(QStringLiteral("^sub[0-9]+$"));

    std::vector<AudioClient> clients;
    const QDir root(m_roots.asound);
    // Walks folders laid out as card0/pcm0p/sub0/status, where the last letter of the pcm folder
    // is p for playback or c for capture. Symbolic links are left out because ALSA also links each
    // card under its own id, and a card must not be counted twice.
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
                // A substream that is not open has only "closed" in its file, without a state
                // field, so it is skipped like a paused one.
                if (!status || statusField(*status, "state") != "RUNNING")
                    continue;
                AudioClient client;
                client.pid = statusField(*status, "owner_pid").toInt();
                client.runningOutput = playback;
                client.runningInput = !playback;
                // There is one client per running substream, so a process that plays and records
                // at once appears twice.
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

std::vector<Activity::ProcessEntry> LinuxActivity::processes()
{
    // A fresh look, without the windows and desktop entries the apps are matched through.
    const std::shared_ptr<const ProcessWalk::Round> round = m_roots.walk->walk(false);
    std::vector<ProcessEntry> entries;
    entries.reserve(round->records.size());
    for (const ProcessWalk::Record& record : round->records) {
        // An entry must name its user, so a process whose user could not be read is left out.
        if (!record.uid)
            continue;
        // Start times become nanoseconds since boot by the same product as in the process table,
        // so the two agree on a process: at 100 ticks a second, tick 500 gives 5,000,000,000.
        entries.push_back({record.pid, *record.uid, QString::fromUtf8(record.comm.data(), qsizetype(record.comm.size())),
                           record.startTicks * ProcessWalk::nsPerTick()});
    }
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
