// The background table: background index to BackgroundImage and name, filled
// from the BGND chunk. Lookups by name search the names in index order.
//
// BackgroundImage holds the flags, the texture page entry and the tileset
// fields of a BGND entry; backgrounds made, loaded or duplicated while the
// game runs also own a bitmap and the texture made from it.
#pragma once

#include <cstdint>

#include "engine/platform/MemoryManager.h"

struct DataChunk;
class DataReader;
class CBitmap32;
class TBitmap;
struct TexturePageEntry;

class BackgroundImage {
public:
    BackgroundImage() = default;
    virtual ~BackgroundImage();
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

    // ---- the run-time image (BackgroundImage.cpp) ----
    CBitmap32* bitmap = nullptr;   // owned; null for data-file backgrounds
    int32_t texture = -1;          // the texture made from the bitmap, -1 none

    // Frees the bitmap and its texture.
    void FreeImage();
    // A width x height bitmap of the colour (a script colour, red lowest).
    void FillColour(int32_t w, int32_t h, uint32_t colour, bool preloadFlag);
    void FillGradient(int32_t w, int32_t h, uint32_t colour1, uint32_t colour2, int32_t kind, bool preloadFlag);
    // Takes a copy of a captured bitmap (0xAARRGGBB words): keepAlpha keeps its
    // alpha, else it becomes opaque; transparent removes the bottom-left colour.
    void CreateFromBitmap(const CBitmap32* source, bool transparentFlag, bool smoothFlag, bool preloadFlag,
                          bool keepAlpha);
    // The same for a grabbed 32-bit TBitmap (BMP layout, so the same words).
    void CreateFromBitmap(TBitmap* image, bool transparentFlag, bool smoothFlag, bool preloadFlag, bool keepAlpha);
    // An image file from the save area, else the bundle (JPEG and GIF by their
    // signatures, else PNG). False, the background unchanged, when there is
    // no such file or it does not decode.
    bool LoadFromFile(const char* path, bool transparentFlag, bool smoothFlag, bool preloadFlag, bool keepAlpha);
    // Becomes a copy of the source with a bitmap and texture of its own (a
    // data-file source's image is read back from its texture page).
    void CopyFrom(const BackgroundImage& source);
    // Every pixel over the common area takes the smaller of its alpha and the
    // mean of the source pixel's red, green and blue. False (and the console
    // line) when either has no bitmap.
    bool SetAlphaFromBackground(const BackgroundImage& source);
    // The texture drawn: its own, else its page entry's; -1 when none.
    int32_t GetTexture() const;
    // A copy of the page entry of a data-file background; false when none.
    bool GetPageEntry(TexturePageEntry& out) const;

    // Draws through the page entry when there is one, else the own texture;
    // false when there is neither. Angles in degrees, alphas 0..1.
    bool Draw(float x, float y) const;  // unscaled, white
    bool DrawExt(float x, float y, float xScale, float yScale, float angle, uint32_t colour, float alpha) const;
    bool DrawPart(float left, float top, float w, float h, float x, float y, float xScale, float yScale,
                  uint32_t colour, float alpha) const;
    bool DrawGeneral(float left, float top, float w, float h, float x, float y, float xScale, float yScale,
                     float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float alpha) const;
    // Nothing for a width or height of 0 or less, or an image without size.
    bool DrawStretched(float x, float y, float w, float h, uint32_t colour, float alpha) const;
    // Repeats the image over the area (own texture) or the view (page entry).
    bool DrawTiled(float x, float y, float xScale, float yScale, bool tileX, bool tileY, float areaLeft,
                   float areaTop, float areaWidth, float areaHeight, uint32_t colour, float alpha) const;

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

// The run-time operations behind the background built-ins.
// Appends a slot loaded from the file; -1 (the slot given back) when the file
// is missing or does not load, or for a URL (no HTTP client yet).
int32_t Background_Add(const char* file, bool transparent, bool smooth, bool preload);
int32_t Background_AddAlpha(const char* file, bool preload);
// Reloads slot index (an empty slot inside the table gets a new record); false
// outside the table, for a URL, or when the load fails.
bool Background_LoadFromFileOrURL(int32_t index, const char* file, bool transparent, bool smooth, bool preload,
                                  bool keepAlpha);
// The destination (made when its slot is empty) becomes a copy of the source;
// false unless both lie inside the table and the source exists.
bool Background_Assign(int32_t destination, int32_t source);
// Appends a copy "__newbackground<n>"; its index, -1 when there is no source.
int32_t Background_Duplicate(int32_t index);
