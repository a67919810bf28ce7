#include "Platform/FreedMemory.h"

#include <malloc.h>

void FreedMemory::giveBack()
{
    (void)malloc_trim(0);
}

void FreedMemory::setUp()
{
    // Pictures (shadows, layers, page snapshots) come and go in blocks of hundreds of kilobytes. With
    // the threshold fixed, each lives in a mapping of its own that goes back to the system once freed;
    // left to itself, the heap raises the threshold after the first ones freed and keeps their pages.
    (void)mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    // The workers' short bursts share two heaps instead of one each, which would keep their pages.
    (void)mallopt(M_ARENA_MAX, 2);
}
