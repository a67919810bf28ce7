/*
 * Asks glibc to return unused heap memory to the kernel.
 */
#include "Platform/FreedMemory.h"

#include <malloc.h>

void FreedMemory::giveBack()
{
    (void)malloc_trim(0);
}
