// The per-frame audio update the frame pacer runs once per pass, and the stop
// of every legacy sound that sound_stop_all asks for. The sound layers behind
// them (the legacy sound hardware and the audio engine) install their
// operations here; a missing one does nothing. With -noaudio both calls
// return at once. Main thread only.
#pragma once

#include <cstdint>

struct AudioHooks {
    // The legacy sound hardware's per-frame update (volume fades of the wave
    // slots in use); null while that hardware does not exist.
    void (*legacyTick)() = nullptr;
    // The audio engine's per-frame update; it itself does nothing while the
    // game does not use the audio engine.
    void (*audioTick)() = nullptr;
    // Stops the hardware sound of a wave slot (nothing for a slot without
    // one), and the music the legacy layer plays.
    void (*stopWave)(int32_t waveSlot) = nullptr;
    void (*stopMusic)() = nullptr;
};
// Installs the sound layers' operations; returns the ones installed before.
AudioHooks Audio_SetHooks(const AudioHooks& hooks);
const AudioHooks& Audio_Hooks();

// Advances both sound layers, framed by the profiler's sound marker.
void Audio_FrameUpdate();
// Stops the hardware sound of every wave slot, in use or not, in index order,
// then the music (also when there are no wave slots).
void Wave_StopAll();
