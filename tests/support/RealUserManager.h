#pragma once

#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <memory>
#include <vector>

// A real systemd user manager for one test, started by tests/support/user-manager (see there how) and
// stopped with it. Its control groups are named after the test user, the same for every run on the
// machine: one test at a time holds the manager. Within a run ctest sees to that (the tests share a
// resource lock, see tests/CMakeLists.txt), so no test's time runs while it waits; the machine-wide
// lock taken here only keeps out another run of the suite on the same machine. Where the machine
// can't run one, `unavailable()` says why in one line and nothing was started.
class RealUserManager {
public:
    struct Result {
        int code = -1;
        QByteArray out;
    };

    explicit RealUserManager(QString program)
        : m_script(std::move(program))
        , m_state(QDir::tempPath() + QStringLiteral("/sorvel-user-manager-XXXXXX"))
    {
        const Result machine = script({QStringLiteral("check"), m_state.path()});
        if (machine.code != 0) {
            m_unavailable = QString::fromUtf8(machine.out).trimmed().remove(QStringLiteral("unavailable: "));
            return;
        }
        m_lock = ::open("/tmp/sorvel-user-manager.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_lock < 0 || ::flock(m_lock, LOCK_EX) != 0) {
            m_unavailable = QStringLiteral("the lock of the test user manager could not be taken");
            return;
        }
        start();
    }
    ~RealUserManager()
    {
        stop();
        if (m_lock >= 0)
            ::close(m_lock);
    }
    RealUserManager(const RealUserManager&) = delete;
    RealUserManager& operator=(const RealUserManager&) = delete;

    // Empty once the manager runs.
    [[nodiscard]] const QString& unavailable() const { return m_unavailable; }
    [[nodiscard]] bool isRunning() const { return m_running; }

    // Starts it (again, after stop()).
    bool start()
    {
        const Result started = script({QStringLiteral("start"), m_state.path()});
        if (started.code != 0) {
            m_unavailable = QString::fromUtf8(started.out).trimmed().remove(QStringLiteral("unavailable: "));
            if (m_unavailable.isEmpty())
                m_unavailable = QStringLiteral("the user manager did not start");
            return false;
        }
        QFile env(m_state.filePath(QStringLiteral("env")));
        if (!env.open(QIODevice::ReadOnly)) {
            m_unavailable = QStringLiteral("the user manager left no environment");
            return false;
        }
        m_env.clear();
        for (const QByteArray& line : env.readAll().split('\n')) {
            const qsizetype at = line.indexOf('=');
            if (at > 0)
                m_env.insert(QString::fromUtf8(line.left(at)), QString::fromUtf8(line.mid(at + 1)));
        }
        m_unavailable.clear();
        m_running = true;
        return true;
    }
    // Stops it; false (and what was left in `left`) when its groups could not all be removed.
    bool stop(QString* left = nullptr)
    {
        for (QProcess* child : m_children)
            child->kill();
        if (!m_running)
            return true;
        if (!m_busName.isEmpty())
            QDBusConnection::disconnectFromBus(m_busName);
        m_busName.clear();
        m_running = false;
        const Result stopped = script({QStringLiteral("stop"), m_state.path()});
        for (QProcess* child : m_children)
            child->waitForFinished(5000);
        m_children.clear();
        if (left)
            *left = QString::fromUtf8(stopped.out).trimmed();
        return stopped.code == 0;
    }

    // What the script wrote about the running manager: SORVEL_MANAGER_PID, _UID, _GID, _BUS, _HOME, _RUNTIME,
    // _GROUP (its control group), _CGROUP_ROOT (where this process sees the unified hierarchy),
    // _ADMIN_UNITS (the folder the manager reads as /etc/systemd/user), _CONFIG_DIRS.
    [[nodiscard]] QString value(const QString& key) const { return m_env.value(QStringLiteral("SORVEL_MANAGER_") + key); }

    // A connection of this (root) process to the manager's session bus, as the app has one to its own.
    [[nodiscard]] QDBusConnection bus()
    {
        if (m_busName.isEmpty()) {
            m_busName = QStringLiteral("sorvel-real-manager-%1").arg(++m_connections);
            return QDBusConnection::connectToBus(value(QStringLiteral("BUS")), m_busName);
        }
        return QDBusConnection(m_busName);
    }

    // Runs a command as the test user in the manager's session and waits for it.
    Result run(const QStringList& command, int timeoutMs = 30000) const
    {
        return script(QStringList{QStringLiteral("run"), m_state.path()} + command, timeoutMs);
    }
    // Runs a command as root in the manager's view (its /etc/systemd/user, its /sys/fs/cgroup).
    Result root(const QStringList& command, int timeoutMs = 30000) const
    {
        return script(QStringList{QStringLiteral("root"), m_state.path()} + command, timeoutMs);
    }
    // Starts a command as the test user and leaves it running; it ends with the manager.
    void spawn(const QStringList& command)
    {
        auto* child = new QProcess;
        child->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child->setStandardOutputFile(QProcess::nullDevice());
        child->start(m_script, QStringList{QStringLiteral("run"), m_state.path()} + command);
        child->waitForStarted(5000);
        m_children.push_back(child);
        m_owned.emplace_back(child);
    }
    // One property of a unit as `systemctl --user show` prints it ("[not set]" for an unset weight).
    [[nodiscard]] QString property(const QString& unit, const QString& name) const
    {
        const Result shown = run({QStringLiteral("systemctl"), QStringLiteral("--user"), QStringLiteral("show"),
                                  QStringLiteral("--value"), QStringLiteral("-p"), name, unit});
        return QString::fromUtf8(shown.out).trimmed();
    }

private:
    Result script(const QStringList& arguments, int timeoutMs = 60000) const
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(m_script, arguments);
        Result result;
        if (!process.waitForFinished(timeoutMs)) {
            process.kill();
            process.waitForFinished(5000);
            return result;
        }
        result.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        result.out = process.readAllStandardOutput();
        return result;
    }

    QString m_script;
    QTemporaryDir m_state;
    int m_lock = -1;
    bool m_running = false;
    QString m_unavailable;
    QHash<QString, QString> m_env;
    QString m_busName;
    int m_connections = 0;
    std::vector<QProcess*> m_children;
    std::vector<std::unique_ptr<QProcess>> m_owned;
};
