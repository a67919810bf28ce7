// The first-run window's costs: one analysis tick with its repaint against a whole window's repaint,
// and building and first painting each next step.
#include "MotionSwitch.h"
#include "OnboardingRig.h"

#include "Design/Orb.h"
#include "Views/Onboarding/AnalysisIllustration.h"
#include "Views/Onboarding/OnboardingView.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

QImage canvas()
{
    // The image has 1520 x 1200 pixels; at a ratio of 2 it covers the 760 x 600 window at double
    // density.
    QImage image(QSize(760, 600) * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    return image;
}

void BM_OnboardingAnalysisTick(benchmark::State& state)
{
    MotionSwitch motion(false);
    OnboardingRig rig;
    auto model = rig.make();
    OnboardingView view(*model);
    view.resize(760, 600);
    model->startAnalysis();
    QImage image = canvas();
    double tick = 0;
    double whole = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        // The whole repaint is timed first, then the clock restarts, so the tick's share holds the
        // timer's work and the partial repaint but not this one.
        view.render(&image);
        whole += double(clock.nsecsElapsed());
        clock.restart();
        rig.timers.advance(0.08);
        // A tick repaints the ring alone: what changed is the orb's region.
        const Orb* orb = static_cast<AnalysisIllustration*>(view.illustration())->orb();
        view.render(&image, QPoint(), QRegion(QRect(orb->mapTo(&view, QPoint()), orb->size())));
        tick += double(clock.nsecsElapsed());
    }
    // The share of a full repaint that a tick costs: 2 ms against 10 ms would give 0.2.
    state.counters["ratio"] = whole > 0 ? tick / whole : 0;
}
// Twenty turns of 0.08 s move the fake timers by 1.6 s in all.
BENCHMARK(BM_OnboardingAnalysisTick)->Iterations(20)->Unit(benchmark::kMillisecond);

void BM_OnboardingStepChange(benchmark::State& state)
{
    MotionSwitch motion(false);
    OnboardingRig rig;
    auto model = rig.make();
    OnboardingView view(*model);
    view.resize(760, 600);
    QImage image = canvas();
    // No two neighbours are alike, even where the list wraps from welcome back to how, so each
    // setStep() after the first asks for a different step.
    const OnboardingModel::Step steps[] = {OnboardingModel::Step::how, OnboardingModel::Step::permissions,
                                           OnboardingModel::Step::guide, OnboardingModel::Step::summary,
                                           OnboardingModel::Step::welcome};
    size_t next = 0;
    for (auto _ : state) {
        model->setStep(steps[next++ % std::size(steps)]);
        view.render(&image);
    }
}
BENCHMARK(BM_OnboardingStepChange)->Unit(benchmark::kMillisecond);

} // namespace
