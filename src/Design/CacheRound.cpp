/*
 * Holds the round counter and the registered callbacks in function-local statics, made at first
 * use, so a keeper can register even during static initialisation. Nothing unregisters them.
 */
#include "Design/CacheRound.h"

#include <vector>

namespace {

quint64& round()
{
    static quint64 number = 1;
    return number;
}

std::vector<void (*)(quint64)>& keepers()
{
    static std::vector<void (*)(quint64)> dropping;
    return dropping;
}

} // namespace

namespace CacheRound {

quint64 current()
{
    return round();
}

void begin()
{
    ++round();
}

void keep(void (*dropUsedBefore)(quint64 round))
{
    keepers().push_back(dropUsedBefore);
}

void dropUnused()
{
    for (const auto drop : keepers())
        drop(round());
}

} // namespace CacheRound
