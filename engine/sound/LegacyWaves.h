// The wave slot table of the legacy sound layer and its playback back-ends:
// each slot holds the kind it was taken for and, unless it is a music or
// multimedia slot, the sound hardware's record of the sound loaded into it.
// The back-ends behind sound_play, sound_isplaying, sound_stop and the volume
// built-ins; all return at once when audio is disabled. Main thread only.
#pragma once

#include <cstdint>

#include "engine/sound/SoundHardware.h"

class ByteStream;

// Takes the first free slot (the table grows by one slot when every slot is
// in use), marks it in use without a record, with the kind (3 kept as 1);
// its index, -1 when memory ran out.
int32_t Wave_NewSlot(int32_t kind);
// Takes a slot and, unless its stored kind is 1 or 3, loads the block (a
// uint32 byte length, then a WAVE image that must outlive the slot) into the
// hardware. A null block loads nothing. The slot, -1 when none.
int32_t Wave_LoadFromMemory(const void* block, int32_t kind);
// Takes a slot and, unless its stored kind is 3, loads the first `length`
// bytes of the stream's buffer (which must outlive the slot). The slot, -1 when none.
int32_t Wave_LoadFromStream(ByteStream* stream, int64_t length, int32_t kind);
// Deletes the slot's record (its sources and buffer) and gives the slot back.
void Wave_FreeSlot(int32_t slot);
int32_t Wave_Count();
bool Wave_InUse(int32_t slot);
int32_t Wave_GetKind(int32_t slot);   // -1 outside the table
SoundHardwareRecord* Wave_GetRecord(int32_t slot);  // null for none
int64_t Wave_LoadedSize(int32_t slot);  // bytes of the loaded sound's buffer, -1 when none
// Deletes every slot's record while the library is still open (its shut-down).
void Wave_ReleaseRecords();
// Frees every slot and the array; count 0.
void Wave_Clear();

// Back-ends. `fileName` is the legacy sound's file name (without folder).
// Names ending in .mp3 (or .mid / .midi, played as .mp3) are music.
void Wave_Play(const char* fileName, int32_t slot, bool loop);
bool Wave_IsPlaying(const char* fileName, int32_t slot);
void Sound_Stop(const char* fileName, int32_t slot);
// Slots of kind 1 fade the music.
void Sound_SetVolume(int32_t slot, float value, int32_t milliseconds);
void Sound_SetGlobalVolume(float value);
// Stops one slot's sound (none for a slot without a record), and the music.
void Wave_StopSlot(int32_t slot);
void Wave_StopMusic();
