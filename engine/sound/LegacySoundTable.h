// The legacy sound layer: the table of legacy sounds (sound index to
// CLegacySound and name), read from the data file's SOND and AUDO chunks when
// the game does not use the newer audio engine, or added at run time. Each
// sound loads into a wave slot of the sound hardware (LegacyWaves.h) on
// restore. The sound assets of the newer audio engine are its own (AudioMain.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/platform/MemoryManager.h"
#include "engine/sound/LegacyWaves.h"

class ByteStream;

class CLegacySound {
public:
    CLegacySound() = default;
    ~CLegacySound();
    CLegacySound(const CLegacySound&) = delete;
    CLegacySound& operator=(const CLegacySound&) = delete;
    static void* operator new(size_t size) { return MM_ALLOC(size, true); }
    static void operator delete(void* block) { MM_FREE(block); }

    // Kind -1, no texts, stream or wave data, volume 1, pan 0, effects 0,
    // preload on; a loaded sound's slot (sources and buffer) is let go.
    void Reset();
    // Reset, then the fields of a SOND entry of the data file at `entry`
    // (36 bytes; `file` / `fileSize` the whole file its texts point into).
    // False when an entry or text lies outside the file.
    bool InitFromChunk(const uint8_t* entry, const uint8_t* file, size_t fileSize);
    // Reset, then reads the whole file (save area, then bundle) into the
    // sound's own stream; with preload it is loaded at once. False (the sound
    // left reset) when the file does not exist.
    bool LoadFromFile(const char* path, int32_t kind, bool preload);
    // Loads the sound into a wave slot (the one it held is let go first); the
    // slot, negative when nothing could be loaded.
    int32_t Restore();
    void RestoreIfPreloaded();
    // Lets the loaded sound go (its sources and buffer deleted); the id becomes -1.
    void Discard();
    // The wave slot, restoring a discarded sound first.
    int32_t GetHardwareId();
    const char* FileName() const { return m_fileName; }

    int32_t kind = -1;           // 0 normal, 1 background music, 2 3D, 3 multimedia
    bool preload = true;
    int32_t effects = 0;
    double volume = 1.0;
    double pan = 0.0;
    int32_t hardwareId = -1;     // wave slot; -1 while not loaded
    const uint8_t* waveData = nullptr;  // in the data file: uint32 length, then a WAVE image
    int32_t audioIndex = -1;

private:
    char* m_extension = nullptr;  // with its dot (owned)
    char* m_fileName = nullptr;   // without its folder (owned)
    ByteStream* m_file = nullptr;  // the whole file of a sound added at run time
    int64_t m_fileLength = 0;
};

// Start of the legacy sound layer: empties the sound and wave tables.
void Sound_Init();
// Reads the SOND chunk (count, then entry offsets from the file start, 0 for
// an empty slot). Prints "Sound_Init()\n". False for a list, entry or text
// outside the file.
bool Sound_Init(const uint8_t* chunk, uint32_t chunkSize, const uint8_t* file, size_t fileSize);
// Reads the AUDO chunk: each legacy sound's wave data is the entry at its
// audio index (none for offset 0). Prints "Wave_Init()\n". False for a list
// or entry outside the file or an audio index beyond it.
bool Wave_Init(const uint8_t* chunk, uint32_t chunkSize, const uint8_t* file, size_t fileSize);
// Loads every sound marked preload.
void Sound_RestoreAll();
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
// index, or -1 when the file does not exist (the slot stays, named, holding
// an empty sound).
int32_t Sound_Add(const char* fileName, int32_t kind, bool preload);
// Replaces the slot's sound by one loaded from the file (the name is kept).
// 1, or 0 for an index outside the table or a file that does not exist (the
// old sound then stays).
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
