// The BGND chunk's reader: each entry into a background of the draw module's table.
#include "engine/datafile/DataReader.h"
#include "engine/datafile/GameHeader.h"
#include "engine/datafile/ResourceTables.h"
#include "engine/draw/BackgroundTable.h"

namespace {

// Texture page entry: eleven 16-bit fields; the full size is the 9th and 10th.
constexpr uint64_t kPageEntryBytes = 22;
constexpr uint64_t kPageFullWidth = 16;
constexpr uint64_t kPageFullHeight = 18;

// Reads the BGND entry at file offset `entry` into the background (cleared
// first). False for a corrupt entry.
bool ReadBackgroundEntry(BackgroundImage& b, DataReader& file, uint64_t entry) {
    b.Clear();
    b.transparent = file.Bool32(entry + 4, "background entry");
    b.smooth = file.Bool32(entry + 8);
    b.preload = file.Bool32(entry + 12);
    const uint32_t pageEntry = file.U32(entry + 16);
    b.entryVersion = file.I32(entry + 20);
    if (file.Failed()) return false;
    if (pageEntry != 0) {
        if (!file.Check(pageEntry, kPageEntryBytes, "background page entry")) return false;
        b.width = file.I16(pageEntry + kPageFullWidth);
        b.height = file.I16(pageEntry + kPageFullHeight);
        // The page stays in the loaded file for the run, as sprites' frames do.
        b.page = reinterpret_cast<TexturePageEntry*>(file.Image() + pageEntry);
    }
    if (b.entryVersion > 1 && GameData_MajorAbove1()) {
        b.tileWidth = file.I32(entry + 24, "background tileset");
        b.tileHeight = file.I32(entry + 28);
        b.borderX = file.I32(entry + 32);
        b.borderY = file.I32(entry + 36);
        b.columns = file.I32(entry + 40);
        b.framesPerTile = file.I32(entry + 44);
        b.tileCount = file.I32(entry + 48);
        b.frameTime = file.I64(entry + 56);
        if (file.Failed()) return false;
        if (b.tileCount < 0 || b.framesPerTile < 0)
            return file.Fail("background tileset: %d tiles of %d frames", b.tileCount, b.framesPerTile);
        const uint64_t ids = uint64_t(b.tileCount) * uint64_t(b.framesPerTile);
        if (!file.CheckArray(entry + 64, ids, 4, "background tile ids")) return false;
        b.tileIds = entry + 64;
    }
    return true;
}

}  // namespace

bool Background_Load(DataChunk& chunk) {
    return Resource_ReadList(chunk, "background list", Background_Reset, [&chunk](int32_t i, uint64_t entry) {
        BackgroundImage* b = new BackgroundImage();
        Background_Put(i, b, nullptr);
        if (!ReadBackgroundEntry(*b, chunk.file, entry)) return false;
        Background_Put(i, b, chunk.file.StringRef(entry, "background name"));
        return !chunk.file.Failed();
    });
}
