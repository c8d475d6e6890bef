// Layer loading from the game data, copying from a room's source and reading
// from saved games.
#include "engine/room/LayerLoad.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

#include "engine/object/InstanceSave.h"
#include "engine/platform/MemoryManager.h"
#include "engine/room/Layers.h"

namespace {

// ---------------------------------------------------------------------------
// The game data image

constexpr uint32_t kLayerHeadBytes = 36;
// Each size reaches just past the last word LoadElements reads from that record: here the speed
// type at offset 36, plus its 4 bytes, makes 40. Reading a further field means raising the size
// too, or CheckLayer would no longer cover the read.
constexpr uint32_t kBackgroundPayloadBytes = 40;
constexpr uint32_t kAssetTileBytes = 48;
constexpr uint32_t kAssetSpriteBytes = 44;
constexpr uint32_t kTilemapHeadBytes = 12;

// These are the numbers in the game data, and they differ from LayerElementKind: 3 is an asset
// layer here but an old tile layer there, and 4 is a tilemap here but a sprite there. Never
// compare one set with the other.
constexpr int32_t kLayerTypeBackground = 1;
constexpr int32_t kLayerTypeInstances = 2;
constexpr int32_t kLayerTypeAssets = 3;
constexpr int32_t kLayerTypeTiles = 4;

// Little-endian reads over the image. Check* report the first fault into the
// caller's error text; the reads themselves are only made after a check.
class LayerImage {
public:
    // The image is kept as a pointer to writable bytes and is not copied, because layer names and
    // aligned tilemap cells go on pointing into it after loading.
    LayerImage(uint8_t* image, size_t size, char* error, size_t errorSize)
        : m_image(image), m_size(size), m_error(error), m_errorSize(errorSize) {}

    // Written as a subtraction so that a huge length cannot wrap the sum. With 100 bytes, at 90
    // and length 20, the test is 20 <= 10 and fails. The first comparison has to come first, as it
    // keeps the subtraction from going below zero.
    bool Has(uint64_t at, uint64_t length) const { return at <= m_size && length <= m_size - at; }

    // The result is false in every case, so a check can report and leave in one return statement.
    // The format attribute counts the hidden this as argument 1, which makes fmt argument 2.
    bool Fail(const char* fmt, ...) __attribute__((format(printf, 2, 3))) {
        if (m_error && m_errorSize) {
            va_list args;
            va_start(args, fmt);
            std::vsnprintf(m_error, m_errorSize, fmt, args);
            va_end(args);
        }
        return false;
    }

    // Built byte by byte, so the offset needs no alignment and the host's byte order does not
    // matter. No bounds are tested here: the caller must have passed Has for these 4 bytes.
    uint32_t U32(uint64_t at) const {
        const uint8_t* p = m_image + at;
        return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
    }
    int32_t I32(uint64_t at) const { return static_cast<int32_t>(U32(at)); }
    float F32(uint64_t at) const {
        const uint32_t word = U32(at);
        float f;
        // Copying the bits avoids reading an integer object through a float pointer, which the
        // language does not allow.
        std::memcpy(&f, &word, sizeof f);
        return f;
    }
    uint8_t* At(uint64_t at) const { return m_image + at; }

    // A text reference: 0 is none; otherwise a zero-terminated text inside the image.
    bool CheckText(uint32_t at) const { return at == 0 || (at < m_size && std::memchr(m_image + at, 0, m_size - at)); }
    // The pointer leads into the image, so whoever keeps it relies on the image staying loaded and
    // must not free it.
    const char* Text(uint32_t at) const { return at == 0 ? nullptr : reinterpret_cast<const char*>(m_image + at); }

    // A list: a count and that many record offsets (0: no record), each record
    // recordBytes long, optionally with a text reference at its start.
    bool CheckList(uint32_t list, uint32_t recordBytes, bool namedRecords, uint32_t layer, const char* what) {
        // A list offset of 0 means no list and passes; LoadElements treats the same value as a
        // count of 0.
        if (list == 0) return true;
        if (!Has(list, 4)) return Fail("room layers: layer %u: %s list at %u lies outside the file", layer, what, list);
        const uint32_t count = U32(list);
        // The count is widened before the multiplication. In 32 bits a count of 0x40000000 times 4
        // would wrap to 0 and pass for any file.
        if (!Has(uint64_t(list) + 4, uint64_t(count) * 4))
            return Fail("room layers: layer %u: %s count %u is too large for the file", layer, what, count);
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t record = U32(uint64_t(list) + 4 + 4 * uint64_t(i));
            // Empty entries are legal here, and LoadElements has to skip the same ones, since
            // offset 0 would otherwise be read as a record at the start of the image.
            if (record == 0) continue;
            if (!Has(record, recordBytes))
                return Fail("room layers: layer %u: %s %u at %u lies outside the file", layer, what, i, record);
            // The name reference is itself read from the record, so this test may only follow the
            // bounds check of the record.
            if (namedRecords && !CheckText(U32(record)))
                return Fail("room layers: layer %u: the name of %s %u lies outside the file", layer, what, i);
        }
        return true;
    }

    // The whole layer record at `at` with its payload.
    bool CheckLayer(uint32_t index, uint32_t at) {
        // LoadElements reads without any bounds tests of its own, so this method must have
        // accepted a layer first, and a new layer type or field needs its check here as well.
        if (!Has(at, kLayerHeadBytes)) return Fail("room layers: layer %u at %u lies outside the file", index, at);
        if (!CheckText(U32(at))) return Fail("room layers: the name of layer %u lies outside the file", index);
        // Kept in 64 bits so that an offset close to the 32-bit limit does not wrap when the head
        // size is added.
        const uint64_t payload = uint64_t(at) + kLayerHeadBytes;
        switch (I32(at + 8)) {
            case kLayerTypeBackground:
                if (!Has(payload, kBackgroundPayloadBytes))
                    return Fail("room layers: layer %u: its background lies outside the file", index);
                return true;
            case kLayerTypeInstances: {
                if (!Has(payload, 4)) return Fail("room layers: layer %u: its instance count lies outside the file", index);
                const uint32_t count = U32(payload);
                if (!Has(payload + 4, uint64_t(count) * 4))
                    return Fail("room layers: layer %u: instance count %u is too large for the file", index, count);
                return true;
            }
            case kLayerTypeAssets:
                if (!Has(payload, 8)) return Fail("room layers: layer %u: its asset lists lie outside the file", index);
                // The second list is only examined when the first one passes, so the error text
                // names the first fault and is not overwritten.
                return CheckList(U32(payload), kAssetTileBytes, false, index, "tile") &&
                       CheckList(U32(payload + 4), kAssetSpriteBytes, true, index, "sprite");
            case kLayerTypeTiles: {
                if (!Has(payload, kTilemapHeadBytes))
                    return Fail("room layers: layer %u: its tilemap lies outside the file", index);
                const int32_t width = I32(payload + 4);
                const int32_t height = I32(payload + 8);
                // Signs are tested before the casts below, where -1 would turn into an enormous
                // unsigned number.
                if (width < 0 || height < 0)
                    return Fail("room layers: layer %u: tilemap size %d x %d is negative", index, width, height);
                // Two non-negative 32-bit sizes multiply to less than 2^62, so neither this
                // product nor the cell bytes, four times as many, can overflow 64 bits.
                const uint64_t cells = uint64_t(width) * uint64_t(height);
                if (!Has(payload + kTilemapHeadBytes, cells * 4))
                    return Fail("room layers: layer %u: tilemap of %d x %d cells lies outside the file", index, width,
                                height);
                return true;
            }
            default:
                return true;  // a layer without elements
        }
    }

private:
    uint8_t* m_image;
    size_t m_size;
    char* m_error;
    size_t m_errorSize;
};

// One word packs both values: the low 24 bits are the colour and the top byte the alpha.
// 0x80FF0000 gives colour 0xFF0000 and alpha 128 / 255, about 0.5.
uint32_t BlendColour(uint32_t word) { return word & 0xFFFFFFu; }
float BlendAlpha(uint32_t word) { return float(word >> 24) / 255.0f; }

BackgroundElementData* NewBackgroundData() {
    // The block is raw memory, so placement new is needed to run the member defaults, such as
    // sprite -1 and scale 1. Null is passed on to the caller when the allocation fails.
    void* block = MM_ALLOC(sizeof(BackgroundElementData), true);
    return block ? new (block) BackgroundElementData() : nullptr;
}

// Element records of one checked layer, linked into it before it enters the room.
bool LoadElements(Room* room, RoomLayer* layer, const LayerImage& img, uint32_t at) {
    const uint64_t p = uint64_t(at) + kLayerHeadBytes;
    switch (img.I32(at + 8)) {
        case kLayerTypeBackground: {
            BackgroundElement* e = BackgroundElement_Alloc();
            // The data is only requested once the element exists, so the single null test below
            // covers both failures.
            BackgroundElementData* d = e ? NewBackgroundData() : nullptr;
            if (!d) {
                // The element is not yet linked to the layer, so clearing the room later would not
                // find it; it has to be given back here.
                if (e) LayerElement_Free(e);
                return false;
            }
            d->visible = img.I32(p + 0) != 0;
            d->foreground = img.I32(p + 4) != 0;
            d->sprite = img.I32(p + 8);
            d->htiled = img.I32(p + 12) != 0;
            d->vtiled = img.I32(p + 16) != 0;
            d->stretch = img.I32(p + 20) != 0;
            // The payload carries no scale for backgrounds, so both factors are set to 1 whatever
            // the image holds.
            d->xscale = 1.0f;
            d->yscale = 1.0f;
            d->blend = BlendColour(img.U32(p + 24));
            d->alpha = BlendAlpha(img.U32(p + 24));
            d->imageIndex = img.F32(p + 28);
            d->imageSpeed = img.F32(p + 32);
            d->speedType = img.I32(p + 36);
            e->data = d;
            // Element and layer share one text inside the image; neither owns it.
            e->name = layer->name;
            Layer_AddElement(room, layer, e, false);
            return true;
        }
        case kLayerTypeInstances: {
            const uint32_t count = img.U32(p);
            for (uint32_t i = 0; i < count; ++i) {
                InstanceElement* e = InstanceElement_Alloc();
                // Elements linked before the failure stay on the layer. Room_LoadLayers still
                // inserts that layer and then clears the room, which is how they are given back.
                if (!e) return false;
                // Only the id is known at this point. The instance pointer keeps its pooled null
                // until something binds it.
                e->instanceId = img.I32(p + 4 + 4 * uint64_t(i));
                e->id = LayerElement_NextId();
                Layer_LinkElement(room, layer, e, false);
            }
            return true;
        }
        case kLayerTypeAssets: {
            const uint32_t tiles = img.U32(p);
            // The count may only be read when there is a list, because offset 0 would fetch the
            // first word of the image instead.
            const uint32_t tileCount = tiles ? img.U32(tiles) : 0;
            for (uint32_t i = 0; i < tileCount; ++i) {
                const uint32_t r = img.U32(uint64_t(tiles) + 4 + 4 * uint64_t(i));
                if (r == 0) continue;
                TileElement* e = TileElement_Alloc();
                if (!e) return false;
                // A pooled tile starts out invisible and the record has no visibility word, so it
                // must be switched on here.
                e->visible = true;
                e->x = static_cast<float>(img.I32(r + 0));
                e->y = static_cast<float>(img.I32(r + 4));
                e->sprite = img.I32(r + 8);
                e->left = img.I32(r + 12);
                e->top = img.I32(r + 16);
                e->width = img.I32(r + 20);
                e->height = img.I32(r + 24);
                // The words at offsets 28 and 32 of the record are passed over; the scales follow
                // at 36 and 40.
                e->xscale = img.F32(r + 36);
                e->yscale = img.F32(r + 40);
                e->blend = BlendColour(img.U32(r + 44));
                e->alpha = BlendAlpha(img.U32(r + 44));
                Layer_AddElement(room, layer, e, false);
            }
            const uint32_t sprites = img.U32(p + 4);
            const uint32_t spriteCount = sprites ? img.U32(sprites) : 0;
            for (uint32_t i = 0; i < spriteCount; ++i) {
                const uint32_t r = img.U32(uint64_t(sprites) + 4 + 4 * uint64_t(i));
                if (r == 0) continue;
                SpriteElement* e = SpriteElement_Alloc();
                if (!e) return false;
                // Asset sprites bring their own name, unlike backgrounds and tilemaps, which take
                // the layer's. A reference of 0 leaves the name null.
                e->name = img.Text(img.U32(r + 0));
                e->sprite = img.I32(r + 4);
                e->x = static_cast<float>(img.I32(r + 8));
                e->y = static_cast<float>(img.I32(r + 12));
                e->xscale = img.F32(r + 16);
                e->yscale = img.F32(r + 20);
                e->blend = BlendColour(img.U32(r + 24));
                e->alpha = BlendAlpha(img.U32(r + 24));
                e->imageSpeed = img.F32(r + 28);
                e->speedType = img.I32(r + 32);
                e->imageIndex = img.F32(r + 36);
                e->angle = img.F32(r + 40);
                // Elements passed to Layer_LinkElement get their id beforehand, here and for
                // instances, while those passed to Layer_AddElement are handed over without one
                // being set.
                e->id = LayerElement_NextId();
                Layer_LinkElement(room, layer, e, false);
            }
            return true;
        }
        case kLayerTypeTiles: {
            TilemapElement* e = TilemapElement_Alloc();
            if (!e) return false;
            e->tileset = img.I32(p + 0);
            e->width = img.I32(p + 4);
            e->height = img.I32(p + 8);
            e->name = layer->name;
            // CheckLayer has refused negative sizes, so the casts keep the values, and it has made
            // sure that this many words lie in the image.
            const uint64_t cells = uint64_t(e->width) * uint64_t(e->height);
            uint8_t* words = img.At(p + kTilemapHeadBytes);
            // With no cells there may be no byte left behind the head, so no pointer into the
            // image is kept.
            if (cells == 0) {
                e->cells = nullptr;
            } else if (reinterpret_cast<uintptr_t>(words) % alignof(TilemapCell) == 0) {
                // In place: the room's source shares the loaded data.
                e->cells = reinterpret_cast<TilemapCell*>(words);
                // Marks the cells as part of the image: they must not be freed through the
                // element, and a write to them changes the loaded data that other readers of the
                // image see.
                e->cellsOwned = false;
            } else {
                // Cell words off a word boundary cannot be used as words in place.
                e->cells = static_cast<TilemapCell*>(MM_ALLOC(size_t(cells) * sizeof(TilemapCell), false));
                if (!e->cells) {
                    LayerElement_Free(e);
                    return false;
                }
                // U32 puts each word together from bytes, so the odd address does no harm. The
                // private copy then belongs to the element, unlike the in-place case.
                for (uint64_t i = 0; i < cells; ++i) e->cells[i] = img.U32(p + kTilemapHeadBytes + 4 * i);
                e->cellsOwned = true;
            }
            Layer_AddElement(room, layer, e, false);
            return true;
        }
        default:
            return true;
    }
}

// ---------------------------------------------------------------------------
// Copies

// A copy of the kind-specific fields with the pooled head kept.
template <typename T>
T* CopyRecord(T* copy, const T& source) {
    // The assignment below overwrites the whole record, head included. Without this saved head the
    // copy would carry the source's next, prev and layer pointers and so lead into the source
    // room's list.
    const LayerElement head = *copy;
    *copy = source;
    // Only the head part is put back, so the kind-specific fields stay as copied. Id and name are
    // again those of a pooled record, and the caller must set them.
    static_cast<LayerElement&>(*copy) = head;
    return copy;
}

// Null means that nothing is to be linked, either because the source has no content or because
// memory ran out. Room_CopyLayers does not tell the two apart and goes on with the next element.
LayerElement* CopyElement(const LayerElement* e) {
    switch (e->kind) {
        case kLayerElementBackground: {
            const auto* s = static_cast<const BackgroundElement*>(e);
            if (!s->data) return nullptr;
            BackgroundElement* c = BackgroundElement_Alloc();
            if (!c) return nullptr;
            void* block = MM_ALLOC(sizeof(BackgroundElementData), false);
            if (!block) {
                LayerElement_Free(c);
                return nullptr;
            }
            // The data record is duplicated rather than shared, since each background element owns
            // its own.
            c->data = new (block) BackgroundElementData(*s->data);
            return c;
        }
        case kLayerElementInstance: {
            InstanceElement* c = InstanceElement_Alloc();
            // Only the id is carried over; the pointer to a live instance is not, so the copy
            // starts unbound.
            if (c) c->instanceId = static_cast<const InstanceElement*>(e)->instanceId;
            return c;
        }
        case kLayerElementOldTileLayer: {
            const auto* s = static_cast<const OldTileLayerElement*>(e);
            if (!s->tiles && !s->blocks.first) return nullptr;
            OldTileLayerElement* c = OldTileLayerElement_Alloc();
            if (!c) return nullptr;
            if (s->tiles && s->tableCount > 0) {
                const size_t bytes = sizeof(RoomTemplateTile) * size_t(s->tableCount);
                c->tiles = static_cast<RoomTemplateTile*>(MM_ALLOC(bytes, false));
                // Pointer and record count are set together, so a failed allocation leaves a copy
                // without a table instead of a count with nothing behind it.
                if (c->tiles) {
                    std::memcpy(static_cast<void*>(c->tiles), s->tiles, bytes);
                    c->tableCount = s->tableCount;
                }
            }
            for (const TileBlock* b = s->blocks.first; b; b = b->next) {
                TileBlock* nb = TileBlock_Alloc();
                if (!nb) break;
                // Just the slots are copied. The block's next and prev belong to the source's
                // list, and the new ones are set by the lines below, which append at the end and
                // so keep the block order.
                std::memcpy(static_cast<void*>(nb->slots), b->slots, sizeof nb->slots);
                nb->used = b->used;
                nb->prev = c->blocks.last;
                if (c->blocks.last)
                    c->blocks.last->next = nb;
                else
                    c->blocks.first = nb;
                c->blocks.last = nb;
                ++c->blocks.count;
            }
            c->tileCount = s->tileCount;
            // Derived from the blocks the copy really has, not from the source's flag: a copy that
            // only holds the tile table counts as not built.
            c->built = c->blocks.first ? 1 : 0;
            return c;
        }
        case kLayerElementSprite: {
            SpriteElement* c = SpriteElement_Alloc();
            return c ? CopyRecord(c, *static_cast<const SpriteElement*>(e)) : nullptr;
        }
        case kLayerElementTile: {
            TileElement* c = TileElement_Alloc();
            return c ? CopyRecord(c, *static_cast<const TileElement*>(e)) : nullptr;
        }
        case kLayerElementTilemap: {
            const auto* s = static_cast<const TilemapElement*>(e);
            TilemapElement* c = TilemapElement_Alloc();
            if (!c) return nullptr;
            // Taken before CopyRecord replaces it, so the copy starts with the pool's default mask
            // and does not inherit what the source's mask was set to.
            const uint32_t defaultMask = c->mask;
            CopyRecord(c, *s);
            c->mask = defaultMask;
            // CopyRecord has just made this pointer and the ownership flag equal to the source's.
            // Left like that, two elements could claim the same block.
            c->cells = nullptr;
            c->cellsOwned = false;
            const uint64_t cells =
                s->width > 0 && s->height > 0 ? uint64_t(s->width) * uint64_t(s->height) : uint64_t(0);
            if (cells > 0) {
                // The flag is set only when the source has a size but no cells, the one case in
                // which nothing is copied over the new block.
                c->cells = static_cast<TilemapCell*>(MM_ALLOC(size_t(cells) * sizeof(TilemapCell), !s->cells));
                if (c->cells && s->cells) std::memcpy(c->cells, s->cells, size_t(cells) * sizeof(TilemapCell));
                c->cellsOwned = c->cells != nullptr;
            }
            // Size and cells must agree, so that code walking width x height never meets a null
            // pointer.
            if (!c->cells) c->width = c->height = 0;
            return c;
        }
        case kLayerElementParticleSystem: {
            ParticleElement* c = ParticleElement_Alloc();
            // Both elements then name the same particle system; no second one is made here.
            if (c) c->systemId = static_cast<const ParticleElement*>(e)->systemId;
            return c;
        }
        default:
            return nullptr;
    }
}

// Appends the layer at the end of the room's list (a copy keeps its source's
// order as it stands) and enters it into the layer map.
void AppendLayer(Room* room, RoomLayer* layer) {
    // The old tail has to be read here, before the list's last pointer moves on to the new layer.
    layer->prev = room->layers.last;
    layer->next = nullptr;
    if (room->layers.last)
        room->layers.last->next = layer;
    else
        room->layers.first = layer;
    room->layers.last = layer;
    ++room->layers.count;
    room->layerMap.Insert(layer->id, layer);
}

// ---------------------------------------------------------------------------
// Saved games

// Names of saved elements, kept for the run (elements never own their names).
struct SavedName {
    // Header and text share one block: text[1] is only the start of a string that runs on behind
    // the struct.
    SavedName* next;
    char text[1];
};
// Elements point straight into these records, so an entry must stay until no element uses its
// name.
SavedName* g_savedNames = nullptr;

const char* KeepSavedName(const char* text) {
    // An equal text is reused, so loading the same save again and again does not make the list
    // grow.
    for (SavedName* n = g_savedNames; n; n = n->next)
        if (std::strcmp(n->text, text) == 0) return n->text;
    const size_t length = std::strlen(text);
    // The one character inside the struct already makes room for the terminator, so adding the
    // length alone is enough for the length + 1 bytes copied below.
    auto* n = static_cast<SavedName*>(MM_ALLOC(sizeof(SavedName) + length, false));
    if (!n) return nullptr;
    std::memcpy(n->text, text, length + 1);
    n->next = g_savedNames;
    g_savedNames = n;
    return n->text;
}

// A saved element name: none for the empty text, the layer's own name when
// it is that, else a kept copy.
const char* SavedElementName(const RoomLayer* layer, const char* text) {
    // Room_WriteLayer's side writes a missing name as empty text, and this turns it back into
    // null.
    if (!text || !*text) return nullptr;
    if (layer->name && std::strcmp(layer->name, text) == 0) return layer->name;
    return KeepSavedName(text);
}

// A saved count, at most what the rest of the buffer can hold at
// `minimumBytes` a record.
bool ReadCount(InstanceSaveBuffer& b, int64_t minimumBytes, int32_t& count) {
    if (!b.ReadS32(count) || count < 0) return false;
    // Refuses a damaged count before any loop starts on it. With 100 bytes left and 52 a record
    // the limit is 100 / 52 = 1, so a count of 2 fails.
    return int64_t(count) <= b.Remaining() / minimumBytes;
}

bool ReadTilemap(TilemapElement* e, const RoomLayer* layer, InstanceSaveBuffer& b) {
    // Starts as null so that the release below has a defined value even when an earlier read fails
    // and ReadString is never reached.
    char* name = nullptr;
    int32_t width = 0, height = 0;
    bool ok = b.ReadS32(e->tileset) && b.ReadString(name) && b.ReadF32(e->x) && b.ReadF32(e->y) &&
              b.ReadS32(width) && b.ReadS32(height) && b.ReadF32(e->frame);
    // This must come before the buffer is released, as the element keeps a pointer to the layer's
    // name or the stored copy, not to the buffer.
    if (ok) e->name = SavedElementName(layer, name);
    MM_FREE(name);
    if (!ok || width < 0 || height < 0) return false;
    const uint64_t cells = uint64_t(width) * uint64_t(height);
    // Dividing the remaining bytes avoids an overflow and bounds the allocation below by the size
    // of the save, whatever width and height claim.
    if (cells > uint64_t(b.Remaining()) / 4) return false;
    if (cells > 0) {
        e->cells = static_cast<TilemapCell*>(MM_ALLOC(size_t(cells) * sizeof(TilemapCell), false));
        if (!e->cells) return false;
        // Recorded before the cells are read, so an element given up halfway through already shows
        // that it owns its block.
        e->cellsOwned = true;
        // The size is only taken over when there are cells. A saved 0 x 5 map comes back as 0 x 0
        // with null cells.
        e->width = width;
        e->height = height;
        for (uint64_t i = 0; i < cells; ++i)
            if (!b.ReadU32(e->cells[i])) return false;
    }
    // The mask stands behind the cells, so it can only be read once every cell has been consumed.
    return b.ReadU32(e->mask);
}

bool ReadSprite(SpriteElement* e, InstanceSaveBuffer& b) {
    // The order must match WriteSprite field by field. The image index is not in the record, so a
    // read sprite keeps the pooled index 0.
    return b.ReadS32(e->sprite) && b.ReadF32(e->imageSpeed) && b.ReadS32(e->speedType) && b.ReadF32(e->xscale) &&
           b.ReadF32(e->yscale) && b.ReadF32(e->angle) && b.ReadU32(e->blend) && b.ReadF32(e->alpha) &&
           b.ReadF32(e->x) && b.ReadF32(e->y);
}

bool ReadTile(TileElement* e, InstanceSaveBuffer& b) {
    // Flags are saved as 32-bit numbers, so they go through a local integer and become bool
    // afterwards.
    int32_t visible = 0;
    const bool ok = b.ReadS32(visible) && b.ReadS32(e->sprite) && b.ReadF32(e->x) && b.ReadF32(e->y) &&
                    b.ReadS32(e->width) && b.ReadS32(e->height) && b.ReadF32(e->xscale) && b.ReadF32(e->yscale) &&
                    b.ReadF32(e->reserved) && b.ReadU32(e->blend) && b.ReadF32(e->alpha) && b.ReadS32(e->left) &&
                    b.ReadS32(e->top);
    e->visible = visible != 0;
    return ok;
}

// Adds a read element, or gives it back when its record was cut short.
bool Place(Room* room, RoomLayer* layer, LayerElement* e, bool read, bool build) {
    // A refused element was never linked, so this is the last place that can return it. The read
    // itself has already run by now, as an argument of the call.
    if (!read) {
        LayerElement_Free(e);
        return false;
    }
    Layer_AddElement(room, layer, e, build);
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------

bool Room_LoadLayers(Room* room, uint8_t* image, size_t imageSize, uint32_t list, char* error, size_t errorSize) {
    // Cleared first, so that text in the buffer after the call always comes from this call.
    if (error && errorSize) error[0] = 0;
    // A room without a layer list is a success, not a fault.
    if (!room || list == 0) return true;
    LayerImage img(image, imageSize, error, errorSize);
    if (!image || !img.Has(list, 4)) return img.Fail("room layers: the layer list at %u lies outside the file", list);
    const uint32_t count = img.U32(list);
    if (!img.Has(uint64_t(list) + 4, uint64_t(count) * 4))
        return img.Fail("room layers: layer count %u is too large for the file", count);
    // The records below come from the pools, so these must exist first; the test keeps an existing
    // set from being initialised again.
    if (!Layers_PoolsExist()) Layers_Init();

    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t at = img.U32(uint64_t(list) + 4 + 4 * uint64_t(i));
        if (at == 0) continue;
        if (!img.CheckLayer(i, at)) {
            // Layers are checked one at a time, so earlier ones may already be in the room.
            // Clearing makes the load all or nothing, and also removes layers the room had before
            // the call.
            Room_ClearLayers(room);
            return false;
        }
        RoomLayer* layer = RoomLayer_Alloc();
        if (!layer) {
            Room_ClearLayers(room);
            return img.Fail("room layers: no memory for layer %u", i);
        }
        layer->name = img.Text(img.U32(at + 0));
        // The name lies in the image, and this flag records that the layer does not own it.
        layer->nameOwned = false;
        layer->id = img.I32(at + 4);
        layer->depth = img.I32(at + 12);
        layer->x = img.F32(at + 16);
        layer->y = img.F32(at + 20);
        layer->hspeed = img.F32(at + 24);
        layer->vspeed = img.F32(at + 28);
        layer->visible = img.I32(at + 32) != 0 ? 1 : 0;
        // Elements are linked before the layer enters the room's list.
        const bool loaded = LoadElements(room, layer, img, at);
        // Inserted even when its elements failed to load, because the clearing below reaches only
        // layers that are in the room.
        Layer_Insert(room, layer);
        // Keeps the highest layer id seen in the data over all rooms loaded, so it only ever rises
        // here.
        if (layer->id > Layers_FileHighestId) Layers_FileHighestId = layer->id;
        if (!loaded) {
            Room_ClearLayers(room);
            return img.Fail("room layers: no memory for the elements of layer %u", i);
        }
    }
    return true;
}

void Room_CopyLayers(Room* room, const Room* source) {
    // Copying a room onto itself has to stop here, as the next line would empty the source before
    // it is read.
    if (!room || !source || room == source) return;
    Room_ClearLayers(room);
    for (const RoomLayer* t = source->layers.first; t; t = t->next) {
        RoomLayer* layer = RoomLayer_Alloc();
        // Running out of memory ends the copy with the layers finished so far; the caller gets no
        // sign of it.
        if (!layer) return;
        layer->id = t->id;
        layer->depth = t->depth;
        layer->x = t->x;
        layer->y = t->y;
        layer->hspeed = t->hspeed;
        layer->vspeed = t->vspeed;
        layer->visible = t->visible;
        layer->scriptBegin = t->scriptBegin;
        layer->scriptEnd = t->scriptEnd;
        layer->shader = t->shader;
        // A copy never counts as dynamic, even when the source layer does.
        layer->dynamic = 0;
        // Scripts are set when either index differs from -1, and the script instance is asked for
        // as soon as one layer has any.
        if (layer->scriptBegin != -1 || layer->scriptEnd != -1) Layers_GetScriptInstance();
        if (t->name && t->nameOwned) {
            Layer_SetName(layer, t->name);
        } else {
            layer->name = t->name;  // none, or text in the loaded game data
            layer->nameOwned = false;
        }
        for (const LayerElement* e = t->elements.first; e; e = e->next) {
            LayerElement* c = CopyElement(e);
            if (!c) continue;
            c->id = e->id;  // copies repeat their source's ids
            c->name = e->name;
            Layer_LinkElement(room, layer, c, false);
        }
        // Added behind the others rather than through Layer_Insert, and only after its elements
        // are linked.
        AppendLayer(room, layer);
    }
}

bool BackgroundElementData_Read(BackgroundElementData* d, InstanceSaveBuffer& b) {
    if (!d) return false;
    int32_t visible = 0, foreground = 0, htiled = 0, vtiled = 0, stretch = 0;
    // The chain stops at the first short read, so the later fields keep their earlier values, and
    // the result tells the caller to discard the record. The order must stay that of
    // WriteBackground.
    const bool ok = b.ReadS32(visible) && b.ReadS32(foreground) && b.ReadS32(d->sprite) && b.ReadS32(htiled) &&
                    b.ReadS32(vtiled) && b.ReadF32(d->xscale) && b.ReadF32(d->yscale) && b.ReadS32(stretch) &&
                    b.ReadU32(d->blend) && b.ReadF32(d->alpha) && b.ReadF32(d->imageIndex) &&
                    b.ReadF32(d->imageSpeed) && b.ReadS32(d->speedType);
    d->visible = visible != 0;
    d->foreground = foreground != 0;
    d->htiled = htiled != 0;
    d->vtiled = vtiled != 0;
    d->stretch = stretch != 0;
    return ok;
}

// A false result can leave a partly read layer in the room: only a failure in the head gives the
// layer back, while later ones keep it with the elements placed so far.
bool Room_ReadLayer(Room* room, InstanceSaveBuffer& b, bool isCurrentRoom) {
    if (!room) return false;
    if (!Layers_PoolsExist()) Layers_Init();
    RoomLayer* layer = RoomLayer_Alloc();
    if (!layer) return false;
    char* name = nullptr;
    int32_t visible = 0, dynamic = 0;
    const bool head = b.ReadS32(layer->id) && b.ReadString(name) && b.ReadS32(layer->depth) && b.ReadF32(layer->x) &&
                      b.ReadF32(layer->y) && b.ReadF32(layer->hspeed) && b.ReadF32(layer->vspeed) &&
                      b.ReadS32(visible) && b.ReadS32(dynamic) && b.ReadS32(layer->scriptBegin) &&
                      b.ReadS32(layer->scriptEnd) && b.ReadS32(layer->shader);
    if (!head) {
        // The name may have been read before a later field failed, so it is released on this path
        // too.
        MM_FREE(name);
        RoomLayer_Free(layer);
        return false;
    }
    Layer_SetName(layer, name && *name ? name : nullptr);
    MM_FREE(name);
    layer->visible = visible != 0 ? 1 : 0;
    layer->dynamic = dynamic != 0 ? 1 : 0;
    if (layer->scriptBegin != -1 || layer->scriptEnd != -1) Layers_GetScriptInstance();
    // Unlike loading from the game data, the layer enters the room before its elements, which are
    // then added with the build flag.
    Layer_Insert(room, layer);
    // A saved layer keeps its id; ids handed out later must not repeat it.
    if (layer->id > Layers_LastIssuedId) Layers_LastIssuedId = layer->id;

    // Elements are asked to build their run-time data only when their room is the running one.
    const bool build = isCurrentRoom;
    int32_t count = 0;
    // A background record is thirteen words of 4 bytes. The minimum has to follow any change of
    // the record, or valid saves would be refused or damaged counts let through.
    if (!ReadCount(b, 13 * 4, count)) return false;
    for (int32_t i = 0; i < count; ++i) {
        BackgroundElement* e = BackgroundElement_Alloc();
        if (!e) return false;
        e->data = NewBackgroundData();
        // When the data could not be allocated, the test skips the read and Place returns the
        // element.
        if (!Place(room, layer, e, e->data && BackgroundElementData_Read(e->data, b), build)) return false;
    }
    // Seven words, from the tileset to the mask, plus at least one byte for the name; cells are
    // left out because a map may have none.
    if (!ReadCount(b, 7 * 4 + 1, count)) return false;
    for (int32_t i = 0; i < count; ++i) {
        TilemapElement* e = TilemapElement_Alloc();
        if (!e) return false;
        if (!Place(room, layer, e, ReadTilemap(e, layer, b), build)) return false;
    }
    if (!ReadCount(b, 10 * 4, count)) return false;
    for (int32_t i = 0; i < count; ++i) {
        SpriteElement* e = SpriteElement_Alloc();
        if (!e) return false;
        if (!Place(room, layer, e, ReadSprite(e, b), build)) return false;
    }
    if (!ReadCount(b, 13 * 4, count)) return false;
    for (int32_t i = 0; i < count; ++i) {
        TileElement* e = TileElement_Alloc();
        if (!e) return false;
        if (!Place(room, layer, e, ReadTile(e, b), build)) return false;
    }
    return true;
}

namespace {

// The count goes out ahead of the records, so it must use the same kind test as the loop that
// writes them.
int32_t CountKind(const RoomLayer* layer, int32_t kind) {
    int32_t n = 0;
    for (const LayerElement* e = layer->elements.first; e; e = e->next)
        if (e->kind == kind) ++n;
    return n;
}

void WriteBackground(const BackgroundElementData& d, InstanceSaveBuffer& b) {
    b.WriteS32(d.visible ? 1 : 0);
    b.WriteS32(d.foreground ? 1 : 0);
    b.WriteS32(d.sprite);
    b.WriteS32(d.htiled ? 1 : 0);
    b.WriteS32(d.vtiled ? 1 : 0);
    b.WriteF32(d.xscale);
    b.WriteF32(d.yscale);
    b.WriteS32(d.stretch ? 1 : 0);
    b.WriteU32(d.blend);
    b.WriteF32(d.alpha);
    b.WriteF32(d.imageIndex);
    b.WriteF32(d.imageSpeed);
    b.WriteS32(d.speedType);
}

void WriteTilemap(const TilemapElement* e, InstanceSaveBuffer& b) {
    b.WriteS32(e->tileset);
    // Null and empty names are saved alike, and both read back as null.
    b.WriteString(e->name ? e->name : "");
    b.WriteF32(e->x);
    b.WriteF32(e->y);
    // A map without cells is written as an empty one, as it reads back.
    const bool cells = e->cells && e->width > 0 && e->height > 0;
    // Size and cells are decided by the same test, so the reader never expects cells that were not
    // written.
    b.WriteS32(cells ? e->width : 0);
    b.WriteS32(cells ? e->height : 0);
    b.WriteF32(e->frame);
    if (cells) {
        const uint64_t n = uint64_t(e->width) * uint64_t(e->height);
        for (uint64_t i = 0; i < n; ++i) b.WriteU32(e->cells[i]);
    }
    b.WriteU32(e->mask);
}

void WriteSprite(const SpriteElement* e, InstanceSaveBuffer& b) {
    b.WriteS32(e->sprite);
    b.WriteF32(e->imageSpeed);
    b.WriteS32(e->speedType);
    b.WriteF32(e->xscale);
    b.WriteF32(e->yscale);
    b.WriteF32(e->angle);
    b.WriteU32(e->blend);
    b.WriteF32(e->alpha);
    b.WriteF32(e->x);
    b.WriteF32(e->y);
}

void WriteTile(const TileElement* e, InstanceSaveBuffer& b) {
    b.WriteS32(e->visible ? 1 : 0);
    b.WriteS32(e->sprite);
    b.WriteF32(e->x);
    b.WriteF32(e->y);
    b.WriteS32(e->width);
    b.WriteS32(e->height);
    b.WriteF32(e->xscale);
    b.WriteF32(e->yscale);
    b.WriteF32(e->reserved);
    b.WriteU32(e->blend);
    b.WriteF32(e->alpha);
    b.WriteS32(e->left);
    b.WriteS32(e->top);
}

}  // namespace

// The sequence is head, backgrounds, tilemaps, sprites, tiles, and Room_ReadLayer must follow it
// exactly, as nothing in the stream marks the groups. Instances, old tile layers and particle
// systems are not written here.
void Room_WriteLayer(const RoomLayer* layer, InstanceSaveBuffer& b) {
    if (!layer) return;
    b.WriteS32(layer->id);
    b.WriteString(layer->name ? layer->name : "");
    b.WriteS32(layer->depth);
    b.WriteF32(layer->x);
    b.WriteF32(layer->y);
    b.WriteF32(layer->hspeed);
    b.WriteF32(layer->vspeed);
    b.WriteS32(layer->visible ? 1 : 0);
    b.WriteS32(layer->dynamic ? 1 : 0);
    b.WriteS32(layer->scriptBegin);
    b.WriteS32(layer->scriptEnd);
    b.WriteS32(layer->shader);

    b.WriteS32(CountKind(layer, kLayerElementBackground));
    for (const LayerElement* e = layer->elements.first; e; e = e->next) {
        if (e->kind != kLayerElementBackground) continue;
        const BackgroundElementData* d = static_cast<const BackgroundElement*>(e)->data;
        // An element without data was counted above, so a default record is written in its place;
        // skipping it would shift everything read after it.
        WriteBackground(d ? *d : BackgroundElementData(), b);
    }
    b.WriteS32(CountKind(layer, kLayerElementTilemap));
    for (const LayerElement* e = layer->elements.first; e; e = e->next)
        if (e->kind == kLayerElementTilemap) WriteTilemap(static_cast<const TilemapElement*>(e), b);
    b.WriteS32(CountKind(layer, kLayerElementSprite));
    for (const LayerElement* e = layer->elements.first; e; e = e->next)
        if (e->kind == kLayerElementSprite) WriteSprite(static_cast<const SpriteElement*>(e), b);
    b.WriteS32(CountKind(layer, kLayerElementTile));
    for (const LayerElement* e = layer->elements.first; e; e = e->next)
        if (e->kind == kLayerElementTile) WriteTile(static_cast<const TileElement*>(e), b);
}

// Call this only once no element still uses a saved name, since they point into these blocks. The
// list head ends as null, so names can be collected afresh afterwards.
void LayerLoad_FreeSavedNames() {
    while (g_savedNames) {
        // The link has to be taken before the block holding it is freed.
        SavedName* next = g_savedNames->next;
        MM_FREE(g_savedNames);
        g_savedNames = next;
    }
}
