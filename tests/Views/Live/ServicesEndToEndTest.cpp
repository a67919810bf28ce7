#include "TestPaths.h"
#include "PrivateBus.h"
#include "PrivateDesktop.h"
#include "SessionEnvironment.h"
#include "WaitUntil.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

namespace {

// A program under a name the desktop's components are known by: a copy of perl holding 150 MB, so
// that its row is active in the live list without loading the processor, which the other tests of
// the machine would see.
struct NamedProgram {
    QProcess process;

    NamedProgram(const QTemporaryDir& dir, const QString& name)
    {
        const QString path = dir.filePath(name);
        QFile::copy(QStringLiteral("/usr/bin/perl"), path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
        process.start(path, {QStringLiteral("-e"), QStringLiteral("$| = 1; $held = 'x' x 150_000_000; print \"held\\n\"; sleep 300")});
        process.waitForStarted();
        waitUntil([&] { return process.canReadLine() || process.waitForReadyRead(100); }, 10000);
    }
    ~NamedProgram()
    {
        process.kill();
        process.waitForFinished();
    }

    // The kernel's state letter of the process: 'T' while it is stopped.
    [[nodiscard]] char state() const
    {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(process.processId()));
        if (!stat.open(QIODevice::ReadOnly))
            return '?';
        const QByteArray text = stat.readAll();
        const qsizetype close = text.lastIndexOf(')');
        return close < 0 || close + 2 >= text.size() ? '?' : text.at(close + 2);
    }
};

// A picture of 120 MB the test desktop's X server holds, drawn over so that its memory is really
// used: the live list lists only the services that work or hold memory, and an X server left idle
// does neither.
class HeldPicture {
public:
    explicit HeldPicture(const QString& display)
        : m_connection(xcb_connect(display.toLocal8Bit().constData(), nullptr))
    {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        const xcb_pixmap_t picture = xcb_generate_id(m_connection);
        xcb_create_pixmap(m_connection, screen->root_depth, picture, screen->root, 6000, 5000);
        const xcb_gcontext_t pen = xcb_generate_id(m_connection);
        const uint32_t white = screen->white_pixel;
        xcb_create_gc(m_connection, pen, picture, XCB_GC_FOREGROUND, &white);
        const xcb_rectangle_t whole{0, 0, 6000, 5000};
        xcb_poly_fill_rectangle(m_connection, picture, pen, 1, &whole);
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }
    ~HeldPicture() { xcb_disconnect(m_connection); }
    HeldPicture(const HeldPicture&) = delete;
    HeldPicture& operator=(const HeldPicture&) = delete;

private:
    xcb_connection_t* m_connection;
};

// The services client on a desktop and a session bus of the test's own, in a home of its own.
struct ServicesRun {
    PrivateDesktop desktop{QSize(1400, 1000), false};
    PrivateBus session;
    QTemporaryDir home;
    QTemporaryDir programs;
    QProcess client;
    QString output;

    ~ServicesRun() { PrivateXServer::stop(client); }

    void start(const QStringList& arguments)
    {
        output.clear();
        m_read = 0;
        client.setProcessEnvironment(sessionEnvironment(desktop, session.address(), home));
        client.setProcessChannelMode(QProcess::SeparateChannels);
        const QString shots = QStringLiteral(SORVEL_TEST_OUTPUT "/services");
        QDir().mkpath(shots);
        client.start(QStringLiteral(SORVEL_SERVICES_CLIENT), QStringList{shots} + arguments);
        ASSERT_TRUE(client.waitForStarted());
    }

    // Reads the client's output until a new line matching `pattern` shows, and gives its captures.
    std::optional<QStringList> waitFor(const QString& pattern, int ms = 60000)
    {
        const QRegularExpression re(QStringLiteral("^") + pattern + QStringLiteral("$"),
                                    QRegularExpression::MultilineOption);
        QRegularExpressionMatch match;
        waitUntil([&] {
            output += QString::fromUtf8(client.readAllStandardOutput());
            match = re.match(output, m_read);
            return match.hasMatch() || client.state() == QProcess::NotRunning;
        }, ms);
        output += QString::fromUtf8(client.readAllStandardOutput());
        match = re.match(output, m_read);
        if (!match.hasMatch())
            return std::nullopt;
        m_read = match.capturedEnd();
        return match.capturedTexts();
    }
    bool press(const QString& what)
    {
        const auto at = waitFor(what + QStringLiteral(" (\\d+) (\\d+)"));
        if (at)
            desktop.click(QPoint((*at)[1].toInt(), (*at)[2].toInt()));
        return at.has_value();
    }
    std::string log()
    {
        return (output + QString::fromUtf8(client.readAllStandardError())).toStdString() + " exit "
               + std::to_string(client.exitCode());
    }

private:
    qsizetype m_read = 0;
};

} // namespace

// The file indexer is a background task of the live list's services and the test desktop's own X
// server a system item; each opens its own page, and back.
TEST(ServicesEndToEnd, TaskAndSystemItemsOpenFromTheLiveList)
{
    ServicesRun run;
    ASSERT_TRUE(run.desktop.isReady()) << run.desktop.failure().toStdString();
    ASSERT_FALSE(run.session.address().isEmpty()) << "dbus-daemon could not be started";
    NamedProgram indexer(run.programs, QStringLiteral("tracker-miner-fs-3"));
    HeldPicture picture(run.desktop.environment().value(QStringLiteral("DISPLAY")));
    // Each row is the one of the process this test started: the machine may run others of the same name.
    const struct {
        const char* name;
        const char* shown;
        qint64 pid;
    } rows[] = {
        {"Indexation des fichiers", "task", indexer.process.processId()},
        {"Serveur d'affichage", "item", run.desktop.serverPid()},
    };
    QStringList arguments{QStringLiteral("open")};
    for (const auto& row : rows)
        arguments << QString::fromUtf8(row.name) << QString::number(row.pid);
    ASSERT_NO_FATAL_FAILURE(run.start(arguments));

    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::optional<QStringList> opened;
        while (!opened || (*opened)[0].startsWith(QStringLiteral("MISSED"))) {
            ASSERT_TRUE(run.press(QStringLiteral("ROW"))) << run.log();
            opened = run.waitFor(QStringLiteral("(?:SHOWN \\w+|MISSED .*)"));
            ASSERT_TRUE(opened) << run.log();
        }
        EXPECT_EQ((*opened)[0], QStringLiteral("SHOWN ") + QString::fromUtf8(row.shown)) << run.log();
        EXPECT_TRUE(run.waitFor(QStringLiteral("NAME ") + QRegularExpression::escape(QString::fromUtf8(row.name))))
            << run.log();
        ASSERT_TRUE(run.press(QStringLiteral("BACK"))) << run.log();
        ASSERT_TRUE(run.waitFor(QStringLiteral("LIVE"))) << run.log();
    }
    EXPECT_TRUE(waitUntil([&] { return run.client.state() == QProcess::NotRunning; }, 30000));
    EXPECT_EQ(run.client.exitCode(), 0) << run.log();
    EXPECT_NE(indexer.state(), 'T') << "opening and leaving the page touches nothing";
}

// The indexer's page pauses it and resumes it; paused again, it is continued by the next launch of
// an app killed outright in the meantime.
TEST(ServicesEndToEnd, IndexerPausedResumedAndGivenBackAfterAKill)
{
    ServicesRun run;
    ASSERT_TRUE(run.desktop.isReady()) << run.desktop.failure().toStdString();
    ASSERT_FALSE(run.session.address().isEmpty()) << "dbus-daemon could not be started";
    NamedProgram indexer(run.programs, QStringLiteral("localsearch-3"));
    ASSERT_NO_FATAL_FAILURE(run.start({QStringLiteral("pause"), QStringLiteral("Indexation des fichiers"),
                                       QString::number(indexer.process.processId())}));

    ASSERT_TRUE(run.press(QStringLiteral("ROW"))) << run.log();
    ASSERT_TRUE(run.press(QStringLiteral("PAUSE"))) << run.log();
    ASSERT_TRUE(run.waitFor(QStringLiteral("PAUSED"))) << run.log();
    EXPECT_TRUE(waitUntil([&] { return indexer.state() == 'T'; }, 5000)) << indexer.state();
    ASSERT_TRUE(run.press(QStringLiteral("RESUME"))) << run.log();
    ASSERT_TRUE(run.waitFor(QStringLiteral("RESUMED"))) << run.log();
    EXPECT_TRUE(waitUntil([&] { return indexer.state() != 'T'; }, 5000)) << indexer.state();
    ASSERT_TRUE(run.press(QStringLiteral("PAUSE"))) << run.log();
    ASSERT_TRUE(run.waitFor(QStringLiteral("PAUSED"))) << run.log();
    EXPECT_TRUE(waitUntil([&] { return indexer.state() == 'T'; }, 5000)) << indexer.state();

    // The record of the pause reaches the settings file, then the app dies without a word.
    QFile settings(run.home.filePath(QStringLiteral("config/Sorvel/Sorvel.conf")));
    EXPECT_TRUE(waitUntil([&] {
        settings.close();
        return settings.open(QIODevice::ReadOnly) && settings.readAll().contains("backgroundPauses");
    }, 10000));
    run.client.kill();
    ASSERT_TRUE(run.client.waitForFinished());
    EXPECT_EQ(indexer.state(), 'T') << "nobody continued it";

    ASSERT_NO_FATAL_FAILURE(run.start({QStringLiteral("launch")}));
    ASSERT_TRUE(run.waitFor(QStringLiteral("STARTED"))) << run.log();
    EXPECT_TRUE(waitUntil([&] { return indexer.state() != 'T'; }, 10000)) << indexer.state();
}
