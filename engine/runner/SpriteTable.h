// The sprite table: sprite index to CSprite and name, with a name map for
// fast lookup, filled from the SPRT chunk and extended at run time.
//
// CSprite here is the loader's stand-in for the sprite subsystem's class: it
// reads a sprite record's fixed fields and checks (without decoding) the
// frame-entry offsets and packed masks that follow. The image operations of
// the sprite subsystem (file loads, textures, masks) arrive with that subsystem.
#pragma once

#include <cstdint>

#include "engine/platform/MemoryManager.h"

struct DataChunk;
class DataReader;

inline constexpr int32_t kSpriteKindBitmap = 0;
inline constexpr int32_t kSpriteKindVector = 1;
inline constexpr int32_t kSpriteKindSkeleton = 2;

class CSprite {
public:
    CSprite() = default;
    virtual ~CSprite();
    CSprite(const CSprite&) = delete;
    CSprite& operator=(const CSprite&) = delete;

    // Reads the SPRT record at file offset `entry`. False for a corrupt record.
    bool ReadEntry(DataReader& file, uint64_t entry);
    // Back to the empty sprite.
    void Destroy();

    int32_t width = 1, height = 1;
    int32_t bboxLeft = 0, bboxRight = 0, bboxBottom = 0, bboxTop = 0;
    bool transparent = true, smooth = false, preload = true;
    int32_t bboxMode = 0;
    bool precise = true, rotatedRect = false;
    int32_t xOrigin = 0, yOrigin = 0;
    int32_t frameCount = 0;
    int32_t kind = kSpriteKindBitmap;
    float playbackSpeed = 30.0f;
    int32_t playbackSpeedType = 0;
    // Kind 0: the file offsets of the frames' texture page entries (0: none).
    uint32_t* frameEntries = nullptr;  // frameCount entries, owned
    int32_t storedMaskCount = 0;
    uint64_t packedMasks = 0;          // file offset of the packed masks, 0 none
    bool separateMasks = true;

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
