// What the solutions page costs at each sample: a new reading of its app worked out into the
// diagnosis, the page changed in place and painted at 954 pt, with 40-point curves.
#include "Stores/Router.h"
#include "Views/Detail/AppDetailView.h"
#include "Views/Detail/DetailView.h"

#include "DetailRig.h"
#include "MotionSwitch.h"

#include <QCoreApplication>
#include <QImage>
#include <QLayout>

#include <benchmark/benchmark.h>

namespace {

void BM_DetailUpdate(benchmark::State& state)
{
    MotionSwitch motion(false);
    DetailRig rig;
    rig.addApp(600, QStringLiteral("Pages"), 30, 1'500'000'000);
    for (int i = 0; i <= SystemMonitor::historyLimit; ++i) {
        rig.shell.rig.set([i](SystemMonitor::Reading& r) {
            r.raw.processes.back().memory = 1'500'000'000 + uint64_t(i % 7) * 30'000'000;
            r.raw.processes.back().cpu = 20 + i % 9;
        });
        if (!rig.sample()) {
            state.SkipWithError("the monitor did not sample");
            return;
        }
    }
    const std::optional<AppUsage> row = rig.row(QStringLiteral("Pages"));
    if (!row) {
        state.SkipWithError("no row for the app");
        return;
    }
    rig.shell.router.openDetail(*row, Screen::live);
    AppDetailView page(rig.stores);
    page.resize(954, 1600);
    page.show();
    QCoreApplication::processEvents();
    DetailView* view = page.view();
    const DetailTarget target = *rig.shell.router.detail();
    QImage image(page.size(), QImage::Format_ARGB32_Premultiplied);
    AppUsage usage = *row;
    int round = 0;
    for (auto _ : state) {
        usage.memory = 1'500'000'000 + uint64_t(round % 5) * 20'000'000;
        usage.cpu = 20 + round % 9;
        view->setReading(target, usage, {954});
        page.layout()->activate();
        // As the live screen's bench paints its page: the children, over the window's own background.
        page.render(&image, QPoint(), QRegion(page.rect()), QWidget::DrawChildren);
        ++round;
    }
}
BENCHMARK(BM_DetailUpdate)->Unit(benchmark::kMillisecond);

} // namespace
