// The app shell's costs: the real program from its start to its first frame on a private X server,
// opening the tray panel, one frame of the sidebar's flowing pill, and what the program uses while
// it only watches (window and panel closed) and while its window shows.
#include "BtopPeer.h"
#include "Design/LiquidPillPainter.h"
#include "FakeStatusItem.h"
#include "ForkTree.h"
#include "FrameWatch.h"
#include "MemoryDefaults.h"
#include "MonitorRig.h"
#include "PrivateBus.h"
#include "PrivateDesktop.h"

#include "Stores/HealthStore.h"
#include "Stores/InboxStore.h"
#include "App/AppDelegate.h"
#include "App/MenuBarController.h"
#include "Stores/Preferences.h"
#include "System/SystemMonitor.h"
#include "Views/MenuBar/MenuBarPanel.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>

#include <benchmark/benchmark.h>

#include <signal.h>
#include <time.h>
#include <unistd.h>

namespace {

constexpr QSize screen(1600, 1000);

// The program on a desktop of its own, with its own bus and home.
struct Launch {
    PrivateDesktop& desktop;
    PrivateBus bus;
    QTemporaryDir home;
    QProcess app;

    // Past the first run unless `firstRun`: the launch then opens the main window.
    explicit Launch(PrivateDesktop& d, bool firstRun = false)
        : desktop(d)
    {
        if (!firstRun) {
            QDir().mkpath(home.filePath("config/Sorvel"));
            QFile settings(home.filePath("config/Sorvel/Sorvel.conf"));
            if (settings.open(QIODevice::WriteOnly))
                settings.write("[General]\nonboardingDone=true\n");
        }
        QProcessEnvironment env = desktop.environment();
        env.insert("DBUS_SESSION_BUS_ADDRESS", bus.address());
        env.insert("HOME", home.path());
        env.insert("XDG_CONFIG_HOME", home.filePath("config"));
        env.insert("XDG_DATA_HOME", home.filePath("data"));
        app.setProcessEnvironment(env);
        app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    }
    ~Launch()
    {
        if (app.state() != QProcess::NotRunning) {
            ::kill(pid_t(app.processId()), SIGTERM);
            if (!app.waitForFinished(10000)) {
                app.kill();
                app.waitForFinished();
            }
        }
    }
    void start(const QString& program = QStringLiteral(SORVEL_APP), const QStringList& arguments = {})
    {
        app.start(program, arguments);
    }
    void again()
    {
        QProcess second;
        second.setProcessEnvironment(app.processEnvironment());
        second.start(SORVEL_APP, {});
        second.waitForFinished(30000);
    }
};

// Both the program and the bare window draw their window centred on the screen: the sidebar's light
// glass and the light backdrop beside it (the bare window's plain light background), where the server
// had only its dark root before.
bool frameShown(const PrivateDesktop& desktop)
{
    const QPoint origin((screen.width() - 1240) / 2, (screen.height() - 860) / 2);
    const QImage sidebar = desktop.grab(QRect(origin + QPoint(120, 500), QSize(1, 1)));
    const QImage backdrop = desktop.grab(QRect(origin + QPoint(1100, 600), QSize(1, 1)));
    return !sidebar.isNull() && !backdrop.isNull() && sidebar.pixelColor(0, 0).lightness() > 200
        && backdrop.pixelColor(0, 0).lightness() > 200;
}

// From the start of a program to its first frame, waited for on the server's damage reports; none when
// it never showed. The program is ended and its window gone on return.
std::optional<double> startToFrame(PrivateDesktop& desktop, FrameWatch& watch, const QString& program,
                                   const QStringList& arguments = {})
{
    auto launch = std::make_unique<Launch>(desktop);
    const qint64 started = FrameWatch::steadyNs();
    launch->start(program, arguments);
    const std::optional<double> ms = watch.waitFor([&] { return frameShown(desktop); }, started, 30000);
    launch.reset();
    (void)watch.waitFor([&] { return !frameShown(desktop); }, FrameWatch::steadyNs(), 5000);
    return ms;
}

// The program from its start to its first frame, and in turns with it a bare Qt window measured the
// same way on the same machine: `bare_window_ratio` is the program's time over the bare window's. The
// same window drawing one line of text, measured in the same turns, is the floor of any window that
// shows text: `text_window_ratio` is the program's time over it.
void BM_StartToFirstFrame(benchmark::State& state)
{
    PrivateDesktop desktop(screen, false);
    if (!desktop.isReady()) {
        state.SkipWithError("no private X server");
        return;
    }
    FrameWatch watch(desktop.display());
    if (!watch.isReady()) {
        state.SkipWithError("the X server reports no damage");
        return;
    }
    // Warms the caches all three read: fonts, icons, libraries.
    const QStringList withText{QStringLiteral("--text")};
    if (!startToFrame(desktop, watch, SORVEL_APP) || !startToFrame(desktop, watch, SORVEL_BARE_WINDOW)
        || !startToFrame(desktop, watch, SORVEL_BARE_WINDOW, withText)) {
        state.SkipWithError("a window never showed");
        return;
    }
    double total = 0;
    double bareTotal = 0;
    double textTotal = 0;
    for (auto _ : state) {
        const std::optional<double> ms = startToFrame(desktop, watch, SORVEL_APP);
        state.PauseTiming();
        const std::optional<double> bare = startToFrame(desktop, watch, SORVEL_BARE_WINDOW);
        const std::optional<double> text = startToFrame(desktop, watch, SORVEL_BARE_WINDOW, withText);
        state.ResumeTiming();
        if (!ms || !bare || !text) {
            state.SkipWithError(ms ? "a bare window never showed" : "the window never showed");
            return;
        }
        total += *ms;
        bareTotal += *bare;
        textTotal += *text;
    }
    state.counters["ms"] = benchmark::Counter(total, benchmark::Counter::kAvgIterations);
    state.counters["bare_ms"] = benchmark::Counter(bareTotal, benchmark::Counter::kAvgIterations);
    state.counters["bare_window_ratio"] = bareTotal > 0 ? total / bareTotal : 0;
    state.counters["text_window_ms"] = benchmark::Counter(textTotal, benchmark::Counter::kAvgIterations);
    state.counters["text_window_ratio"] = textTotal > 0 ? total / textTotal : 0;
}
BENCHMARK(BM_StartToFirstFrame)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

// The first run's window, centred on the screen, shows its light backdrop beside the text and its
// graphite primary pill: the whole window has been painted once.
bool onboardingShown(const PrivateDesktop& desktop)
{
    const QPoint origin((screen.width() - 760) / 2, (screen.height() - 600) / 2);
    const QImage backdrop = desktop.grab(QRect(origin + QPoint(12, 330), QSize(1, 1)));
    const QImage primary = desktop.grab(QRect(origin + QPoint(240, 510), QSize(1, 1)));
    return !backdrop.isNull() && !primary.isNull() && backdrop.pixelColor(0, 0).lightness() > 200
        && primary.pixelColor(0, 0).lightness() < 90;
}

// From the start of the program to its first frame, on a fresh home (the onboarding) and past the first
// run (the main window), launched in turns so both see the same machine; `ms` is the onboarding's,
// `ratio` the onboarding's over the main window's.
void BM_OnboardingFirstFrame(benchmark::State& state)
{
    PrivateDesktop desktop(screen, false);
    if (!desktop.isReady()) {
        state.SkipWithError("no private X server");
        return;
    }
    const auto firstFrame = [&desktop](bool firstRun, const std::function<bool()>& shown) -> std::optional<double> {
        auto launch = std::make_unique<Launch>(desktop, firstRun);
        QElapsedTimer clock;
        clock.start();
        launch->start();
        const bool painted = waitUntil(shown, 30000);
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        launch.reset();
        waitUntil([&] { return !shown(); }, 5000);
        return painted ? std::optional(ms) : std::nullopt;
    };
    const auto onboarding = [&desktop] { return onboardingShown(desktop); };
    const auto main = [&desktop] { return frameShown(desktop); };
    // Warms the caches both paths read: fonts, icons, libraries.
    if (!firstFrame(true, onboarding) || !firstFrame(false, main)) {
        state.SkipWithError("a first window never showed");
        return;
    }
    double total = 0;
    double mainTotal = 0;
    for (auto _ : state) {
        const std::optional<double> ms = firstFrame(true, onboarding);
        state.PauseTiming();
        const std::optional<double> mainMs = firstFrame(false, main);
        state.ResumeTiming();
        if (!ms || !mainMs) {
            state.SkipWithError(ms ? "the main window never showed" : "the onboarding never showed");
            return;
        }
        total += *ms;
        mainTotal += *mainMs;
    }
    state.counters["ms"] = benchmark::Counter(total, benchmark::Counter::kAvgIterations);
    state.counters["main_ms"] = benchmark::Counter(mainTotal, benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = mainTotal > 0 ? total / mainTotal : 0;
}
BENCHMARK(BM_OnboardingFirstFrame)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

// Clicked to painted: the panel's view is built at the first opening only.
void BM_PanelOpen(benchmark::State& state)
{
    double first = 0;
    double later = 0;
    for (auto _ : state) {
        FakeClock clock;
        MonitorRig rig(clock);
        InboxStore inbox(rig.defaults, clock, false);
        FakeStatusItem item;
        item.geometry = QRect(1500, 0, 22, 24);
        MenuBarController controller(rig.monitor, rig.preferences, inbox, item, clock, {});
        auto open = [&] {
            QElapsedTimer timer;
            timer.start();
            item.click();
            QImage frame(controller.panel()->size(), QImage::Format_ARGB32_Premultiplied);
            controller.panel()->render(&frame);
            benchmark::DoNotOptimize(frame.constBits());
            return double(timer.nsecsElapsed()) / 1e6;
        };
        first += open();
        controller.closePanel();
        later += open();
        controller.closePanel();
    }
    state.counters["first_ms"] = benchmark::Counter(first, benchmark::Counter::kAvgIterations);
    state.counters["later_ms"] = benchmark::Counter(later, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PanelOpen)->Unit(benchmark::kMillisecond);

// One frame of the pill while it stretches, at pixel ratios 1 and 2.
void BM_SidebarPillFrame(benchmark::State& state)
{
    const qreal dpr = qreal(state.range(0));
    const QRectF row(14, 200, 204, 44);
    QImage canvas(QSize(232, 820) * dpr, QImage::Format_ARGB32_Premultiplied);
    canvas.setDevicePixelRatio(dpr);
    double head = 222;
    for (auto _ : state) {
        QPainter painter(&canvas);
        const auto drop = LiquidPillPainter::drop(head + 100, head, row, 1, dpr);
        LiquidPillPainter::paint(painter, drop);
        head += 0.01; // a new frame, a new shape
    }
}
BENCHMARK(BM_SidebarPillFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// Processor time of a process so far, in seconds, from its stat file.
// The process's processor time, all its threads and those already ended. /proc/<pid>/stat holds the
// same time in 10 ms ticks, and a hidden minute is only a few ticks: the process's CPU clock gives it
// to the nanosecond.
double processorSeconds(qint64 pid)
{
    clockid_t clock{};
    timespec time{};
    if (clock_getcpuclockid(pid_t(pid), &clock) == 0 && clock_gettime(clock, &time) == 0)
        return double(time.tv_sec) + double(time.tv_nsec) / 1e9;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return 0;
    return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

// Sleeps rather than spinning the event loop: the bench must not take the processors the measured
// processes would have.
void sleepFor(int ms)
{
    QThread::msleep(ulong(ms));
}

// The share of a core two processes took over the same window of wall time; 0 for a pid of 0.
std::pair<double, double> side(qint64 pid, qint64 beside, int seconds)
{
    const double before = processorSeconds(pid);
    const double besideBefore = beside > 0 ? processorSeconds(beside) : 0;
    QElapsedTimer wall;
    wall.start();
    sleepFor(seconds * 1000);
    const double elapsed = double(wall.nsecsElapsed()) / 1e9;
    const double besideNow = beside > 0 ? processorSeconds(beside) : 0;
    return {100 * (processorSeconds(pid) - before) / elapsed, 100 * (besideNow - besideBefore) / elapsed};
}

// Where the sidebar's row of the live page lies in the main window.
constexpr QPoint liveRow(110, 192);

// The program on its home, on its live page and hidden (window closed), on a machine brought to
// `range(0)` processes with `range(1)` short processes born and ended each second, each figure beside
// its floor or peer measured over the same window of time: on the home, the raw floor (every process's
// stat and status and the machine's totals, read by a bare process) at the home's pace; on the live
// page, btop at the same one-second pace (when installed); hidden, the raw floor at the hidden pace.
void BM_Idle(benchmark::State& state)
{
    PrivateDesktop desktop(screen, false);
    if (!desktop.isReady()) {
        state.SkipWithError("no private X server");
        return;
    }
    ForkTree tree(int(state.range(0)));
    if (!tree.isReady()) {
        state.SkipWithError("the process tree did not come up");
        return;
    }
    const Churn churn(int(state.range(1)));
    for (auto _ : state) {
        Launch launch(desktop);
        QElapsedTimer sinceLaunch;
        sinceLaunch.start();
        launch.start();
        std::optional<PrivateDesktop::Window> window;
        waitUntil([&] {
            window = desktop.visibleWindow("Sorvel", [](QRect r) { return r.size() == QSize(1240, 860); });
            return window.has_value();
        }, 30000);
        if (!window) {
            state.SkipWithError("the window never showed");
            return;
        }
        // The launch's deferred first passes (the health checks at 20 s, the startup items at 30 s)
        // are launch work, not idleness: the measured minutes start once they are over.
        const qint64 launchWorkMs = qint64(std::max(HealthStore::firstPassDelay, AppDelegate::startupLoadDelay) * 1000) + 5000;
        sleepFor(int(std::max<qint64>(0, launchWorkMs - sinceLaunch.elapsed())));
        const qint64 app = launch.app.processId();
        {
            RawFloor floor(int(SystemMonitor::pauseAfterSample(true, false, std::nullopt)));
            const auto [shown, raw] = side(app, floor.pid(), 30);
            state.counters["shown_core_percent"] = shown;
            state.counters["shown_floor_percent"] = raw;
            state.counters["shown_floor_ratio"] = raw > 0 ? shown / raw : 0;
        }

        desktop.click(window->geometry.topLeft() + liveRow);
        {
            const BtopPeer btop(int(SystemMonitor::pauseAfterSample(true, true, std::nullopt) * 1000));
            sleepFor(3000); // the page's entrance and its first samples settle; btop's first screens
            const auto [live, peer] = side(app, btop.isRunning() ? btop.pid() : 0, 30);
            state.counters["live_core_percent"] = live;
            if (btop.isRunning()) {
                state.counters["btop_core_percent"] = peer;
                state.counters["live_btop_ratio"] = peer > 0 ? live / peer : 0;
            }
        }

        desktop.closeWindow(window->id);
        sleepFor(3000); // the close and the last visible-pace sample settle
        RawFloor floor(int(SystemMonitor::pauseAfterSample(false, false, std::nullopt)));
        const int processesBefore = ForkTree::machineProcesses();
        const auto [hidden, raw] = side(app, floor.pid(), 60);
        // The machine is shared: what it ran over the minute, not only what the tree brought it to.
        state.counters["processes"] = (processesBefore + ForkTree::machineProcesses()) / 2;
        state.counters["hidden_core_percent"] = hidden;
        state.counters["floor_core_percent"] = raw;
        state.counters["hidden_floor_ratio"] = raw > 0 ? hidden / raw : 0;
    }
}
BENCHMARK(BM_Idle)
    ->ArgNames({"processes", "churn"})
    ->Args({200, 0})
    ->Args({200, 5})
    ->Args({3000, 0})
    ->Args({3000, 5})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

} // namespace
