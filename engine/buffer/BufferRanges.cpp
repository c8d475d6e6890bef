// The range operations of a buffer: files, Base64, digests, copies, fills,
// surfaces and zlib.
#include <zlib.h>

#include <climits>
#include <cstdio>
#include <cstring>

#include "engine/buffer/Buffer.h"
#include "engine/buffer/BufferEncode.h"
#include "engine/code/Console.h"
#include "engine/io/Base64.h"
#include "engine/io/Checksums.h"
#include "engine/io/LoadSavePaths.h"
#include "engine/platform/MemoryManager.h"

namespace {

BufferSurfaceAccess g_SurfaceAccess = {};

inline int64_t Modulo(int64_t v, int64_t m) {
    const int64_t r = v % m;
    return r < 0 ? r + m : r;
}

// The range [offset, offset + size) of the whole buffer as the digests take
// it: in a wrap buffer the offset is brought inside and the range may pass
// the end (more than once); elsewhere both are clamped into the buffer.
// Calls add(bytes, n) for each piece.
template <typename Add>
void ForEachDigestPiece(const IBuffer& buffer, int32_t offset, int32_t size, Add add) {
    const int64_t whole = buffer.size;
    int64_t n = size < 0 ? whole : size;
    if (buffer.type == kBufferWrap) {
        int64_t at = Modulo(offset, whole);
        while (n > 0) {
            const int64_t piece = n < whole - at ? n : whole - at;
            add(buffer.data + at, static_cast<size_t>(piece));
            n -= piece;
            at = 0;
        }
        return;
    }
    const int64_t at = offset < 0 ? 0 : (offset > whole - 1 ? whole - 1 : offset);
    if (n > whole - at) n = whole - at;
    if (n > 0) add(buffer.data + at, static_cast<size_t>(n));
}

// out becomes a new text taken over from a memory-manager block of length bytes + 1.
void SetStringFromBlock(ScriptValue& out, char* block, int32_t length) {
    SharedString prepared{};
    prepared.text = block;
    prepared.length = block ? length : 0;
    out.SetStringRecord(&prepared);
}

}  // namespace

void Buffer_SetSurfaceAccess(const BufferSurfaceAccess* access) {
    g_SurfaceAccess = access ? *access : BufferSurfaceAccess{};
}
const BufferSurfaceAccess& Buffer_SurfaceAccessInstalled() { return g_SurfaceAccess; }

// ---------------------------------------------------------------------------
// Ranges of the used part

bool IBuffer::ExtractBytes(uint8_t*& out, int32_t& outLength, int32_t offset, int32_t size_, bool wrap) {
    out = nullptr;
    outLength = 0;
    if (usedSize <= 0 || !data) return false;
    int64_t at;
    int64_t n = size_ < 0 ? usedSize : size_;
    if (wrap) {
        at = Modulo(offset, usedSize);
        if (n > usedSize) n = usedSize;
    } else {
        at = offset < 0 ? 0 : (offset > usedSize - 1 ? usedSize - 1 : offset);
        if (n > usedSize - at) n = usedSize - at;
    }
    if (n <= 0) return false;
    out = static_cast<uint8_t*>(MM_ALLOC(static_cast<size_t>(n), false));
    if (!out) return false;
    const int64_t first = n < usedSize - at ? n : usedSize - at;
    std::memcpy(out, data + at, static_cast<size_t>(first));
    if (first < n) std::memcpy(out + first, data, static_cast<size_t>(n - first));
    outLength = static_cast<int32_t>(n);
    return true;
}

bool IBuffer::Save(const char* name, int32_t offset, int32_t size_) {
    if (!name) return false;
    uint8_t* block = nullptr;
    int32_t length = 0;
    ExtractBytes(block, length, offset, size_, false);
    // An empty used part saves an empty file.
    const bool written = LoadSave_WriteSaveFile(name, block ? static_cast<const void*>(block) : "", static_cast<size_t>(length));
    if (block) MM_FREE(block);
    return written;
}

bool IBuffer::Load(const char* name, int32_t sourceOffset, int32_t size_, int32_t destinationOffset) {
    if (!name || std::strncmp(name, "http://", 7) == 0 || std::strncmp(name, "https://", 8) == 0) return false;
    size_t length = 0;
    char* bytes = nullptr;
    if (LoadSave_SaveFileExists(name))
        bytes = LoadSave_ReadSaveFile(name, &length);
    else if (LoadSave_BundleFileExists(name))
        bytes = LoadSave_ReadBundleFile(name, &length);
    if (!bytes) return false;
    // Offsets are 32-bit: a larger file cannot be addressed and leaves the buffer as it is.
    const bool fits = length <= static_cast<size_t>(INT32_MAX);
    if (fits && length > 0)
        LoadFromMemory(bytes, static_cast<int32_t>(length), sourceOffset, size_, destinationOffset);
    MM_FREE(bytes);
    return fits;
}

// ---------------------------------------------------------------------------
// Base64 and digests

void IBuffer::Base64Encode(ScriptValue& out, int32_t offset, int32_t size_) {
    uint8_t* block = nullptr;
    int32_t length = 0;
    ExtractBytes(block, length, offset, size_, false);
    const size_t textSize = Base64_EncodedSize(static_cast<size_t>(length));
    char* text = nullptr;
    int32_t textLength = 0;
    if (textSize <= static_cast<size_t>(INT32_MAX)) {  // a longer text cannot be a string
        text = static_cast<char*>(MM_ALLOC(textSize, false));
        if (text) textLength = static_cast<int32_t>(Base64_Encode(block, static_cast<size_t>(length), text));
    }
    if (block) MM_FREE(block);
    if (text)
        SetStringFromBlock(out, text, textLength);
    else
        out.SetString("");
}

bool IBuffer::Base64Decode(const char* text, int32_t destinationOffset, int32_t size_) {
    if (!text) return false;
    const size_t count = Base64_DecodedLength(text);
    if (count == 0 || count > static_cast<size_t>(INT32_MAX)) return false;
    uint8_t* bytes = static_cast<uint8_t*>(MM_ALLOC(count + 1, false));
    if (!bytes) return false;
    Base64_Decode(text, bytes, count + 1);
    LoadFromMemory(bytes, static_cast<int32_t>(count), 0, size_, destinationOffset);
    MM_FREE(bytes);
    return true;
}

void IBuffer::MD5(ScriptValue& out, int32_t offset, int32_t size_) {
    if (size <= 0 || !data) return;  // no result for an empty buffer
    MD5Context context;
    MD5Init(&context);
    ForEachDigestPiece(*this, offset, size_, [&](const uint8_t* bytes, size_t n) { MD5Update(&context, bytes, n); });
    MD5Final(&context);
    char hex[33];
    for (int i = 0; i < 16; ++i) std::snprintf(hex + i * 2, 3, "%02x", context.digest[i]);
    out.SetString(hex);
}

void IBuffer::SHA1(ScriptValue& out, int32_t offset, int32_t size_) {
    SHA1Context context;
    Sha1_Reset(&context);
    if (size > 0 && data)
        ForEachDigestPiece(*this, offset, size_,
                           [&](const uint8_t* bytes, size_t n) { Sha1_AddBytes(&context, bytes, n); });
    Sha1_Finish(&context);
    char hex[41];
    for (int i = 0; i < 5; ++i) std::snprintf(hex + i * 8, 9, "%08x", context.intermediateHash[i]);
    out.SetString(hex);
}

// ---------------------------------------------------------------------------
// Copy and fill

void IBuffer::Copy(int32_t sourceOffset, int32_t size_, IBuffer* destination, int32_t destinationOffset) {
    if (!destination) return;
    const bool mayGrow = destination->type == kBufferGrow || destination->size == 0;
    if (destination == this && mayGrow && type == kBufferGrow && data) {
        // Growing this buffer frees the block being copied from: copy from a
        // snapshot instead.
        uint8_t* snapshot = static_cast<uint8_t*>(MM_ALLOC(static_cast<size_t>(size), false));
        if (!snapshot) return;
        std::memcpy(snapshot, data, static_cast<size_t>(size));
        CopyFromMemory(destination, snapshot, size, sourceOffset, size_, destinationOffset, true, false, false);
        MM_FREE(snapshot);
        return;
    }
    CopyFromMemory(destination, data, size, sourceOffset, size_, destinationOffset, mayGrow,
                   destination->type == kBufferWrap, type == kBufferWrap);
}

void IBuffer::Fill(int32_t offset, int32_t size_, int32_t valueType, const ScriptValue& value, int32_t stride,
                   bool zeroGaps) {
    if (size <= 0 || !data || valueType < kBufferTypeFirst || valueType > kBufferTypeLast) return;
    BufferEncodedValue encoded;
    if (!Buffer_EncodeValue(valueType, value, encoded, true)) return;
    const uint8_t* bytes = encoded.bytes;
    int64_t length = encoded.length;
    const int64_t whole = size;
    int64_t n = size_ < 0 ? whole : size_;
    int64_t start;
    if (type == kBufferWrap) {
        start = Modulo(offset, whole);
    } else {
        if (offset < 0 || offset >= whole) return;
        start = offset;
        if (n > whole - start) n = whole - start;
    }
    if (n <= 0) return;
    if (stride >= 1 && length > stride) length = stride;
    const int64_t end = start + n;

    // Stores (or, for a gap, zeroes) [from, to) of the range, continuing at 0
    // past the end of the buffer; raises the used size over it.
    auto store = [&](int64_t from, int64_t to, const uint8_t* source) {
        while (from < to) {
            const int64_t at = from % whole;
            int64_t piece = to - from;
            if (piece > whole - at) piece = whole - at;
            if (source) {
                std::memcpy(data + at, source, static_cast<size_t>(piece));
                source += piece;
            } else if (zeroGaps) {
                std::memset(data + at, 0, static_cast<size_t>(piece));
            }
            RaiseUsed(at + piece);
            from += piece;
        }
    };
    if (length == 0) {  // an empty text places nothing: the whole range is gap
        store(start, end, nullptr);
        return;
    }
    // The first place at or after p.
    auto nextPlace = [&](int64_t p) -> int64_t {
        if (stride >= 1) return start + (p - start + stride - 1) / stride * stride;
        return (p + alignment - 1) / alignment * alignment;
    };
    int64_t p = start;
    while (p < end) {
        if (nextPlace(p) == p) {
            if (p + length > end) {  // the next value does not fit: one last gap
                store(p, end, nullptr);
                break;
            }
            store(p, p + length, bytes);
            p += length;
        }
        int64_t gapEnd = nextPlace(p);
        if (gapEnd > end) gapEnd = end;
        store(p, gapEnd, nullptr);
        p = gapEnd;
    }
}

// ---------------------------------------------------------------------------
// Surfaces

void IBuffer::GetSurface(int32_t surface, int32_t offset, int32_t rowGap) {
    int32_t w = 0;
    int32_t h = 0;
    if (!g_SurfaceAccess.size || !g_SurfaceAccess.readPixels || !data) return;
    if (!g_SurfaceAccess.size(surface, &w, &h) || w <= 0 || h <= 0) return;
    if (offset < 0 || rowGap < 0) return;
    const int64_t row = static_cast<int64_t>(w) * 4;
    if (static_cast<int64_t>(offset) + static_cast<int64_t>(h) * (row + rowGap) > size) return;
    uint8_t* pixels = g_SurfaceAccess.readPixels(surface, w, h);
    if (!pixels) return;
    for (int32_t r = 0; r < h; ++r)
        std::memcpy(data + offset + r * (row + rowGap), pixels + r * row, static_cast<size_t>(row));
    MM_FREE(pixels);
}

void IBuffer::SetSurface(int32_t surface, int32_t offset) {
    int32_t w = 0;
    int32_t h = 0;
    if (!g_SurfaceAccess.size || !g_SurfaceAccess.writePixels || !data) return;
    if (!g_SurfaceAccess.size(surface, &w, &h) || w <= 0 || h <= 0) return;
    if (offset < 0 || static_cast<int64_t>(offset) + static_cast<int64_t>(w) * h * 4 > size) return;
    g_SurfaceAccess.writePixels(surface, data + offset, w, h);
}

// ---------------------------------------------------------------------------
// zlib

uint8_t* IBuffer::Compress(int32_t offset, int32_t size_, int32_t& outLength) {
    outLength = 0;
    uint8_t* block = nullptr;
    int32_t n = 0;
    if (!ExtractBytes(block, n, offset, size_, false)) return nullptr;
    // Room for n + n / 100 + 12 bytes, or zlib's own bound when that is more.
    int64_t room = static_cast<int64_t>(n) + n / 100 + 12;
    const int64_t bound = static_cast<int64_t>(compressBound(static_cast<uLong>(n)));
    if (bound > room) room = bound;
    uint8_t* out = room <= INT32_MAX ? static_cast<uint8_t*>(MM_ALLOC(static_cast<size_t>(room), false)) : nullptr;
    uLongf written = static_cast<uLongf>(room);
    if (out && compress(out, &written, block, static_cast<uLong>(n)) != Z_OK) {
        MM_FREE(out);
        out = nullptr;
    }
    MM_FREE(block);
    if (out) outLength = static_cast<int32_t>(written);
    return out;
}

uint8_t* IBuffer::Decompress(int32_t& outLength) {
    outLength = 0;
    if (!data || usedSize <= 0) return nullptr;
    z_stream stream{};
    stream.next_in = data;
    stream.avail_in = static_cast<uInt>(usedSize);
    int result = inflateInit(&stream);
    if (result != Z_OK) {
        Console_Debug()->Output("inflateInit failed with error:%d\n", result);
        return nullptr;
    }
    // The output grows each time inflate fills it; an output that would pass
    // the largest block is refused as a failed inflate.
    const int64_t step = 2 * static_cast<int64_t>(usedSize) > 8192 ? 2 * static_cast<int64_t>(usedSize) : 8192;
    int64_t capacity = step > INT32_MAX ? INT32_MAX : step;
    uint8_t* out = static_cast<uint8_t*>(MM_ALLOC(static_cast<size_t>(capacity), false));
    int64_t total = 0;
    while (out) {
        stream.next_out = out + total;
        stream.avail_out = static_cast<uInt>(capacity - total);
        result = inflate(&stream, Z_NO_FLUSH);
        total = capacity - stream.avail_out;
        if (result == Z_STREAM_END) break;
        if (result != Z_OK) break;  // a truncated stream ends here with Z_BUF_ERROR
        if (stream.avail_out == 0) {
            if (capacity >= INT32_MAX) {
                result = Z_MEM_ERROR;
                break;
            }
            // At least one step, but never less than doubling: a stream that
            // inflates far past its size would otherwise be copied over and
            // over, once for every step.
            const int64_t more = step > capacity ? step : capacity;
            capacity = capacity + more > INT32_MAX ? INT32_MAX : capacity + more;
            uint8_t* grown = static_cast<uint8_t*>(MM_REALLOC(out, static_cast<size_t>(capacity)));
            if (!grown) {
                result = Z_MEM_ERROR;
                break;
            }
            out = grown;
        }
    }
    if (!out) result = Z_MEM_ERROR;
    if (result != Z_STREAM_END) {
        Console_Debug()->Output("inflate failed with error:%d %s\n", result, stream.msg ? stream.msg : "");
        inflateEnd(&stream);
        if (out) MM_FREE(out);
        return nullptr;
    }
    inflateEnd(&stream);
    outLength = static_cast<int32_t>(total);
    return out;
}
