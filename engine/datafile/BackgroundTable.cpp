// The background table and the loader's BGND entry reader.
#include "engine/datafile/BackgroundTable.h"

#include <cstdio>
#include <cstring>

#include "engine/code/ResourceTable.h"
#include "engine/datafile/GameHeader.h"
#include "engine/datafile/ResourceTables.h"

namespace {

// Keeps the game's backgrounds in one file-wide table, filled from the BGND chunk at load and
// changed by slot number at run time. Loading puts a record in its slot, lets the record read its
// own entry, then names it. The run-time calls work on the same table, appending a record or
// filling a slot, and undo that step when an image cannot be loaded. Records from the data file
// refer to page entries and tile ids inside the loaded image instead of copying them.
ResourceTable<BackgroundImage> g_backgrounds("background");

// Texture page entry: eleven 16-bit fields; the full size is the 9th and 10th.
constexpr uint64_t kPageEntryBytes = 22;
// Byte offsets of 16-bit fields: the 9th starts at 8 * 2 = 16, the 10th at 18.
constexpr uint64_t kPageFullWidth = 16;
constexpr uint64_t kPageFullHeight = 18;

}  // namespace

// The word at `entry` itself is the name reference, which Background_Load reads afterwards. Reads
// run in batches with one Failed() test behind them, so values must not be used before that test.
bool BackgroundImage::LoadFromChunk(DataReader& file, uint64_t entry) {
    Clear();
    transparent = file.Bool32(entry + 4, "background entry");
    smooth = file.Bool32(entry + 8);
    preload = file.Bool32(entry + 12);
    const uint32_t pageEntry = file.U32(entry + 16);
    entryVersion = file.I32(entry + 20);
    if (file.Failed()) return false;
    // Offset 0 means no page: width, height and page then keep what Clear() left.
    if (pageEntry != 0) {
        if (!file.Check(pageEntry, kPageEntryBytes, "background page entry")) return false;
        width = file.I16(pageEntry + kPageFullWidth);
        height = file.I16(pageEntry + kPageFullHeight);
        // The page stays in the loaded file for the run, as sprites' frames do.
        page = reinterpret_cast<TexturePageEntry*>(file.Image() + pageEntry);
    }
    // The tileset part is read only when both the entry's version and the game's major version
    // allow it.
    if (entryVersion > 1 && GameData_MajorAbove1()) {
        tileWidth = file.I32(entry + 24, "background tileset");
        tileHeight = file.I32(entry + 28);
        borderX = file.I32(entry + 32);
        borderY = file.I32(entry + 36);
        columns = file.I32(entry + 40);
        framesPerTile = file.I32(entry + 44);
        tileCount = file.I32(entry + 48);
        frameTime = file.I64(entry + 56);
        if (file.Failed()) return false;
        // Must come before the casts below: a count of -1 would turn into 2^64-1.
        if (tileCount < 0 || framesPerTile < 0)
            return file.Fail("background tileset: %d tiles of %d frames", tileCount, framesPerTile);
        // Multiplied in 64 bits, so two large 32-bit counts cannot wrap. 100 tiles of 2 frames
        // give 200 ids, 800 bytes from entry + 64.
        const uint64_t ids = uint64_t(tileCount) * uint64_t(framesPerTile);
        if (!file.CheckArray(entry + 64, ids, 4, "background tile ids")) return false;
        // A file offset, not a pointer.
        tileIds = entry + 64;
    }
    return true;
}

bool Background_Load(DataChunk& chunk) {
    return Resource_ReadList(
        chunk, "background list",
        [](int32_t count) {
            g_backgrounds.FreeAll();
            return g_backgrounds.SetCount(count);
        },
        [&chunk](int32_t i, uint64_t entry) {
            BackgroundImage* b = new BackgroundImage();
            // Stored without a name before it is read, so the table already holds the record if
            // the entry turns out corrupt.
            g_backgrounds.Set(i, b, nullptr);
            if (!b->LoadFromChunk(chunk.file, entry)) return false;
            g_backgrounds.SetName(i, chunk.file.StringRef(entry, "background name"));
            return !chunk.file.Failed();
        });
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

// URL loads need the HTTP client, which the engine does not have yet: such a
// name fails like a missing file.
bool IsUrl(const char* name) {
    return name && (std::strncmp(name, "http://", 7) == 0 || std::strncmp(name, "https://", 8) == 0);
}

// Returns the new slot or -1. The record is appended before the load, so a failed load has to take
// that last slot back.
int32_t AddLoaded(const char* file, bool transparent, bool smooth, bool preload, bool keepAlpha) {
    if (!file || IsUrl(file)) return -1;
    const int32_t index = g_backgrounds.Append(new BackgroundImage());
    if (index < 0) return -1;
    if (!g_backgrounds.Get(index)->LoadFromFile(file, transparent, smooth, preload, keepAlpha)) {
        g_backgrounds.TakeBackLast();
        return -1;
    }
    return index;
}

}  // namespace

int32_t Background_Add(const char* file, bool transparent, bool smooth, bool preload) {
    // keepAlpha is the opposite of transparent here; Background_AddAlpha sets both.
    return AddLoaded(file, transparent, smooth, preload, !transparent);
}

int32_t Background_AddAlpha(const char* file, bool preload) { return AddLoaded(file, true, false, preload, true); }

bool Background_LoadFromFileOrURL(int32_t index, const char* file, bool transparent, bool smooth, bool preload,
                                  bool keepAlpha) {
    // The slot may be empty but must lie inside the table, which is not grown here.
    if (index < 0 || index >= g_backgrounds.Count() || !file || IsUrl(file)) return false;
    BackgroundImage* b = g_backgrounds.Get(index);
    // Remembers whether the slot was empty, since a failed load may delete only a record made
    // here, not one that was there before.
    const bool made = !b;
    if (made) {
        b = new BackgroundImage();
        char name[48];
        std::snprintf(name, sizeof name, "__newbackground%d", index);
        g_backgrounds.Set(index, b, name);
    }
    if (b->LoadFromFile(file, transparent, smooth, preload, keepAlpha)) return true;
    // A record made for the load goes again: the slot stays empty.
    if (made) g_backgrounds.Delete(index);
    return false;
}

bool Background_Assign(int32_t destination, int32_t source) {
    const BackgroundImage* from = g_backgrounds.Get(source);
    if (!from || destination < 0 || destination >= g_backgrounds.Count()) return false;
    // Tested after the checks above, so assigning an empty slot to itself still fails.
    if (destination == source) return true;
    BackgroundImage* to = g_backgrounds.Get(destination);
    if (!to) {
        to = new BackgroundImage();
        char name[48];
        std::snprintf(name, sizeof name, "__newbackground%d", destination);
        g_backgrounds.Set(destination, to, name);
    }
    to->Assign(*from);
    return true;
}

int32_t Background_Duplicate(int32_t index) {
    // Checked first so that a bad index appends nothing.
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
