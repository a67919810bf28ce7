#include "TestPaths.h"
#include "Stores/HistoryFile.h"
#include "PrivateDesktop.h"
#include "WaitUntil.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// On a desktop of its own (a virtual screen and a window manager), over a config home with a user
// and a system autostart folder: the system entry is switched off from its card, which hides it for
// this user only, and the journal's undo brings it back.
TEST(StartupEndToEnd, SwitchOffASystemEntryThenUndoItFromTheJournal)
{
    PrivateDesktop desktop{QSize(1400, 1000), false};
    ASSERT_TRUE(desktop.isReady()) << desktop.failure().toStdString();
    QTemporaryDir home;
    const QString system = home.filePath("etc/autostart/rappels.desktop");
    const QByteArray systemText = "[Desktop Entry]\nType=Application\nName=Rappels\nName[fr_FR]=Rappels du jour\nExec=rappels --calme\n";
    QDir().mkpath(QFileInfo(system).path());
    {
        QFile file(system);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(systemText);
    }
    QDir().mkpath(home.filePath("config/autostart"));
    const QString shots = QStringLiteral(SORVEL_TEST_OUTPUT "/startup");
    QDir().mkpath(shots);

    QProcess client;
    QProcessEnvironment env = desktop.environment();
    env.insert("HOME", home.path());
    env.insert("XDG_CONFIG_HOME", home.filePath("config"));
    env.insert("XDG_DATA_HOME", home.filePath("data"));
    client.setProcessEnvironment(env);
    client.start(QStringLiteral(SORVEL_STARTUP_CLIENT), {home.path(), system, shots});
    ASSERT_TRUE(client.waitForStarted());
    ASSERT_TRUE(waitUntil([&] { return client.state() == QProcess::NotRunning; }, 90000));
    const QString output = QString::fromUtf8(client.readAllStandardOutput());
    ASSERT_EQ(client.exitCode(), 0) << output.toStdString() << client.readAllStandardError().toStdString();
    EXPECT_EQ(output, "CARD Rappels du jour on\nSWITCHED off\nUNDONE\nCARD Rappels du jour on\n");

    // Back as it was: the override is gone, the system file never touched.
    EXPECT_FALSE(QFileInfo::exists(home.filePath("config/autostart/rappels.desktop")));
    EXPECT_EQ(readFile(system), systemText);
    const std::vector<HistoryEntry> entries = HistoryFile::decode(readFile(home.filePath("data/Sorvel/history.json"))).entries;
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].title, "Rappels du jour retiré du démarrage");
    EXPECT_EQ(entries[0].kind, HistoryEntry::Kind::startup);
    EXPECT_TRUE(entries[0].undone);
    ASSERT_TRUE(entries[0].undo);
    const auto& items = std::get<HistoryEntry::Undo::ReenableStartup>(entries[0].undo->value).items;
    ASSERT_EQ(items.size(), 1u);
    const auto* login = std::get_if<HistoryEntry::StartupItem::LoginItem>(&items[0].value);
    ASSERT_NE(login, nullptr);
    EXPECT_EQ(login->info.path, system) << "the system path, never a name";
    EXPECT_TRUE(QFileInfo::exists(shots + "/end-to-end-off.png"));
}

} // namespace
