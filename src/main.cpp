#include "Platform/SystemPlatform.h"
#include "Platform/TerminationSignals.h"
#include "System/PowerInfo.h"
#include "System/SystemSampler.h"

#include <QApplication>
#include <QFuture>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

namespace {

constexpr int sampleIntervalMs = 2000;

// Samples the machine on a worker every couple of seconds, one sample at a time: a tick that comes
// while a sample is being read is dropped.
class SamplingLoop final : public QObject {
public:
    SamplingLoop(SystemSampler& sampler, QThreadPool& pool)
        : m_sampler(sampler)
        , m_pool(pool)
    {
        m_timer.setInterval(sampleIntervalMs);
        connect(&m_timer, &QTimer::timeout, this, &SamplingLoop::sampleNow);
    }

    ~SamplingLoop() override { stop(); }

    void start()
    {
        sampleNow();
        m_timer.start();
    }

    // Waits for the sample being read, if any, so the sampler may go; the event loop need not run.
    void stop()
    {
        m_timer.stop();
        m_reading.waitForFinished();
    }

private:
    void sampleNow()
    {
        if (m_busy)
            return;
        m_busy = true;
        m_reading = QtConcurrent::run(&m_pool, [&sampler = m_sampler] { return sampler.sample(); });
        m_reading.then(this, [this](const RawSnapshot&) { m_busy = false; });
    }

    SystemSampler& m_sampler;
    QThreadPool& m_pool;
    QTimer m_timer;
    QFuture<RawSnapshot> m_reading;
    bool m_busy = false;
};

} // namespace

int main(int argc, char** argv)
{
    SystemPlatform::chooseWindowSystem();
    QApplication app(argc, argv);
    // No organisation: the app's data folder is named after the app alone.
    QCoreApplication::setApplicationName(QStringLiteral("Sorvel"));

    const SystemPlatform platform;
    QObject::connect(&platform.terminationSignals(), &TerminationSignals::terminationRequested, &app,
                     &QCoreApplication::quit);

    // Ends before the platform: its destruction waits for every job, the battery report's included,
    // while the objects they use still exist.
    QThreadPool workers;
    workers.setThreadPriority(QThread::LowPriority);
    PowerInfo power(platform.powerSource(), platform.clock(), &workers);
    SystemSampler sampler(platform.clock(), platform.hostLoad(), platform.processTable(), power);

    SamplingLoop loop(sampler, workers);
    loop.start();
    const int status = app.exec();
    loop.stop();
    return status;
}
