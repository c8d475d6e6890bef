// The frame's audio update and the stop of every legacy sound.
#include "engine/runner/AudioFrame.h"

#include <utility>

#include "engine/runner/Profiler.h"
#include "engine/runstate/RunnerSettings.h"
#include "engine/sound/LegacySoundTable.h"

namespace {

AudioHooks g_hooks;

}  // namespace

AudioHooks Audio_SetHooks(const AudioHooks& hooks) {
    return std::exchange(g_hooks, hooks);
}

const AudioHooks& Audio_Hooks() { return g_hooks; }

void Audio_FrameUpdate() {
    if (Runner_Settings().noAudio) return;
    Profiler_PushIfActive(kProfilerGroupSection, kProfSoundTick);
    if (g_hooks.legacyTick) g_hooks.legacyTick();
    if (g_hooks.audioTick) g_hooks.audioTick();
    Profiler_PopIfActive();
}

void Wave_StopAll() {
    if (Runner_Settings().noAudio) return;
    if (g_hooks.stopWave) {
        // The count is read each time round: a stop must not reach past the table.
        for (int32_t slot = 0; slot < Wave_Count(); ++slot) g_hooks.stopWave(slot);
    }
    if (g_hooks.stopMusic) g_hooks.stopMusic();
}
