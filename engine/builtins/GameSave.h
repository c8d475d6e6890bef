// Saved games: the whole running game (header values, globals, cameras, every
// room working copy with its instances, virtual keys) written as one stream of
// typed little-endian values to a file of the save area or to a buffer, and a
// saved game queued for loading, which the next frame applies before anything
// else runs.
#pragma once

#include <cstddef>
#include <cstdint>

class InstanceSaveBuffer;

inline constexpr int32_t kSaveGameTag = 852;

// Where game_save_buffer and game_load_buffer find their buffers. The
// runner's start-up installs the buffer table's; without it (and after
// setting null) no buffer exists. A save is written at the buffer's position
// and a load reads from there, as the buffer's own writes and reads do.
struct SaveGameBufferAccess {
    // The bytes a load reads from buffer `index`: from its position to its
    // end; false when no buffer has that index. The bytes stay valid until
    // the next change of that buffer.
    bool (*find)(int32_t index, const uint8_t** bytes, size_t* size) = nullptr;
    // Writes the bytes into buffer `index` at its position and moves the
    // position past them; false when no buffer has that index or they could
    // not be stored.
    bool (*store)(int32_t index, const void* bytes, size_t size) = nullptr;
    // After a load: moves the position of buffer `index`, when it still has
    // one, on by the bytes the load read. Null: the position stays.
    void (*advance)(int32_t index, size_t bytes) = nullptr;
};
void SaveGame_SetBufferAccess(const SaveGameBufferAccess* access);

// Writes the five sections. In a room using physics first shows "ERROR:
// game_save unavailable for rooms using physics" (abort) and goes on without
// the physics state.
void SaveGame_Write(InstanceSaveBuffer& buffer);

// game_save: the saved game as the whole file `name` of the save area.
// False when it could not be written.
bool Command_SaveGame(const char* name);
// game_save_buffer: false when no buffer has that index.
bool Command_SaveGameToBuffer(int32_t bufferIndex);
// game_load: reads the file (from the save area, else from the game's
// folder) and queues it. "WARNING: Game load failed, %s not found\n" when
// it is in neither. False when nothing was queued.
bool Command_LoadGame(const char* name);
// game_load_buffer: queues the buffer by its index; it is looked up again when
// the load is applied. False (with the warning) while a game_load file waits
// or when no buffer has that index.
bool Command_LoadGameFromBuffer(int32_t bufferIndex);

// True while a load is queued.
bool SaveGame_LoadQueued();
// The frame's hook: applies a queued load (nothing when none). False when
// nothing was queued or the load failed; a failure prints its line, sections
// read before it stay applied, and the rooms are replaced only when every
// room record was read whole and the current room's slot holds one.
bool SaveGame_ApplyQueuedLoad();
// Applies a saved game held in memory now (the queued load's reader); `read`
// (when given) gets the bytes the sections took, also of a failed load.
bool SaveGame_LoadFromBytes(const uint8_t* bytes, size_t size, size_t* read = nullptr);
// Forgets a queued load and frees the file it read (game end, tests).
void SaveGame_ClearQueue();

// Installs (on) or removes the frame hook and the buffer-less default.
void SaveGame_Install(bool on);
