// The background table: background index to BackgroundImage and name, filled
// by the data file's BGND reader and extended at run time. Lookups by name
// search the names in index order. In draw, which draws them (legacy room
// backgrounds and tiles) and which the built-ins stand on.
//
// BackgroundImage holds the flags, the texture page entry and the tileset
// fields of a BGND entry; backgrounds made, loaded or duplicated while the
// game runs also own a bitmap, the texture made from it and a page entry
// describing that texture.
#pragma once

#include <cstdint>

#include "engine/graphics/ImageLoad.h"
#include "engine/platform/MemoryManager.h"

class CBitmap32;
class TBitmap;
struct TexturePageEntry;

// A picture made ready for a background from an image's bytes
// (BackgroundPicture_Prepare): decoded within its bound and converted with
// the loader's flags. Made on any thread, it touches nothing of the engine's
// but the memory manager and prints nothing; BackgroundImage::LoadPicture
// installs it on the main thread.
struct BackgroundPicture : ImageLoadPicture {
    ~BackgroundPicture() override;
    // The decoded block, which becomes the bitmap, and the texture made
    // from it (sides rounded up to powers of two).
    int64_t NeedFor(int32_t width, int32_t height, int64_t decoderBytes) const override;
    CBitmap32* bitmap = nullptr;  // owned until installed; null when none decoded
};
void BackgroundPicture_Prepare(BackgroundPicture& picture, const uint8_t* bytes, int32_t count, ImageLoadChain chain,
                               bool transparent, bool smooth, bool keepAlpha);

class BackgroundImage {
public:
    BackgroundImage() = default;
    virtual ~BackgroundImage();
    BackgroundImage(const BackgroundImage&) = delete;
    BackgroundImage& operator=(const BackgroundImage&) = delete;

    // Frees the bitmap, an owned page and the texture; forgets a shared page.
    void Clear();

    bool transparent = false, smooth = false, preload = false;
    int32_t width = 0, height = 0; // the page entry's full size, or the bitmap's size
    int32_t entryVersion = 0;
    // Tileset fields (entry version above 1, newer tool's files only).
    int32_t tileWidth = 0, tileHeight = 0, borderX = 0, borderY = 0, columns = 0;
    int32_t framesPerTile = 0, tileCount = 0;
    int64_t frameTime = 0;
    uint64_t tileIds = 0;          // file offset of tileCount x framesPerTile int32, 0 none

    // The page rectangle drawn: in the loaded data file, shared with another
    // background, or owned (made here for the own texture); null none.
    TexturePageEntry* page = nullptr;
    bool ownsPage = false;

    // ---- the run-time image (BackgroundImage.cpp) ----
    CBitmap32* bitmap = nullptr;   // owned; null for data-file backgrounds
    int32_t texture = -1;          // the texture made from the bitmap, -1 none

    // A width x height opaque bitmap of the colour (a script colour, red lowest).
    void CreateBlank(int32_t w, int32_t h, uint32_t colour, bool preloadFlag);
    void CreateGradient(int32_t w, int32_t h, uint32_t colour1, uint32_t colour2, int32_t kind, bool preloadFlag);
    // Takes a copy of a captured bitmap (0xAARRGGBB words): keepAlpha keeps its
    // alpha, else it becomes opaque; transparent removes the bottom-left colour.
    void CreateFromBitmap(const CBitmap32* source, bool transparentFlag, bool smoothFlag, bool preloadFlag,
                          bool keepAlpha);
    // The same for a grabbed 32-bit TBitmap (BMP layout, so the same words).
    void CreateFromBitmap(TBitmap* image, bool transparentFlag, bool smoothFlag, bool preloadFlag, bool keepAlpha);
    // An image file from the save area, else the bundle. False, the background
    // unchanged, when there is no such file or it does not decode.
    bool LoadFromFile(const char* path, bool transparentFlag, bool smoothFlag, bool preloadFlag, bool keepAlpha);
    // By the signature, within the bound of loaded pictures (ImageLoad.h):
    // FF D8 FF a JPEG, "GIF8" a GIF, 89 "PNG" a PNG, and bytes of none no
    // image. The decode's failure lines on the debug console (the last with
    // `name`) and false, the background unchanged, when it does not decode.
    bool DecodeImage(const char* name, const uint8_t* bytes, int32_t size, bool transparentFlag, bool smoothFlag,
                     bool preloadFlag, bool keepAlpha);
    // Takes a prepared picture's image with the flags (the picture keeps none
    // after); false, the background unchanged, when it has none or when its
    // texture and page (made first, in the forms that may fail) cannot be
    // had: the picture's decode then reads out of memory.
    bool LoadPicture(BackgroundPicture& picture, bool transparentFlag, bool smoothFlag, bool preloadFlag);
    // Becomes a copy of the source: its size and flags, its page when the
    // source does not own it (else an own page), a copy of its bitmap and a
    // texture of its own. Assigning a background to itself does nothing.
    void Assign(const BackgroundImage& source);
    // A page background without a bitmap reads its page back into an own
    // bitmap, texture and page. False (nothing changed) when it cannot.
    bool RestoreBitmap();
    // Every pixel over the common area takes the smaller of its alpha and the
    // mean of the other's pixel's red, green and blue. False (and the console
    // line) when either has no bitmap.
    bool SetAlphaFrom(const BackgroundImage& other);
    // A new texture from the bitmap (none without one), preloaded when set.
    void RemakeTexture();
    // An own page for the own texture; a page not owned stays in use.
    void MakeOwnPage();
    // The page block given (a memory-manager block it takes) becomes the own
    // page, in place of an owned one, where the own texture fits one; freed
    // otherwise.
    void SetOwnPage(TexturePageEntry* own);
    void FreeTexture();

    int32_t GetWidth() const { return width; }
    int32_t GetHeight() const { return height; }
    bool GetTransparent() const { return transparent; }
    bool GetSmooth() const { return smooth; }
    bool GetPreload() const { return preload; }
    // The texture drawn: the page's, else the own one; -1 when none.
    int32_t GetTexture() const;
    // A copy of the page entry; false when there is none.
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
    // Repeats the image over the view (a data-file or shared page) or over the
    // area (the own texture, which its own page describes one to one).
    bool DrawTiled(float x, float y, float xScale, float yScale, bool tileX, bool tileY, float areaLeft,
                   float areaTop, float areaWidth, float areaHeight, uint32_t colour, float alpha) const;

    static void* operator new(size_t size) { return MM_ALLOC(size, true); }
    static void operator delete(void* block) { MM_FREE(block); }
};

// Empties the table and makes room for count backgrounds (the chunk's
// list); false when memory ran out.
bool Background_Reset(int32_t count);
// Puts the background into slot index (owned by the table) with a copy of
// the name, replacing whatever the slot held.
void Background_Put(int32_t index, BackgroundImage* background, const char* name);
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
// is missing or does not load. An http:// or https:// name appends an empty
// background at once and starts its download (engine/sprite/ImageDownloads.h),
// which fills it.
int32_t Background_Add(const char* file, bool transparent, bool smooth, bool preload);
// Files only: transparent on, smooth off, the image's own alpha kept.
int32_t Background_AddAlpha(const char* file, bool preload);
// Reloads slot index (an empty slot inside the table gets a new record); false
// outside the table or when the load fails. An http:// or https:// name
// starts a download into the slot and gives false: the load is done when it
// arrives, with the image's own alpha kept unless it is transparent.
bool Background_LoadFromFileOrURL(int32_t index, const char* file, bool transparent, bool smooth, bool preload,
                                  bool keepAlpha);
// Files only: reloads slot index with transparent on, smooth off, the
// image's own alpha kept.
bool Background_ReplaceFromFile(int32_t index, const char* file, bool preload);
// The destination (made when its slot is empty) becomes a copy of the source;
// false unless both lie inside the table and the source exists.
bool Background_Assign(int32_t destination, int32_t source);
// Appends a copy "__newbackground<n>"; its index, -1 when there is no source.
int32_t Background_Duplicate(int32_t index);
