// Bitmaps in memory, BMP reading and the 32-bit image operations.
#include "engine/graphics/Bitmap.h"

#include <cmath>
#include <cstring>
#include <new>

#include "engine/graphics/Colour.h"
#include "engine/io/ByteStream.h"
#include "engine/platform/MemoryManager.h"

namespace {

// Sizes are worked out in 64 bits and compared with this limit before they are narrowed, because
// block sizes, byte sizes and strides are kept as int32_t.
constexpr int64_t kMaxBlock = INT32_MAX;

// Assembled byte by byte, so the result is little-endian on every host and the address needs no
// alignment.
uint32_t ReadU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}
uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
void WriteU32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}
void WriteU16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

// The inverse of TBitmap_FormatFromBits for formats 1 to 7. Slot 0 is never read, and a code out
// of range counts as 32 bits, which agrees with the default of four bytes a pixel in StrideOf.
int32_t BitsOfFormat(int32_t format) {
    static const int32_t kBits[] = {32, 1, 4, 8, 15, 16, 24, 32};
    return format >= 1 && format <= 7 ? kBits[format] : 32;
}

// Bytes a row of the in-memory block; 1- and 4-bit rows round up so the last
// pixels of a row are not cut off.
int64_t StrideOf(int32_t format, int64_t width) {
    switch (format) {
        // Nine 1-bit pixels take (9 + 7) / 8 = 2 bytes; plain division would give 1 and lose the
        // ninth.
        case 1: return (width + 7) / 8;
        case 2: return (width + 1) / 2;
        case 3: return width;
        case 4:
        case 5: return width * 2;
        case 6: return width * 3;
        default: return width * 4;
    }
}

// A block with the 52-byte header written and room for `pixelBytes` after it
// (zeroed); null when it cannot be held.
uint8_t* NewBlock(int32_t width, int32_t height, int32_t bits, int64_t pixelBytes, int32_t* blockSize) {
    // The header counts towards the limit, so the total size still fits the int32_t handed back
    // through blockSize.
    const int64_t size = pixelBytes + TBitmap::kHeaderBytes;
    if (pixelBytes < 0 || size > kMaxBlock) return nullptr;
    uint8_t* block = static_cast<uint8_t*>(MM_ALLOC(static_cast<size_t>(size), true));
    if (!block) return nullptr;
    // The fields sit as in a BMP file without its two signature bytes, so every offset is two
    // lower than in the file. The pixel offset is therefore 52 where a plain file has 54. Fields
    // not written here rely on the block being zeroed. Unlike in a file, a positive height here
    // goes with rows stored top to bottom.
    WriteU32(block + 0, static_cast<uint32_t>(size));
    WriteU32(block + 8, TBitmap::kHeaderBytes);
    WriteU32(block + 12, 40);
    WriteU32(block + 16, static_cast<uint32_t>(width));
    WriteU32(block + 20, static_cast<uint32_t>(height));
    WriteU16(block + 24, 1);
    WriteU16(block + 26, static_cast<uint16_t>(bits));
    *blockSize = static_cast<int32_t>(size);
    return block;
}

// The copy belongs to the caller and is null when memory runs out. It need not be zeroed, since
// every byte is overwritten at once.
uint8_t* CopyBlock(const uint8_t* block, int32_t size) {
    uint8_t* copy = static_cast<uint8_t*>(MM_ALLOC(static_cast<size_t>(size), false));
    if (copy) std::memcpy(copy, block, static_cast<size_t>(size));
    return copy;
}

// An engine colour (red low) as an opaque pixel word (red at bits 16-23).
uint32_t OpaqueWord(uint32_t colour) {
    // Swaps red and blue and replaces the top byte: 0x00112233 has red 0x33 and becomes
    // 0xFF332211.
    return 0xFF000000u | (colour & 0xFF) << 16 | (colour & 0xFF00) | (colour >> 16 & 0xFF);
}

}  // namespace

// ---- TBitmap ----

void* TBitmap::operator new(size_t size) noexcept { return MM_ALLOC(size, true); }
void TBitmap::operator delete(void* block) { MM_FREE(block); }

// The class's operator new is noexcept, so a failed allocation makes this expression null instead
// of running the constructor on it. Callers have to test the result.
TBitmap* TBitmap_Create() { return new TBitmap(); }

// Depths not listed fall to format 7, so a header with an odd bit count is treated as 32-bit.
int32_t TBitmap_FormatFromBits(int32_t bits) {
    switch (bits) {
        case 1: return 1;
        case 4: return 2;
        case 8: return 3;
        case 15: return 4;
        case 16: return 5;
        case 24: return 6;
        default: return 7;
    }
}

TBitmap::~TBitmap() {
    Release();
    ++m_changes;
}

// A negative width counts as 0, and a row too long for int32_t is stored as stride 0. Only the
// field changes; a block already held is not touched.
void TBitmap::RecomputeStride() {
    const int64_t stride = StrideOf(m_format, m_width < 0 ? 0 : m_width);
    m_stride = stride > kMaxBlock ? 0 : static_cast<int32_t>(stride);
}

// Like the other two setters, this changes the description only. A block already held keeps its
// bytes and its header, and the next Lock compares it with the new values.
void TBitmap::SetWidth(int32_t width) {
    m_width = width;
    ++m_changes;
    RecomputeStride();
}

void TBitmap::SetHeight(int32_t height) {
    m_height = height;
    ++m_changes;
    RecomputeStride();
}

void TBitmap::SetFormat(int32_t format) {
    m_format = format;
    ++m_changes;
    RecomputeStride();
}

// Width, height, format and stride survive, so a later Lock can build a blank block of the same
// shape.
void TBitmap::Release() {
    if (m_block) MM_FREE(m_block);
    m_block = nullptr;
    m_pixels = nullptr;
    m_blockSize = 0;
}

// Creates the pixel block on first use, from the current size and format. The result is the first
// row whatever row was asked for, while rowAddress gets the requested row, or null when it is
// outside the image. Both output pointers may be null.
uint8_t* TBitmap::Lock(int32_t row, uint8_t** rowAddress, int32_t* stride) {
    if (!m_block) {
        const int64_t height = m_height < 0 ? 0 : m_height;
        m_block = NewBlock(m_width, m_height, BitsOfFormat(m_format), static_cast<int64_t>(m_stride) * height,
                           &m_blockSize);
        m_pixels = m_block ? m_block + kHeaderBytes : nullptr;
    }
    // A size or format set after the block was made may describe more rows
    // than it holds: nothing is handed out then.
    const int64_t rows = m_height < 0 ? 0 : m_height;
    // Example: a 4 by 4 block at 32 bits holds 52 + 64 = 116 bytes. After SetHeight(8) the rows
    // would need 52 + 128 = 180, so the lock is refused. A change that needs no more bytes than
    // the block holds still passes.
    if (m_pixels && (m_pixels - m_block) + static_cast<int64_t>(m_stride) * rows > m_blockSize) {
        if (rowAddress) *rowAddress = nullptr;
        if (stride) *stride = m_stride;
        return nullptr;
    }
    if (rowAddress)
        *rowAddress = m_pixels && row >= 0 && row < m_height ? m_pixels + static_cast<int64_t>(row) * m_stride
                                                               : nullptr;
    if (stride) *stride = m_stride;
    return m_pixels;
}

void TBitmap::Assign(IBitmap* other) {
    Release();
    if (!other || other == this) return;
    m_width = other->GetWidth();
    m_height = other->GetHeight();
    ++m_changes;
    TBitmap* source = dynamic_cast<TBitmap*>(other);
    // With no block to copy, only the size crosses over. The format stays as it was, and the
    // pixels are made by the next Lock.
    if (!source || !source->m_block) {
        RecomputeStride();
        return;
    }
    m_block = CopyBlock(source->m_block, source->m_blockSize);
    if (!m_block) return;
    // Every block held here has a checked header, so its copy reads back alike.
    m_blockSize = source->m_blockSize;
    // The pointer is derived from the copy's own header, as the source's pointer refers to the
    // source's block. Size and format are also taken from the header, because the source's setters
    // may have changed its fields after its block was made.
    m_pixels = m_block + ReadU32(m_block + 8);
    m_width = static_cast<int32_t>(ReadU32(m_block + 16));
    m_height = static_cast<int32_t>(ReadU32(m_block + 20));
    m_format = TBitmap_FormatFromBits(ReadU16(m_block + 26));
    RecomputeStride();
}

// Takes ownership of the block in every case: a rejected one is freed here, so the caller must not
// free or use it after the call. The block must come from the memory manager and hold 32-bit
// pixels, since the header's bit count is not consulted.
void TBitmap::Attach(uint8_t* block, int32_t blockSize) {
    Release();
    ++m_changes;
    if (!block) return;
    // The header must describe pixels that lie inside the block.
    bool ok = blockSize >= kHeaderBytes;
    int64_t width = 0, height = 0, offset = 0;
    if (ok) {
        offset = ReadU32(block + 8);
        width = static_cast<int32_t>(ReadU32(block + 16));
        height = static_cast<int32_t>(ReadU32(block + 20));
        // A 2 by 3 image with its pixels at offset 52 needs 52 + 2 * 3 * 4 = 76 bytes. A larger
        // block is accepted, a smaller one is not.
        ok = width >= 0 && height >= 0 && offset >= kHeaderBytes && offset + width * height * 4 <= blockSize;
    }
    if (!ok) {
        MM_FREE(block);
        return;
    }
    m_block = block;
    m_blockSize = blockSize;
    m_pixels = block + offset;
    m_width = static_cast<int32_t>(width);
    m_height = static_cast<int32_t>(height);
    m_format = 7;
    m_stride = static_cast<int32_t>(width * 4);
}

// Expects the stream to stand at the "BM" signature. The old block is dropped before anything is
// checked, so a failed load leaves the bitmap without pixels.
void TBitmap::LoadFromStream(ByteStream* stream) {
    Release();
    if (!stream || stream->GetPosition() >= stream->GetSize()) return;
    char signature[2] = {0, 0};
    if (stream->Read(signature, 2) != 2 || signature[0] != 'B' || signature[1] != 'M') return;
    ReadBmp(stream);
}

// The file (after its "BM") is read whole, checked against its own header and
// repacked into a block of this engine's layout: rows top to bottom, without
// the format's 4-byte row padding, 8-bit images expanded to 32 bits.
void TBitmap::ReadBmp(ByteStream* stream) {
    uint8_t sizeBytes[4];
    const int64_t start = stream->GetPosition();
    if (stream->Read(sizeBytes, 4) != 4) return;
    // Steps back over the size field so that it lands at offset 0 of the file block. The offsets
    // used below then match those NewBlock writes.
    stream->SetPosition(start);
    const int64_t fileSize = ReadU32(sizeBytes);
    // The stored size counts the two signature bytes, which have already been read.
    const int64_t fileBlockSize = fileSize - 2;
    // 52 bytes are the remaining 12 of the file header plus the smallest info header of 40, so the
    // fixed fields read below all lie inside the block.
    if (fileBlockSize < 52 || fileBlockSize > stream->GetSize() - start || fileBlockSize > kMaxBlock) return;
    uint8_t* file = static_cast<uint8_t*>(MM_ALLOC(static_cast<size_t>(fileBlockSize), false));
    if (!file) return;
    if (stream->Read(file, fileBlockSize) != fileBlockSize) {
        MM_FREE(file);
        return;
    }

    const int64_t headerSize = ReadU32(file + 12);
    const int64_t width = static_cast<int32_t>(ReadU32(file + 16));
    const int64_t rawHeight = static_cast<int32_t>(ReadU32(file + 20));
    const int32_t bits = ReadU16(file + 26);
    // The file measures this from its signature, so a stored 54 becomes 52 in the block.
    const int64_t pixelStart = static_cast<int64_t>(ReadU32(file + 8)) - 2;
    // In a BMP a negative height marks rows stored from the top down; a positive one means the
    // bottom row comes first.
    const bool topDown = rawHeight < 0;
    const int64_t height = topDown ? -rawHeight : rawHeight;
    // File rows are padded to a multiple of four bytes: 3 pixels at 24 bits are 72 bits, (72 + 31)
    // / 32 * 4 = 12 bytes, of which 9 carry pixels.
    const int64_t fileRow = (width * bits + 31) / 32 * 4;
    const bool knownBits = bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
    // Requiring the pixels to start after both headers also keeps the colour table count below
    // from going negative.
    if (!knownBits || headerSize < 40 || width <= 0 || height <= 0 || pixelStart < 12 + headerSize ||
        pixelStart > fileBlockSize || fileRow * height > fileBlockSize - pixelStart) {
        MM_FREE(file);
        return;
    }

    const int32_t format = bits == 8 ? 7 : TBitmap_FormatFromBits(bits);
    const int64_t stride = StrideOf(format, width);
    int32_t blockSize = 0;
    uint8_t* block = NewBlock(static_cast<int32_t>(width), static_cast<int32_t>(height), BitsOfFormat(format),
                              stride * height, &blockSize);
    if (!block) {
        MM_FREE(file);
        return;
    }
    uint8_t* pixels = block + kHeaderBytes;
    const uint8_t* table = file + 12 + headerSize;
    // The table fills the gap between header and pixels. With a 40-byte header and pixels at 1076,
    // that is (1076 - 52) / 4 = 256 entries.
    const int64_t tableEntries = (pixelStart - 12 - headerSize) / 4;
    for (int64_t y = 0; y < height; ++y) {
        // Turns bottom-up files over: with a height of 3, output row 0 comes from file row 2.
        // Top-down files keep their order.
        const uint8_t* src = file + pixelStart + (topDown ? y : height - 1 - y) * fileRow;
        uint8_t* dst = pixels + y * stride;
        if (bits != 8) {
            // The packed stride is never longer than the padded file row, so copying just that
            // much leaves the padding behind.
            std::memcpy(dst, src, static_cast<size_t>(stride));
            continue;
        }
        // An index past the colour table stored in the file reads as black.
        for (int64_t x = 0; x < width; ++x) {
            const int64_t index = src[x];
            uint32_t word = 0xFF000000u;
            if (index < tableEntries) {
                const uint8_t* entry = table + index * 4;
                // Table entries are stored blue, green, red and a fourth byte that is ignored, so
                // blue ends in the low byte of the word.
                word |= static_cast<uint32_t>(entry[2]) << 16 | static_cast<uint32_t>(entry[1]) << 8 | entry[0];
            }
            WriteU32(dst + x * 4, word);
        }
    }
    MM_FREE(file);
    // The fields are set only once everything has succeeded, so none of the early returns leaves a
    // half-filled bitmap.
    m_block = block;
    m_blockSize = blockSize;
    m_pixels = pixels;
    m_width = static_cast<int32_t>(width);
    m_height = static_cast<int32_t>(height);
    m_format = format;
    m_stride = static_cast<int32_t>(stride);
    ++m_changes;
}

// ---- BitmapLoader ----

void* BitmapLoader::operator new(size_t size) noexcept { return MM_ALLOC(size, true); }
void BitmapLoader::operator delete(void* block) { MM_FREE(block); }

// Frames handed out hold their own copies, so they stay usable after the loader is gone.
BitmapLoader::~BitmapLoader() {
    if (m_block) MM_FREE(m_block);
}

// Copies the pixels, so the caller keeps its array. The words are taken as they are, alpha
// included, and stored as one 32-bit block that serves as the only frame.
BitmapLoader* BitmapLoader_Create(const uint32_t* pixels, int32_t width, int32_t height) {
    if (!pixels || width <= 0 || height <= 0) return nullptr;
    const int64_t bytes = static_cast<int64_t>(width) * height * 4;
    int32_t blockSize = 0;
    uint8_t* block = NewBlock(width, height, 32, bytes, &blockSize);
    if (!block) return nullptr;
    std::memcpy(block + TBitmap::kHeaderBytes, pixels, static_cast<size_t>(bytes));
    BitmapLoader* loader = new BitmapLoader();
    if (!loader) {
        // The loader would have owned the block; without one it has to be freed here.
        MM_FREE(block);
        return nullptr;
    }
    loader->m_block = block;
    loader->m_blockSize = blockSize;
    loader->m_frameCount = 1;
    return loader;
}

// Each call makes a new bitmap with its own copy of the block. If only the copy fails, the result
// is a bitmap without pixels, not null, so callers should check what Lock returns as well.
IBitmap* BitmapLoader::GetFrame(int32_t index) {
    if (index < 0 || index >= m_frameCount || !m_block) return nullptr;
    TBitmap* bitmap = TBitmap_Create();
    if (!bitmap) return nullptr;
    uint8_t* copy = CopyBlock(m_block, m_blockSize);
    if (copy) bitmap->Attach(copy, m_blockSize);
    return bitmap;
}

// ---- CBitmap32 ----

void* CBitmap32::operator new(size_t size) noexcept { return MM_ALLOC(size, true); }
void CBitmap32::operator delete(void* block) { MM_FREE(block); }

// Sizes below 1 are raised to 1. If the pixels cannot be allocated, the object still exists but
// m_valid stays false, which callers must check.
CBitmap32::CBitmap32(int32_t width, int32_t height, uint32_t colour) {
    if (!Allocate(width < 1 ? 1 : width, height < 1 ? 1 : height)) return;
    const uint32_t word = OpaqueWord(colour);
    const int64_t count = static_cast<int64_t>(m_width) * m_height;
    for (int64_t i = 0; i < count; ++i) m_pixels[i] = word;
}

CBitmap32::~CBitmap32() { Free(); }

void CBitmap32::Free() {
    if (m_pixels) MM_FREE(m_pixels);
    m_pixels = nullptr;
    m_valid = false;
    m_width = m_height = m_byteSize = 0;
}

// The old pixels are freed first, so a failed call leaves the bitmap empty, not unchanged. The new
// memory is not cleared; callers fill every pixel. mayFail selects the allocation call, and null
// is handled the same way for both.
bool CBitmap32::Allocate(int32_t width, int32_t height, bool mayFail) {
    Free();
    const int64_t bytes = static_cast<int64_t>(width) * height * 4;
    if (width < 1 || height < 1 || bytes > kMaxBlock) return false;
    const auto size = static_cast<size_t>(bytes);
    m_pixels = static_cast<uint32_t*>(mayFail ? MM_TRY_ALLOC(size, false) : MM_ALLOC(size, false));
    if (!m_pixels) return false;
    m_valid = true;
    m_width = width;
    m_height = height;
    m_byteSize = static_cast<int32_t>(bytes);
    return true;
}

CBitmap32* CBitmap32::CreateGradient(int32_t width, int32_t height, uint32_t colour1, uint32_t colour2,
                                     int32_t kind) {
    // The constructor has already filled the image with colour1, which case 3 relies on for pixels
    // outside its outermost ellipse.
    CBitmap32* bitmap = new CBitmap32(width, height, colour1);
    if (!bitmap || !bitmap->m_valid) return bitmap;
    const int32_t w = bitmap->m_width, h = bitmap->m_height;
    uint32_t* px = bitmap->m_pixels;
    // Half the shorter side is the scale for the nested shapes of cases 2 and 3, because their
    // distance from the edge cannot go beyond it.
    const double half = (w < h ? w : h) * 0.5;
    auto at = [&](double t) { return OpaqueWord(Colour_MergeReal(colour1, colour2, t)); };
    switch (kind) {
        case 0:
            for (int32_t x = 0; x < w; ++x) {
                // The last column stays short of 1: a width of 4 gives 0, 0.25, 0.5 and 0.75.
                const uint32_t word = at(static_cast<double>(x) / w);
                for (int32_t y = 0; y < h; ++y) px[static_cast<int64_t>(y) * w + x] = word;
            }
            break;
        case 1:
        case 5:
            for (int32_t y = 0; y < h; ++y) {
                // Case 5 mirrors the ramp by taking the distance to the nearer edge: six rows give
                // 0, 1, 2, 2, 1, 0, divided by 3.
                const int32_t d = kind == 1 ? y : (y < h - 1 - y ? y : h - 1 - y);
                const uint32_t word = at(kind == 1 ? static_cast<double>(d) / h : d / (h * 0.5));
                for (int32_t x = 0; x < w; ++x) px[static_cast<int64_t>(y) * w + x] = word;
            }
            break;
        case 2:
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x) {
                    // The smallest distance to the four edges forms rectangular rings. An 8 by 4
                    // image has half = 2 and a largest distance of 1, so its middle is at 0.5.
                    int32_t d = x < w - 1 - x ? x : w - 1 - x;
                    d = d < y ? d : y;
                    d = d < h - 1 - y ? d : h - 1 - y;
                    px[static_cast<int64_t>(y) * w + x] = at(d / half);
                }
            break;
        case 3: {
            // The painted ellipses are nested (same centre, shrinking radii and
            // rows and columns), so each pixel ends with the colour of the last
            // one that holds it: found by bisection instead of painting each.
            const double cx = w / 2.0, cy = h / 2.0;
            const int32_t count = static_cast<int32_t>(std::ceil(half));  // s = 0 .. count - 1
            auto holds = [&](int32_t s, int32_t x, int32_t y) {
                // This must come before the divisions: a pixel that passes has w - 2s and h - 2s
                // of at least 1, so neither radius can be zero.
                if (y < s || y > h - s - 1 || x < s || x > w - s - 1) return false;
                const double rx = (w - 2.0 * s) / 2.0, ry = (h - 2.0 * s) / 2.0;
                // Tests the pixel's centre, hence the added 0.5.
                const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
                return dx * dx + dy * dy <= 1.0;
            };
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x) {
                    if (count < 1 || !holds(0, x, y)) continue;
                    int32_t lo = 0, hi = count - 1;  // holds(lo) is true
                    while (lo < hi) {
                        // Rounds up so that lo = mid always advances; rounding down would loop
                        // forever once hi is lo + 1. With lo = 0 and hi = 4 it tries 2, and if
                        // that holds, 3; if 3 fails, hi drops to 2 and the search ends there.
                        const int32_t mid = lo + (hi - lo + 1) / 2;
                        if (holds(mid, x, y))
                            lo = mid;
                        else
                            hi = mid - 1;
                    }
                    px[static_cast<int64_t>(y) * w + x] = at(lo / half);
                }
            break;
        }
        case 4:
            for (int32_t x = 0; x < w; ++x) {
                const int32_t d = x < w - 1 - x ? x : w - 1 - x;
                const uint32_t word = at(d / (w * 0.5));
                for (int32_t y = 0; y < h; ++y) px[static_cast<int64_t>(y) * w + x] = word;
            }
            break;
        default:
            // An unknown kind gives an opaque black image, not the colour1 fill.
            for (int64_t i = 0; i < static_cast<int64_t>(w) * h; ++i) px[i] = 0xFF000000u;
            break;
    }
    return bitmap;
}

// Smoothing works outward from transparent pixels, so it is applied only after background removal
// and is ignored without it.
void CBitmap32::AfterLoad(bool removeBackground, bool smooth) {
    if (!removeBackground) return;
    RemoveBackground();
    if (smooth) SmoothEdges();
}

// Reads only 24- and 32-bit bitmaps. Anything else gives an empty bitmap with m_valid false, not
// null. The fourth byte of 32-bit pixels is ignored and every pixel becomes opaque.
CBitmap32* CBitmap32::FromTBitmapRaw(TBitmap* bitmap, bool removeBackground, bool smooth) {
    CBitmap32* result = new CBitmap32();
    if (!result || !bitmap) return result;
    const int32_t format = bitmap->GetFormat();
    if (format != 6 && format != 7) return result;
    int32_t stride = 0;
    const uint8_t* pixels = bitmap->Lock(0, nullptr, &stride);
    if (!pixels || !result->Allocate(bitmap->GetWidth(), bitmap->GetHeight())) return result;
    const int32_t bytes = format == 6 ? 3 : 4;
    for (int32_t y = 0; y < result->m_height; ++y) {
        const uint8_t* src = pixels + static_cast<int64_t>(y) * stride;
        uint32_t* dst = result->m_pixels + static_cast<int64_t>(y) * result->m_width;
        for (int32_t x = 0; x < result->m_width; ++x, src += bytes)
            dst[x] = 0xFF000000u | static_cast<uint32_t>(src[2]) << 16 | static_cast<uint32_t>(src[1]) << 8 | src[0];
    }
    bitmap->Unlock();
    result->AfterLoad(removeBackground, smooth);
    return result;
}

CBitmap32* CBitmap32::FromTBitmap(TBitmap* bitmap, bool removeBackground, bool smooth) {
    if (!bitmap) return new CBitmap32();
    const int32_t format = bitmap->GetFormat();
    if (format == 6 || format == 7) return FromTBitmapRaw(bitmap, removeBackground, smooth);
    TBitmap* copy = TBitmap_Create();
    if (!copy) return nullptr;
    copy->Assign(bitmap);
    CBitmap32* result = FromTBitmapRaw(copy, removeBackground, smooth);
    delete copy;
    return result;
}

// Accepts format 7 only. Rows are copied whole, so the source's alpha survives, unlike in
// FromTBitmapRaw, and they go one at a time because the source's stride belongs to the source.
CBitmap32* CBitmap32::FromBitmapInterface(IBitmap* bitmap, bool removeBackground, bool smooth) {
    CBitmap32* result = new CBitmap32();
    if (!result || !bitmap || bitmap->GetFormat() != 7) return result;
    int32_t stride = 0;
    const uint8_t* pixels = bitmap->Lock(0, nullptr, &stride);
    if (!pixels || !result->Allocate(bitmap->GetWidth(), bitmap->GetHeight())) return result;
    for (int32_t y = 0; y < result->m_height; ++y)
        std::memcpy(result->m_pixels + static_cast<int64_t>(y) * result->m_width,
                    pixels + static_cast<int64_t>(y) * stride, static_cast<size_t>(result->m_width) * 4);
    bitmap->Unlock();
    result->AfterLoad(removeBackground, smooth);
    return result;
}

CBitmap32* CBitmap32::Copy(const CBitmap32* other) {
    CBitmap32* result = new CBitmap32();
    if (result && other) result->TakeFrom(other);
    return result;
}

// The rectangle must lie wholly inside the source; it is not clipped. With a source 10 wide, x = 8
// and width = 3 is refused. A refused rectangle leaves this bitmap as it was, but a failed
// allocation empties it. The source must be a different object, as Allocate frees this one's
// pixels before the copy.
bool CBitmap32::CopyRectFrom(const CBitmap32* source, int32_t x, int32_t y, int32_t width, int32_t height,
                             bool mayFail) {
    if (!source || !source->m_valid) return false;
    if (x < 0 || y < 0 || width < 1 || height < 1 || static_cast<int64_t>(x) + width > source->m_width ||
        static_cast<int64_t>(y) + height > source->m_height)
        return false;
    if (!Allocate(width, height, mayFail)) return false;
    for (int32_t row = 0; row < height; ++row)
        std::memcpy(m_pixels + static_cast<int64_t>(row) * width,
                    source->m_pixels + static_cast<int64_t>(y + row) * source->m_width + x,
                    static_cast<size_t>(width) * 4);
    return true;
}

// Failure shows as an empty bitmap here, whereas LoadRect returns null for it.
CBitmap32* CBitmap32::CopyRect(const CBitmap32* source, int32_t x, int32_t y, int32_t width, int32_t height) {
    CBitmap32* result = new CBitmap32();
    if (result) result->CopyRectFrom(source, x, y, width, height, false);
    return result;
}

CBitmap32* CBitmap32::TryNew() {
    void* block = MM_TRY_ALLOC(sizeof(CBitmap32), true);
    // The class's own operator new hides the placement form, so the global one is named
    // explicitly. The block still comes from the memory manager, which lets an ordinary delete
    // release it.
    return block ? ::new (block) CBitmap32() : nullptr;
}

// On success the bitmap owns words and later frees them with MM_FREE, so they must come from the
// memory manager. When null is returned, the caller still owns them. Without keepAlpha the array
// itself is changed to opaque.
CBitmap32* CBitmap32::Adopt(uint32_t* words, int32_t width, int32_t height, bool keepAlpha, bool removeBackground,
                            bool smooth) {
    const int64_t bytes = static_cast<int64_t>(width) * height * 4;
    if (!words || width < 1 || height < 1 || bytes > kMaxBlock) return nullptr;
    CBitmap32* result = TryNew();
    if (!result) return nullptr;
    result->m_pixels = words;
    result->m_valid = true;
    result->m_width = width;
    result->m_height = height;
    result->m_byteSize = static_cast<int32_t>(bytes);
    if (!keepAlpha) {
        const int64_t count = static_cast<int64_t>(width) * height;
        for (int64_t i = 0; i < count; ++i) words[i] |= 0xFF000000u;
    }
    result->AfterLoad(removeBackground, smooth);
    return result;
}

CBitmap32* CBitmap32::LoadWords(const uint32_t* words, int32_t width, int32_t height, bool keepAlpha,
                                bool removeBackground, bool smooth) {
    if (!words) return nullptr;
    CBitmap32* result = TryNew();
    if (!result || !result->Allocate(width, height, true)) {
        // Deleting null does nothing, so one branch serves both a missing object and a failed
        // pixel allocation.
        delete result;
        return nullptr;
    }
    const int64_t count = static_cast<int64_t>(width) * height;
    if (keepAlpha) {
        std::memcpy(result->m_pixels, words, static_cast<size_t>(count) * 4);
    } else {
        for (int64_t i = 0; i < count; ++i) result->m_pixels[i] = words[i] | 0xFF000000u;
    }
    result->AfterLoad(removeBackground, smooth);
    return result;
}

CBitmap32* CBitmap32::LoadRect(const CBitmap32* source, int32_t x, int32_t y, int32_t width, int32_t height) {
    CBitmap32* result = TryNew();
    if (result && !result->CopyRectFrom(source, x, y, width, height, true)) {
        delete result;
        return nullptr;
    }
    return result;
}

// An invalid or null source empties this bitmap. The self test is needed because Allocate would
// free the pixels about to be copied.
void CBitmap32::TakeFrom(const CBitmap32* other) {
    if (other == this) return;
    if (!other || !other->m_valid || !Allocate(other->m_width, other->m_height)) {
        Free();
        return;
    }
    std::memcpy(m_pixels, other->m_pixels, static_cast<size_t>(m_byteSize));
}

TBitmap* CBitmap32::ToTBitmap() const {
    if (!m_valid) return nullptr;
    int32_t blockSize = 0;
    uint8_t* block = NewBlock(m_width, m_height, 32, m_byteSize, &blockSize);
    if (!block) return nullptr;
    std::memcpy(block + TBitmap::kHeaderBytes, m_pixels, static_cast<size_t>(m_byteSize));
    TBitmap* bitmap = TBitmap_Create();
    if (!bitmap) {
        MM_FREE(block);
        return nullptr;
    }
    // The block passes to the bitmap here; Attach keeps it or frees it, so it is not released
    // again.
    bitmap->Attach(block, blockSize);
    return bitmap;
}

// The edges are inclusive, and any alpha above 0 counts. An invalid bitmap gives four zeros.
void CBitmap32::GetOpaqueBounds(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom) const {
    int32_t l = 0, t = 0, r = 0, b = 0;
    if (m_valid) {
        // Starts with the edges crossed over so that the first visible pixel sets all of them. A
        // fully transparent 4 by 4 image keeps 3, 3, 0, 0, so left greater than right means
        // nothing was found.
        l = m_width - 1;
        t = m_height - 1;
        for (int32_t y = 0; y < m_height; ++y)
            for (int32_t x = 0; x < m_width; ++x) {
                if ((m_pixels[static_cast<int64_t>(y) * m_width + x] >> 24) == 0) continue;
                if (x < l) l = x;
                if (x > r) r = x;
                if (y < t) t = y;
                if (y > b) b = y;
            }
    }
    if (left) *left = l;
    if (top) *top = t;
    if (right) *right = r;
    if (bottom) *bottom = b;
}

void CBitmap32::RemoveBackground() {
    if (!m_valid) return;
    // The background colour is that of the bottom-left pixel, compared without alpha. Every pixel
    // of that colour is cleared, including enclosed areas that do not touch the border.
    const uint32_t key = m_pixels[static_cast<int64_t>(m_height - 1) * m_width] & 0xFFFFFF;
    const int64_t count = static_cast<int64_t>(m_width) * m_height;
    for (int64_t i = 0; i < count; ++i)
        if ((m_pixels[i] & 0xFFFFFF) == key) m_pixels[i] = key;
    BleedColours();
}

// Gives each transparent pixel the colour of its first visible neighbour, tried left, right, up,
// down, so that filtered sampling at an edge does not mix in the removed colour.
void CBitmap32::BleedColours() {
    if (!m_valid) return;
    const int32_t w = m_width, h = m_height;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            uint32_t& pixel = m_pixels[static_cast<int64_t>(y) * w + x];
            if ((pixel >> 24) != 0) continue;
            const int32_t dx[] = {-1, 1, 0, 0};
            const int32_t dy[] = {0, 0, -1, 1};
            for (int k = 0; k < 4; ++k) {
                const int32_t nx = x + dx[k], ny = y + dy[k];
                if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                const uint32_t other = m_pixels[static_cast<int64_t>(ny) * w + nx];
                if ((other >> 24) == 0) continue;
                // Alpha stays 0, so a pixel filled here is not taken as a source by later ones and
                // the colour spreads by one pixel only, whatever the scan order.
                pixel = other & 0xFFFFFF;
                break;
            }
        }
}

// Each transparent pixel takes 32 from the alpha of its visible neighbours, diagonals included,
// and the losses add up: an opaque pixel beside three transparent ones ends at 255 - 96 = 159.
// Positions outside the image do not count as transparent.
void CBitmap32::SmoothEdges() {
    if (!m_valid) return;
    const int32_t w = m_width, h = m_height;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            if ((m_pixels[static_cast<int64_t>(y) * w + x] >> 24) != 0) continue;
            for (int32_t ny = y - 1; ny <= y + 1; ++ny)
                for (int32_t nx = x - 1; nx <= x + 1; ++nx) {
                    if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                    uint32_t& other = m_pixels[static_cast<int64_t>(ny) * w + nx];
                    // Below 32 the subtraction would wrap round to a high alpha. An opaque pixel
                    // therefore stops at 31 after seven steps, even with eight transparent
                    // neighbours.
                    if ((other >> 24) >= 32) other -= 32u << 24;
                }
        }
}

// Uses the other image's brightness as a mask over the area both share from the top-left corner.
// Pixels outside that area keep their alpha.
void CBitmap32::SetAlphaFromBitmap(const CBitmap32* other) {
    if (!m_valid || !other || !other->m_valid) return;
    const int32_t w = m_width < other->m_width ? m_width : other->m_width;
    const int32_t h = m_height < other->m_height ? m_height : other->m_height;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const uint32_t o = other->m_pixels[static_cast<int64_t>(y) * other->m_width + x];
            const uint32_t mean = ((o & 0xFF) + (o >> 8 & 0xFF) + (o >> 16 & 0xFF)) / 3;
            uint32_t& pixel = m_pixels[static_cast<int64_t>(y) * m_width + x];
            // The mask can only lower alpha. Channels 144, 96 and 48 average 96, so alpha 255
            // becomes 96 while alpha 64 stays.
            if (mean < (pixel >> 24)) pixel = (pixel & 0xFFFFFF) | mean << 24;
        }
}

// Nearest-pixel scaling without blending. The new pixels are allocated before the old are freed,
// so a refused size or failed allocation leaves the image unchanged.
void CBitmap32::Resize(int32_t width, int32_t height) {
    if (!m_valid || width < 1 || height < 1 || (width == m_width && height == m_height)) return;
    const int64_t bytes = static_cast<int64_t>(width) * height * 4;
    if (bytes > kMaxBlock) return;
    uint32_t* pixels = static_cast<uint32_t*>(MM_ALLOC(static_cast<size_t>(bytes), false));
    if (!pixels) return;
    for (int64_t y = 0; y < height; ++y) {
        const int64_t sy = y * m_height / height;
        // The division rounds down, so the source index stays inside the image: from 4 columns to
        // 2 it picks 0 and 2, and from 2 to 4 it picks 0, 0, 1, 1.
        for (int64_t x = 0; x < width; ++x) pixels[y * width + x] = m_pixels[sy * m_width + x * m_width / width];
    }
    MM_FREE(m_pixels);
    m_pixels = pixels;
    m_width = width;
    m_height = height;
    m_byteSize = static_cast<int32_t>(bytes);
}

// Halves the image within the caller's buffer and updates the size; the buffer itself is not
// shrunk. An odd last row or column is dropped, so 5 by 3 becomes 2 by 1, and a side of 1 becomes
// 0.
void Bitmap_HalveBox(uint32_t* pixels, int32_t* width, int32_t* height) {
    if (!pixels || !width || !height) return;
    const int64_t w = *width, nw = w / 2, nh = *height / 2;
    // Each target lies at or before its first source word, so in place is safe.
    for (int64_t y = 0; y < nh; ++y)
        for (int64_t x = 0; x < nw; ++x) {
            // Sources are addressed with the old width and targets with the new one, so the result
            // is packed without gaps.
            const uint32_t* a = pixels + 2 * y * w + 2 * x;
            const uint32_t* b = a + w;
            uint32_t word = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                // Each of the four channels, alpha included, is averaged by itself so that no
                // carry reaches the next one. The mean rounds down: 255, 255, 255 and 0 give 765
                // >> 2 = 191.
                const uint32_t sum = (a[0] >> shift & 0xFF) + (a[1] >> shift & 0xFF) + (b[0] >> shift & 0xFF) +
                                     (b[1] >> shift & 0xFF);
                word |= (sum >> 2) << shift;
            }
            pixels[y * nw + x] = word;
        }
    *width = static_cast<int32_t>(nw);
    *height = static_cast<int32_t>(nh);
}
