// Texture groups and embedded images of the game data file.
#include "engine/graphics/TextureGroups.h"

#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstring>

#include "engine/graphics/Texture.h"
#include "engine/io/FirstFailure.h"
#include "engine/platform/MemoryManager.h"

namespace {

// Null with a count of 0 when nothing is loaded. The names and id lists inside the groups point
// into the data file's image, so that image has to outlive the table; only the array itself and
// each group's textures block are allocated here.
TextureGroup* g_groups = nullptr;
int32_t g_groupCount = 0;
// Held by value. TextureGroup_Load calls its hooks while it builds the groups, so it has to be set
// before the load; setting it later leaves groups already loaded as they are.
SkeletonAtlasSource g_atlas = {};

EmbeddedImage* g_images = nullptr;
int32_t g_imageCount = 0;

// Puts the value together byte by byte, lowest first, so p needs no alignment: 10 02 00 00 (hex)
// gives 0x210, which is 528.
uint32_t Load32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// Bounds-checked reads of one load; the first failure is kept in the error text.
class SectionReader : public FirstFailure {
public:
    SectionReader(const DataFileSection& s, char* error, size_t errorSize) : FirstFailure(error, errorSize), m_s(s) {}

    // [offset, offset + length) inside the file.
    bool InFile(uint64_t offset, uint64_t length) const {
        // Testing the offset first keeps the subtraction from wrapping, and no sum is formed that
        // could overflow. In a file of 100 bytes, offset 96 with length 4 passes (4 <= 4) and
        // offset 97 fails (4 > 3).
        return offset <= m_s.imageSize && length <= m_s.imageSize - offset;
    }
    bool SectionValid() {
        if (!m_s.image || !InFile(m_s.offset, m_s.length))
            return Fail("the chunk at offset %" PRIu64 " (%" PRIu64 " bytes) lies outside the file", m_s.offset,
                        m_s.length);
        return true;
    }
    uint32_t At(uint64_t offset) const { return Load32(m_s.image + offset); }  // checked by the caller
    uint8_t* Pointer(uint64_t offset) const { return m_s.image + offset; }

    // A zero-terminated text at a file offset; 0 gives null without a failure.
    bool Text(uint32_t offset, const char** out, const char* what, uint32_t index) {
        *out = nullptr;
        if (offset == 0) return true;
        if (offset >= m_s.imageSize) return Fail("%s %u: name at offset %u lies outside the file", what, index, offset);
        // The search stops at the end of the file, so callers may later use strcmp and strstr on
        // the name without running past the image.
        const void* end = std::memchr(m_s.image + offset, 0, size_t(m_s.imageSize - offset));
        if (!end) return Fail("%s %u: name at offset %u has no terminator before the end of the file", what, index, offset);
        *out = reinterpret_cast<const char*>(m_s.image + offset);
        return true;
    }

    // A {count, count ids} list at a file offset.
    bool List(uint32_t offset, int32_t* count, const uint8_t** ids, const char* what, uint32_t group) {
        if (!InFile(offset, 4)) return Fail("group %u: %s list at offset %u lies outside the file", group, what, offset);
        const uint32_t n = At(offset);
        // The count has to fit the signed field it goes into, and the 64-bit product cannot wrap.
        // With offset 100 and n = 3, the ids take bytes 104 to 115.
        if (n > uint32_t(INT32_MAX) || !InFile(uint64_t(offset) + 4, uint64_t(n) * 4))
            return Fail("group %u: %s list at offset %u: %u ids do not fit in the file", group, what, offset, n);
        *count = int32_t(n);
        *ids = Pointer(uint64_t(offset) + 4);
        return true;
    }

    const DataFileSection& Section() const { return m_s; }

private:
    // A reference, not a copy: the section has to live as long as the reader.
    const DataFileSection& m_s;
};

// Frees the textures of the first count groups only, so a load that stopped halfway can pass the
// number it completed.
void FreeGroups(TextureGroup* groups, int32_t count) {
    for (int32_t i = 0; i < count; ++i) MM_FREE(groups[i].textures);
    MM_FREE(groups);
}

// No hook, or a negative answer, counts as no pages, so the sums in TextureGroup_Load never
// shrink.
int32_t AtlasPages(int32_t sprite) {
    if (!g_atlas.pageCount) return 0;
    const int32_t n = g_atlas.pageCount(sprite);
    return n > 0 ? n : 0;
}

}  // namespace

// Does no range check: i has to be at least 0 and below the count stored with the list.
int32_t TextureGroup_ListId(const uint8_t* list, int32_t i) {
    return static_cast<int32_t>(Load32(list + 4 * size_t(i)));
}

// Null clears the hooks, after which skeleton sprites add no textures to a group.
void TextureGroup_SetAtlasSource(const SkeletonAtlasSource* source) {
    g_atlas = source ? *source : SkeletonAtlasSource{};
}

const SkeletonAtlasSource& TextureGroup_AtlasSource() { return g_atlas; }

// The groups of an earlier load are gone even when this one fails; the new table is published only
// once every group has been read.
bool TextureGroup_Load(const DataFileSection& chunk, char* error, size_t errorSize) {
    TextureGroup_FreeAll();
    SectionReader r(chunk, error, errorSize);
    if (!r.SectionValid()) return false;
    // Has to come before the count check, where length - 8 would wrap for a shorter chunk.
    if (chunk.length < 8) return r.Fail("the chunk is %" PRIu64 " bytes, too short for its version and count", chunk.length);
    const uint32_t version = r.At(chunk.offset);
    if (version > 1) return r.Fail("texture group version %u is not supported", version);
    const uint32_t count = r.At(chunk.offset + 4);
    // Dividing the room left avoids a product that grows with the count: a chunk of 20 bytes has
    // space for (20 - 8) / 4 = 3 record offsets.
    if (uint64_t(count) > (chunk.length - 8) / 4)
        return r.Fail("%u texture groups do not fit in a chunk of %" PRIu64 " bytes", count, chunk.length);
    if (count == 0) return true;

    TextureGroup* groups = static_cast<TextureGroup*>(MM_ALLOC(sizeof(TextureGroup) * count, true));
    int32_t made = 0;
    for (uint32_t i = 0; i < count && !r.Failed(); ++i) {
        TextureGroup& g = groups[i];
        // The table holds offsets from the start of the file, not of the chunk, so a record may
        // lie anywhere in the image.
        const uint32_t record = r.At(chunk.offset + 8 + 4 * uint64_t(i));
        if (!r.InFile(record, 24)) {
            r.Fail("group %u: record at offset %u lies outside the file", i, record);
            break;
        }
        if (!r.Text(r.At(record), &g.name, "group", i)) break;
        if (!r.List(r.At(record + 4), &g.fileTextureCount, &g.fileTextures, "texture", i) ||
            !r.List(r.At(record + 8), &g.spriteCount, &g.sprites, "sprite", i) ||
            !r.List(r.At(record + 12), &g.skeletonCount, &g.skeletons, "skeleton sprite", i) ||
            !r.List(r.At(record + 16), &g.fontCount, &g.fonts, "font", i) ||
            !r.List(r.At(record + 20), &g.tilesetCount, &g.tilesets, "tileset", i))
            break;

        // Summed in 64 bits, since the page counts come from a hook and could pass the int32 range
        // together.
        int64_t total = g.fileTextureCount;
        for (int32_t s = 0; s < g.skeletonCount; ++s) total += AtlasPages(TextureGroup_ListId(g.skeletons, s));
        if (total > INT32_MAX) {
            r.Fail("group %u: %" PRId64 " textures are too many", i, total);
            break;
        }
        g.textureCount = int32_t(total);
        g.textures = static_cast<int32_t*>(MM_ALLOC(sizeof(int32_t) * size_t(total ? total : 1), true));
        // Counts a group only once its textures block exists. If group 2 has a bad list, made is
        // still 2, and groups 0 and 1 are the ones freed.
        made = int32_t(i) + 1;
        for (int32_t t = 0; t < g.fileTextureCount; ++t) g.textures[t] = TextureGroup_ListId(g.fileTextures, t);
        int32_t at = g.fileTextureCount;
        for (int32_t s = 0; s < g.skeletonCount; ++s) {
            const int32_t sprite = TextureGroup_ListId(g.skeletons, s);
            const int32_t pages = AtlasPages(sprite);
            // The hook is asked for the page count a second time here; the bound on at keeps a
            // larger answer from writing past the block sized by the first.
            for (int32_t p = 0; p < pages && at < g.textureCount; ++p) g.textures[at++] = g_atlas.pageSlot(sprite, p);
        }
    }
    if (r.Failed()) {
        FreeGroups(groups, made);
        return false;
    }
    g_groups = groups;
    g_groupCount = int32_t(count);
    return true;
}

// Reads the ids from the file again rather than from textures, so it can be repeated with another
// mapping. Ids outside the page range stay unchanged, and the atlas slots after fileTextureCount
// are not touched.
void TextureGroup_MapIds(int32_t pageCount, int32_t (*pageSlot)(int32_t page)) {
    for (int32_t i = 0; i < g_groupCount; ++i) {
        TextureGroup& g = g_groups[i];
        for (int32_t t = 0; t < g.fileTextureCount; ++t) {
            const int32_t id = TextureGroup_ListId(g.fileTextures, t);
            g.textures[t] = (pageSlot && id >= 0 && id < pageCount) ? pageSlot(id) : id;
        }
    }
}

void TextureGroup_FreeAll() {
    FreeGroups(g_groups, g_groupCount);
    g_groups = nullptr;
    g_groupCount = 0;
}

int32_t TextureGroup_Count() { return g_groupCount; }

// The pointer holds until the next TextureGroup_Load or TextureGroup_FreeAll.
TextureGroup* TextureGroup_Get(int32_t index) {
    return index >= 0 && index < g_groupCount ? &g_groups[index] : nullptr;
}

TextureGroup* TextureGroup_FindByName(const char* name) {
    if (!name) return nullptr;
    for (int32_t i = 0; i < g_groupCount; ++i)
        if (g_groups[i].name && std::strcmp(g_groups[i].name, name) == 0) return &g_groups[i];
    return nullptr;
}

// Scans file textures and atlas pages alike; a slot listed in several groups gives the first. File
// textures match by slot only after TextureGroup_MapIds has replaced their ids.
TextureGroup* TextureGroup_FindByTexture(int32_t slot) {
    for (int32_t i = 0; i < g_groupCount; ++i)
        for (int32_t t = 0; t < g_groups[i].textureCount; ++t)
            if (g_groups[i].textures[t] == slot) return &g_groups[i];
    return nullptr;
}

// A group without a name gives an empty string, so null means only that the slot is in no group.
const char* TextureGroup_NameOfTexture(int32_t slot) {
    const TextureGroup* g = TextureGroup_FindByTexture(slot);
    return g ? (g->name ? g->name : "") : nullptr;
}

// ---------------------------------------------------------------------------
// Embedded images

bool EmbeddedImage_Load(const DataFileSection& chunk, char* error, size_t errorSize) {
    EmbeddedImage_FreeAll();
    SectionReader r(chunk, error, errorSize);
    if (!r.SectionValid()) return false;
    if (chunk.length < 8) return r.Fail("the chunk is %" PRIu64 " bytes, too short for its version and count", chunk.length);
    const uint32_t version = r.At(chunk.offset);
    if (version != 1) return r.Fail("embedded image version %u is not supported", version);
    const uint32_t count = r.At(chunk.offset + 4);
    if (uint64_t(count) > (chunk.length - 8) / 8)
        return r.Fail("%u embedded images do not fit in a chunk of %" PRIu64 " bytes", count, chunk.length);
    if (count == 0) return true;

    EmbeddedImage* images = static_cast<EmbeddedImage*>(MM_ALLOC(sizeof(EmbeddedImage) * count, true));
    for (uint32_t i = 0; i < count; ++i) {
        // Each image is a pair of file offsets, name then page entry; the pair for image 2 starts
        // 24 bytes into the chunk.
        const uint64_t pair = chunk.offset + 8 + 8 * uint64_t(i);
        if (!r.Text(r.At(pair), &images[i].name, "embedded image", i)) break;
        const uint32_t entry = r.At(pair + 4);
        // An offset of 0 is an image without a page entry, which is kept and still counted.
        if (entry == 0) continue;
        if (!r.InFile(entry, sizeof(TexturePageEntry))) {
            r.Fail("embedded image %u: page entry at offset %u lies outside the file", i, entry);
            break;
        }
        // Points straight into the file image, so a change made through the entry changes the
        // image in memory.
        images[i].entry = reinterpret_cast<TexturePageEntry*>(r.Pointer(entry));
    }
    if (r.Failed()) {
        // Names and entries belong to the file image, so the array is all there is to free.
        MM_FREE(images);
        return false;
    }
    g_images = images;
    g_imageCount = int32_t(count);
    return true;
}

void EmbeddedImage_FreeAll() {
    MM_FREE(g_images);
    g_images = nullptr;
    g_imageCount = 0;
}

int32_t EmbeddedImage_Count() { return g_imageCount; }

const EmbeddedImage* EmbeddedImage_Get(int32_t index) {
    return index >= 0 && index < g_imageCount ? &g_images[index] : nullptr;
}

// Returns the first match in file order. Null can mean either no such name or a matching image
// that has no page entry; with partial set, name may occur anywhere in the image's name.
TexturePageEntry* EmbeddedImage_Find(const char* name, bool partial) {
    if (!name) return nullptr;
    for (int32_t i = 0; i < g_imageCount; ++i) {
        const char* n = g_images[i].name;
        if (!n) continue;
        if (partial ? std::strstr(n, name) != nullptr : std::strcmp(n, name) == 0) return g_images[i].entry;
    }
    return nullptr;
}
