// The sprite table and its run-time changes.
#include "engine/sprite/SpriteTable.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "engine/code/Console.h"
#include "engine/code/ResourceTable.h"
#include "engine/object/RoomInstances.h"
#include "engine/platform/ProbeHashMap.h"
#include "engine/sprite/ImageDownloads.h"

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

// A vector file: the name's extension (from its last '.') is ".zns" in any case.
bool IsVectorFile(const char* path) {
    const char* dot = std::strrchr(path, '.');
    return dot && strcasecmp(dot, ".zns") == 0;
}

// Instance skeleton states point into their sprite's skeleton data: they go
// before the sprite is freed or loaded again.
void ReleaseList(const InstanceList& list, int32_t index) {
    for (CInstance* inst = list.first; inst; inst = inst->next)
        if (inst->sprite_index == index) inst->ReleaseSkeleton();
}
void ReleaseSkeletonStates(int32_t index) {
    const CSprite* sprite = g_sprites.Get(index);
    if (!sprite || !sprite->skeleton || !CurrentRoom) return;
    ReleaseList(CurrentRoom->activeInstances, index);
    ReleaseList(CurrentRoom->inactiveInstances, index);
}

// Loads the file into the sprite; the table's index and name go back on
// whatever the load did. Only a new sprite takes a vector file: a replace
// hands it to the image loader, which refuses it and leaves the sprite as it was.
bool LoadInto(int32_t index, CSprite* sprite, const SpriteFileArgs& args, bool newSprite) {
    bool ok = false;
    if (newSprite && args.path && IsVectorFile(args.path)) {
        // A vector file replaces everything the sprite held; its bounds are its own.
        sprite->Destroy();
        sprite->vectorBoundsGiven = false;
        ok = sprite->LoadVectorFile(args.path, args.xOrigin, args.yOrigin);
    } else {
        ok = args.path && sprite->LoadFromFile(args);
    }
    EnterName(index);
    return ok;
}

SpriteFileArgs FileArgs(const char* fileName, int32_t frames, bool precise, bool removeBackground, bool smooth,
                        bool preload, int32_t xOrigin, int32_t yOrigin, bool keepAlpha) {
    SpriteFileArgs args;
    args.path = fileName;
    args.frames = frames;
    args.precise = precise;
    args.removeBackground = removeBackground;
    args.smooth = smooth;
    args.preload = preload;
    args.xOrigin = xOrigin;
    args.yOrigin = yOrigin;
    args.keepAlpha = keepAlpha;
    return args;
}

int32_t AddFromFile(const SpriteFileArgs& args) {
    const int32_t index = Sprite_New();
    if (index < 0) return -1;
    if (LoadInto(index, g_sprites.Get(index), args, true)) return index;
    // The slot was the last one: give it back.
    RemoveName(index);
    g_sprites.TakeBackLast();
    return -1;
}

// An empty sprite "__newsprite<index>" in an empty slot.
CSprite* MakeInSlot(int32_t index) {
    auto* sprite = new CSprite();
    char name[48];
    std::snprintf(name, sizeof name, "__newsprite%d", index);
    g_sprites.Set(index, sprite, name);
    EnterName(index);
    return sprite;
}

int32_t LoadSlot(int32_t index, const SpriteFileArgs& args) {
    if (index < 0 || index >= g_sprites.Count()) return 0;
    CSprite* sprite = g_sprites.Get(index);
    const bool made = !sprite;
    if (made) sprite = MakeInSlot(index);
    ReleaseSkeletonStates(index);
    const bool ok = LoadInto(index, sprite, args, false);
    // A failed load into an empty slot leaves it empty, not holding a blank sprite.
    if (!ok && made) Sprite_Delete(index);
    Sprite_MarkInstancesBBoxDirty(index);
    return ok ? 1 : 0;
}

// A sprite's load from an address: its slot and the loader's arguments,
// the flags as bits (precise, remove background, smooth, preload), and the
// picture its download is decoded into.
class SpriteAddRequest final : public ImageDownloadRequest {
public:
    SpriteAddRequest(int32_t slot, const SpriteFileArgs& args)
        : index(slot), frames(args.frames), xOrigin(args.xOrigin), yOrigin(args.yOrigin) {
        options = (args.precise ? 1u : 0u) | (args.removeBackground ? 2u : 0u) | (args.smooth ? 4u : 0u) |
                  (args.preload ? 8u : 0u);
        // The device is asked here, on the main thread.
        picture.limits = ImageLoad_Limits(frames);
    }
    int32_t Loaded(const ImageDownload& download, int32_t* mapOut) override;

    int32_t index;
    int32_t frames;
    uint32_t options = 0;
    int32_t xOrigin, yOrigin;
    SpritePicture picture;

private:
    // The bytes by their signature; the image keeps its own alpha unless the
    // background is removed.
    // On a worker the decode may wait for room and gives up on the abort flag.
    ImageDecodeError DecodeImage(const ImageDownload& download) override {
        if (!ImageDownload_Usable(download)) return ImageDecodeError::kCorrupt;
        const bool removeBackground = (options & 2u) != 0;
        picture.waitForRoom = download.onWorker;
        picture.abort = download.abort;
        SpritePicture_Prepare(picture, download.data, download.size, ImageLoadChain::kSignature, frames,
                              (options & 1u) != 0, removeBackground, (options & 4u) != 0, !removeBackground);
        return picture.state == SpritePicture::State::kNotDecoded ? picture.decode.image.error
                                                                  : ImageDecodeError::kNone;
    }
};

// The event's map in every case; the image goes into the slot when it came
// whole (200 with bytes) and the slot still holds a sprite. The picture's
// share of the budget goes once it is filled or refused.
int32_t SpriteAddRequest::Loaded(const ImageDownload& download, int32_t* mapOut) {
    EnsureDecoded(download);
    *mapOut = ImageDownload_ResultMap(download, index);
    CSprite* sprite = g_sprites.Get(index);
    if (ImageDownload_Usable(download) && sprite) {
        ReleaseSkeletonStates(index);
        const bool loaded = sprite->LoadPicture(picture, (options & 1u) != 0, (options & 2u) != 0,
                                                (options & 4u) != 0, xOrigin, yOrigin);
        if (picture.state == SpritePicture::State::kNotDecoded) ImageLoad_Report(picture.decode, picture.limits);
        if (!loaded) Console_Output()->Output("Failed to decode data in Sprite_Add %s\n", download.url);
        EnterName(index);
        Sprite_MarkInstancesBBoxDirty(index);
    }
    picture.share.Release();
    return kImageLoadedEvent;
}

void StartDownload(int32_t index, const SpriteFileArgs& args) {
    ImageDownload_Start(args.path, kImageDownloadSprite, new SpriteAddRequest(index, args));
}

// An address is downloaded when the runner can; without it, it is a file name.
bool Downloads(const char* name) { return ImageDownload_IsUrl(name) && ImageDownload_Available(); }

void MarkList(const InstanceList& list, int32_t index) {
    for (CInstance* inst = list.first; inst; inst = inst->next) {
        if (inst->sprite_index != index && inst->mask_index != index) continue;
        inst->instanceFlags |= kInstanceBBoxDirty;
        SpatialIndex_MarkMoved(inst);
    }
}

}  // namespace

bool Sprite_Reset(int32_t count) {
    g_spriteNames.Free();
    g_sprites.FreeAll();
    return g_sprites.SetCount(count);
}

void Sprite_Put(int32_t index, CSprite* sprite) {
    RemoveName(index);
    g_sprites.Set(index, sprite, sprite ? sprite->name : nullptr);
    EnterName(index);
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
    ReleaseSkeletonStates(index);
    RemoveName(index);
    return g_sprites.Delete(index);
}

void Sprite_FreeAll() {
    g_spriteNames.Free();
    g_sprites.FreeAll();
}

int32_t Sprite_Add(const char* fileName, int32_t frames, bool precise, bool removeBackground, bool smooth,
                   bool preload, int32_t xOrigin, int32_t yOrigin) {
    const SpriteFileArgs args =
        FileArgs(fileName, frames, precise, removeBackground, smooth, preload, xOrigin, yOrigin, !removeBackground);
    if (!Downloads(fileName)) return AddFromFile(args);
    // The new slot's "__newsprite" name is in the map already; the sprite
    // stays empty until its download arrives.
    const int32_t index = Sprite_New();
    if (index >= 0) StartDownload(index, args);
    return index;
}

int32_t Sprite_AddAlpha(const char* fileName, int32_t frames, bool precise, bool preload, int32_t xOrigin,
                        int32_t yOrigin) {
    return AddFromFile(FileArgs(fileName, frames, precise, true, false, preload, xOrigin, yOrigin, true));
}

int32_t Sprite_LoadFromFileOrURL(int32_t index, const char* fileName, int32_t frames, bool precise,
                                 bool removeBackground, bool smooth, bool preload, int32_t xOrigin, int32_t yOrigin) {
    const SpriteFileArgs args =
        FileArgs(fileName, frames, precise, removeBackground, smooth, preload, xOrigin, yOrigin, !removeBackground);
    if (!Downloads(fileName)) return LoadSlot(index, args);
    if (index < 0 || index >= g_sprites.Count()) return 0;
    if (!g_sprites.Get(index)) MakeInSlot(index);
    StartDownload(index, args);
    return 0;  // the load is not done yet
}

int32_t Sprite_ReplaceAlpha(int32_t index, const char* fileName, int32_t frames, bool precise, bool preload,
                            int32_t xOrigin, int32_t yOrigin) {
    return LoadSlot(index, FileArgs(fileName, frames, precise, true, false, preload, xOrigin, yOrigin, true));
}

bool Sprite_Assign(int32_t destination, int32_t source) {
    CSprite* to = g_sprites.Get(destination);
    CSprite* from = g_sprites.Get(source);
    if (!to || !from) return false;
    ReleaseSkeletonStates(destination);
    to->Assign(*from);
    EnterName(destination);
    return true;
}

int32_t Sprite_Duplicate(int32_t index) {
    if (!g_sprites.IsValid(index)) return -1;
    const int32_t copy = Sprite_New();
    if (copy < 0) return -1;
    // Fetched after the append, which may move the table's arrays (not the records).
    g_sprites.Get(copy)->DuplicateFrom(*g_sprites.Get(index));
    EnterName(copy);
    return copy;
}

void Sprite_MarkInstancesBBoxDirty(int32_t index) {
    if (!CurrentRoom) return;
    MarkList(CurrentRoom->activeInstances, index);
    MarkList(CurrentRoom->inactiveInstances, index);
}
