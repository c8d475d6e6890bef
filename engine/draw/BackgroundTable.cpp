// The background table and its run-time operations.
#include "engine/draw/BackgroundTable.h"

#include <cstdio>
#include <cstring>

#include "engine/code/Console.h"
#include "engine/code/ResourceTable.h"
#include "engine/sprite/ImageDownloads.h"

namespace {

ResourceTable<BackgroundImage> g_backgrounds("background");

}  // namespace

bool Background_Reset(int32_t count) {
    g_backgrounds.FreeAll();
    return g_backgrounds.SetCount(count);
}
void Background_Put(int32_t index, BackgroundImage* background, const char* name) {
    g_backgrounds.Set(index, background, name);
}
BackgroundImage* Background_Get(int32_t index) { return g_backgrounds.Get(index); }
bool Background_IsValid(int32_t index) { return g_backgrounds.IsValid(index); }
const char* Background_GetName(int32_t index) { return g_backgrounds.GetName(index); }
int32_t Background_FindIndex(const char* name) { return g_backgrounds.FindFirst(name); }
int32_t Background_Count() { return g_backgrounds.Count(); }
int32_t Background_New() { return g_backgrounds.Append(new BackgroundImage()); }
bool Background_Delete(int32_t index) { return g_backgrounds.Delete(index); }
void Background_FreeAll() { g_backgrounds.FreeAll(); }

// ---- run-time operations ----

namespace {

// A record "__newbackground<index>" in an empty slot.
BackgroundImage* MakeInSlot(int32_t index) {
    auto* b = new BackgroundImage();
    char name[48];
    std::snprintf(name, sizeof name, "__newbackground%d", index);
    g_backgrounds.Set(index, b, name);
    return b;
}

int32_t AddLoaded(const char* file, bool transparent, bool smooth, bool preload, bool keepAlpha) {
    if (!file) return -1;
    const int32_t index = g_backgrounds.Append(new BackgroundImage());
    if (index < 0) return -1;
    if (!g_backgrounds.Get(index)->LoadFromFile(file, transparent, smooth, preload, keepAlpha)) {
        g_backgrounds.TakeBackLast();
        return -1;
    }
    return index;
}

bool LoadSlot(int32_t index, const char* file, bool transparent, bool smooth, bool preload, bool keepAlpha) {
    if (index < 0 || index >= g_backgrounds.Count() || !file) return false;
    BackgroundImage* b = g_backgrounds.Get(index);
    const bool made = !b;
    if (made) b = MakeInSlot(index);
    if (b->LoadFromFile(file, transparent, smooth, preload, keepAlpha)) return true;
    // A record made for the load goes again: the slot stays empty.
    if (made) g_backgrounds.Delete(index);
    return false;
}

// A background's load from an address: its slot, the flags as bits
// (transparent, smooth, preload) and the picture its download is decoded
// into.
class BackgroundRequest final : public ImageDownloadRequest {
public:
    BackgroundRequest(int32_t slot, bool transparent, bool smooth, bool preload)
        : index(slot), options((transparent ? 1u : 0u) | (smooth ? 2u : 0u) | (preload ? 4u : 0u)) {
        // The device is asked here, on the main thread.
        picture.limits = ImageLoad_Limits(1);
    }

    // The event's map in every case; the image goes into the slot when it
    // came whole (200 with bytes of an image kind) and the slot still holds a
    // record. A failure keeps the record as it was.
    int32_t Loaded(const ImageDownload& download, int32_t* mapOut) override {
        EnsureDecoded(download);
        *mapOut = ImageDownload_ResultMap(download, index);
        BackgroundImage* b = g_backgrounds.Get(index);
        if (ImageDownload_Usable(download) && b &&
            !b->LoadPicture(picture, (options & 1u) != 0, (options & 2u) != 0, (options & 4u) != 0)) {
            ImageLoad_Report(picture.decode, picture.limits);
            Console_Output()->Output("Failed to decode data in Sprite_Add %s\n", download.url);
        }
        // Filled or refused: the picture's share of the budget goes.
        picture.share.Release();
        return kImageLoadedEvent;
    }

    int32_t index;
    uint32_t options;
    BackgroundPicture picture;

private:
    // Bytes of an image kind, by their signature; the image keeps its own
    // alpha unless it is transparent.
    // On a worker the decode may wait for room and gives up on the abort flag.
    ImageDecodeError DecodeImage(const ImageDownload& download) override {
        if (!ImageDownload_Usable(download)) return ImageDecodeError::kCorrupt;
        const bool transparent = (options & 1u) != 0;
        picture.waitForRoom = download.onWorker;
        picture.abort = download.abort;
        BackgroundPicture_Prepare(picture, download.data, download.size, ImageLoadChain::kSignature, transparent,
                                  (options & 2u) != 0, !transparent);
        return picture.bitmap ? ImageDecodeError::kNone : picture.decode.image.error;
    }
};

// An address is downloaded when the runner can; without it, it is a file name.
bool Downloads(const char* name) { return ImageDownload_IsUrl(name) && ImageDownload_Available(); }

void StartDownload(int32_t index, const char* url, bool transparent, bool smooth, bool preload) {
    ImageDownload_Start(url, kImageDownloadBackground, new BackgroundRequest(index, transparent, smooth, preload));
}

}  // namespace

int32_t Background_Add(const char* file, bool transparent, bool smooth, bool preload) {
    if (!Downloads(file)) return AddLoaded(file, transparent, smooth, preload, !transparent);
    const int32_t index = Background_New();
    if (index >= 0) StartDownload(index, file, transparent, smooth, preload);
    return index;
}

int32_t Background_AddAlpha(const char* file, bool preload) { return AddLoaded(file, true, false, preload, true); }

bool Background_LoadFromFileOrURL(int32_t index, const char* file, bool transparent, bool smooth, bool preload,
                                  bool keepAlpha) {
    if (!Downloads(file)) return LoadSlot(index, file, transparent, smooth, preload, keepAlpha);
    if (index < 0 || index >= g_backgrounds.Count()) return false;
    // As a file's load would, an empty slot gets the record the download fills.
    if (!g_backgrounds.Get(index)) MakeInSlot(index);
    StartDownload(index, file, transparent, smooth, preload);
    return false;  // the load is not done yet
}

bool Background_ReplaceFromFile(int32_t index, const char* file, bool preload) {
    return LoadSlot(index, file, true, false, preload, true);
}

bool Background_Assign(int32_t destination, int32_t source) {
    const BackgroundImage* from = g_backgrounds.Get(source);
    if (!from || destination < 0 || destination >= g_backgrounds.Count()) return false;
    if (destination == source) return true;
    BackgroundImage* to = g_backgrounds.Get(destination);
    if (!to) to = MakeInSlot(destination);
    to->Assign(*from);
    return true;
}

int32_t Background_Duplicate(int32_t index) {
    if (!g_backgrounds.Get(index)) return -1;
    const int32_t copy = g_backgrounds.Append(new BackgroundImage());
    if (copy < 0) return -1;
    // Appending may move the table's arrays, never the records.
    BackgroundImage* made = g_backgrounds.Get(copy);
    made->Assign(*g_backgrounds.Get(index));
    // A data-file image is read back so the copy has an image of its own.
    made->RestoreBitmap();
    return copy;
}
