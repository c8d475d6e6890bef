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
// The number of slots of the emitter table (grown 8 at a time).
int32_t Audio_EmitterTableSize();

// ---------------------------------------------------------------------------
// Script-facing emitter operations. Off: audio disabled or the new-audio flag
// clear. An id whose slot is empty counts as out of range.

int32_t Audio_CreateEmitter();                 // -1 when off
void Audio_FreeEmitter(int32_t emitter);
bool Audio_EmitterExists(int32_t emitter);     // false when disabled
void Audio_SetEmitterPosition(int32_t emitter, float x, float y, float z);
void Audio_SetEmitterVelocity(int32_t emitter, float vx, float vy, float vz);
void Audio_SetEmitterGain(int32_t emitter, float gain);     // negative gains ignored
void Audio_SetEmitterPitch(int32_t emitter, float pitch);   // negative pitches ignored
void Audio_SetEmitterFalloff(int32_t emitter, float reference, float maximum, float factor);
float Audio_GetEmitterGain(int32_t emitter);   // 0 when not valid or off
float Audio_GetEmitterPitch(int32_t emitter);  // 1 when not valid or off
float Audio_GetEmitterX(int32_t emitter);      // the six below: 0 when not valid or off
float Audio_GetEmitterY(int32_t emitter);
float Audio_GetEmitterZ(int32_t emitter);
float Audio_GetEmitterVX(int32_t emitter);
float Audio_GetEmitterVY(int32_t emitter);
float Audio_GetEmitterVZ(int32_t emitter);
uint32_t Audio_GetEmitterListenerMask(int32_t emitter);     // 1 when not valid or off
void Audio_SetEmitterListenerMask(int32_t emitter, uint32_t mask);
// The emitter record of an id (active or not), or null.
CAudioEmitter* Audio_GetEmitter(int32_t emitter);
// -1 off, bad or inactive emitter, no voice; 0 when the sound does not exist
// or its group is not loaded; else the new voice id.
int32_t Audio_PlaySoundOn(int32_t emitter, int32_t soundId, int32_t loops, double priority);

// ---------------------------------------------------------------------------
// Script-facing listener operations: only listener 0 ("default", mask 1) exists.

void Audio_SetListenerPosition(int32_t listener, float x, float y, float z);
void Audio_SetListenerVelocity(int32_t listener, float vx, float vy, float vz);
void Audio_SetListenerOrientation(int32_t listener, float lookAtX, float lookAtY, float lookAtZ, float upX,
                                  float upY, float upZ);
void Audio_SetMasterGain(int32_t listener, float gain);     // negative becomes 0
float Audio_GetMasterGain(int32_t listener);                // 0 for any other listener
int32_t Audio_ListenerCount();                              // 1
// The record of a listener index (for the listener data and info maps), or
// null when the index is not 0 or there is no listener record.
const AudioListener* Audio_GetListenerRecord(int32_t listener);

// Listener masks of voices (voice ids only).
uint32_t Audio_GetVoiceListenerMask(int32_t voiceId);       // 1 for anything else and when off
void Audio_SetVoiceListenerMask(int32_t voiceId, uint32_t mask);
