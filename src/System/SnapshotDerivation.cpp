/*
 * Scores each sample, rates it and builds the snapshot from the result. process() smooths the
 * processor figure, feeds it with the memory ratio to load(), turns the score into a state with
 * rating(), and only then picks suggestions, whose thresholds depend on the new state. The
 * smoothed figure and the last state pass from one call to the next, so one instance must get its
 * samples in order.
 */
#include "System/SnapshotDerivation.h"

#include "Core/Format.h"
#include "System/MachineFigures.h"

#include <algorithm>
#include <cmath>

namespace {

Meter cpuMeter(double c)
{
    Meter m{Meter::Kind::cpu, QStringLiteral("Processeur"), Format::percent(c), QStringLiteral("utilisé"), {},
            Tone::ok, c / 100};
    if (c < 35)
        m.status = QStringLiteral("Calme");
    else if (c < 60)
        m.status = QStringLiteral("Modéré");
    else
        std::tie(m.status, m.tone) = std::pair(QStringLiteral("Élevé"), Tone::warn);
    return m;
}

Meter memoryMeter(const RawSnapshot& raw, double r)
{
    const auto gib = int64_t(std::round(double(raw.memoryTotal) / 1073741824.0));
    Meter m{Meter::Kind::memory, QStringLiteral("Mémoire"), Format::memory(raw.memoryUsed),
            QStringLiteral("sur ") + QString::number(gib) + Format::nbsp + QStringLiteral("Go"), {}, Tone::ok, r};
    if (r < 0.7)
        m.status = QStringLiteral("Confortable");
    else if (r < 0.85)
        m.status = QStringLiteral("Correcte");
    else
        std::tie(m.status, m.tone) = std::pair(QStringLiteral("Presque pleine"), Tone::warn);
    // Reported pressure overrides the wording chosen from the ratio: half-full memory under a
    // warning still reads "Presque pleine".
    if (raw.pressure == MemoryPressure::warning)
        std::tie(m.status, m.tone) = std::pair(QStringLiteral("Presque pleine"), Tone::warn);
    else if (raw.pressure == MemoryPressure::critical)
        std::tie(m.status, m.tone) = std::pair(QStringLiteral("Saturée"), Tone::warn);
    return m;
}

Meter diskMeter(const RawSnapshot& raw)
{
    const double a = double(raw.diskAvailable);
    // The free share. Without a known total it counts as 1, so the free bytes alone decide the
    // status and the gauge stays at 0.
    const double f = raw.diskTotal > 0 ? a / double(raw.diskTotal) : 1;
    Meter m{Meter::Kind::disk, QStringLiteral("Espace disque"), Format::disk(raw.diskAvailable),
            QStringLiteral("libres"), {}, Tone::ok, raw.diskTotal > 0 ? 1 - f : 0};
    // Either test is enough: 60 GB free of 1000 GB is past both byte limits, yet at 6 percent it
    // still reads "Un peu juste".
    if (a < 10e9 || f < 0.05)
        std::tie(m.status, m.tone) = std::pair(QStringLiteral("Presque plein"), Tone::warn);
    else if (a < 20e9 || f < 0.1)
        std::tie(m.status, m.tone) = std::pair(QStringLiteral("Un peu juste"), Tone::warn);
    else
        m.status = f > 0.5 ? QStringLiteral("Large") : QStringLiteral("Correct");
    return m;
}

Meter heatMeter(ThermalLevel level)
{
    struct Row {
        const char* value;
        const char* status;
        Tone tone;
        double fraction;
    };
    static const Row rows[] = {
        {"Rien d'anormal", "Normale", Tone::ok, 0.3},
        {"Légère chauffe", "Tiède", Tone::ok, 0.55},
        {"L'ordinateur chauffe", "Chaude", Tone::warn, 0.8},
        {"Surchauffe", "Brûlante", Tone::warn, 1.0},
    };
    // The level's number picks the row, so the enum's order and this table must stay in step.
    const Row& row = rows[int(level)];
    return {Meter::Kind::heat, QStringLiteral("Chaleur"), QString::fromUtf8(row.value), QString(),
            QString::fromUtf8(row.status), row.tone, row.fraction};
}

} // namespace

double SnapshotDerivation::load(double cpu, double memRatio, MemoryPressure pressure)
{
    const double r = memRatio;
    // Maps memory use to 0 to 100 in three slopes that meet: up to 0.6 gives 0 to 30, up to 0.85
    // gives 30 to 75, the rest 75 to 100. A ratio of 0.7 gives 0.1 * 4 * 45 + 30 = 48.
    double m = r < 0.6 ? r / 0.6 * 30 : r < 0.85 ? (r - 0.6) * 4 * 45 + 30 : 75 + 25 * std::min(1.0, (r - 0.85) / 0.15);
    if (pressure == MemoryPressure::warning)
        m = std::max(m, 70.0);
    else if (pressure == MemoryPressure::critical)
        m = std::max(m, 90.0);
    // The higher of the two weighs more, so one exhausted resource is not averaged away: processor
    // 20 and memory 48 give 6 + 33.6 = 39.6.
    const double score = 0.3 * std::min(cpu, m) + 0.7 * std::max(cpu, m);
    return score <= 0 ? 0 : score > 100 ? 100 : score;
}

// Entering loaded takes 62 and leaving it takes a drop below 55, so a load wavering in between
// does not flip the state: from fluid, loads of 60, 63, 58 and 54 give fluid, loaded, loaded,
// fluid.
MachineState SnapshotDerivation::rating(MachineState previous, double load)
{
    if (previous == MachineState::loaded)
        return load >= 55 ? MachineState::loaded : MachineState::fluid;
    return load >= 62 ? MachineState::loaded : MachineState::fluid;
}

std::vector<AppUsage> SnapshotDerivation::suggestions(const std::vector<AppUsage>& rows, MachineState state,
                                                      uint64_t memoryTotal)
{
    const double total = memoryTotal == 0 ? 1 : double(memoryTotal);
    std::vector<AppUsage> out;
    for (const AppUsage& row : rows) {
        if (row.kind != AppUsage::Kind::app || row.isMenuBarApp || row.isProtected)
            continue;
        const double share = double(row.memory) / total;
        // A loaded machine lowers both thresholds, but its memory test also asks for 700 MB: 650
        // MB of 8 GB is over 8 percent and still does not qualify by memory alone.
        const bool qualifies = state == MachineState::loaded
            ? row.cpu >= 10 || (share >= 0.08 && row.memory > 699'999'999)
            : row.cpu >= 25 || share >= 0.18;
        if (qualifies)
            out.push_back(row);
    }
    return out;
}

std::vector<Meter> SnapshotDerivation::meters(const RawSnapshot& raw, double cpu, double memRatio)
{
    return {cpuMeter(cpu), memoryMeter(raw, memRatio), diskMeter(raw), heatMeter(raw.thermal)};
}

SystemSnapshot SnapshotDerivation::process(const RawSnapshot& raw, std::vector<AppUsage> rows)
{
    // A sample without a processor reading adds nothing to the smoothing: seeding it with that 0 would
    // keep the figure low for several samples.
    double cpu = 0;
    // The new reading weighs 0.6: after 50, a reading of 100 gives 80. The first reading is taken
    // as it is.
    if (raw.cpu)
        m_smoothedCPU = cpu = m_smoothedCPU ? 0.6 * *raw.cpu + 0.4 * *m_smoothedCPU : *raw.cpu;
    else if (m_smoothedCPU)
        cpu = *m_smoothedCPU;
    const double r = raw.memoryTotal == 0 ? 0 : double(raw.memoryUsed) / double(raw.memoryTotal);
    const double score = load(cpu, r, raw.pressure);
    m_lastState = rating(m_lastState, score);

    SystemSnapshot snapshot;
    snapshot.date = raw.date;
    snapshot.cpu = cpu;
    MachineFigures::copy(raw, snapshot);
    snapshot.thermal = raw.thermal;
    snapshot.cpuSpeedLimit = raw.cpuSpeedLimit;
    snapshot.pressure = raw.pressure;
    snapshot.load = score;
    snapshot.state = m_lastState;
    snapshot.suggestions = suggestions(rows, m_lastState, raw.memoryTotal);
    snapshot.meters = meters(raw, cpu, r);
    // Moved last, because suggestions() above still reads the rows.
    snapshot.apps = std::move(rows);
    return snapshot;
}
