// Loading vector data: the header with its shared JPEG tables, the
// dictionary of shapes and bitmaps, the timeline of frames and the masks.
// Everything is read through one checked reader; arrays are sized only after
// the bytes they need are known to be there.
#include "engine/io/FirstFailure.h"
#include "engine/sprite/VectorSprite.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "engine/graphics/ImageDecoders.h"
#include "engine/graphics/PngFile.h"
#include "engine/graphics/Primitives.h"
#include "engine/graphics/Texture.h"
#include "engine/io/ByteStream.h"
#include "engine/platform/MemoryManager.h"
#include "engine/sprite/Sprite.h"

// Blocks of memory every array of one sprite's vector data comes from; freed together.
struct VectorBlock {
    // Links the blocks into a list headed by VectorData::blocks, newest first.
    VectorBlock* next;
    size_t size;
    // Declared with one byte, but ArenaAlloc reserves as many as were asked for, so arrays run on
    // past the declared end. The alignment puts this member at an offset that is a multiple of 16.
    alignas(16) unsigned char bytes[1];
};

namespace {

// Twips to pixels, 20 to 1: a timeline bound of 12800 twips becomes 640 pixels. Only the timeline
// and frame bounds are scaled on load; points and matrices are kept as read.
constexpr float kTwips = 0.05f;

// Anti-aliasing settings of the draws (VectorDraw.cpp reads them).
struct AntiAlias {
    bool on = false;
    float level = 1.0f;
};
AntiAlias g_antiAlias;

// Pushes a new block on the sprite's list and returns its payload. Nothing is released singly, so
// an array abandoned by a failed read just waits for FreeVectorData. A request for zero bytes
// still gets a block of its own.
void* ArenaAlloc(VectorData& data, size_t bytes) {
    if (bytes == 0) bytes = 1;
    auto* block = static_cast<VectorBlock*>(MM_ALLOC(offsetof(VectorBlock, bytes) + bytes, true));
    block->next = data.blocks;
    block->size = bytes;
    data.blocks = block;
    return block->bytes;
}

template <class T>
T* ArenaArray(VectorData& data, int32_t count) {
    T* out = static_cast<T*>(ArenaAlloc(data, sizeof(T) * static_cast<size_t>(count > 0 ? count : 0)));
    // Runs the member defaults, which matter later: slots start at -1, and FreeVectorData uses
    // that to tell which textures exist. Element destructors are not run, so T must own nothing
    // that needs one.
    for (int32_t i = 0; i < count; ++i) new (&out[i]) T();
    return out;
}

// Walks the input with a position that moves only after a successful check. Once a read has
// failed, Need refuses everything, so later reads give zero or null. Callers can therefore read
// several fields in a row and test Failed() once, before using them.
class Reader : public FirstFailure {
public:
    Reader(const uint8_t* data, size_t size, char* error, size_t errorSize)
        : FirstFailure(error, errorSize), m_data(data), m_size(size) {}

    size_t Position() const { return m_pos; }
    size_t Remaining() const { return m_size - m_pos; }
    const uint8_t* Here() const { return m_data + m_pos; }

    // Compares with the bytes left instead of adding to the position, so a huge request cannot
    // wrap around. Callers multiply counts in 64 bits for the same reason.
    bool Need(uint64_t bytes, const char* what) {
        if (Failed()) return false;
        if (bytes <= Remaining()) return true;
        return Fail("vector %s: %llu bytes needed at offset %llu, %llu left", what,
                    static_cast<unsigned long long>(bytes), static_cast<unsigned long long>(m_pos),
                    static_cast<unsigned long long>(Remaining()));
    }

    uint32_t U32(const char* what) {
        if (!Need(4, what)) return 0;
        const uint8_t* p = m_data + m_pos;
        m_pos += 4;
        // Built byte by byte, so the result is little-endian on any host and the position needs no
        // alignment: 01 02 00 00 reads as 513.
        return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
    }
    int32_t I32(const char* what) { return static_cast<int32_t>(U32(what)); }
    // Reinterprets the bits without checking them, so NaN and infinity can come through;
    // Vector_Truncate is what copes with them for the bounds.
    float F32(const char* what) {
        const uint32_t bits = U32(what);
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }
    // A count whose `minBytes`-byte elements must all still fit.
    int32_t Count(const char* what, uint64_t minBytes) {
        const int32_t n = I32(what);
        if (Failed()) return 0;
        if (n < 0) return Fail("vector %s: count %d is negative", what, n), 0;
        // A lower bound that ties the size of an array to the size of the input: 1000 frames at 20
        // bytes need 20000 bytes left. With minBytes 0 only the sign is tested, and the caller
        // must check the size itself.
        if (!Need(uint64_t(n) * minBytes, what)) return 0;
        return n;
    }
    void Skip(uint64_t bytes, const char* what) {
        if (Need(bytes, what)) m_pos += bytes;
    }
    // n floats, copied (the data may be unaligned); null for n = 0.
    const float* Floats(VectorData& data, uint64_t n, const char* what) {
        // Null can mean either an empty array or a failure, so callers tell the two apart with
        // Failed().
        if (!Need(n * 4, what) || n == 0) return nullptr;
        auto* out = static_cast<float*>(ArenaAlloc(data, n * 4));
        std::memcpy(out, m_data + m_pos, n * 4);
        m_pos += n * 4;
        return out;
    }
    // n 16-bit indices, one per word (the low half), each below `limit`.
    const uint16_t* Indices(VectorData& data, uint64_t n, int32_t limit, const char* what) {
        // The whole array is checked here, so the U32 calls in the loop cannot run out of data.
        // Each index takes four bytes in the input and two in memory.
        if (!Need(n * 4, what) || n == 0) return nullptr;
        auto* out = static_cast<uint16_t*>(ArenaAlloc(data, n * 2));
        for (uint64_t i = 0; i < n; ++i) {
            const uint32_t word = U32(what);
            const uint32_t index = word & 0xFFFFu;
            // Compared in 64 bits so that the unsigned index and signed limit mix correctly. A
            // limit of 0 rejects any index.
            if (int64_t(index) >= limit)
                return Fail("vector %s: index %u is not below %d", what, index, limit), nullptr;
            out[i] = static_cast<uint16_t>(index);
        }
        return out;
    }
    // Two rows in file order, each ending in its translation, and a third that is stepped over: 36
    // bytes in all. After a failed read the members hold zeros, not the identity.
    VectorAffine Matrix9(const char* what) {
        VectorAffine m;
        m.a = F32(what);
        m.b = F32(what);
        m.tx = F32(what);
        m.c = F32(what);
        m.d = F32(what);
        m.ty = F32(what);
        Skip(12, what);  // the unused third row
        return m;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

// Rounds up to a multiple of 4: 5 gives 8, and 8 stays 8. The 64-bit type keeps lengths near the
// 32-bit limit from wrapping.
uint64_t Padded4(uint64_t n) { return (n + 3) & ~uint64_t(3); }

// ---- ramps ----

int32_t MakeRamp(const VectorFill& f) {
    if (f.stopCount <= 0) return -1;  // nothing to blend between
    // A linear gradient needs one row, with texel p holding the colour at position p.
    if (f.gradientKind == 0) {
        uint32_t pixels[256];
        for (int32_t p = 0; p < 256; ++p) pixels[p] = Vector_GradientColourAt(f, p);
        return Texture_CreateFromPixels(256, 1, pixels, sizeof pixels);
    }
    if (f.gradientKind == 1) {
        auto* pixels = static_cast<uint32_t*>(MM_ALLOC(64 * 64 * 4, false));
        for (int32_t i = 0; i < 64; ++i)
            for (int32_t j = 0; j < 64; ++j) {
                // The distance from texel (31, 31), where 31 texels make the full range. Corner
                // (63, 63) is about 45.25 away, which gives position 372; Vector_GradientColourAt
                // clamps that to 255, so the corners take the end colour.
                const float d = std::sqrt(float((j - 31) * (j - 31) + (i - 31) * (i - 31)));
                pixels[i * 64 + j] = Vector_GradientColourAt(f, int32_t(d / 31.0f * 255.0f));
            }
        const int32_t slot = Texture_CreateFromPixels(64, 64, pixels, 64 * 64 * 4);
        MM_FREE(pixels);
        return slot;
    }
    // Another gradient kind gets no ramp, but the fill itself is still accepted.
    return -1;
}

// ---- bitmap items ----

struct BitmapSource {
    // The pointers borrow from the input buffer and own nothing. Width and height here are used by
    // the uncompressed formats only; the compressed ones report their own size through the
    // decoder.
    int32_t format, width, height;
    const uint8_t* data;
    uint32_t dataSize;
    const uint8_t* alpha;
    uint32_t alphaSize;
    const uint8_t* table;
    uint32_t tableSize;
    const uint8_t* jpegTables;
    uint32_t jpegTablesSize;
};

bool SizeFits(int32_t w, int32_t h) {
    // The sides are tested before the product, and both limits count: 8192 x 8192 is exactly 2^26
    // pixels and passes, while 16384 x 16384 has allowed sides but too many pixels.
    return w > 0 && h > 0 && w <= kVectorMaxSide && h <= kVectorMaxSide && int64_t(w) * h <= kVectorMaxPixels;
}

// RGBA pixels of a bitmap item (a memory-manager block), or null when it does not decode.
uint8_t* DecodeBitmap(const BitmapSource& s, int32_t* w, int32_t* h) {
    // The decoders take a signed 32-bit length, so a larger size is capped instead of turning
    // negative.
    const auto count = static_cast<int32_t>(std::min<uint64_t>(s.dataSize, INT32_MAX));
    switch (s.format) {
        case 0:
        case 1:
        case 2: {
            uint8_t* pixels = nullptr;
            // Format 0 can leave its tables to the sprite header. A JPEG decoder must see the
            // tables before the image data that uses them, so they are joined in that order.
            // Without shared tables the data is decoded as it stands.
            if (s.format == 0 && s.jpegTables && s.jpegTablesSize > 0) {
                const uint64_t total = uint64_t(s.jpegTablesSize) + s.dataSize;
                if (total > INT32_MAX) return nullptr;
                auto* joined = static_cast<uint8_t*>(MM_ALLOC(size_t(total), false));
                std::memcpy(joined, s.jpegTables, s.jpegTablesSize);
                std::memcpy(joined + s.jpegTablesSize, s.data, s.dataSize);
                pixels = JPEG_Decode(joined, int32_t(total), w, h);
                MM_FREE(joined);
            } else {
                pixels = JPEG_Decode(s.data, count, w, h);
            }
            // Formats 0 and 1 are finished here; format 2 goes on to replace the alpha.
            if (!pixels || s.format != 2) return pixels;
            // The alpha channel, one byte a pixel, zlib-compressed beside the JPEG.
            const int64_t n = int64_t(*w) * *h;
            ByteStream source, alpha;
            // Both streams work on memory held elsewhere: the input buffer, and `bytes`, which is
            // freed below on either path.
            source.SetBorrowed(true);
            source.Init(const_cast<uint8_t*>(s.alpha), s.alphaSize);
            auto* bytes = static_cast<uint8_t*>(MM_ALLOC(size_t(n), true));
            alpha.SetBorrowed(true);
            alpha.Init(bytes, n);
            const int r = ZStream_Inflate(&source, &alpha);
            // Reaching n output bytes is required whichever accepted status comes back, so every
            // pixel has an alpha value. A short channel rejects the whole image.
            if ((r != 0 && r != -1) || alpha.GetPosition() < n) {
                MM_FREE(bytes);
                MM_FREE(pixels);
                return nullptr;
            }
            for (int64_t i = 0; i < n; ++i) pixels[i * 4 + 3] = bytes[i];
            MM_FREE(bytes);
            return pixels;
        }
        case 3: {
            // The decoded pixels are copied before ReadPNG_Close, so the caller gets a block of
            // its own to release with MM_FREE, as with the other formats. The close runs whether
            // or not decoding worked.
            uint8_t* decoded = ReadPNG_Open(s.data, count, w, h, false);
            uint8_t* copy = nullptr;
            if (decoded && SizeFits(*w, *h)) {
                copy = static_cast<uint8_t*>(MM_ALLOC(size_t(*w) * size_t(*h) * 4, false));
                std::memcpy(copy, decoded, size_t(*w) * size_t(*h) * 4);
            }
            ReadPNG_Close();
            return copy;
        }
        case 4: return GIF_DecodeFirstImage(s.data, count, w, h);
        case 5:
        case 8: {
            if (!SizeFits(s.width, s.height)) return nullptr;
            // Index rows are padded to 4 bytes in the input but not in the output: a width of 5
            // takes 8 bytes per row.
            const uint64_t row = Padded4(uint64_t(s.width));
            // Only whole four-byte entries count, so a table of 10 bytes has 2 colours and index 2
            // is already out of range.
            const uint32_t entries = s.tableSize / 4;
            if (uint64_t(s.dataSize) < row * uint64_t(s.height)) return nullptr;
            auto* out = static_cast<uint8_t*>(MM_ALLOC(size_t(s.width) * size_t(s.height) * 4, false));
            for (int32_t y = 0; y < s.height; ++y)
                for (int32_t x = 0; x < s.width; ++x) {
                    const uint32_t index = s.data[uint64_t(y) * row + uint64_t(x)];
                    if (index >= entries) {  // a pixel naming no colour: the image is bad
                        MM_FREE(out);
                        return nullptr;
                    }
                    const uint8_t* c = s.table + 4 * index;
                    uint8_t* o = out + (size_t(y) * size_t(s.width) + size_t(x)) * 4;
                    // The table stores blue, green, red, alpha; the output order is red, green,
                    // blue, alpha.
                    o[0] = c[2];
                    o[1] = c[1];
                    o[2] = c[0];
                    o[3] = c[3];
                }
            *w = s.width;
            *h = s.height;
            return out;
        }
        case 6:
        case 7:
        case 9: {
            if (!SizeFits(s.width, s.height)) return nullptr;
            const uint64_t n = uint64_t(s.width) * uint64_t(s.height);
            // Four bytes a pixel with no row padding. Extra bytes are ignored, missing ones reject
            // the image.
            if (uint64_t(s.dataSize) < n * 4) return nullptr;
            auto* out = static_cast<uint8_t*>(MM_ALLOC(size_t(n) * 4, false));
            for (uint64_t i = 0; i < n; ++i) {
                // The first and third channels change places, as in the palette case.
                out[i * 4 + 0] = s.data[i * 4 + 2];
                out[i * 4 + 1] = s.data[i * 4 + 1];
                out[i * 4 + 2] = s.data[i * 4 + 0];
                out[i * 4 + 3] = s.data[i * 4 + 3];
            }
            *w = s.width;
            *h = s.height;
            return out;
        }
        default: return nullptr;
    }
}

void MakeBitmapTexture(VectorItem& item, const BitmapSource& s) {
    int32_t w = 0, h = 0;
    uint8_t* pixels = DecodeBitmap(s, &w, &h);
    // An image that does not decode is no load failure: the item keeps texture slot -1 and size 0.
    if (!pixels) return;
    // JPEG and GIF sizes come out of the image data, so this is where they are first held to the
    // limits.
    if (SizeFits(w, h)) {
        item.textureSlot = Texture_CreateFromPixels(w, h, pixels, uint64_t(w) * uint64_t(h) * 4);
        item.width = w;
        item.height = h;
    }
    MM_FREE(pixels);
}

// ---- the parts ----

struct Context {
    // Shared by all the part readers; the reader and data are references, so progress and failure
    // in one part are seen by the next.
    Reader& r;
    VectorData& data;
    int32_t version;
    int32_t entryCount;  // the sprite's frame entries
    const uint8_t* jpegTables;
    uint32_t jpegTablesSize;
};

int32_t EntryIndex(Context& c, const char* what) {
    // Older data has no such field, so nothing is read and the position stays put. From version 8
    // on, -1 is a legal value meaning none.
    if (c.version < 8) return -1;
    const int32_t e = c.r.I32(what);
    if (e != -1 && (e < 0 || e >= c.entryCount)) return c.r.Fail("vector %s: frame entry %d of %d", what, e, c.entryCount), -1;
    return e;
}

bool ReadFill(Context& c, VectorFill& f, int32_t itemIndex) {
    Reader& r = c.r;
    f.kind = r.I32("fill kind");
    switch (f.kind) {
        case kVectorFillSolid: f.colour = r.U32("solid fill"); break;
        case kVectorFillGradient: {
            f.gradientKind = r.I32("gradient fill");
            f.entry = EntryIndex(c, "gradient fill");
            f.matrix = r.Matrix9("gradient fill");
            f.stopCount = r.Count("gradient stops", 8);
            if (r.Failed()) return false;
            f.stops = ArenaArray<VectorStop>(c.data, f.stopCount);
            for (int32_t k = 0; k < f.stopCount; ++k) {
                // Forced into the range that positions are clamped to: 300 becomes 255. The order
                // of the stops is not checked here; see the search in Vector_GradientColourAt.
                f.stops[k].ratio = std::clamp(r.I32("gradient stop"), 0, 255);
                f.stops[k].colour = r.U32("gradient stop");
            }
            // A ramp is baked only when the fill does not sample a frame entry.
            if (!r.Failed() && f.entry < 0) f.rampSlot = MakeRamp(f);
            break;
        }
        case kVectorFillBitmap: {
            f.repeat = r.I32("bitmap fill");
            f.bitmapId = r.I32("bitmap fill");
            f.matrix = r.Matrix9("bitmap fill");
            f.bitmapIndex = -1;
            // Searches only the items already read, so a bitmap must stand before the shape that
            // uses it. There is no early exit: of several earlier items with the same id, the last
            // wins. With no match the index stays -1 and the load goes on.
            for (int32_t i = 0; i < itemIndex; ++i)
                if (c.data.items[i].id == f.bitmapId) f.bitmapIndex = i;
            break;
        }
        // An unknown kind is read as no fill and takes no bytes beyond the kind word.
        default: f.kind = kVectorFillNone; break;
    }
    return !r.Failed();
}

bool ReadSubshape(Context& c, VectorSubshape& s, int32_t fillCount) {
    Reader& r = c.r;
    r.U32("subshape");
    s.fill = r.I32("subshape");
    r.I32("subshape");  // line style
    // These words come in declaration order, which must not change. A minimum of 0 checks just the
    // sign, since the arrays are sized together further down.
    const int32_t P = r.Count("subshape points", 0), E = r.Count("subshape edges", 0),
                  T = r.Count("subshape triangles", 0), Q = r.Count("subshape outline points", 0),
                  U = r.Count("subshape outline triangles", 0);
    int32_t A = 0, F = 0, OA = 0, OF = 0;
    // Fringe counts appear from version 5 and outline fringe counts from version 6. In older data
    // they stay 0, so the sums below need no version test.
    if (c.version >= 5) {
        A = r.Count("subshape fringe edges", 0);
        F = r.Count("subshape fringe points", 0);
    }
    if (c.version >= 6) {
        OA = r.Count("subshape outline fringe edges", 0);
        OF = r.Count("subshape outline fringe points", 0);
    }
    if (r.Failed()) return false;
    // -1 is allowed and means no fill; anything else must index this group's fills, which were
    // read earlier.
    if (s.fill < -1 || s.fill >= fillCount) return r.Fail("vector subshape: fill %d of %d", s.fill, fillCount);
    // Every array is words: check the total first so no count sizes a block it cannot fill.
    const uint64_t words = 2 * uint64_t(P) + 2 * uint64_t(E) + 3 * uint64_t(T) + 2 * uint64_t(Q) + 3 * uint64_t(U) +
                           2 * uint64_t(A) + 2 * uint64_t(F) + 2 * uint64_t(OA) + 2 * uint64_t(OF);
    // With 4 points, 4 edges, 2 triangles and nothing else, this asks for 8 + 8 + 6 = 22 words, or
    // 88 bytes.
    if (!r.Need(words * 4, "subshape arrays")) return false;
    s.pointCount = P;
    s.points = r.Floats(c.data, 2 * uint64_t(P), "subshape points");
    // Edges and outlines are not kept, but their bytes must be passed over or the next array would
    // start in the wrong place.
    r.Skip(8 * uint64_t(E), "subshape edges");
    s.triangleCount = T;
    s.triangles = r.Indices(c.data, 3 * uint64_t(T), P, "triangle");
    r.Skip(8 * uint64_t(Q) + 12 * uint64_t(U), "subshape outline");
    s.fringeEdgeCount = A;
    // A fringe edge's number indexes both the points and the fringe offsets, so it must be below
    // the smaller count. Edges without fringe points therefore fail.
    s.fringeEdges = r.Indices(c.data, 2 * uint64_t(A), std::min(P, F), "fringe edge");
    s.fringePointCount = F;
    s.fringePoints = r.Floats(c.data, 2 * uint64_t(F), "fringe points");
    r.Skip(8 * uint64_t(OA) + 8 * uint64_t(OF), "subshape outline fringe");
    return !r.Failed();
}

bool ReadShape(Context& c, VectorItem& item, int32_t itemIndex) {
    Reader& r = c.r;
    r.Skip(16, "shape bounds");
    // 12 bytes are the three counts that open each group.
    item.groupCount = r.Count("shape groups", 12);
    if (r.Failed()) return false;
    item.groups = ArenaArray<VectorGroup>(c.data, item.groupCount);
    for (int32_t g = 0; g < item.groupCount; ++g) {
        VectorGroup& group = item.groups[g];
        group.fillCount = r.Count("fills", 4);
        const int32_t lines = r.Count("line styles", 4);
        // 32 bytes are the eight words each subshape has in every version, from its first word to
        // the outline triangle count.
        group.subshapeCount = r.Count("subshapes", 32);
        if (r.Failed()) return false;
        group.fills = ArenaArray<VectorFill>(c.data, group.fillCount);
        for (int32_t f = 0; f < group.fillCount; ++f)
            if (!ReadFill(c, group.fills[f], itemIndex)) return false;
        r.Skip(4 * uint64_t(lines), "line styles");
        // Checked again because the fills and line styles have used up input since the count was
        // read; the array must not be sized on the earlier answer.
        if (!r.Need(32 * uint64_t(group.subshapeCount), "subshapes")) return false;
        group.subshapes = ArenaArray<VectorSubshape>(c.data, group.subshapeCount);
        for (int32_t s = 0; s < group.subshapeCount; ++s)
            if (!ReadSubshape(c, group.subshapes[s], group.fillCount)) return false;
    }
    return true;
}

bool ReadBitmap(Context& c, VectorItem& item) {
    Reader& r = c.r;
    BitmapSource s{};
    s.format = r.I32("bitmap");
    s.width = r.I32("bitmap");
    s.height = r.I32("bitmap");
    s.jpegTables = c.jpegTables;
    s.jpegTablesSize = c.jpegTablesSize;
    // From version 8 on, the item holds only a size and a frame entry. No byte lengths or pixels
    // follow, and no texture is made.
    if (c.version >= 8) {
        item.entry = EntryIndex(c, "bitmap");
        item.width = s.width;
        item.height = s.height;
        return !r.Failed();
    }
    s.dataSize = r.U32("bitmap");
    s.alphaSize = r.U32("bitmap");
    s.tableSize = r.U32("bitmap");
    if (r.Failed()) return false;
    const uint64_t total = uint64_t(s.dataSize) + s.alphaSize + s.tableSize;
    // The padding applies to the sum, not to each part: 10 + 3 + 0 bytes occupy 16. The three
    // parts lie back to back.
    if (!r.Need(Padded4(total), "bitmap bytes")) return false;
    s.data = r.Here();
    s.alpha = s.data + s.dataSize;
    s.table = s.alpha + s.alphaSize;
    // The outcome is not tested: a bad image leaves the item without a texture, and the skip below
    // still lands on the next item.
    MakeBitmapTexture(item, s);
    r.Skip(Padded4(total), "bitmap bytes");
    return !r.Failed();
}

bool ReadTimeline(Context& c) {
    Reader& r = c.r;
    VectorData& d = c.data;
    r.U32("timeline");
    // 20 bytes are a frame's object count and its four bounds.
    d.frameCount = r.Count("frames", 20);
    // The order in the data is left, right, top, bottom, both here and in each frame.
    d.left = r.F32("timeline") * kTwips;
    d.right = r.F32("timeline") * kTwips;
    d.top = r.F32("timeline") * kTwips;
    d.bottom = r.F32("timeline") * kTwips;
    d.maskCount = r.Count("masks", 4);
    d.width = r.I32("timeline");
    d.height = r.I32("timeline");
    if (r.Failed()) return false;
    d.frames = ArenaArray<VectorFrame>(d, d.frameCount);
    for (int32_t f = 0; f < d.frameCount; ++f) {
        VectorFrame& frame = d.frames[f];
        // 100 bytes is exactly one object: 4 words, 8 colour words, 16 skipped bytes and a 36-byte
        // matrix.
        frame.objectCount = r.Count("frame objects", 100);
        frame.left = r.F32("frame") * kTwips;
        frame.right = r.F32("frame") * kTwips;
        frame.top = r.F32("frame") * kTwips;
        frame.bottom = r.F32("frame") * kTwips;
        if (r.Failed()) return false;
        frame.objects = ArenaArray<VectorObject>(d, frame.objectCount);
        for (int32_t o = 0; o < frame.objectCount; ++o) {
            VectorObject& obj = frame.objects[o];
            obj.present = r.U32("object") != 0;
            obj.item = r.I32("object");
            obj.depth = r.I32("object");
            obj.clipDepth = r.I32("object");
            for (int32_t k = 0; k < 4; ++k) obj.mul[k] = r.I32("object");
            for (int32_t k = 0; k < 4; ++k) obj.add[k] = r.I32("object");
            // Stored with the first and third channels exchanged.
            std::swap(obj.mul[0], obj.mul[2]);
            std::swap(obj.add[0], obj.add[2]);
            r.Skip(16, "object");
            obj.matrix = r.Matrix9("object");
            if (r.Failed()) return false;
            // The index is tested only for objects that are present; an empty slot may hold any
            // number. The test needs itemCount, so the dictionary has to be read before the
            // timeline.
            if (obj.present && (obj.item < 0 || obj.item >= d.itemCount))
                return r.Fail("vector object: dictionary index %d of %d", obj.item, d.itemCount);
        }
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------

void Vector_SetAntiAlias(bool on) { g_antiAlias.on = on; }
bool Vector_GetAntiAlias() { return g_antiAlias.on; }
// NaN fails both comparisons and ends as 0.
void Vector_SetAntiAliasLevel(float level) { g_antiAlias.level = level > 1.0f ? 1.0f : (level >= 0.0f ? level : 0.0f); }
float Vector_GetAntiAliasLevel() { return g_antiAlias.level; }

uint32_t Vector_GradientColourAt(const VectorFill& f, int32_t position) {
    if (f.stopCount <= 0 || !f.stops) return 0;
    const int32_t p = std::clamp(position, 0, 255);
    // Positions before the first stop take its colour unblended.
    if (p < f.stops[0].ratio) return f.stops[0].colour;
    int32_t k = 0;
    while (k < f.stopCount && f.stops[k].ratio < p) ++k;
    // The search stopped at the first stop with a ratio of p or more; if there is none, p lies
    // past the end and the last colour holds.
    if (k >= f.stopCount) return f.stops[f.stopCount - 1].colour;
    if (k == 0) return f.stops[0].colour;
    const VectorStop& lo = f.stops[k - 1];
    const VectorStop& hi = f.stops[k];
    // The search leaves lo.ratio < p <= hi.ratio, so the span is at least 1 even when the stops
    // are out of order.
    const int32_t span = hi.ratio - lo.ratio;
    // The blend weight runs from 0 to 256. Between stops at 0 and 255, position 128 gives 32768 /
    // 255 = 128, and a channel going from 0 to 255 becomes 127. At position 255 the weight is 256,
    // which gives exactly the upper colour.
    const int32_t e = span == 0 ? 0 : ((p - lo.ratio) * 256) / span;
    uint32_t out = 0;
    for (int32_t ch = 0; ch < 4; ++ch) {
        const int32_t a = int32_t((lo.colour >> (8 * ch)) & 0xFFu), b = int32_t((hi.colour >> (8 * ch)) & 0xFFu);
        const int32_t v = (e * b / 256) + ((256 - e) * a / 256);
        out |= uint32_t(std::clamp(v, 0, 255)) << (8 * ch);
    }
    return out;
}

bool CSprite::LoadVectorData(const uint8_t* bytes, size_t size, int32_t xo, int32_t yo, char* error,
                             size_t errorSize) {
    // The old data goes first, so a failed load leaves the sprite with no vector data instead of
    // the previous set.
    FreeVectorData();
    Reader r(bytes, bytes ? size : 0, error, errorSize);
    if (!bytes) return r.Fail("vector data: none");
    auto* data = new (MM_ALLOC(sizeof(VectorData), true)) VectorData();
    // Attached to the sprite before anything is read, so that FreeVectorData can clean up after a
    // failure at any later point.
    vectorData = data;

    const uint32_t header = r.U32("header");
    uint32_t tablesSize = header;
    data->version = 4;
    // The top bit says that a version word follows, and the other 31 bits are the table size:
    // 0x80000010 means 16 bytes of tables and an explicit version. Without the bit the whole word
    // is the size and the version is 4.
    if (header & 0x80000000u) {
        tablesSize = header & 0x7FFFFFFFu;
        data->version = r.I32("header");
    }
    if (!r.Failed() && (data->version < 4 || data->version > 8)) r.Fail("vector data: version %d", data->version);
    // Taken before the skip, while the position is still at the tables. It points into the
    // caller's bytes.
    const uint8_t* tables = r.Failed() ? nullptr : r.Here();
    r.Skip(Padded4(tablesSize), "JPEG tables");
    Context c{r, *data, data->version, frameEntryCount, tables, tablesSize};

    // 8 bytes are the kind and id words that open every item. A failed count gives 0, so the loop
    // below does not run.
    data->itemCount = r.Count("dictionary", 8);
    if (!r.Failed()) data->items = ArenaArray<VectorItem>(*data, data->itemCount);
    for (int32_t i = 0; i < data->itemCount && !r.Failed(); ++i) {
        VectorItem& item = data->items[i];
        item.kind = r.I32("item");
        item.id = r.I32("item");
        if (r.Failed()) break;
        // The results are dropped because the loop condition sees any failure in the reader. An
        // item of another kind keeps its place, so dictionary indices still match, and nothing
        // more is read for it.
        if (item.kind == kVectorItemShape) ReadShape(c, item, i);
        else if (item.kind == kVectorItemBitmap) ReadBitmap(c, item);
    }
    if (!r.Failed()) ReadTimeline(c);

    // The masks: a byte length, then run-length bytes padded to 4.
    const uint8_t** streams = nullptr;
    int32_t* lengths = nullptr;
    if (!r.Failed() && data->maskCount > 0) {
        // The limit covers all masks together: 16 masks of 2048 x 2048 are exactly 2^26 pixels and
        // pass, 17 do not. SizeFits comes first and keeps the 64-bit product from overflowing.
        if (!SizeFits(data->width, data->height) || int64_t(data->width) * data->height * data->maskCount >
                                                        kVectorMaxPixels)
            r.Fail("vector masks: %d of %d x %d pixels", data->maskCount, data->width, data->height);
        if (!r.Failed()) {
            streams = static_cast<const uint8_t**>(MM_ALLOC(sizeof(uint8_t*) * size_t(data->maskCount), true));
            lengths = static_cast<int32_t*>(MM_ALLOC(sizeof(int32_t) * size_t(data->maskCount), true));
        }
        for (int32_t m = 0; m < data->maskCount && !r.Failed(); ++m) {
            lengths[m] = r.Count("mask bytes", 0);
            if (!r.Need(Padded4(uint64_t(lengths[m])), "mask bytes")) break;
            // Only the pointer is kept; the run-length bytes stay in the caller's buffer.
            streams[m] = r.Here();
            r.Skip(Padded4(uint64_t(lengths[m])), "mask bytes");
        }
    }
    // The one exit for failures after the data is attached. The sprite's size, bounds and mode
    // fields have not been touched yet.
    if (r.Failed()) {
        MM_FREE(streams);
        MM_FREE(lengths);
        FreeVectorData();
        return false;
    }

    // When the bounds were given beforehand, the sprite keeps its own precise, bboxMode and
    // preload settings.
    const bool fromRecord = vectorBoundsGiven;
    if (data->maskCount > 0) {
        width = data->width;
        height = data->height;
        if (!fromRecord) precise = true;
        // Must run before this function returns, because the streams point into the input, and
        // LoadVectorFile's buffer lives only as long as that call.
        LoadRLEMasks(streams, lengths, data->maskCount);
    } else {
        width = Vector_Truncate(data->right);
        height = Vector_Truncate(data->bottom);
        if (!fromRecord) precise = false;
    }
    MM_FREE(streams);
    MM_FREE(lengths);
    const InstanceBBox bounds{Vector_Truncate(data->left), Vector_Truncate(data->top),
                              Vector_Truncate(data->right), Vector_Truncate(data->bottom)};
    if (!fromRecord) {
        bboxMode = kBBoxModeAutomatic;
        preload = true;
    }
    // A sprite with given bounds that is not precise keeps its own box and origin, and xo and yo
    // are ignored.
    if (!fromRecord || precise) {
        bbox = bounds;
        xOrigin = xo;
        yOrigin = yo;
    }
    frameCount = data->frameCount;
    transparent = true;
    float most = 0.0f;
    const float corners[4][2] = {{float(bbox.left), float(bbox.top)},
                                 {float(bbox.right), float(bbox.top)},
                                 {float(bbox.left), float(bbox.bottom)},
                                 {float(bbox.right), float(bbox.bottom)}};
    for (const auto& k : corners) {
        const float dx = k[0] - float(xOrigin), dy = k[1] - float(yOrigin);
        // The radius is the distance from the origin to the farthest corner of the box now in
        // force: a box 0, 0, 30, 40 with origin 0, 0 gives 50.
        most = std::max(most, std::sqrt(dx * dx + dy * dy));
    }
    // 2147483520 is the largest float below 2^31. Converting a larger float to int32_t is
    // undefined, so such radii become the largest int.
    cullRadius = most < 2147483520.0f ? static_cast<int32_t>(most) : 2147483647;
    return true;
}

bool CSprite::LoadVectorFile(const char* path, int32_t xo, int32_t yo) {
    if (!path) return false;
    ByteStream file;
    if (!file.LoadFile(path, 0)) return false;
    const uint8_t* bytes = file.GetBuffer();
    const int64_t size = file.GetSize();
    if (!bytes || size <= 0) return false;
    // The message is written here and dropped; the caller learns only that the load failed.
    char error[200];
    if (!LoadVectorData(bytes, size_t(size), xo, yo, error, sizeof error)) return false;
    // Set only after success, so a failed load leaves the sprite's kind alone.
    kind = kSpriteKindVector;
    return true;
}

void CSprite::FreeVectorData() {
    VectorData* data = vectorData;
    if (!data) return;
    // Cleared before the data is torn down, so a repeated call finds nothing to do.
    vectorData = nullptr;
    Vector_ForgetSprite(this);
    // Textures live outside the blocks and must go first, since the walk reads arrays stored in
    // them. The null tests cover a load that stopped after setting a count but before creating its
    // array.
    for (int32_t i = 0; data->items && i < data->itemCount; ++i) {
        VectorItem& item = data->items[i];
        if (item.textureSlot >= 0) Texture_Free(item.textureSlot);
        for (int32_t g = 0; item.groups && g < item.groupCount; ++g)
            for (int32_t f = 0; item.groups[g].fills && f < item.groups[g].fillCount; ++f)
                if (item.groups[g].fills[f].rampSlot >= 0) Texture_Free(item.groups[g].fills[f].rampSlot);
    }
    while (data->blocks) {
        // The link is inside the block, so it has to be read before the block is freed.
        VectorBlock* next = data->blocks->next;
        MM_FREE(data->blocks);
        data->blocks = next;
    }
    // The object was built with placement new in a memory-manager block, so the destructor is
    // called by hand before the block is returned.
    data->~VectorData();
    MM_FREE(data);
}

int32_t CSprite::FindVectorItem(int32_t id) const {
    const VectorData* data = vectorData;
    if (!data) return -1;
    // The first match wins when ids repeat, unlike the lookup in ReadFill, which takes the last
    // earlier one.
    for (int32_t i = 0; i < data->itemCount; ++i)
        if (data->items[i].id == id) return i;
    return -1;
}
