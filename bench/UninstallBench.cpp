#include "Stores/Router.h"
#include "Design/Motion.h"
#include "Platform/Linux/Files/LinuxUserFiles.h"
#include "System/AppLeftovers.h"
#include "System/DiskScanner.h"
#include "Views/Uninstall/UninstallView.h"

#include "FakeApps.h"
#include "FakeClock.h"
#include "HomeFolders.h"
#include "UninstallRig.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <semaphore>
#include <unistd.h>

namespace {

void touch(const QString& folder, int count)
{
    QDir().mkpath(folder);
    for (int f = 0; f < count; ++f) {
        const QByteArray path = QFile::encodeName(folder + QStringLiteral("/f%1").arg(f));
        const int fd = ::open(path.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        (void)!::write(fd, "0123456789", 10);
        ::close(fd);
    }
}

// A home of about `files` small files in deep trees of the cache, data, config and documents
// folders, with one app's leftovers (a few hundred files) among them. Made once per size.
struct GeneratedHome {
    QTemporaryDir dir;
    UserFolders folders;

    explicit GeneratedHome(int files)
    {
        folders = homeFolders(dir.path() + "/home");
        const QStringList roots = {folders.cacheHome, folders.dataHome, folders.configHome, folders.documents};
        const int perFolder = 25;
        const int folderCount = files / perFolder;
        for (int i = 0; i < folderCount; ++i)
            touch(QStringLiteral("%1/app%2/deep/a%3/b%4").arg(roots[i % 4]).arg(i % 50).arg(i / 200).arg(i),
                  perFolder);
        for (const QString& root : {folders.cacheHome, folders.dataHome, folders.configHome})
            for (int i = 0; i < 4; ++i)
                touch(QStringLiteral("%1/outil/part%2").arg(root).arg(i), 25);
        QDir().mkpath(folders.stateHome);
    }
};

GeneratedHome& home(int files)
{
    static GeneratedHome small(10'000);
    static GeneratedHome large(100'000);
    return files <= 10'000 ? small : large;
}

double findSeconds(LinuxUserFiles& files, DiskScanner& scanner, const GeneratedHome& generated)
{
    QElapsedTimer timer;
    timer.start();
    const auto parts = AppLeftovers(files, scanner)
                           .find(generated.folders.home + "/.local/opt/Outil", "org.outil.Outil", "Outil", false, "outil");
    benchmark::DoNotOptimize(parts);
    return double(timer.nsecsElapsed()) / 1e9;
}

double walkSeconds(LinuxUserFiles& files, const GeneratedHome& generated)
{
    QElapsedTimer timer;
    timer.start();
    std::binary_semaphore done(0);
    files.measure(generated.folders.home, [] { return false; }, [&](UserFiles::SizeWalk) { done.release(); });
    done.acquire();
    return double(timer.nsecsElapsed()) / 1e9;
}

// The leftover search against a walk of the whole home with the disk measure's walker, same home,
// same run; and the search in a home ten times smaller, which should cost about the same (only the
// roots' first level is read, then the few leftovers measured).
void BM_LeftoverFind(benchmark::State& state)
{
    FakeApps apps;
    FakeClock clock;
    GeneratedHome& large = home(100'000);
    GeneratedHome& small = home(10'000);
    LinuxUserFiles largeFiles(large.folders);
    LinuxUserFiles smallFiles(small.folders);
    DiskScanner largeScanner(largeFiles, apps, clock);
    DiskScanner smallScanner(smallFiles, apps, clock);
    walkSeconds(largeFiles, large); // warm the caches
    findSeconds(smallFiles, smallScanner, small);
    double find = 0, walk = 0, findSmall = 0;
    for (auto _ : state) {
        const double f = findSeconds(largeFiles, largeScanner, large);
        find += f;
        walk += walkSeconds(largeFiles, large);
        findSmall += findSeconds(smallFiles, smallScanner, small);
        state.SetIterationTime(f);
    }
    state.counters["walk_ratio"] = find / walk;
    state.counters["scale_ratio"] = find / findSmall;
}
BENCHMARK(BM_LeftoverFind)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// One typed character re-filters the screen's list; rows stay the same widgets.
void BM_UninstallKeystroke(benchmark::State& state)
{
    const int count = int(state.range(0));
    Motion::setEnabled(false);
    UninstallRig rig;
    for (int i = 0; i < count; ++i)
        rig.install(QStringLiteral("/Applications/App %1.app").arg(i), QStringLiteral("org.app%1").arg(i),
                    int64_t(1'000'000) * (i % 97 + 1));
    if (!rig.loadNow() || rig.store.candidates().empty()) {
        state.SkipWithError("the list never came");
        return;
    }
    Router router;
    UninstallView view(rig.store, router, rig.clock);
    view.resize(900, 800);
    // On screen, so that the rows near the view are made and placed as the user sees them.
    view.show();
    QCoreApplication::processEvents();
    // "App 1" keeps about a tenth of the rows, then clearing brings them back: two keystrokes. What
    // each leaves to the event loop (the page's layout, painting, deleting the rows filtered out) is
    // counted apart.
    QElapsedTimer timer;
    qint64 spent = 0;
    qint64 settling = 0;
    for (auto _ : state) {
        for (const char* typed : {"App 1", "App "}) {
            timer.start();
            view.searchField()->setText(QString::fromLatin1(typed));
            spent += timer.nsecsElapsed();
            timer.start();
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            settling += timer.nsecsElapsed();
        }
    }
    const double keystrokes = double(state.iterations()) * 2;
    state.counters["keystroke_ms"] = double(spent) / 1e6 / keystrokes;
    state.counters["per_row_us"] = double(spent) / 1e3 / keystrokes / count;
    state.counters["settle_ms"] = double(settling) / 1e6 / keystrokes;
}
BENCHMARK(BM_UninstallKeystroke)->Arg(50)->Arg(500)->Unit(benchmark::kMillisecond);

} // namespace
