// The texture chunks: pages, and the page numbers of the page rectangles.
#include "engine/datafile/TextureChunk.h"

#include <cstring>

#include "engine/code/Console.h"
#include "engine/datafile/GameData.h"
#include "engine/datafile/GameHeader.h"
#include "engine/platform/MemoryManager.h"

namespace {

// Table and count change together, except during a load: there the count stays 0 until every page
// has been read, so Texture_Page gives null for a half-built table.
TexturePage* g_pages = nullptr;
int32_t g_pageCount = 0;
TextureCreateFn g_create = nullptr;
TextureMarkFn g_mark = nullptr;
TextureGroupRemapFn g_remapGroups = nullptr;

}  // namespace

// Textures are made while the chunk loads, so hooks must be installed before Texture_LoadChunk
// runs. A null hook is allowed and skips its step.
void Texture_SetHooks(TextureCreateFn create, TextureMarkFn mark, TextureGroupRemapFn remapGroups) {
    g_create = create;
    g_mark = mark;
    g_remapGroups = remapGroups;
}

int32_t Texture_PageCount() { return g_pageCount; }

// The pointer lasts until Texture_FreePages, which the next Texture_LoadChunk also calls.
const TexturePage* Texture_Page(int32_t i) { return i >= 0 && i < g_pageCount ? &g_pages[i] : nullptr; }

// One block holds all pages, and their data pointers lead into the file image, so there is nothing
// to free page by page.
void Texture_FreePages() {
    MM_FREE(g_pages);
    g_pages = nullptr;
    g_pageCount = 0;
}

bool TexturePageList_Load(DataChunk& chunk) {
    // Check every rectangle now, so that the texture step may rewrite page numbers in place.
    uint32_t count = 0;
    if (!chunk.data.List(chunk.offset, &count, "page rectangle list")) return false;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t record = chunk.data.ListEntry(chunk.offset, i);
        // The minimum size of 22 is the page number's offset 20 plus its two bytes, just enough
        // for the later rewrite.
        if (record != 0 && !chunk.file.Check(record, kTpagRecordMinSize, "page rectangle")) return false;
    }
    GameData_SetTpag(chunk.offset, chunk.length);
    return true;
}

// Runs in stages: read all page entries, make the textures, rewrite the rectangles' page numbers
// to texture ids, then remap the groups. Each stage needs the results of the one before.
bool Texture_LoadChunk(DataChunk& chunk) {
    DataReader& d = chunk.data;
    const bool major2 = GameData_MajorAbove1();
    uint32_t count = 0;
    if (!d.List(chunk.offset, &count, "texture page list")) return false;

    Texture_FreePages();
    if (count) g_pages = static_cast<TexturePage*>(MM_ALLOC(size_t(count) * sizeof(TexturePage), true));
    const uint64_t chunkEnd = chunk.offset + chunk.length;
    for (uint32_t i = 0; i < count; ++i) {
        TexturePage& page = g_pages[i];
        page.textureId = -1;
        const uint32_t entry = d.ListEntry(chunk.offset, i);
        if (entry == 0) continue;  // an absent page keeps its index
        page.flags = chunk.file.U32(entry, "texture page flags");
        if (major2) page.extra = chunk.file.U32(entry + 4, "texture page value");
        // The extra word pushes the image offset back: it is at +8 when the major version is above
        // 1, otherwise at +4.
        page.dataOffset = chunk.file.U32(entry + (major2 ? 8 : 4), "texture page data");
        if (chunk.file.Failed()) {
            Texture_FreePages();
            return false;
        }
        if (page.dataOffset != 0) {
            if (!chunk.file.Check(page.dataOffset, 1, "texture page image")) {
                Texture_FreePages();
                return false;
            }
            page.data = chunk.file.Image() + page.dataOffset;
            // The decoder may read up to the end of the chunk holding the image, never past the file.
            const bool inChunk = page.dataOffset >= chunk.offset && page.dataOffset < chunkEnd;
            // For a chunk at 1000 with length 500, an image at 1200 gets 300 bytes; an image
            // outside the chunk gets everything up to the end of the file.
            page.dataLimit = (inChunk ? chunkEnd : chunk.file.ImageSize()) - page.dataOffset;
        }
    }
    g_pageCount = static_cast<int32_t>(count);

    for (int32_t i = 0; i < g_pageCount; ++i) {
        TexturePage& page = g_pages[i];
        // Without a create hook the id equals the page number, so the rewrite below changes
        // nothing. Absent pages pass through here as well.
        page.textureId = g_create ? g_create(page.data, page.dataLimit, 0, page.flags & 1u) : i;
        if (major2 && page.extra != 0 && g_mark && page.textureId >= 0) g_mark(page.textureId, page.extra);
    }

    // Needs TexturePageList_Load to have kept the rectangle list. The rewrite is in place, so it
    // must run once per loaded image: afterwards the field holds an id, no longer a page number.
    if (GameData_HasTpag()) {
        DataReader& f = chunk.file;
        const uint64_t tpag = GameData_TpagOffset();
        uint32_t records = 0;
        if (!f.List(tpag, &records, "page rectangle list")) return false;
        for (uint32_t i = 0; i < records; ++i) {
            const uint32_t record = f.ListEntry(tpag, i);
            if (record == 0) continue;
            const int16_t pageNumber = f.I16(record + kTpagRecordPageOffset, "page rectangle");
            if (f.Failed()) return false;
            // A rectangle naming no existing page is logged and left unchanged, and loading goes
            // on.
            if (pageNumber < 0 || pageNumber >= g_pageCount) {
                Console_Output()->Output("what!!!!\n");
                continue;
            }
            const uint32_t id = static_cast<uint32_t>(g_pages[pageNumber].textureId);
            // An id of -1 is stored as 0xFFFF, which reads back as -1 through I16.
            f.PutI16(record + kTpagRecordPageOffset, static_cast<int16_t>(static_cast<uint16_t>(id & 0xFFFFu)));
        }
    }
    if (g_remapGroups) g_remapGroups();
    return true;
}

// Leaves width and height untouched when it returns false.
bool Texture_PngSize(const uint8_t* data, uint64_t length, uint32_t* width, uint32_t* height) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    // The 24 bytes are signature (8), chunk length (4), chunk type (4), width (4) and height (4).
    if (!data || length < 24 || std::memcmp(data, kSignature, 8) != 0 || std::memcmp(data + 12, "IHDR", 4) != 0)
        return false;
    // PNG stores numbers with the high byte first: 00 00 04 00 is 1024.
    auto be32 = [](const uint8_t* p) {
        return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
    };
    *width = be32(data + 16);
    *height = be32(data + 20);
    return true;
}
