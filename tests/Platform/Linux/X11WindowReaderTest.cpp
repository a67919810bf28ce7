/*
 * Runs X11WindowReader on a private desktop against small client processes, checking both what it
 * reports and how often it asks the server. Once the probe's window is listed and serverReads()
 * has stopped rising, that count becomes the baseline for the later checks. The steps then
 * minimize the probe, open a second client and end the first, each relying on the state the
 * previous one left.
 */
#include "Platform/Linux/X11WindowReader.h"

#include "TestPaths.h"
#include "PrivateDesktop.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// A windowed test client on the desktop; its window's id once it is mapped.
struct Client {
    QProcess process;
    uint32_t window = 0;

    Client(const PrivateDesktop& desktop, const QString& windowClass)
    {
        process.setProcessEnvironment(desktop.environment());
        process.start(SORVEL_TEST_CLIENT, {windowClass, windowClass});
        // Output may arrive in pieces, so it is gathered until a newline; a client that exits
        // early ends the wait as well.
        QByteArray line;
        waitUntil([&] {
            line += process.readAllStandardOutput();
            return line.contains('\n') || process.state() == QProcess::NotRunning;
        });
        // The id is the first space-separated field. Missing or non-numeric output gives 0, which
        // the test takes as no window.
        window = line.trimmed().split(' ').value(0).toUInt();
    }
    ~Client() { stop(); }
    // Runs again from the destructor after an explicit call; the state check makes that second
    // call do nothing.
    void stop()
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.terminate();
        if (!process.waitForFinished(5000)) {
            process.kill();
            process.waitForFinished();
        }
    }
};

// The result points into the list passed in, so it must not outlive it: a temporary from read()
// serves only within its own expression.
const X11WindowReader::Window* find(const X11WindowReader::Windows& windows, uint32_t id)
{
    const auto at = std::find_if(windows.windows.begin(), windows.windows.end(),
                                 [id](const X11WindowReader::Window& w) { return w.id == id; });
    return at == windows.windows.end() ? nullptr : &*at;
}

} // namespace

// The reader asks the server only when the window manager's lists or a window's state changed since
// its last read, and each change is in the very next read.
TEST(X11WindowReader, AsksTheServerAgainOnlyAfterAChangeAndMissesNone)
{
    PrivateDesktop desktop({800, 600}, false);
    ASSERT_TRUE(desktop.isReady()) << desktop.failure().toStdString();
    X11WindowReader reader(desktop.display());

    Client probe(desktop, QStringLiteral("SorvelProbe"));
    ASSERT_NE(probe.window, 0u);
    X11WindowReader::Windows windows;
    ASSERT_TRUE(waitUntil([&] {
        windows = reader.read();
        return find(windows, probe.window) != nullptr;
    }));
    EXPECT_TRUE(windows.available);
    EXPECT_EQ(find(windows, probe.window)->pid, int32_t(probe.process.processId()));
    EXPECT_EQ(find(windows, probe.window)->className, QByteArray("SorvelProbe"));
    // The window manager may still be settling the new window (its state, the focus): let it finish.
    waitUntil([&] {
        // A read that leaves the count unchanged found nothing new, which ends the wait.
        const int before = reader.serverReads();
        windows = reader.read();
        return reader.serverReads() == before;
    });

    const int settled = reader.serverReads();
    for (int i = 0; i < 3; ++i) {
        const X11WindowReader::Windows again = reader.read();
        ASSERT_NE(find(again, probe.window), nullptr);
        EXPECT_EQ(again.active, windows.active);
        EXPECT_FALSE(find(again, probe.window)->hidden);
    }
    EXPECT_EQ(reader.serverReads(), settled) << "nothing changed: nothing asked";

    desktop.xdotool({"windowminimize", QString::number(probe.window)});
    EXPECT_TRUE(waitUntil([&] {
        const X11WindowReader::Windows now = reader.read();
        return find(now, probe.window) && find(now, probe.window)->hidden;
    })) << "a window minimized";
    EXPECT_GT(reader.serverReads(), settled);

    Client other(desktop, QStringLiteral("SorvelOther"));
    EXPECT_TRUE(waitUntil([&] { return find(reader.read(), other.window) != nullptr; })) << "a new window";

    probe.stop();
    EXPECT_TRUE(waitUntil([&] { return find(reader.read(), probe.window) == nullptr; })) << "a window gone";
}
