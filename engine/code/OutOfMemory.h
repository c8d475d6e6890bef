// The allocation-failure path: a failed allocation, from the memory manager or
// from the plain allocator, ends the process with the engine's own report.
#pragma once

#include <cstddef>

// Shows "Out of Memory!" (unless headless), prints "Out of Memory allocating
// %zu bytes" on standard output and exits with code -1. A size of 0 means the
// size was not known (the plain allocator does not tell it).
void OutOfMemory_Report(size_t size);

// Makes OutOfMemory_Report the handler of failed allocations, also for the
// plain allocator, and initialises the memory manager. Runs during start-up.
void Runtime_InstallNewHandler();

// Where the report shows its message box and how it leaves the process; tests
// replace both. The box receives the text and the caption.
using OutOfMemoryBoxHook = void (*)(const char* text, const char* caption);
using OutOfMemoryExitHook = void (*)(int code);
OutOfMemoryBoxHook OutOfMemory_SetBoxHook(OutOfMemoryBoxHook hook);
OutOfMemoryExitHook OutOfMemory_SetExitHook(OutOfMemoryExitHook hook);
