// The settings' costs: building, laying out and painting the page on its general tab, a later change
// of tab, and one keystroke in the add dialog's search over 2,000 installed apps.
#include "MotionSwitch.h"
#include "ShellRig.h"

#include "Stores/Preferences.h"
#include "Stores/Router.h"
#include "System/InstalledApps.h"
#include "Views/Settings/AddProtectedAppView.h"
#include "Views/Settings/SearchField.h"
#include "Views/Settings/SettingsView.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThreadPool>
#include <QImage>
#include <QLineEdit>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

// The page's room inside the 1240 × 860 window, beside the sidebar.
constexpr QSize pageSize(960, 820);

void paint(QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    widget.render(&image);
}

void BM_SettingsOpen(benchmark::State& state)
{
    MotionSwitch motion(false);
    ShellRig shell;
    shell.rig.preferences.protect({{"org.a.mail", "Mail", {}}, {"org.a.music", "Musique", {}}, {"org.a.notes", "Notes", {}}});
    for (auto _ : state) {
        SettingsView view(shell.settings());
        view.resize(pageSize);
        paint(view);
    }
}
BENCHMARK(BM_SettingsOpen)->Unit(benchmark::kMillisecond);

void BM_SettingsTabSwitch(benchmark::State& state)
{
    MotionSwitch motion(false);
    ShellRig shell;
    SettingsView view(shell.settings());
    view.resize(pageSize);
    paint(view);
    int next = 1;
    for (auto _ : state) {
        shell.router.setSettingsTab(SettingsTab(next));
        paint(view);
        next = (next + 1) % 4;
    }
}
BENCHMARK(BM_SettingsTabSwitch)->Unit(benchmark::kMillisecond);

// 2,000 apps installed where the dialog lists them.
void installMany(ShellRig& shell)
{
    for (int i = 0; i < 2000; ++i) {
        const QString path = QStringLiteral("/usr/share/applications/app%1.app").arg(i);
        shell.rig.apps.install(path, QStringLiteral("org.many.app%1").arg(i), QStringLiteral("/Applications"));
        shell.rig.apps.names[path] = QStringLiteral("Application %1").arg(i);
    }
}

void BM_AddDialogKeystroke(benchmark::State& state)
{
    MotionSwitch motion(false);
    ShellRig shell;
    installMany(shell);
    InstalledApps installed(shell.rig.apps);
    AddProtectedAppView dialog({shell.rig.preferences, shell.router, shell.toasts, &installed});
    QElapsedTimer wait;
    wait.start();
    while (!dialog.isLoaded() && wait.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    dialog.resize(dialog.sizeHint());
    paint(dialog);
    const QString keys[] = {QStringLiteral("1"), QStringLiteral("12"), QStringLiteral("1"), QString()};
    int k = 0;
    for (auto _ : state) {
        dialog.searchField()->edit()->setText(keys[k]);
        paint(dialog);
        k = (k + 1) % 4;
    }
}
BENCHMARK(BM_AddDialogKeystroke)->Unit(benchmark::kMillisecond);

// The main thread's share of opening the dialog over 2,000 apps: made, filled once the listing is
// in, laid out and painted. The benchmark's CPU time is this thread's; the listing runs on a worker,
// waited for without spinning.
void BM_AddDialogOpen(benchmark::State& state)
{
    MotionSwitch motion(false);
    ShellRig shell;
    installMany(shell);
    InstalledApps installed(shell.rig.apps);
    for (auto _ : state) {
        AddProtectedAppView dialog({shell.rig.preferences, shell.router, shell.toasts, &installed});
        QElapsedTimer wait;
        wait.start();
        while (!dialog.isLoaded() && wait.elapsed() < 10000) {
            QThreadPool::globalInstance()->waitForDone(50);
            QCoreApplication::processEvents();
        }
        dialog.resize(dialog.sizeHint());
        paint(dialog);
    }
}
BENCHMARK(BM_AddDialogOpen)->Unit(benchmark::kMillisecond);

} // namespace
