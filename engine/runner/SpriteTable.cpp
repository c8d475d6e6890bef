// The sprite table and the loader's sprite record reader.
#include "engine/runner/SpriteTable.h"

#include <cstring>

#include "engine/platform/ProbeHashMap.h"
#include "engine/runner/GameHeader.h"
#include "engine/runner/ResourceTables.h"

namespace {

ResourceTable<CSprite> g_sprites("sprite");
// Keys point at the table's name copies, which live as long as the entries.
StringHash<int32_t> g_spriteNames;

void EnterName(int32_t index) {
    const char* name = g_sprites.NameOf(index);
    CSprite* s = g_sprites.Get(index);
    if (s) {
        s->index = index;
        s->name = name;
    }
    if (name) g_spriteNames.Insert(name, index);
}

// Takes the slot's name out of the map before the slot is emptied. When the
// map pointed at this slot and another sprite has the same name, that sprite
// (the highest index, as loading leaves it) takes its place.
void RemoveName(int32_t index) {
    const char* name = g_sprites.NameOf(index);
    if (!name) return;
    const auto* slot = g_spriteNames.Find(name);
    if (!slot || slot->value != index) return;
    g_spriteNames.Remove(name);
    for (int32_t i = g_sprites.Count() - 1; i >= 0; --i) {
        const char* other = g_sprites.NameOf(i);
        if (i != index && g_sprites.Get(i) && other && std::strcmp(other, name) == 0) {
            g_spriteNames.Insert(other, i);
            break;
        }
    }
}

}  // namespace

CSprite::CSprite() {
    playbackSpeed = 30.0f;
    playbackSpeedType = kSpritePlaybackPerSecond;
    Destroy();
}

CSprite::~CSprite() { Destroy(); }

void CSprite::Destroy() {
    if (frameEntries) MM_FREE(frameEntries);
    frameEntries = nullptr;
    FreeMasks();
    kind = kSpriteKindBitmap;
    frameCount = 0;
    width = height = 1;
    xOrigin = yOrigin = 0;
    bbox = InstanceBBox{};
    bboxMode = 0;
    precise = true;
    transparent = true;
    smooth = false;
    preload = true;
}

void CSprite::FreeMasks() {
    if (masks) MM_FREE(masks);
    masks = nullptr;
    maskCount = 0;
    masksBuilt = false;
}

void CSprite::DecodeMasks(const uint8_t* image, size_t imageSize) {
    if (masksBuilt || storedMaskCount <= 0 || packedMasks == 0 || !image || width < 0 || height < 0) return;
    const size_t rowBytes = (size_t(width) + 7) / 8;
    const size_t packedBytes = rowBytes * size_t(height);
    const size_t maskBytes = size_t(width) * size_t(height);
    // The record was checked against this image when it was read; a sprite
    // that outlived its image decodes nothing.
    if (packedMasks > imageSize) return;
    if (packedBytes != 0 && size_t(storedMaskCount) > (imageSize - packedMasks) / packedBytes) return;
    masks = static_cast<uint8_t*>(MM_ALLOC(maskBytes * size_t(storedMaskCount) + 1, false));
    if (!masks) return;
    separateMasks = storedMaskCount == frameCount;
    const uint8_t* packed = image + packedMasks;
    uint8_t* out = masks;
    for (int32_t m = 0; m < storedMaskCount; ++m) {
        for (int32_t row = 0; row < height; ++row, packed += rowBytes) {
            // The first pixel of a row is the top bit of its first byte.
            for (int32_t col = 0; col < width; ++col) *out++ = (packed[col >> 3] >> (7 - (col & 7))) & 1;
        }
    }
    maskCount = storedMaskCount;
    masksBuilt = true;
}

bool CSprite::FrameMask(int32_t frame, SpriteFrameMask& out, const uint8_t* image, size_t imageSize) {
    if (!masksBuilt) DecodeMasks(image, imageSize);
    if (!masksBuilt || maskCount <= 0) return false;
    const size_t maskBytes = size_t(width) * size_t(height);
    out.bits = masks + maskBytes * size_t(SpriteMask_FrameSlot(frame, maskCount));
    out.width = width;
    out.height = height;
    return true;
}

bool CSprite::ReadEntry(DataReader& file, uint64_t entry) {
    Destroy();
    width = file.I32(entry + 4, "sprite record");
    height = file.I32(entry + 8);
    bbox.left = file.I32(entry + 12);
    bbox.right = file.I32(entry + 16);
    bbox.bottom = file.I32(entry + 20);
    bbox.top = file.I32(entry + 24);
    transparent = file.Bool32(entry + 28);
    smooth = file.Bool32(entry + 32);
    preload = file.Bool32(entry + 36);
    bboxMode = file.I32(entry + 40);
    const int32_t shape = file.I32(entry + 44);
    precise = shape == 1;
    rotatedRect = shape == 2;
    xOrigin = file.I32(entry + 48);
    yOrigin = file.I32(entry + 52);
    int32_t frames = file.I32(entry + 56);
    if (file.Failed()) return false;

    // The newer tool's files carry the playback fields and a frame-count word.
    const bool version2 = GameData_MajorAbove1();
    uint64_t payload = entry + 60;
    if (frames == -1) {
        kind = file.I32(entry + 64, "sprite kind");
        payload = entry + 68;
        if (version2) {
            playbackSpeed = file.F32(entry + 68);
            playbackSpeedType = file.I32(entry + 72);
            payload = entry + 76;
        }
        frames = 0;
        if (file.Failed()) return false;
    }

    if (kind != kSpriteKindBitmap) {
        // Vector and skeleton payloads belong to the sprite subsystem.
        frameCount = kind == kSpriteKindSkeleton ? 2147483647 : 0;
        return true;
    }
    if (version2 && frames == 0) {
        frames = file.I32(payload, "sprite frame count");
        payload += 4;
    }
    if (file.Failed()) return false;
    if (frames < 0) return file.Fail("sprite %s: frame count %d is negative", name ? name : "", frames);
    if (!file.CheckArray(payload, uint32_t(frames), 4, "sprite frame entries")) return false;
    if (frames > 0) {
        frameEntries = static_cast<uint32_t*>(MM_ALLOC(sizeof(uint32_t) * size_t(frames), true));
        for (int32_t f = 0; f < frames; ++f) {
            const uint32_t at = file.U32(payload + 4 * uint64_t(f));
            // A frame names a texture page entry of 22 bytes.
            if (at != 0 && !file.Check(at, 22, "sprite frame entry")) return false;
            frameEntries[f] = at;
        }
    }
    frameCount = frames;
    payload += 4 * uint64_t(uint32_t(frames));

    storedMaskCount = file.I32(payload, "sprite mask count");
    if (file.Failed()) return false;
    if (storedMaskCount < 0)
        return file.Fail("sprite %s: mask count %d is negative", name ? name : "", storedMaskCount);
    if (storedMaskCount > 0) {
        if (width < 0 || height < 0)
            return file.Fail("sprite %s: size %d x %d is negative", name ? name : "", width, height);
        const uint64_t maskBytes = uint64_t(height) * ((uint64_t(width) + 7) / 8);
        if (!file.CheckArray(payload + 4, uint32_t(storedMaskCount), maskBytes, "sprite masks")) return false;
        packedMasks = payload + 4;
        separateMasks = storedMaskCount == frameCount;
    }
    return true;
}

bool Sprite_Load(DataChunk& chunk) {
    return Resource_ReadList(
        chunk, "sprite list",
        [](int32_t count) {
            g_spriteNames.Free();
            g_sprites.FreeAll();
            return g_sprites.SetCount(count);
        },
        [&chunk](int32_t i, uint64_t entry) {
            CSprite* s = new CSprite();
            g_sprites.Set(i, s, nullptr);
            s->name = chunk.file.StringRef(entry, "sprite name");
            if (!s->ReadEntry(chunk.file, entry)) return false;
            g_sprites.SetName(i, s->name);
            EnterName(i);
            return true;
        });
}

CSprite* Sprite_Get(int32_t index) { return g_sprites.Get(index); }
bool Sprite_IsValid(int32_t index) { return g_sprites.IsValid(index); }
const char* Sprite_GetName(int32_t index) { return g_sprites.GetName(index); }
int32_t Sprite_Count() { return g_sprites.Count(); }
int32_t Sprite_CountUsed() { return g_sprites.CountUsed(); }

int32_t Sprite_FindIndex(const char* name) {
    if (!name) return -1;
    const auto* slot = g_spriteNames.Find(name);
    return slot ? slot->value : -1;
}

int32_t Sprite_New() {
    const int32_t index = g_sprites.Append(new CSprite());
    if (index >= 0) EnterName(index);
    return index;
}

bool Sprite_Delete(int32_t index) {
    if (!g_sprites.IsValid(index)) return false;
    RemoveName(index);
    return g_sprites.Delete(index);
}

void Sprite_FreeAll() {
    g_spriteNames.Free();
    g_sprites.FreeAll();
}
