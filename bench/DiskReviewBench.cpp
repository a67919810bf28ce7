#include "Stores/ToastCenter.h"
#include "Stores/Router.h"
#include "DiskRig.h"
#include "Views/Disk/DiskCategoryView.h"

#include <QImage>

#include <benchmark/benchmark.h>

namespace {

// The review of a downloads folder holding `count` old files, scanned once through the store.
struct ReviewRig : DiskRig {
    Router router;
    ToastCenter toasts{timers};

    explicit ReviewRig(int count)
    {
        files.map(UserFiles::Place::downloads, "/h/dl");
        for (int i = 0; i < count; ++i)
            item(UserFiles::Place::downloads, QStringLiteral("/h/dl/fichier-%1.zip").arg(i), 1'000'000 + i);
        (void)scanned(120'000);
        store.setOpenCategory(CleanCategory::ID::downloads);
    }
};

// Opening the review of 100 against 10,000 files: the page is built and painted once at the
// window's size. Rows are made as they come into view, so the two should cost about the same.
void BM_DiskReviewOpen(benchmark::State& state)
{
    ReviewRig rig(int(state.range(0)));
    QImage image(940, 900, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        DiskCategoryView view(rig.store, rig.router, rig.toasts);
        view.resize(image.size());
        view.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_DiskReviewOpen)->Arg(100)->Arg(10'000)->Unit(benchmark::kMillisecond);

} // namespace
