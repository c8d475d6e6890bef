// A probe the frame's and shut-down's service hooks (network, Steam, remote
// debugger) report their calls to, so tests can see where and how often they
// run. None is set in a game: each hook then pays one test of a pointer.
#pragma once

#include <utility>

using ServiceHookProbe = void (*)(const char* hookName);
inline ServiceHookProbe g_ServiceHookProbe = nullptr;

// Sets the probe (null: none); returns the previous one.
inline ServiceHookProbe ServiceHooks_SetProbe(ServiceHookProbe probe) {
    return std::exchange(g_ServiceHookProbe, probe);
}
inline void ServiceHooks_Report(const char* hookName) {
    if (g_ServiceHookProbe) g_ServiceHookProbe(hookName);
}
