// CSprite: one sprite resource. Its frames, their textures and frame entries,
// size, origin, bounding box, playback speed and collision masks.
//
// Data-file sprites draw straight from the texture pages through the frame
// entries of the loaded data file and keep their masks packed until a
// per-pixel test first needs them. Sprites made at run time keep one 32-bit
// bitmap per frame and make their own textures and frame entries from it.
// Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/graphics/ImageLoad.h"
#include "engine/object/Instance.h"
#include "engine/object/SpriteMaskInterface.h"
#include "engine/platform/MemoryManager.h"

class CBitmap32;
class TBitmap;
struct TexturePageEntry;
class CSkeletonSprite;
struct SpriteFill;

// Sprite kinds.
inline constexpr int32_t kSpriteKindBitmap = 0;
inline constexpr int32_t kSpriteKindVector = 1;
inline constexpr int32_t kSpriteKindSkeleton = 2;

// Bounding-box modes.
inline constexpr int32_t kBBoxModeAutomatic = 0;
inline constexpr int32_t kBBoxModeFullImage = 1;
inline constexpr int32_t kBBoxModeManual = 2;

// Collision mask kinds.
inline constexpr int32_t kMaskKindPrecise = 0;
inline constexpr int32_t kMaskKindRectangle = 1;
inline constexpr int32_t kMaskKindEllipse = 2;
inline constexpr int32_t kMaskKindDiamond = 3;

// The frame count of a skeleton sprite.
inline constexpr int32_t kSpriteSkeletonFrames = 2147483647;

// The loaded data file a sprite record is read from. Records are checked
// against the image: a bad one fails with `error` set (no "Data file chunk"
// prefix; the chunk loader adds it).
struct SpriteChunkSource {
    uint8_t* image = nullptr;
    size_t size = 0;
    bool version2 = false;  // the data file declares version 2 or later
    char error[200] = {};
};

// The arguments of the file loader.
struct SpriteFileArgs {
    const char* path = nullptr;
    int32_t frames = 1;
    bool precise = false;
    bool removeBackground = false;
    bool smooth = false;
    bool preload = true;  // not passed on: file sprites always preload
    int32_t xOrigin = 0;
    int32_t yOrigin = 0;
    bool keepAlpha = false;
};

// A picture made ready for a sprite from an image's bytes
// (SpritePicture_Prepare): decoded within its bound and cut into its frames,
// the loader's flags applied. Made on any thread, it touches nothing of the
// engine's but the memory manager and the picture budget and prints nothing;
// CSprite::LoadPicture installs it on the main thread.
struct SpritePicture : ImageLoadPicture {
    enum class State : uint8_t {
        kNotDecoded,  // no image: the sprite stays as it was
        kNoFrames,    // an image whose frames do not fit it: the sprite is emptied
        kReady,       // frames, each frameWidth x height
    };
    ~SpritePicture() override;
    // The decoded block, the frames cut from it, and the fill's textures
    // (one a frame, sides rounded up to powers of two), frame entries and
    // collision masks.
    int64_t NeedFor(int32_t width, int32_t height, int64_t decoderBytes) const override;
    State state = State::kNotDecoded;
    CBitmap32** frames = nullptr;  // owned until installed
    int32_t frameCount = 0;
    int32_t frameWidth = 0;
    int32_t height = 0;
    // What the fill makes, for NeedFor (SpritePicture_Prepare sets them).
    int32_t framesAsked = 1;
    bool withMasks = false;  // a precise sprite whose background is removed
};
void SpritePicture_Prepare(SpritePicture& picture, const uint8_t* bytes, int32_t count, ImageLoadChain chain,
                           int32_t frames, bool precise, bool removeBackground, bool smooth, bool keepAlpha);

// The shape fields (size, box, origin, frame count, kind, precise, rotated
// rectangle, playback speed and its type) are the SpriteShape instances read.
class CSprite : public SpriteShape {
public:
    CSprite();
    virtual ~CSprite();
    CSprite(const CSprite&) = delete;
    CSprite& operator=(const CSprite&) = delete;
    static void* operator new(size_t size) { return MM_ALLOC(size, true); }
    static void operator delete(void* block) { MM_FREE(block); }

    // Frees everything the sprite owns and goes back to the empty sprite (the
    // playback speed, its type, separate masks, the stored masks' place, the
    // rotated rectangle and vector-bounds flags stay as they are).
    void Destroy();

    // ---- loading ----
    // Fills the sprite from the record at file offset `record`. False (error
    // set) for a record that does not fit the image.
    bool LoadFromChunk(SpriteChunkSource& source, uint64_t record);
    // sprite_add and friends: the file from the save area, else the bundle;
    // JPEG and GIF by their signatures, everything else (and a failed JPEG or
    // GIF) as PNG.
    bool LoadFromFile(const SpriteFileArgs& args);
    // pixels: width x height words, red in the lowest byte.
    bool LoadFromPixels(const uint32_t* pixels, int32_t width, int32_t height, int32_t frames, bool precise,
                        bool removeBackground, bool smooth, int32_t xOrigin, int32_t yOrigin, bool keepAlpha);
    // Takes a prepared picture's frames (the picture keeps none after). False,
    // the sprite as it was, for a picture that did not decode or whose fill's
    // blocks (textures, entries, masks, made first and in the forms that may
    // fail) could not be had: the picture then reads as not decoded, out of
    // memory. False, the sprite emptied, for one whose frames do not fit it.
    bool LoadPicture(SpritePicture& picture, bool precise, bool removeBackground, bool smooth, int32_t xOrigin,
                     int32_t yOrigin);
    void LoadStrip(SpritePicture& picture, bool removeBackground, bool smooth);
    // The image's bytes by one decoder, within the bound of loaded pictures
    // (ImageLoad.h); a failure's lines on the debug console.
    bool LoadJPEG(const uint8_t* bytes, int32_t count, int32_t frames, bool precise, bool removeBackground,
                  bool smooth, int32_t xOrigin, int32_t yOrigin, bool keepAlpha);
    bool LoadGIF(const uint8_t* bytes, int32_t count, int32_t frames, bool precise, bool removeBackground,
                 bool smooth, int32_t xOrigin, int32_t yOrigin, bool keepAlpha);
    bool LoadPNG(const uint8_t* bytes, int32_t count, int32_t frames, bool precise, bool removeBackground,
                 bool smooth, int32_t xOrigin, int32_t yOrigin, bool keepAlpha);

    // A one-frame sprite of a captured area; keeps the name.
    void CreateFromBitmap(TBitmap* bitmap, bool precise, bool removeBackground, bool smooth, bool preload,
                          int32_t xOrigin, int32_t yOrigin, bool keepAlpha);
    // Appends a frame, resized to the sprite's size (the first frame sets it).
    // A sprite whose frames are drawn from the data file has no bitmaps to
    // append to: nothing happens.
    void AddFrameFromBitmap(TBitmap* bitmap, bool removeBackground, bool smooth, bool keepAlpha);

    // ---- run-time changes ----
    void Assign(const CSprite& source);
    // sprite_duplicate: Assign, but drawing from textures of its own. A source
    // whose frames live only on texture pages reads its bitmaps back first;
    // when that fails the copy shares the source's pages as Assign does.
    void DuplicateFrom(CSprite& source);
    void Merge(const CSprite& source);
    void SetAlphaFromSprite(const CSprite& source);

    // ---- bounding box ----
    void ComputeBoundingBox();
    void SetBoundingBoxMode(int32_t mode);
    void SetBoundingBox(const InstanceBBox& rect);
    void SetPrecise(bool flag);
    // The largest distance from the origin to a frame corner, each rounded up.
    static int32_t CullRadius(int32_t width, int32_t height, int32_t xOrigin, int32_t yOrigin);

    // ---- textures and bitmaps ----
    void InitTexture();
    void CreateFrameEntries();
    void FreeTextures();
    // The frame's texture: the page of its entry when the sprite has entries
    // (GetFrameEntry gives the entry itself), else its texture id; -1 for
    // vector sprites and sprites without frames.
    int32_t GetTexture(int32_t frame) const;
    // The frame entry of a frame (taken modulo the frame count), or null.
    TexturePageEntry* GetFrameEntry(int32_t frame) const;
    // Reads the frames back from their texture pages. False when a frame
    // cannot be read (the frames restored before it stay).
    bool RestoreBitmapsFromTextures();
    // A new 32-bit copy of the frame bitmap; null out of range, for other
    // kinds or without bitmaps.
    TBitmap* GetFrameBitmap(int32_t frame) const;
    // The frame's bounds; (0, 0, 0, 0) out of range.
    InstanceBBox GetFrameBounds(int32_t frame) const;

    // ---- collision masks ----
    void ComputeMasks();
    // sprite_collision_mask's core. tolerance is already shifted into the alpha byte's place.
    void SetCollisionMask(bool separate, int32_t mode, const InstanceBBox& rect, int32_t kind, uint32_t tolerance);
    // Builds one mask (width x height bytes) from a frame bitmap, adding the
    // solid pixels of `previous` when given.
    void BuildMask(const uint8_t* previous, uint8_t* mask, const CBitmap32* bitmap, int32_t kind,
                   uint32_t tolerance) const;
    void FreeMasks();
    // count masks of width x height bytes, zeroed; with mayFail null when
    // memory runs out (else that ends the process).
    static uint8_t* AllocMaskBlock(int32_t count, int32_t width, int32_t height, bool mayFail);
    // Unpacks the stored masks unless masks are built already.
    void DecodeMasks();
    // Run-length masks: each byte b is (b & 0x7F) + 1 pixels of value b >> 7.
    void LoadRLEMasks(const uint8_t* const* streams, const int32_t* byteCounts, int32_t count);
    // The mask of a frame (frame modulo the mask count), decoding stored masks
    // on first use. False when the sprite has no masks.
    bool FrameMask(int32_t frame, SpriteFrameMask& out);

    // ---- vector sprites (VectorSprite.h) ----
    // Fills the vector data from `size` bytes; false (error set, the sprite
    // holding no vector data) when they do not hold sound vector data.
    bool LoadVectorData(const uint8_t* data, size_t size, int32_t xo, int32_t yo, char* error, size_t errorSize);
    // A ".zns" file from the save area, else the bundle; on success kind 1.
    bool LoadVectorFile(const char* path, int32_t xo, int32_t yo);
    void FreeVectorData();
    // Frame taken modulo the frame count; nothing without vector data.
    void DrawVectorFrame(int32_t frame, float xo, float yo, float x, float y, float xScale, float yScale, float angle,
                         uint32_t colour, float alpha) const;
    void DrawVectorTiled(int32_t frame, float x, float y, float xScale, float yScale, bool tileX, bool tileY,
                         float areaLeft, float areaTop, float areaWidth, float areaHeight, uint32_t colour,
                         float alpha) const;
    // draw_shape: id -1 begins a run, -2 ends it, others draw the shape item
    // (clip shapes into the stencil while the run lasts). The second colour
    // is not used.
    void DrawShape(int32_t id, int32_t depth, int32_t clipDepth, float x, float y, float xScale, float yScale,
                   float angle, int32_t colour, int32_t secondColour, float alpha) const;
    void DrawShapeString(int32_t, const char*, float, float, float, float, float, int32_t, int32_t, float) const {}
    // collision_shape: whether (px, py) lies in a filled triangle of the shape item.
    bool ShapeContainsPoint(int32_t id, float x, float y, float angle, float xScale, float yScale, float px,
                            float py) const;
    // The dictionary index of the item with the id, or -1.
    int32_t FindVectorItem(int32_t id) const;

    // ---- drawing ----
    // Frames are taken modulo the frame count (a negative remainder plus the
    // count); a frame the writer cannot draw writes the draw error to the
    // debug console and is skipped. Angles in degrees, colours with red in the
    // low byte, alpha 0..1. Draw, DrawExt and the instance draws skip frames
    // wholly outside the view (radius x the larger absolute scale).
    void Draw(int32_t frame, float x, float y);
    void DrawExt(float frame, float x, float y, float xScale, float yScale, float angle, uint32_t colour, float alpha);
    void DrawInstance(CInstance& instance);
    // Unscaled, unturned, white at the draw alpha: the fast path.
    void DrawInstanceSimple(CInstance& instance);
    void DrawPart(int32_t frame, float left, float top, float width, float height, float x, float y, float xScale,
                  float yScale, uint32_t colour, float alpha);
    void DrawGeneral(int32_t frame, float left, float top, float width, float height, float x, float y, float xScale,
                     float yScale, float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float alpha);
    // From the top-left corner, stretched to width x height; nothing for a size of 0 or below.
    void DrawStretched(int32_t frame, float x, float y, float width, float height, uint32_t colour, float alpha);
    void DrawTiled(int32_t frame, float x, float y, float xScale, float yScale, bool tileX, bool tileY, float areaLeft,
                   float areaTop, float areaWidth, float areaHeight, uint32_t colour, float alpha);
    // Free corners; nothing for a sprite without frame entries.
    void DrawPos(int32_t frame, float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                 uint32_t colour, float alpha);

    // ---- fields ----
    int32_t maskCount = 0;
    uint8_t* masks = nullptr;  // maskCount blocks of width x height bytes, 1 = solid; owned
    int32_t bitmapCount = 0;
    CBitmap32** bitmaps = nullptr;  // owned
    int32_t textureCount = 0;
    int32_t* textures = nullptr;  // one per bitmap; -1 once freed
    // One per frame: entries inside the loaded data file (not owned) or owned ones.
    TexturePageEntry** frameEntries = nullptr;
    int32_t frameEntryCount = 0;
    TexturePageEntry* ownedEntries = nullptr;  // the block the owned pointers point into
    const uint8_t* packedMasks = nullptr;      // in the loaded data file; null when none
    struct VectorData* vectorData = nullptr;   // kind 1: dictionary and timeline; owned
    const char* name = nullptr;                // the sprite table's copy
    int32_t bboxMode = kBBoxModeAutomatic;
    int32_t cullRadius = 0;
    int32_t ownedEntryCount = 0;
    int32_t index = 0;
    int32_t storedMaskCount = 0;
    bool vectorBoundsGiven = false;
    bool masksBuilt = false;
    bool transparent = true;
    bool smooth = false;
    bool preload = true;
    bool separateMasks = true;
    bool ownsEntries = false;
    CSkeletonSprite* skeleton = nullptr;  // kind 2: the skeleton data and atlas; owned

    // skeleton_find_slot: the slots of the instance's pose under the point
    // into the list. False unless this is a skeleton sprite and the
    // instance and the list exist.
    bool FindSkeletonSlots(CInstance* instance, float px, float py, int32_t list);

private:
    int32_t DrawFrameIndex(int32_t frame) const;
    TexturePageEntry* DrawEntry(int32_t frame) const;
    int32_t DrawSlot(int32_t frame) const;
    void ReportDrawError() const;
    void DrawFrameExt(int32_t frame, float x, float y, float xScale, float yScale, float angle, uint32_t colour,
                      float alpha);
    void DrawFrameSimple(int32_t frame, float x, float y);
    void DrawSkeletonExt(float position, float x, float y, float xScale, float yScale, float angle, uint32_t colour,
                         float alpha);
    void DrawSkeletonInstance(CInstance& instance, float xScale, float yScale, float angle, uint32_t colour,
                              float alpha);
    bool LoadSkeletonPayload(SpriteChunkSource& source, uint64_t payload);
    void StandardSequence();
    // The picture's fill from blocks made beforehand: the textures, the
    // frame entries and the masks (none taken when it needs none).
    void InstallFill(SpriteFill& fill);
    // Owned entries, one for each frame bitmap, in the two blocks given.
    void SetOwnedEntries(TexturePageEntry* owned, TexturePageEntry** pointers);
    // Whether the sprite keeps per-pixel masks of its frames, and building
    // them into a block of one mask a frame.
    bool WantsMasks() const;
    void BuildFrameMasks(uint8_t* block);
    static CBitmap32* ConvertFrame(TBitmap* bitmap, bool removeBackground, bool smooth, bool keepAlpha);
    void FreeBitmaps();
    void FreeFrameEntries();
    bool AddBitmap(CBitmap32* bitmap);
    uint8_t* AllocMasks(int32_t count);
    bool HasForeignEntries() const { return frameEntries && !ownsEntries; }
};

// Set while an orthographic projection is in force (the projection setters
// and the frame draw's screen passes): sprite draws do not cull then.
inline bool Graphics_OrthoProjection = false;

// The profiler's markers around sprite draws, installed by the runner (the
// profiler lives above this module). While *recording reads true, the
// extended draws run inside one section marker and the simple draws inside
// another; the flag is tested again before the pop.
struct SpriteDrawProfiler {
    const bool* recording = nullptr;
    void (*push)(bool simple) = nullptr;
    void (*pop)() = nullptr;
};
// Null removes the markers.
void Sprite_SetDrawProfiler(const SpriteDrawProfiler* profiler);

// (position / length - floor(position / length)) x length; the position
// unchanged when length <= 0.
float Sprite_WrapFrame(float position, float length);
