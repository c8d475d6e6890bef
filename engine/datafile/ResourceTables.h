// What the resource chunk readers share: the reading of a chunk's resource
// list, the check of code indices and the registration of the chunk loaders;
// and the readers of the tables that live in their kinds' modules (sprites,
// backgrounds, fonts, paths, scripts, objects, time lines, rooms), which fill
// them through the tables' own calls.
#pragma once

#include <cstdint>

struct DataChunk;
class DataReader;
struct ObjectEvent;
struct Room;

bool Sprite_Load(DataChunk& chunk);
bool Background_Load(DataChunk& chunk);
bool Font_Load(DataChunk& chunk);
bool Path_Load(DataChunk& chunk);
bool Script_Load(DataChunk& chunk);
// Reads every entry, then links parents and merges events.
bool Object_Load(DataChunk& chunk);
bool TimeLine_Load(DataChunk& chunk);
bool Room_Load(DataChunk& chunk);
// Reads the ROOM entry at file offset `entry` into the room (reset first):
// settings, creation code, flags, physics fields (format version 6 and
// later), the background and view slots, and the template's placed instances
// and tiles, whose code indices are registered in the code table. Every
// offset, count and code index is checked; false for a corrupt entry,
// reported through the reader.
bool Room_LoadFromChunk(Room* room, DataReader& file, uint64_t entry);
// Reads an event's action list at `actions` (u32 count, then offsets of the
// action records). Only the first action is used: its u32 at +32 is the code
// index, which is checked and bound. False for a corrupt list.
bool Object_ReadEventActions(ObjectEvent& event, DataReader& file, uint64_t actions);

// Registers the loaders (and the resets run at the start of every pass) of
// SPRT, BGND, PATH, SCPT, FONT, TMLN, OBJT and ROOM. Idempotent.
void Resources_RegisterChunks();

// True when codeIndex names a code entry of the game; otherwise the reader
// reports the problem naming `what`.
bool Resource_CheckCodeIndex(DataReader& reader, int64_t codeIndex, const char* what);

// Walks the resource list at the start of a chunk: u32 count, then count file
// offsets, 0 for an absent entry. `begin` sizes the table; `read` is called for
// every present entry with (index, file offset) and returns false for a
// corrupt entry, which ends the walk. False when the list or an entry is corrupt.
template <typename Begin, typename Read>
bool Resource_ReadList(DataChunk& chunk, const char* what, Begin begin, Read read);

#include "engine/datafile/DataReader.h"

template <typename Begin, typename Read>
bool Resource_ReadList(DataChunk& chunk, const char* what, Begin begin, Read read) {
    uint32_t count = 0;
    if (!chunk.data.List(chunk.offset, &count, what)) return false;
    if (!begin(static_cast<int32_t>(count))) return chunk.data.Fail("%s: no memory for %u entries", what, count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t entry = chunk.data.ListEntry(chunk.offset, i);
        if (entry == 0) continue;
        if (!read(static_cast<int32_t>(i), uint64_t(entry))) {
            if (!chunk.file.Failed()) chunk.file.Fail("%s: entry %u is corrupt", what, i);
            return false;
        }
    }
    return !chunk.file.Failed();
}
