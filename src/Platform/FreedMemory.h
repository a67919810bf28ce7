#pragma once

// What the program freed and the system can have back. The heap of a process that runs for days keeps
// the pages it freed for its own later use unless told to let them go.
namespace FreedMemory {

// Sets the program's heaps up to give back what is freed: called first thing, before any thread starts.
void setUp();

// Hands the free pages of the program's heaps back to the system; a moment's work, done after a large
// release (a page let go) rather than on every free.
void giveBack();

} // namespace FreedMemory
