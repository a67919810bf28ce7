#pragma once

#include <QtGlobal>

// The pictures the program keeps for all its windows (soft shadows, still layers) are kept for the
// page on show, not for every page shown since the start: a round begins once a page is in place,
// and what no paint asked for since then can go. A picture let go is made again when next painted,
// the same to the pixel. Main thread only.
namespace CacheRound {

// The round now: each kept picture notes the last round a paint asked for it in.
[[nodiscard]] quint64 current();
// What is painted from now on is in use; what was painted only before is not.
void begin();
// Registers a keeper of pictures, once, when it first keeps one: `dropUsedBefore` lets go what no
// paint asked for since `round` began.
void keep(void (*dropUsedBefore)(quint64 round));
// Lets go every kept picture no paint asked for since the round began.
void dropUnused();

} // namespace CacheRound
