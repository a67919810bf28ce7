// What the history screen costs on a full journal (500 entries over three weeks): building the page
// and laying it out and painting it at window size, against the same page answering an undo, one
// entry marked undone, then laid out and painted again. The rows are kept by entry id, so an undo
// should cost a small share of a build.
#include "Views/History/HistoryView.h"

#include "MotionSwitch.h"
#include "ShellRig.h"

#include <QCoreApplication>
#include <QImage>
#include <QLayout>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int entries = HistoryStore::maxEntries;
const QSize windowSize(1000, 800);

// The journal as a busy user's would be: every kind, most with an undo, newest first.
void fill(ShellRig& shell)
{
    using Kind = HistoryEntry::Kind;
    using Undo = HistoryEntry::Undo;
    const QDateTime now = shell.clock.now();
    for (int i = entries - 1; i >= 0; --i) {
        HistoryEntry entry;
        entry.date = now.addSecs(-qint64(i) * 3600);
        switch (i % 4) {
        case 0:
            entry.kind = Kind::lighten;
            entry.title = QStringLiteral("App %1 quitté").arg(i);
            entry.undo = Undo{Undo::ReopenApp{QStringLiteral("/usr/share/applications/app%1.desktop").arg(i)}};
            entry.memoryFreed = 400'000'000;
            break;
        case 1:
            entry.kind = Kind::cleaning;
            entry.title = QStringLiteral("Caches vidés");
            entry.undo = Undo{Undo::RestoreFiles{{{QStringLiteral("/home/a/f%1").arg(i), QStringLiteral("/home/a/.Trash/f%1").arg(i)}}}};
            entry.diskFreed = 1'000'000'000;
            break;
        case 2:
            entry.kind = Kind::startup;
            entry.title = QStringLiteral("Démarrage allégé");
            entry.startupRemoved = 1;
            break;
        default:
            entry.kind = Kind::battery;
            entry.title = QStringLiteral("Luminosité baissée");
            entry.undo = Undo{Undo::RestoreBrightness{0.8}};
            break;
        }
        entry.detail = QStringLiteral("Une ligne de détail");
        shell.history.record(std::move(entry));
    }
}

// The page on a full journal, shown at window size and laid out.
struct Page {
    ShellRig shell;
    std::unique_ptr<HistoryView> view;
    QImage image{windowSize, QImage::Format_ARGB32_Premultiplied};

    Page()
    {
        fill(shell);
        build();
    }

    void build()
    {
        view = std::make_unique<HistoryView>(shell.journal());
        view->resize(windowSize);
        view->show();
        draw();
    }

    void draw()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        view->layout()->activate();
        view->render(&image);
    }
};

void BM_HistoryBuild(benchmark::State& state)
{
    MotionSwitch motion(false);
    Page page;
    for (auto _ : state) {
        state.PauseTiming();
        page.view.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
        page.build();
    }
}
BENCHMARK(BM_HistoryBuild)->Unit(benchmark::kMillisecond);

void BM_HistoryUndoRedraw(benchmark::State& state)
{
    MotionSwitch motion(false);
    auto page = std::make_unique<Page>();
    size_t next = 0;
    for (auto _ : state) {
        if (next == page->shell.history.entries().size()) {
            // Every entry is undone: a fresh journal and page, not counted.
            state.PauseTiming();
            page = std::make_unique<Page>();
            next = 0;
            state.ResumeTiming();
        }
        page->shell.history.markUndone(page->shell.history.entries()[next++].id);
        page->draw();
    }
}
BENCHMARK(BM_HistoryUndoRedraw)->Unit(benchmark::kMillisecond);

} // namespace
