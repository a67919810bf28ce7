/*
 * Builds one HealthReadings per call to read(). What is known at once is filled in first; then a
 * deadline, a pool job for the file reads and a request for the disk's verdict are started, all
 * three sharing one Pass. The answers write into that Pass on a later turn, and it completes its
 * future when both are in or when the deadline fires. The static helpers at the end hold no state
 * and can be called without a checker.
 */
#include "System/HealthChecker.h"

#include "Core/LaterTurn.h"
#include "Platform/HealthFacts.h"

#include <QObject>
#include <QPointer>
#include <QPromise>
#include <QStringList>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>
#include <utility>
#include <vector>

namespace {

struct SupportRow {
    int major;
    QStringList models;
};

// Rows are searched from the top and the first match wins. A family split between releases is
// spelled out model by model: "MacBookPro16,3" stands under 15 while 16,1, 16,2 and 16,4 stand
// under 26.
const std::vector<SupportRow>& supportTable()
{
    static const std::vector<SupportRow> table = {
        {26, {"MacBookPro16,1", "MacBookPro16,2", "MacBookPro16,4", "iMac20", "MacPro7"}},
        {15, {"MacBookPro15", "MacBookPro16,3", "MacBookAir9", "Macmini8", "iMac19", "iMacPro1"}},
        {14, {"MacBookAir8"}},
        {13, {"MacBookPro13", "MacBookPro14", "MacBook10", "iMac18"}},
        {12, {"MacBookPro11,4", "MacBookPro11,5", "MacBookPro12", "MacBookAir7", "MacBook9", "iMac16", "iMac17",
              "Macmini7", "MacPro6"}},
        {11, {"MacBookPro11,1", "MacBookPro11,2", "MacBookPro11,3", "MacBookAir6", "MacBook8", "iMac14,4", "iMac15"}},
    };
    return table;
}

// The facts read on the worker.
struct FileFacts {
    std::optional<double> uptime;
    std::optional<uint64_t> swapUsed;
    HealthFacts::HeatSources heat;
    std::optional<BatteryStatus> battery;
    std::optional<QString> batteryCondition;
    std::optional<int> desktopItems;
    std::optional<HealthReadings::BackupInfo> backup;
};

// One pass in flight: completed once, by whichever comes last of the two answers and the deadline.
struct Pass {
    QPromise<HealthReadings> promise;
    HealthReadings readings;
    bool filesIn = false;
    bool diskIn = false;
    bool done = false;
    std::unique_ptr<Timers::Pending> deadline;

    void finish()
    {
        if (done)
            return;
        // Set before the promise is fulfilled, so a continuation that runs inside finish() already
        // finds the pass closed.
        done = true;
        promise.addResult(readings);
        promise.finish();
    }
    void finishWhenAllIn()
    {
        if (filesIn && diskIn) {
            finish();
            // Dropped here and not in finish(), which may itself be running inside this timer's
            // callback.
            deadline.reset();
        }
    }
};

} // namespace

// A null pool means Qt's global one. The facts and timers are held by reference and must outlive
// the checker.
HealthChecker::HealthChecker(HealthFacts& facts, Machine machine, Probes probes, Timers& timers, QThreadPool* pool)
    : m_facts(facts)
    , m_machine(std::move(machine))
    , m_probes(std::move(probes))
    , m_timers(timers)
    , m_pool(pool ? pool : QThreadPool::globalInstance())
{
}

QFuture<HealthReadings> HealthChecker::read(QObject* context)
{
    auto pass = std::make_shared<Pass>();
    pass->promise.start();
    QFuture<HealthReadings> result = pass->promise.future();

    HealthReadings& r = pass->readings;
    r.model = m_machine.model.isEmpty() ? QStringLiteral("Ordinateur") : m_machine.model;
    r.isMakersOwnChip = m_machine.isMakersOwnChip;
    r.isLaptop = m_machine.isLaptop;
    r.knownRelease = m_machine.knownRelease;
    r.systemName = m_machine.systemName;
    if (m_probes.reduceMotion)
        r.reduceMotion = m_probes.reduceMotion();
    if (m_probes.reduceTransparency)
        r.reduceTransparency = m_probes.reduceTransparency();

    // The pass owns the timer, so a strong pointer in the callback could make the pass keep itself
    // alive.
    const std::weak_ptr<Pass> weak = pass;
    pass->deadline = m_timers.after(deadline, [weak] {
        if (const auto p = weak.lock())
            p->finish();
    });

    // The job takes the address of the facts and a copy of the probes, not `this`: it does not
    // depend on the checker, but the facts must live until it ends.
    HealthFacts* facts = &m_facts;
    const Probes probes = m_probes;
    const auto files = QtConcurrent::run(m_pool, [facts, probes] {
        FileFacts f;
        f.uptime = facts->uptime();
        f.swapUsed = facts->swapUsed();
        f.heat = facts->heatSources();
        if (probes.battery)
            f.battery = probes.battery();
        if (probes.batteryReport)
            f.batteryCondition = batteryCondition(probes.batteryReport());
        // Tested left to right: access is probed only when there is a desktop reader, and the
        // desktop is read only once access is granted.
        if (probes.desktopItems && probes.fullDiskAccess && probes.fullDiskAccess())
            f.desktopItems = probes.desktopItems();
        if (probes.backup)
            f.backup = probes.backup();
        return f;
    });
    takeOnLaterTurn(files, context, [pass](const FileFacts& f) {
        if (pass->done)
            return;
        HealthReadings& r = pass->readings;
        // Unknown uptime and swap become 0 here, while the optional facts below stay empty and can
        // still be told from a real value.
        r.uptime = f.uptime.value_or(0);
        r.swapUsed = f.swapUsed.value_or(0);
        r.heatReadable = f.heat.heat;
        r.throttlingReadable = f.heat.throttling;
        r.battery = f.battery;
        r.batteryCondition = f.batteryCondition;
        r.desktopItems = f.desktopItems;
        r.backup = f.backup;
        pass->filesIn = true;
        pass->finishWhenAllIn();
    });

    takeOnLaterTurn(m_facts.smartStatus(), context, [pass](const std::optional<QString>& status) {
        if (pass->done)
            return;
        pass->readings.smartStatus = status;
        // Set even when the status is empty: no verdict is still an answer, and the pass need not
        // wait for the deadline.
        pass->diskIn = true;
        pass->finishWhenAllIn();
    });

    return result;
}

std::optional<int> HealthChecker::lastSupportedMajor(const QString& model, bool isMakersOwnChip)
{
    if (isMakersOwnChip)
        return std::nullopt;
    for (const SupportRow& row : supportTable()) {
        for (const QString& entry : row.models) {
            // The added comma stops a family from matching a longer number: "MacBook8" accepts
            // "MacBook8,1" but not "MacBook80,1". An entry that already has a comma must be equal
            // to the model.
            if (entry == model || (!entry.contains(QLatin1Char(',')) && model.startsWith(entry + QLatin1Char(','))))
                return row.major;
        }
    }
    return std::nullopt;
}

std::optional<QString> HealthChecker::batteryCondition(const std::optional<BatteryHealthReport>& report)
{
    // A missing report and every other condition give none, so a value being present is itself the
    // sign that service is advised.
    if (report && report->condition == BatteryCondition::serviceRecommended)
        return report->raw;
    return std::nullopt;
}
