#pragma once

#include "Platform/OperatingSystemVersion.h"
#include "Platform/Timers.h"
#include "System/BatteryStatus.h"
#include "System/HealthReadings.h"
#include "System/BatteryHealthReport.h"

#include <QFuture>
#include <QString>

#include <functional>
#include <optional>

class HealthFacts;
class QObject;
class QThreadPool;

// Gathers the facts of one health pass: the file reads on the given pool, the disk's verdict asked
// from the main thread, both joined back on the main thread. What has not answered `deadline`
// seconds after the start counts as absent and the pass completes; later answers are dropped.
class HealthChecker {
public:
    static constexpr double deadline = 10;

    // What the machine says about itself, read once at launch.
    struct Machine {
        QString model = QStringLiteral("Ordinateur");
        bool isMakersOwnChip = false;
        bool isLaptop = false;
        std::optional<OperatingSystemVersion> knownRelease;
        QString systemName;
    };

    // Readers handed in by whoever builds the checker. Those marked "worker" may block and run on
    // the pool; the others answer at once on the main thread. An empty reader reads as absent.
    struct Probes {
        std::function<std::optional<BatteryStatus>()> battery;             // worker
        std::function<std::optional<BatteryHealthReport>()> batteryReport; // worker
        std::function<bool()> fullDiskAccess;                              // worker: it opens files
        std::function<std::optional<int>()> desktopItems;                  // worker, only with Full Disk Access
        std::function<std::optional<HealthReadings::BackupInfo>()> backup; // worker
        std::function<std::optional<bool>()> reduceMotion;
        std::function<std::optional<bool>()> reduceTransparency;
    };

    HealthChecker(HealthFacts& facts, Machine machine, Probes probes, Timers& timers, QThreadPool* pool);

    // Finishes on the main thread while `context` lives; never fails. The desktop is listed only
    // with Full Disk Access, probed on the worker.
    [[nodiscard]] QFuture<HealthReadings> read(QObject* context);

    // The last macOS major an older Intel model can run; none on Apple silicon or for a model the
    // table does not list. An entry with a comma is one model; one without names a whole family.
    [[nodiscard]] static std::optional<int> lastSupportedMajor(const QString& model, bool isMakersOwnChip);

    // The condition text when the system's report says the battery needs servicing.
    [[nodiscard]] static std::optional<QString> batteryCondition(const std::optional<BatteryHealthReport>& report);

private:
    HealthFacts& m_facts;
    Machine m_machine;
    Probes m_probes;
    Timers& m_timers;
    QThreadPool* m_pool;
};
