#include "Stores/Poll.h"

#include "Platform/Timers.h"

#include <QPointer>

#include <memory>

namespace {

struct Loop : std::enable_shared_from_this<Loop> {
    Timers* timers = nullptr;
    double interval = 0;
    QPointer<const QObject> context;
    std::function<bool()> check;
    std::unique_ptr<Timers::Pending> wait; // the loop's only owner while it waits

    void turn()
    {
        // Kept alive for this turn: dropping the wait below releases the loop's last owner.
        const std::shared_ptr<Loop> self = shared_from_this();
        if (!context || !check()) {
            wait.reset();
            return;
        }
        wait = timers->after(interval, [self] { self->turn(); });
    }
};

} // namespace

void Poll::start(Timers& timers, double interval, const QObject* context, std::function<bool()> check)
{
    auto loop = std::make_shared<Loop>();
    loop->timers = &timers;
    loop->interval = interval;
    loop->context = context;
    loop->check = std::move(check);
    loop->turn();
}
