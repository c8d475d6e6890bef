// Allocation-failure report and the handlers that lead to it.
#include "engine/code/OutOfMemory.h"

#include <cstdio>
#include <cstdlib>
#include <new>
#include <utility>

#include "engine/code/RunState.h"
#include "engine/platform/MemoryManager.h"

namespace {

void DefaultBox(const char* text, const char* caption) {
    // No window layer yet: the box text goes to standard error so it is not lost.
    std::fprintf(stderr, "%s: %s\n", caption, text);
}

void DefaultExit(int code) { std::_Exit(code); }

OutOfMemoryBoxHook g_box = DefaultBox;
OutOfMemoryExitHook g_exit = DefaultExit;

void MemoryManagerFailed(const char* /*text*/, int /*fatal*/) { OutOfMemory_Report(MemoryManager::LastFailedSize()); }

void PlainAllocatorFailed() { OutOfMemory_Report(0); }

}  // namespace

OutOfMemoryBoxHook OutOfMemory_SetBoxHook(OutOfMemoryBoxHook hook) {
    return std::exchange(g_box, hook ? hook : DefaultBox);
}

OutOfMemoryExitHook OutOfMemory_SetExitHook(OutOfMemoryExitHook hook) {
    return std::exchange(g_exit, hook ? hook : DefaultExit);
}

void OutOfMemory_Report(size_t size) {
    if (!g_Headless) g_box("Out of Memory!", "Fatal Memory Error");
    std::printf("Out of Memory allocating %zu bytes\n", size);
    std::fflush(stdout);
    g_exit(-1);
}

void Runtime_InstallNewHandler() {
    std::set_new_handler(PlainAllocatorFailed);
    MemoryManager::SetOutOfMemoryHandler(MemoryManagerFailed);
    MemoryManager::Init();
}
