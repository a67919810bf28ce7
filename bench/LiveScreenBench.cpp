// What the live and home pages cost at each sample once the snapshot is published: updating the
// rows in place, laying out and painting a 1,280 x 800 window, against painting alone (nothing new)
// and against building the page afresh.
#include "Stores/LiveListSettings.h"
#include "Platform/Defaults.h"
#include "Views/Live/ActivityCard.h"
#include "Views/Live/AppsSection.h"
#include "Views/Home/MetersBar.h"
#include "Views/Home/OrbStage.h"
#include "Views/Home/SlowdownSection.h"
#include "Views/Live/LiveState.h"

#include <QImage>
#include <QPainter>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Settings kept in a map for the life of the object, with no disk access in the timings. A key
// that was not stored gives an invalid QVariant.
class MapDefaults final : public Defaults {
protected:
    QVariant stored(const QString& key) const override { return m_values.value(key); }
    void store(const QString& key, const QVariant& value) override { m_values.insert(key, value); }
    void erase(const QString& key) override { m_values.remove(key); }

private:
    QVariantMap m_values;
};

// The id, start time and name depend on i alone, so an app is the same one in both rounds while
// its figures move. For i = 5, cpu goes from 35.0 in round 0 to 38.2 in round 1, and memory from
// 1,140,000,000 to 1,580,000,000 bytes.
AppUsage makeApp(int i, int round)
{
    AppUsage a;
    a.id = 1000 + i;
    a.startTime = 7;
    a.name = QStringLiteral("App %1").arg(i, 3, 10, QLatin1Char('0'));
    a.cpu = double((i * 7 + round * 3) % 41) + 0.2 * round;
    a.memory = 100'000'000 + uint64_t((i * 37 + round * 11) % 53) * 40'000'000;
    a.runningApp = RunningApplication{};
    return a;
}

// Two snapshots a sample apart: every figure changed, one app gone, one new.
SystemSnapshot makeSnapshot(int apps, int round)
{
    SystemSnapshot s;
    s.date = QDateTime::fromSecsSinceEpoch(1'700'000'000 + round);
    s.cpu = 60 + round % 5;
    s.memoryUsed = 12'000'000'000 + uint64_t(round % 7) * 10'000'000;
    s.memoryTotal = 17'179'869'184;
    s.load = 70;
    s.state = MachineState::loaded;
    // The window of apps slides by one: with 30 apps, round 0 holds 0 to 29 and round 1 holds 1 to
    // 30, so the count stays equal.
    for (int i = (round % 2); i < apps + (round % 2); ++i)
        s.apps.push_back(makeApp(i, round));
    // Takes the first three apps without a check, so a snapshot needs at least three.
    for (int i = 0; i < 3; ++i)
        s.suggestions.push_back(s.apps[size_t(i)]);
    return s;
}

std::vector<SystemMonitor::HistoryPoint> history(int round)
{
    std::vector<SystemMonitor::HistoryPoint> points;
    // The processor curve shifts by one point between rounds, 0 to 39 and then 1 to 40; the memory
    // curve is the same in both.
    for (int i = 0; i < 40; ++i)
        points.push_back({QDateTime(), double((i + round) % 60), uint64_t(9e9 + (i % 9) * 1e8)});
    return points;
}

// The order of the fields matters: settings is built on defaults, so defaults comes first. The
// card and the section are children of the window, which deletes them.
struct LivePage {
    MapDefaults defaults;
    LiveListSettings settings{defaults};
    LiveState state;
    QWidget window;
    ActivityCard* card;
    AppsSection* section;

    LivePage()
    {
        // Sorting by processor use makes rows change places between rounds, since those figures
        // differ for each app.
        settings.setSortKey(LiveListSettings::SortKey::cpu);
        window.resize(1280, 800);
        card = new ActivityCard(&window);
        section = new AppsSection(state, settings, {}, QIcon(), &window);
        card->setGeometry(0, 0, 1280, card->sizeHint().height());
    }

    void show(const SystemSnapshot& snapshot, const std::vector<SystemMonitor::HistoryPoint>& points)
    {
        card->setReadings(snapshot, points);
        section->setSnapshot(snapshot);
        // The height is asked for after the snapshot is set, because it depends on the rows now
        // held. The section starts 16 pixels below the card.
        section->setGeometry(0, card->height() + 16, 1280, section->heightForWidth(1280));
    }
};

void render(QWidget& window, QImage& image)
{
    // The region cuts painting off at 800 pixels, so rows further down a long list are laid out
    // but not painted. DrawChildren alone leaves out the window's own background.
    window.render(&image, QPoint(), QRegion(0, 0, 1280, 800), QWidget::DrawChildren);
}

void BM_LiveCycle(benchmark::State& state)
{
    const int apps = int(state.range(0));
    const SystemSnapshot snapshots[] = {makeSnapshot(apps, 0), makeSnapshot(apps, 1)};
    const std::vector<SystemMonitor::HistoryPoint> points[] = {history(0), history(1)};
    LivePage page;
    // The first fill creates the rows before timing starts, so the loop measures updates alone.
    page.show(snapshots[0], points[0]);
    QImage image(1280, 800, QImage::Format_ARGB32_Premultiplied);
    int round = 0;
    for (auto _ : state) {
        // Raised before use, so the first timed turn shows snapshot 1 over snapshot 0, and each
        // later turn swaps them again.
        ++round;
        page.show(snapshots[round % 2], points[round % 2]);
        render(page.window, image);
    }
}
BENCHMARK(BM_LiveCycle)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);

void BM_LiveRepaint(benchmark::State& state)
{
    LivePage page;
    page.show(makeSnapshot(int(state.range(0)), 0), history(0));
    QImage image(1280, 800, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state)
        render(page.window, image);
}
BENCHMARK(BM_LiveRepaint)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);

void BM_LiveRebuild(benchmark::State& state)
{
    const SystemSnapshot snapshot = makeSnapshot(int(state.range(0)), 0);
    const std::vector<SystemMonitor::HistoryPoint> points = history(0);
    QImage image(1280, 800, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // The page is made and destroyed inside the loop, so its teardown is timed too; the
        // snapshot, history and image are prepared outside.
        LivePage page;
        page.show(snapshot, points);
        render(page.window, image);
    }
}
BENCHMARK(BM_LiveRebuild)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);

// Home with three suggestions: the stage, the meters and the cards updated, then painted.
void BM_HomeCycle(benchmark::State& state)
{
    SystemSnapshot snapshots[] = {makeSnapshot(30, 0), makeSnapshot(30, 1)};
    // Both snapshots get the same meter, so setMeters() receives unchanged values while the stage
    // and the cards receive new ones.
    for (SystemSnapshot& s : snapshots)
        s.meters = {Meter{Meter::Kind::cpu, QStringLiteral("Processeur"), QStringLiteral("62 %"), QStringLiteral("utilisé"),
                          QStringLiteral("Élevé"), Tone::warn, 0.6}};
    QWidget window;
    window.resize(1280, 800);
    auto* stage = new OrbStage(snapshots[0], &window);
    auto* meters = new MetersBar(snapshots[0].meters, &window);
    auto* slowdown = new SlowdownSection({}, &window);
    stage->setGeometry(0, 0, 1280, 222);
    meters->setGeometry(0, 300, 1280, meters->sizeHint().height());
    QImage image(1280, 800, QImage::Format_ARGB32_Premultiplied);
    int round = 0;
    for (auto _ : state) {
        ++round;
        const SystemSnapshot& s = snapshots[round % 2];
        stage->setSnapshot(s);
        meters->setMeters(s.meters);
        slowdown->setSnapshot(s, true);
        // The cards' height follows from the snapshot just set, so it is worked out again on each
        // turn.
        slowdown->setGeometry(0, 400, 1280, slowdown->heightForWidth(1280));
        render(window, image);
    }
}
BENCHMARK(BM_HomeCycle)->Unit(benchmark::kMillisecond);

} // namespace
