// The legacy sound layer: the table of legacy sounds (sound index to
// CLegacySound and name) and the wave table of the sound hardware behind it.
// The sound assets of the newer audio engine are its own (AudioMain.h).
//
// No sound device is driven on this platform: "loading into the sound
// hardware" keeps a copy of the sound's bytes in its wave slot, so that a
// discard really lets the bytes go and a restore really reads them again.
#pragma once

#include <cstdint>

#include "engine/platform/MemoryManager.h"

class ByteStream;

// ---------------------------------------------------------------------------
// Wave table of the sound hardware

// Takes the first free wave slot (the table grows by one slot when every slot
// is in use), marks it in use with no loaded sound and the kind (3 is kept
// as 1); returns its index, -1 when memory ran out.
int32_t Wave_NewSlot(int32_t kind);
// Takes a slot and, unless its stored kind is 3, loads the stream's bytes
// (from its position to its end) into it. The slot index, -1 when none.
int32_t Wave_LoadFromStream(ByteStream* stream, int32_t kind);
// Takes a slot and, unless its stored kind is 1 or 3, loads the block (an
// int32 byte length, then the bytes) into it. The slot index, -1 when none.
int32_t Wave_LoadFromMemory(const void* block, int32_t kind);
// Frees the slot's loaded sound and gives the slot back.
void Wave_FreeSlot(int32_t slot);
int32_t Wave_Count();
bool Wave_InUse(int32_t slot);
int32_t Wave_GetKind(int32_t slot);   // -1 outside the table
int64_t Wave_LoadedSize(int32_t slot);  // bytes of the loaded sound, -1 when none
// Frees every slot and the array; count 0. Run when the legacy sound layer
// starts and at shut-down.
void Wave_Clear();

// ---------------------------------------------------------------------------
// Legacy sounds

class CLegacySound {
public:
    CLegacySound() = default;
    ~CLegacySound();
    CLegacySound(const CLegacySound&) = delete;
    CLegacySound& operator=(const CLegacySound&) = delete;
    static void* operator new(size_t size) { return MM_ALLOC(size, true); }
    static void operator delete(void* block) { MM_FREE(block); }

    // Reads the file (save area, then bundle) and loads it into the sound
    // hardware. False, nothing kept, when the file cannot be read.
    bool LoadFromFile(const char* fileName, int32_t kind, bool preload);
    // The wave slot of the loaded sound; a discarded sound is loaded again
    // first. Negative when it cannot be loaded.
    int32_t GetHardwareId();
    // Lets the loaded sound go; the id becomes negative.
    void Discard();
    // Loads the sound into the sound hardware again. False when it cannot be.
    bool Restore();

    int32_t kind = 0;
    bool preload = false;
    int32_t hardwareId = -1;  // wave slot; negative while discarded

private:
    char* m_fileName = nullptr;  // where the bytes come from again (owned)
};

// Start of the legacy sound layer: empties the sound and wave tables.
void Sound_Init();
// Frees every legacy sound and the wave table.
void Sound_FreeAll();
CLegacySound* Sound_Get(int32_t index);
bool Sound_IsValid(int32_t index);
// The lowest index whose sound has exactly this name, -1 when none.
int32_t Sound_FindByName(const char* name);
// "<undefined>" for an index that names no sound.
const char* Sound_GetName(int32_t index);
int32_t Sound_Count();
// Appends a slot named by the file name and loads the file into it; the new
// index, or -1 (no slot kept) when loading fails.
int32_t Sound_Add(const char* fileName, int32_t kind, bool preload);
// Replaces the slot's sound by one loaded from the file (the name becomes the
// file name). 1, or 0 for an index outside the table or a failed load (the old
// sound then stays).
int32_t Sound_Replace(int32_t index, const char* fileName, int32_t kind, bool preload);
// Frees the sound and its name; the slot stays empty. False for no sound.
bool Sound_Delete(int32_t index);

// ---------------------------------------------------------------------------
// 3D settings of legacy sounds. The hooks of this platform layer take the
// sound's hardware id and the built-in's arguments 1 onward; they are empty
// here. The routines are the built-ins sound_3d_set_sound_cone, _distance,
// _position and _velocity, which the audio engine registers: each loads a
// discarded sound again and hands its hardware id to its hook.

void Sound_Set3DCone(int32_t hardwareId, double x, double y, double z, int32_t angleIn, int32_t angleOut,
                     double volumeOut);
void Sound_Set3DDistance(int32_t hardwareId, double minimum, double maximum);
void Sound_Set3DPosition(int32_t hardwareId, double x, double y, double z);
void Sound_Set3DVelocity(int32_t hardwareId, double x, double y, double z);

class CInstance;
struct ScriptValue;
void F_Sound3DSetSoundCone(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_Sound3DSetSoundDistance(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_Sound3DSetSoundPosition(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_Sound3DSetSoundVelocity(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
