#pragma once

#include <QObject>

#include <functional>

class Timers;

// A check repeated on the main thread: `check` runs at once, then every `interval` seconds for as
// long as it answers true and `context` lives. Nobody holds the loop; it ends by itself.
namespace Poll {

void start(Timers& timers, double interval, const QObject* context, std::function<bool()> check);

} // namespace Poll
