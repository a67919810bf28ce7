#pragma once

#include "TestPaths.h"
#include "WaitUntil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>
#include <string>

#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

// A real desktop session started headless, as the recipes in tests/support/desktops start it: an
// ordinary user the suite makes for that desktop alone (so no other session's apps are seen), a
// private mount namespace, its own system and session buses. Programs run in it as that user with
// the session's environment. Needs root (the user, the namespace); the session ends with the object,
// with every process of its user.
class HeadlessDesktop {
public:
    enum class Kind { gnomeWayland, gnomeX11, kwin, sway };

    explicit HeadlessDesktop(Kind kind)
        : m_kind(kind)
    {
        if (::geteuid() != 0) {
            m_failure = QStringLiteral("the desktop sessions need root (a user of their own, a private mount namespace)");
            return;
        }
        const QString user = QStringLiteral("sorvel-") + name();
        if (!::getpwnam(user.toLocal8Bit().constData())) {
            QProcess add;
            add.start(QStringLiteral("useradd"), {"--system", "--no-create-home", "--shell", "/usr/sbin/nologin", user});
            if (!add.waitForFinished(20000) || add.exitCode() != 0) {
                m_failure = QStringLiteral("useradd failed: ") + QString::fromLocal8Bit(add.readAllStandardError());
                return;
            }
        }
        const passwd* entry = ::getpwnam(user.toLocal8Bit().constData());
        if (!entry) {
            m_failure = QStringLiteral("no user ") + user;
            return;
        }
        m_uid = entry->pw_uid;
        // The session's user writes its files there; the folder is the test's own, readable by it.
        if (!m_dir.isValid() || ::chmod(m_dir.path().toLocal8Bit().constData(), 01777) != 0) {
            m_failure = QStringLiteral("no folder for the session");
            return;
        }
        const QString recipes = QStringLiteral(SORVEL_SOURCE_DIR "/tests/support/desktops/");
        QStringList args{"unshare", "-m", recipes + "ns-user.sh", recipes + script(), name()};
        if (kind == Kind::gnomeX11)
            args << QString::number(freeDisplay());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "XAUTHORITY",
                                     "XDG_RUNTIME_DIR", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE", "XDG_CURRENT_DESKTOP"})
            env.remove(variable);
        env.insert("DESKTOPS", m_dir.path());
        env.insert("SESSION_UID", QString::number(m_uid));
        m_session.setProcessEnvironment(env);
        m_session.setProcessChannelMode(QProcess::MergedChannels);
        m_session.setStandardOutputFile(m_dir.filePath("session.log"));
        // Its own process group, to end the whole session at once.
        m_session.start(QStringLiteral("setsid"), args);
        if (!m_session.waitForStarted(10000)) {
            m_failure = QStringLiteral("the session could not be started");
            return;
        }
        const QString envFile = m_dir.filePath(name() + ".env");
        const bool up = waitUntil([&] {
            return m_session.state() == QProcess::NotRunning || QFileInfo(envFile).size() > 0;
        }, 120000);
        if (!up || m_session.state() == QProcess::NotRunning) {
            m_failure = QStringLiteral("the desktop did not come up: ") + QString::fromStdString(log());
            return;
        }
        QFile file(envFile);
        if (file.open(QIODevice::ReadOnly)) {
            for (const QByteArray& line : file.readAll().split('\n')) {
                const qsizetype equals = line.indexOf('=');
                if (equals > 0)
                    m_environment.insert(QString::fromLocal8Bit(line.left(equals)), QString::fromLocal8Bit(line.mid(equals + 1)));
            }
        }
        m_ready = true;
    }

    ~HeadlessDesktop()
    {
        if (m_session.state() != QProcess::NotRunning) {
            const pid_t group = pid_t(m_session.processId());
            ::kill(-group, SIGTERM);
            if (!m_session.waitForFinished(5000)) {
                ::kill(-group, SIGKILL);
                m_session.waitForFinished(5000);
            }
        }
        // What the session's buses started left the group; the user is this desktop's alone.
        if (m_uid != 0)
            killUser();
        for (const QString& bus : QDir(m_dir.path()).entryList({"sysbus.*"}, QDir::Files)) {
            QFile file(m_dir.filePath(bus));
            if (file.open(QIODevice::ReadOnly)) {
                const pid_t pid = pid_t(file.readAll().trimmed().toInt());
                if (pid > 0)
                    ::kill(pid, SIGKILL);
            }
        }
    }

    HeadlessDesktop(const HeadlessDesktop&) = delete;
    HeadlessDesktop& operator=(const HeadlessDesktop&) = delete;

    [[nodiscard]] bool isReady() const { return m_ready; }
    [[nodiscard]] const QString& failure() const { return m_failure; }
    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] uid_t uid() const { return m_uid; }
    // The session's environment, as its clients get it.
    [[nodiscard]] QString variable(const QString& name) const { return m_environment.value(name); }
    // The session's own log and the shell's, for a failing check.
    [[nodiscard]] std::string log() const
    {
        QString text;
        for (const QString& file : QDir(m_dir.path()).entryList({"*.log"}, QDir::Files)) {
            QFile f(m_dir.filePath(file));
            if (f.open(QIODevice::ReadOnly))
                text += "== " + file + "\n" + QString::fromLocal8Bit(f.readAll().right(3000));
        }
        return text.toStdString();
    }

    // Starts `program` in the session as its user, with the session's environment, `set` added
    // ("NAME=value") and `unset` removed. The process keeps the program's pid.
    void start(QProcess& process, const QString& program, const QStringList& args, const QStringList& set = {},
               const QStringList& unset = {}) const
    {
        // Nothing of the test's own display, bus or Qt platform: only what the session gives.
        QProcessEnvironment env;
        const QProcessEnvironment outside = QProcessEnvironment::systemEnvironment();
        for (const char* kept : {"PATH", "LANG", "LC_ALL"})
            if (outside.contains(kept))
                env.insert(kept, outside.value(kept));
        env.insert("DESKTOPS", m_dir.path());
        process.setProcessEnvironment(env);
        QStringList all{name(), "env"};
        for (const QString& variable : unset)
            all << "-u" << variable;
        all << set << program << args;
        process.start(QStringLiteral(SORVEL_SOURCE_DIR "/tests/support/desktops/in-user.sh"), all);
    }

    // Runs `program` in the session and answers what it printed; none when it failed or took over 30 s.
    [[nodiscard]] std::optional<QString> run(const QString& program, const QStringList& args,
                                             const QStringList& set = {}) const
    {
        QProcess process;
        start(process, program, args, set);
        if (!process.waitForFinished(30000)) {
            process.kill();
            process.waitForFinished();
            return std::nullopt;
        }
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
            return std::nullopt;
        return QString::fromUtf8(process.readAllStandardOutput());
    }

    [[nodiscard]] QString name() const { return nameOf(m_kind); }
    [[nodiscard]] static QString nameOf(Kind kind)
    {
        switch (kind) {
        case Kind::gnomeWayland:
            return QStringLiteral("gnome-wayland");
        case Kind::gnomeX11:
            return QStringLiteral("gnome-x11");
        case Kind::kwin:
            return QStringLiteral("kwin");
        case Kind::sway:
            return QStringLiteral("sway");
        }
        return {};
    }

private:
    [[nodiscard]] QString script() const { return name() + QStringLiteral(".sh"); }

    // The first X display number nobody holds.
    static int freeDisplay()
    {
        for (int n = 76; n < 200; ++n) {
            if (!QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)) && !QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)))
                return n;
        }
        return 199;
    }

    void killUser() const
    {
        for (int round = 0; round < 20; ++round) {
            bool found = false;
            for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
                bool number = false;
                const int pid = entry.toInt(&number);
                struct stat info {};
                if (!number || ::stat(("/proc/" + entry).toLocal8Bit().constData(), &info) != 0 || info.st_uid != m_uid)
                    continue;
                found = true;
                ::kill(pid, SIGKILL);
            }
            if (!found)
                return;
            ::usleep(100000);
        }
    }

    Kind m_kind;
    uid_t m_uid = 0;
    QTemporaryDir m_dir{QStringLiteral("/tmp/sorvel-desktop-XXXXXX")};
    QProcess m_session;
    QHash<QString, QString> m_environment;
    QString m_failure;
    bool m_ready = false;
};
