#include "Design/CacheRound.h"

#include "Design/ShadowCache.h"
#include "Design/StillLayer.h"

namespace {

quint64& round()
{
    static quint64 number = 1;
    return number;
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

void dropUnused()
{
    ShadowCache::dropUsedBefore(round());
    StillLayer::dropUsedBefore(round());
}

} // namespace CacheRound
