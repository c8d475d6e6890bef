// Positional audio of the audio engine: the one listener, the emitters that
// voices may play on, and the falloff (distance) model. Main thread only.
#pragma once

#include <cstdint>

#include "engine/sound/SoundAsset.h"

// ---------------------------------------------------------------------------
// The listener record (made by Audio_Init).

// Zeroes the record, then look-at (0,0,-1), up (0,0,1), gain 1.
void AudioListener_Init(AudioListener* listener);
float AudioListener_GetGain(const AudioListener* listener);
void AudioListener_SetGain(AudioListener* listener, float gain);
// Pushes position, velocity and orientation to the library when a context is current.
void AudioListener_Apply(const AudioListener* listener);
// The engine's listener; null before Audio_Init made it.
AudioListener* Audio_GetListener();
// Makes the listener when there is none (Audio_Init), frees it (Audio_Quit).
AudioListener* Audio_MakeListener();
void Audio_FreeListener();

// ---------------------------------------------------------------------------
// Emitters.

void CAudioEmitter_Reset(CAudioEmitter* emitter);
void CAudioEmitter_Destroy(CAudioEmitter* emitter);
void CAudioEmitter_AddVoice(CAudioEmitter* emitter, CSoundVoice* voice);
int32_t CAudioEmitter_RemoveVoice(CAudioEmitter* emitter, CSoundVoice* voice);

// The emitter pass of the audio tick: frees dead voices from the lists and
// moves live ones to their emitter's position and velocity.
void Audio_EmitterPass();
// Empties every emitter's voice list (Audio_Quit).
void Audio_ClearEmitterVoices();
// Frees every emitter record and the table.
void Audio_FreeEmitters();
int32_t Audio_EmitterSlotCount();

// ---------------------------------------------------------------------------
// Falloff model: index 0..6, 0 (no attenuation) until a script sets one.

void Audio_SetFalloffModel(int32_t index);
// The library model value of the stored index; -1 for an unknown index.
int32_t Audio_GetFalloffModel();
