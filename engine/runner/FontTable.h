// The font table: font index to CFontTK and name, filled from the FONT chunk;
// its arrays grow five entries at a time.
//
// CFontTK here is the loader's stand-in for the font subsystem's class: the
// fields of a FONT entry and its glyph records. Rasterising, drawing and the
// fonts made from files or sprites arrive with the font subsystem.
#pragma once

#include <cstdint>

#include "engine/platform/MemoryManager.h"

struct DataChunk;
class DataReader;

// A glyph record as the FONT chunk stores it (16 bytes plus 4 per kerning pair).
struct FontGlyphInfo {
    uint16_t character;
    int16_t x, y, width, height;
    int16_t shift, offset;
    uint16_t kerningCount;
};

class CFontTK {
public:
    CFontTK() = default;
    virtual ~CFontTK();
    CFontTK(const CFontTK&) = delete;
    CFontTK& operator=(const CFontTK&) = delete;

    // Reads the FONT entry at file offset `entry`. False for a corrupt entry.
    bool ReadEntry(DataReader& file, uint64_t entry);
    void Reset();

    const char* faceName = nullptr;  // the entry's second text, inside the image
    float size = 12.0f;
    bool bold = false, italic = false;
    int32_t first = 32, last = 128;
    int32_t charset = 0, antialias = 0;
    uint32_t pageEntry = 0;          // file offset of the texture page entry, 0 none
    float scaleX = 1.0f, scaleY = 1.0f;
    int32_t ascenderOffset = 0;
    FontGlyphInfo* glyphs = nullptr; // owned
    int32_t glyphCount = 0;

    static void* operator new(size_t size) { return MM_ALLOC(size, true); }
    static void operator delete(void* block) { MM_FREE(block); }
};

// Start of every chunk pass: destroys every font and frees both arrays.
void Font_Init();
bool Font_Load(DataChunk& chunk);
CFontTK* Font_Get(int32_t index);
bool Font_IsValid(int32_t index);
const char* Font_GetName(int32_t index);
int32_t Font_FindIndex(const char* name);  // lowest index with that exact name
int32_t Font_Count();
int32_t Font_CountUsed();
int32_t Font_Capacity();
// Appends an empty font named "__newfont" and its index.
int32_t Font_New();
bool Font_Delete(int32_t index);
void Font_Shutdown();
