// The pause event: os_is_paused is true for the one frame after the window
// loses the activation.
#include "engine/system/PauseEvent.h"

#include <utility>

#include "engine/platform/Fatal.h"
#include "engine/system/AchievementCache.h"
#include "engine/system/OSQueries.h"

namespace {
bool g_registered = false;
bool g_pausedThisFrame = false;
PauseEventFrameHook g_frameHook = nullptr;
}  // namespace

void PauseEvent_Register() { g_registered = true; }

void PauseEvent_Tick() {
    if (g_frameHook) {
        g_frameHook();
    } else {
        OS_FrameTick();
        AchievementCache_Step();
    }
    // Tested after the frame work above, so a registration made while that work runs takes effect
    // in this same call. Registering again during the paused frame takes this branch instead of
    // the one that ends the pause, so the flag stays true for one more frame.
    if (g_registered) {
        DebugConsole_Output("Pause event has been registered for this frame\n");
        g_pausedThisFrame = true;
        g_registered = false;
    } else if (g_pausedThisFrame) {
        DebugConsole_Output("Pause event has been unregistered\n");
        g_pausedThisFrame = false;
    }
}

bool PauseEvent_IsPaused() { return g_pausedThisFrame; }

PauseEventFrameHook PauseEvent_SetFrameHook(PauseEventFrameHook hook) {
    return std::exchange(g_frameHook, hook);
}

// The frame hook is left installed; only the two flags go back.
void PauseEvent_Reset() {
    g_registered = false;
    g_pausedThisFrame = false;
}
