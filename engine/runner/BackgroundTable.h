// The background table: background index to BackgroundImage and name, filled
// from the BGND chunk. Lookups by name search the names in index order.
//
// BackgroundImage here is the loader's stand-in for the graphics subsystem's
// record: the flags, the texture page entry and the tileset fields of a BGND
// entry. Textures, bitmaps and file loads arrive with the graphics subsystem.
#pragma once

#include <cstdint>

#include "engine/platform/MemoryManager.h"

struct DataChunk;
class DataReader;

class BackgroundImage {
public:
    BackgroundImage() = default;
    virtual ~BackgroundImage() = default;
    BackgroundImage(const BackgroundImage&) = delete;
    BackgroundImage& operator=(const BackgroundImage&) = delete;

    // Reads the BGND entry at file offset `entry`. False for a corrupt entry.
    bool ReadEntry(DataReader& file, uint64_t entry);
    void Clear();

    bool transparent = false, smooth = false, preload = false;
    uint32_t pageEntry = 0;        // file offset of the texture page entry, 0 none
    int32_t width = 0, height = 0; // the page entry's full size
    int32_t entryVersion = 0;
    // Tileset fields (entry version above 1, newer tool's files only).
    int32_t tileWidth = 0, tileHeight = 0, borderX = 0, borderY = 0, columns = 0;
    int32_t framesPerTile = 0, tileCount = 0;
    int64_t frameTime = 0;
    uint64_t tileIds = 0;          // file offset of tileCount x framesPerTile int32, 0 none

    static void* operator new(size_t size) { return MM_ALLOC(size, true); }
    static void operator delete(void* block) { MM_FREE(block); }
};

bool Background_Load(DataChunk& chunk);
BackgroundImage* Background_Get(int32_t index);
bool Background_IsValid(int32_t index);
const char* Background_GetName(int32_t index);
int32_t Background_FindIndex(const char* name);  // lowest index with that exact name
int32_t Background_Count();
// Appends an empty background named "__newbackground" and its index.
int32_t Background_New();
bool Background_Delete(int32_t index);
void Background_FreeAll();
