// The sprite table: sprite index to CSprite and name, with a name map for
// fast lookup, filled from the SPRT chunk and extended at run time.
//
// CSprite here is the loader's stand-in for the sprite subsystem's class: it
// reads a sprite record's fixed fields, checks the frame-entry offsets and
// packed masks that follow, and decodes those masks when a per-pixel test
// first needs them. Instances read a sprite as its SpriteShape. The image
// operations of the sprite subsystem (file loads, textures) arrive with that
// subsystem.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/object/Instance.h"
#include "engine/object/SpriteMaskInterface.h"
#include "engine/platform/MemoryManager.h"

struct DataChunk;
class DataReader;

inline constexpr int32_t kSpriteKindBitmap = 0;
inline constexpr int32_t kSpriteKindVector = 1;
inline constexpr int32_t kSpriteKindSkeleton = 2;

// The shape fields (size, box, origin, frame count, kind, precise, rotated
// rectangle, playback speed and its type) are the SpriteShape base.
class CSprite : public SpriteShape {
public:
    CSprite();
    virtual ~CSprite();
    CSprite(const CSprite&) = delete;
    CSprite& operator=(const CSprite&) = delete;

    // Reads the SPRT record at file offset `entry`. False for a corrupt record.
    bool ReadEntry(DataReader& file, uint64_t entry);
    // Back to the empty sprite (the playback speed, its type and the stored
    // masks' place stay as they are).
    void Destroy();

    // The collision mask of a frame (frame modulo the mask count, a negative
    // remainder plus the count). The stored masks are unpacked from `image`
    // (the loaded data file) on first use. False when the sprite has no masks.
    bool FrameMask(int32_t frame, SpriteFrameMask& out, const uint8_t* image, size_t imageSize);
    // Unpacks the stored masks unless masks are built already.
    void DecodeMasks(const uint8_t* image, size_t imageSize);
    void FreeMasks();

    bool transparent = true, smooth = false, preload = true;
    int32_t bboxMode = 0;
    // Kind 0: the file offsets of the frames' texture page entries (0: none).
    uint32_t* frameEntries = nullptr;  // frameCount entries, owned
    int32_t storedMaskCount = 0;
    uint64_t packedMasks = 0;          // file offset of the packed masks, 0 none
    bool separateMasks = true;
    // Built masks: maskCount blocks of width x height bytes, 1 = solid; owned.
    uint8_t* masks = nullptr;
    int32_t maskCount = 0;
    bool masksBuilt = false;

    int32_t index = 0;
    const char* name = nullptr;        // the table's copy

    static void* operator new(size_t size) { return MM_ALLOC(size, true); }
    static void operator delete(void* block) { MM_FREE(block); }
};

bool Sprite_Load(DataChunk& chunk);
CSprite* Sprite_Get(int32_t index);
bool Sprite_IsValid(int32_t index);
const char* Sprite_GetName(int32_t index);
// From the name map; -1 when absent.
int32_t Sprite_FindIndex(const char* name);
int32_t Sprite_Count();
int32_t Sprite_CountUsed();
// Appends an empty sprite named "__newsprite" and its index.
int32_t Sprite_New();
bool Sprite_Delete(int32_t index);
// Start of every chunk pass: destroys every sprite, both arrays and the name map.
void Sprite_FreeAll();
