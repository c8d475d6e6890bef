// The runner's calls for the modules below it, and their defaults.
#include "engine/runstate/RunnerCalls.h"

#include <utility>

namespace {

RunnerCalls g_defaults;
RunnerCalls* g_calls = &g_defaults;

}  // namespace

RunnerCalls& Runner_Calls() { return *g_calls; }

RunnerCalls* Runner_SetCalls(RunnerCalls* calls) {
    return std::exchange(g_calls, calls ? calls : &g_defaults);
}
