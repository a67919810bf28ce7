/*
 * Runs the blocking power call on a pool thread, then passes its result to a continuation on the
 * context's thread.
 */
#include "Actions/BatteryAdvisor.h"

#include "Platform/PowerSource.h"

#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

void BatteryAdvisor::setLowPowerMode(PowerSource& power, bool on, const QObject* context, std::function<void(bool)> done)
{
    QPointer<const QObject> alive(context);
    // `power` is captured by reference and must outlive the call.
    QtConcurrent::run([&power, on] { return power.setLowPowerMode(on); })
        .then(const_cast<QObject*>(context), [alive, done = std::move(done)](bool worked) {
            if (alive)
                done(worked);
        });
}
