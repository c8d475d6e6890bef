// The audio engine: the sound asset table read from the game data file, the
// buffer sounds, play queues and file streams that share its id space, the
// voices that play them on the audio library's sources, and the per-frame tick.
//
// Off means: audio disabled (-noaudio) or the new-audio flag clear; every
// operation then returns at once with the value its comment gives.
// Main thread only, apart from Audio_PrepareSound (the group loader thread).
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/sound/SoundAsset.h"

// Id ranges: 0..n-1 assets, 100000+ buffer sounds, 200000+ play queues,
// 300000+ file streams, voice ids from kAudioVoiceBase + 1 upward.
inline constexpr int32_t kAudioBufferSoundBase = 100000;
inline constexpr int32_t kAudioQueueBase = 200000;
inline constexpr int32_t kAudioStreamBase = 300000;
inline constexpr int32_t kAudioVoiceBase = 400000;

// ---------------------------------------------------------------------------
// Switches. The runner sets them: disabled from -noaudio, the new-audio flag
// from the data file's options (Audio_Init clears it when disabled).
void Audio_SetDisabled(bool disabled);
bool Audio_IsDisabled();
void Audio_SetNewAudio(bool on);
bool Audio_NewAudio();
// Off: disabled or the new-audio flag clear.
bool Audio_IsOff();
// While set, the streaming workers skip their work.
void Audio_SetSuspended(bool suspended);
bool Audio_IsSuspended();

// ---------------------------------------------------------------------------
// Loading and lifetime.

// Reads SOND (count, then offsets from the file start). `fileBase` is the
// start of the data file and `fileSize` its length: offsets and texts past
// the file fail the load (false). Prints "Audio_Load()\n".
bool Audio_Load(const uint8_t* chunk, uint32_t chunkSize, const uint8_t* fileBase, size_t fileSize);
// Binds the sounds of one group to the entries of an AUDO-style list (count,
// then offsets from `fileBase`). False when the list or an entry lies past
// the file. Prints "Audio_WAVs()\n".
bool Audio_WAVs(const uint8_t* list, uint32_t listSize, const uint8_t* fileBase, size_t fileSize, int32_t groupId);
// Builds the group sound lists and readies every sound of group 0.
void Audio_PrepareSounds();
void Audio_PrepareSound(CSoundAsset* sound, int32_t groupId);
// Readies every sound of a group, counting progress (the group loader thread).
void Audio_PrepareGroup(int32_t groupId);
// Start-up from the sound hardware: sources, listener, distance model.
void Audio_Init(void* legacyHardware);
void Audio_CreateSources(int32_t count);
// The most sources audio_channel_num makes: every one is walked by the mixer
// and each streaming worker readies a channel per source it serves.
inline constexpr int32_t kAudioMaxChannels = 1024;
// audio_channel_num: at least 2, plus its remainder modulo 4, at most
// kAudioMaxChannels (a count above it prints a line and takes the limit).
void Audio_SetChannelCount(int32_t count);
// Shut-down: voices, streaming channels, groups, sources and every table.
void Audio_Quit();
// Once per frame.
void Audio_Tick();
// Takes the pending library error and prints it with the context; returns it.
int32_t Audio_CheckError(const char* context);

// ---------------------------------------------------------------------------
// The sound table.

CSoundAsset* Audio_GetSound(int32_t id);
bool Audio_IsValidSoundId(int32_t id);
int32_t Audio_FindSoundByName(const char* name);
const char* Audio_GetName(int32_t id);
// The asset table: its size and an asset's name ("" for an empty slot).
int32_t Audio_SoundCount();
const char* Audio_SoundName(int32_t index);
CSoundAsset* Audio_GetAsset(int32_t index);
// Frees a sound's library buffer when the library still knows it.
void Audio_ReleaseSoundData(CSoundAsset* sound);

// ---------------------------------------------------------------------------
// Playing and control. A voice id acts on that voice; a sound id on every
// voice of that sound.

// Plays return the new voice id; -1 off or with no voice free; 0 for a
// missing sound. A sound whose group is not loaded gives -1 (play) or 0 (at).
int32_t Audio_PlaySound(int32_t soundId, double priority, int32_t loops);
int32_t Audio_PlaySoundAt(int32_t soundId, double x, double y, double z, double falloffReference,
                          double falloffMaximum, double falloffFactor, int32_t loops, double priority);
// Told of every play that gets a voice (sound, priority, looping), before it
// starts; for test records. Null (the default): none. Returns the old one.
using AudioPlayObserver = void (*)(int32_t soundId, double priority, bool loop);
AudioPlayObserver Audio_SetPlayObserver(AudioPlayObserver observer);
// Off: the setters below do nothing; the queries give gain 0, pitch 1, track
// position 0, length -1, playing / paused false, type -1; streams -1.
void Audio_StopSound(int32_t id);
void Audio_StopAll(bool immediate);
void Audio_PauseSound(int32_t id);
void Audio_PauseAll();
void Audio_ResumeSound(int32_t id);
void Audio_ResumeAll();
void Audio_SetSoundGain(int32_t id, float gain, int32_t milliseconds);
void Audio_SetPitch(int32_t id, float pitch);
void Audio_SetTrackPos(int32_t id, float seconds);
float Audio_GetGain(int32_t id);
float Audio_GetPitch(int32_t id);
double Audio_GetTrackPos(int32_t id);
double Audio_SoundLength(int32_t id);
bool Audio_IsPlaying(int32_t id);
bool Audio_IsPaused(int32_t id);
int32_t Audio_GetType(int32_t id);
int32_t Audio_CreateStream(const char* fileName);
int32_t Audio_DestroyStream(int32_t streamId);

// ---------------------------------------------------------------------------
// Voices, for the emitters, groups and streaming channels.

CSoundVoice* Audio_AllocVoice(CSoundAsset* sound, int32_t soundId, double priority);
bool Audio_StartVoice(CSoundAsset* sound, CSoundVoice* voice);
void Audio_StopVoice(CSoundVoice* voice, bool immediate);
void Audio_ReleaseVoice(CSoundVoice* voice);
// The voice of a voice id (in use, not counting down), or null.
CSoundVoice* Audio_FindVoice(int32_t voiceId);
CSoundVoice* Audio_FindVoiceOfSound(int32_t soundId);
bool Audio_VoiceIsPlaying(const CSoundVoice* voice);
// True when no voice in use plays a sound of the group.
bool Audio_GroupHasNoVoices(int32_t groupId);
// Hands out the next voice id (then counts on).
int32_t Audio_NextVoiceId();
int32_t Audio_VoiceCount();
CSoundVoice* Audio_GetVoice(int32_t index);
int32_t Audio_SourceCount();
int32_t Audio_GetSource(int32_t index);   // library source name, 0 outside the table

// ---------------------------------------------------------------------------
// Module settings.

uint32_t Audio_DefaultListenerMask();
void Audio_SetDefaultListenerMask(uint32_t mask);
float Audio_DefaultMaxDistance();
int64_t Audio_TickTime();        // the current tick's Timing_Time
int64_t Audio_FirstTickTime();   // 0 before the first tick

// ---------------------------------------------------------------------------
// File streams, for the streaming channels' tick: the stream table.
int32_t Audio_StreamSlotCount();
CSoundAsset* Audio_GetStreamSlot(int32_t slot);   // destroyed ones too; null for an empty slot
// Frees the record and empties the slot.
void Audio_FreeStreamSlot(int32_t slot);
