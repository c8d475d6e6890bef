// Byte stream, its zlib inflation and the keyed byte scrambling.
#include "engine/io/ByteStream.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>

#include "engine/code/Console.h"
#include "engine/code/IntegerHelpers.h"
#include "engine/platform/MemoryManager.h"

namespace {

constexpr int64_t kInt64Max = INT64_MAX;

// Bytes left between the position and the capacity; 0 when the position lies
// outside the stream.
int64_t Remaining(int64_t position, int64_t capacity) {
    if (position < 0 || position >= capacity) return 0;
    return capacity - position;
}

uint32_t LoadU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

uint64_t LoadU64(const uint8_t* p) {
    return static_cast<uint64_t>(LoadU32(p)) | (static_cast<uint64_t>(LoadU32(p + 4)) << 32);
}

void StoreU32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

void StoreU64(uint8_t* p, uint64_t v) {
    StoreU32(p, static_cast<uint32_t>(v));
    StoreU32(p + 4, static_cast<uint32_t>(v >> 32));
}

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// ---------------------------------------------------------------------------
// Scramble tables. Shared by the program and rebuilt on every use.

uint8_t g_scrambleTable[256];
uint8_t g_unscrambleTable[256];

constexpr int kScrambleSwaps = 4099;

// ---------------------------------------------------------------------------
// File source of LoadFile.

ByteStreamFileSource g_fileSource{};
// The giveUp of the LoadFileWithin reading on this thread, and whether it
// said to stop.
thread_local bool (*t_readGiveUp)() = nullptr;
thread_local bool t_readGaveUp = false;

}  // namespace

// ---------------------------------------------------------------------------
// Lifetime

ByteStream::ByteStream(int64_t initialCapacity) {
    if (initialCapacity > 0) {
        m_buffer = static_cast<uint8_t*>(MM_ALLOC(static_cast<size_t>(initialCapacity), true));
        if (m_buffer) m_capacity = initialCapacity;
    }
}

ByteStream::~ByteStream() { Free(); }

void* ByteStream::operator new(size_t size) noexcept { return MM_ALLOC(size, true); }

void ByteStream::operator delete(void* block) { MM_FREE(block); }

void ByteStream::Free() {
    if (!m_borrowed && m_buffer) MM_FREE(m_buffer);
    m_buffer = nullptr;
    m_capacity = 0;
}

void ByteStream::Delete() { delete this; }

void ByteStream::Init(void* bytes, int64_t size) {
    uint8_t* view = static_cast<uint8_t*>(bytes);
    if (!m_borrowed && m_buffer) {
        // Keep the block when the new view lies inside it (the caller re-viewing
        // its own bytes); otherwise it would be lost.
        const bool inside = view && std::less_equal<const uint8_t*>()(m_buffer, view) &&
                            std::less_equal<const uint8_t*>()(view, m_buffer + m_capacity);
        if (!inside) MM_FREE(m_buffer);
    }
    m_buffer = view;
    m_capacity = (view && size > 0) ? size : 0;
    m_position = 0;
}

int64_t ByteStream::Seek(int64_t offset, int origin) {
    switch (static_cast<uint16_t>(origin)) {
        case 0: m_position = offset; break;
        case 1: m_position = Int64_Add(m_position, offset); break;
        case 2: m_position = Int64_Add(m_capacity, offset); break;
        default: break;
    }
    return m_position;
}

// ---------------------------------------------------------------------------
// Growth and writing

bool ByteStream::Reserve(int64_t bytes) {
    if (m_position < 0 || bytes < 0 || bytes > kInt64Max - m_position) return false;
    const int64_t needed = m_position + bytes;
    if (needed <= m_capacity) return true;
    if (m_borrowed) return false;  // a borrowed buffer is never reallocated
    const int64_t doubled = m_capacity > kInt64Max / 2 ? kInt64Max : 2 * m_capacity;
    const int64_t newCapacity = std::max(doubled, needed);
    auto* grown = static_cast<uint8_t*>(MM_REALLOC(m_buffer, static_cast<size_t>(newCapacity)));
    if (!grown) return false;
    // The allocator may hand back the same block, whose tail can hold stale
    // bytes: the new room (and any gap before the position) reads as zeros.
    std::memset(grown + m_capacity, 0, static_cast<size_t>(newCapacity - m_capacity));
    m_buffer = grown;
    m_capacity = newCapacity;
    return true;
}

int64_t ByteStream::Write(const void* bytes, int64_t n) {
    if (!bytes || n <= 0) return 0;
    const auto* src = static_cast<const uint8_t*>(bytes);
    // The source may lie in our own buffer, which growth can move.
    int64_t ownOffset = -1;
    if (m_buffer && std::less_equal<const uint8_t*>()(m_buffer, src) &&
        std::less<const uint8_t*>()(src, m_buffer + m_capacity)) {
        ownOffset = src - m_buffer;
    }
    if (!Reserve(n)) return 0;
    if (ownOffset >= 0) src = m_buffer + ownOffset;
    std::memmove(m_buffer + m_position, src, static_cast<size_t>(n));
    m_position += n;
    return n;
}

bool ByteStream::WriteFixed(const void* bytes, int64_t n) {
    if (!Reserve(n)) return false;
    std::memcpy(m_buffer + m_position, bytes, static_cast<size_t>(n));
    m_position += n;
    return true;
}

bool ByteStream::WriteInt32(int32_t value) {
    uint8_t bytes[4];
    StoreU32(bytes, static_cast<uint32_t>(value));
    return WriteFixed(bytes, 4);
}

bool ByteStream::WriteInt64(int64_t value) {
    uint8_t bytes[8];
    StoreU64(bytes, static_cast<uint64_t>(value));
    return WriteFixed(bytes, 8);
}

bool ByteStream::WriteDouble(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    uint8_t bytes[8];
    StoreU64(bytes, bits);
    return WriteFixed(bytes, 8);
}

bool ByteStream::WriteString(const char* text) {
    const size_t length = text ? std::strlen(text) : 0;
    if (length > static_cast<size_t>(INT32_MAX)) return false;
    const auto n = static_cast<int64_t>(length);
    // The text may lie in our own buffer, which growth can move.
    int64_t ownOffset = -1;
    if (n > 0 && m_buffer && std::less_equal<const char*>()(reinterpret_cast<const char*>(m_buffer), text) &&
        std::less<const char*>()(text, reinterpret_cast<const char*>(m_buffer) + m_capacity)) {
        ownOffset = reinterpret_cast<const uint8_t*>(text) - m_buffer;
    }
    // A borrowed buffer cannot grow: check the whole record fits before writing any of it.
    if (m_borrowed && (m_position < 0 || m_position > m_capacity || m_capacity - m_position < 4 + n)) return false;
    if (!WriteInt32(static_cast<int32_t>(n))) return false;
    if (n == 0) return true;
    if (ownOffset >= 0) text = reinterpret_cast<const char*>(m_buffer) + ownOffset;
    if (Write(text, n) != n) {
        m_position -= 4;  // no half-written string
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Reading

int64_t ByteStream::Read(void* destination, int64_t n) {
    if (!destination || n <= 0 || !m_buffer) return 0;
    const int64_t count = std::min(n, Remaining(m_position, m_capacity));
    if (count <= 0) return 0;
    std::memcpy(destination, m_buffer + m_position, static_cast<size_t>(count));
    m_position += count;
    return count;
}

int32_t ByteStream::ReadInt32() {
    if (!m_buffer || Remaining(m_position, m_capacity) < 4) return 0;
    const uint32_t v = LoadU32(m_buffer + m_position);
    m_position += 4;
    return static_cast<int32_t>(v);
}

int64_t ByteStream::ReadInt64() {
    if (!m_buffer || Remaining(m_position, m_capacity) < 8) return 0;
    const uint64_t v = LoadU64(m_buffer + m_position);
    m_position += 8;
    return static_cast<int64_t>(v);
}

double ByteStream::ReadDouble() {
    if (!m_buffer || Remaining(m_position, m_capacity) < 8) return 0.0;
    const uint64_t bits = LoadU64(m_buffer + m_position);
    m_position += 8;
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

char* ByteStream::ReadString() {
    // A truncated length keeps the bytes that are there as its low bytes.
    uint8_t lengthBytes[4] = {0, 0, 0, 0};
    Read(lengthBytes, 4);
    const auto length = static_cast<int32_t>(LoadU32(lengthBytes));
    if (length <= 0) return nullptr;
    // The text is cut at the end of the stream, so a corrupt length never
    // makes a block larger than the bytes that exist.
    const int64_t take = std::min<int64_t>(length, Remaining(m_position, m_capacity));
    auto* text = static_cast<char*>(MM_ALLOC(static_cast<size_t>(take) + 1, true));
    if (!text) return nullptr;
    Read(text, take);
    return text;
}

// ---------------------------------------------------------------------------
// Hex text

char* ByteStream::ToHex() const {
    if (m_position <= 0) return nullptr;
    const int64_t n = std::min(m_position, m_capacity);
    if (n <= 0 || !m_buffer) return nullptr;
    static constexpr char kDigits[] = "0123456789ABCDEF";
    auto* text = static_cast<char*>(MM_ALLOC(static_cast<size_t>(n) * 2 + 1, false));
    if (!text) return nullptr;
    for (int64_t i = 0; i < n; ++i) {
        text[2 * i] = kDigits[m_buffer[i] >> 4];
        text[2 * i + 1] = kDigits[m_buffer[i] & 0x0f];
    }
    text[2 * n] = '\0';
    return text;
}

void ByteStream::FromHex(const char* text) {
    if (!text || text[0] == '\0') return;
    int64_t pairs = 0;
    while (HexDigitValue(text[2 * pairs]) >= 0 && HexDigitValue(text[2 * pairs + 1]) >= 0) ++pairs;
    if (m_borrowed) {
        // The viewed bytes belong to someone else: leave them alone.
        m_buffer = nullptr;
        m_capacity = 0;
        m_borrowed = false;
    }
    m_position = 0;
    if (pairs == 0) {
        Free();
        return;
    }
    auto* block = static_cast<uint8_t*>(MM_REALLOC(m_buffer, static_cast<size_t>(pairs)));
    if (!block) {
        Free();
        return;
    }
    m_buffer = block;
    m_capacity = pairs;
    for (int64_t i = 0; i < pairs; ++i) {
        m_buffer[i] = static_cast<uint8_t>((HexDigitValue(text[2 * i]) << 4) | HexDigitValue(text[2 * i + 1]));
    }
}

// ---------------------------------------------------------------------------
// Taking bytes from another stream

bool ByteStream::MakeOwned() {
    if (!m_borrowed) return true;
    uint8_t* copy = nullptr;
    if (m_buffer && m_capacity > 0) {
        copy = static_cast<uint8_t*>(MM_ALLOC(static_cast<size_t>(m_capacity), false));
        if (!copy) return false;
        std::memcpy(copy, m_buffer, static_cast<size_t>(m_capacity));
    }
    m_buffer = copy;
    if (!copy) m_capacity = 0;
    m_borrowed = false;
    return true;
}

int64_t ByteStream::ReadFrom(ByteStream* source, int64_t n, bool borrow) {
    if (!source || source == this) return 0;

    if (n == 0) {
        // A copy of the whole source: appended data must be a block of our own.
        if (!MakeOwned()) return 0;
        source->m_position = 0;
        const int64_t written = Write(source->m_buffer, source->m_capacity);
        source->m_position = source->m_capacity;
        return written;
    }

    const int64_t left = Remaining(source->m_position, source->m_capacity);
    const int64_t count = std::clamp<int64_t>(n, 0, left);

    if (borrow) {
        if (!m_borrowed && m_buffer) MM_FREE(m_buffer);
        m_borrowed = true;
        m_buffer = (count > 0) ? source->m_buffer + source->m_position : nullptr;
        m_capacity = count;
        m_position = count;
        source->m_position += count;
        return count;
    }

    if (!MakeOwned()) return 0;
    if (count <= 0) return 0;
    const int64_t written = Write(source->m_buffer + source->m_position, count);
    source->m_position += written;
    return written;
}

// ---------------------------------------------------------------------------
// Whole files

void ByteStream_SetFileSource(const ByteStreamFileSource* source) {
    g_fileSource = source ? *source : ByteStreamFileSource{};
}

namespace {

// The file from the save area, else the bundle, through the source's readers.
uint8_t* ReadFromSource(const char* fileName, int64_t maxBytes, int64_t* length) {
    const ByteStreamFileSource& src = g_fileSource;
    *length = 0;
    if (src.saveFileExists && src.readSaveFile && src.saveFileExists(fileName))
        return src.readSaveFile(fileName, maxBytes, length);
    if (src.bundleFileExists && src.readBundleFile && src.bundleFileExists(fileName))
        return src.readBundleFile(fileName, maxBytes, length);
    *length = -1;  // no such file
    return nullptr;
}

}  // namespace

bool ByteStream::LoadFile(const char* fileName, int64_t skip) {
    Free();
    m_borrowed = false;
    if (!fileName) return false;

    int64_t length = 0;
    uint8_t* data = ReadFromSource(fileName, -1, &length);
    if (!data) return false;

    if (length < 0) length = 0;
    skip = std::clamp<int64_t>(skip, 0, length);
    const int64_t size = length - skip;
    if (size <= 0) {
        MM_FREE(data);
        return true;
    }
    if (skip > 0) std::memmove(data, data + skip, static_cast<size_t>(size));
    m_buffer = data;
    m_capacity = size;
    return true;
}

bool ByteStream_ReadGivesUp() {
    if (!t_readGaveUp && t_readGiveUp && t_readGiveUp()) t_readGaveUp = true;
    return t_readGaveUp;
}

ByteStream::FileLoad ByteStream::LoadFileWithin(const char* fileName, int64_t maxBytes, int64_t* fileSize,
                                                bool (*giveUp)()) {
    Free();
    m_borrowed = false;
    if (fileSize) *fileSize = 0;
    if (!fileName) return FileLoad::kMissing;

    int64_t length = 0;
    t_readGiveUp = giveUp;
    t_readGaveUp = false;
    uint8_t* data = ReadFromSource(fileName, maxBytes < 0 ? 0 : maxBytes, &length);
    const bool gaveUp = t_readGaveUp;
    t_readGiveUp = nullptr;
    t_readGaveUp = false;
    if (gaveUp) {
        if (data) MM_FREE(data);
        return FileLoad::kGaveUp;
    }
    if (fileSize) *fileSize = length > 0 ? length : 0;
    if (!data) {
        if (length > maxBytes) return FileLoad::kTooLarge;
        return length < 0 ? FileLoad::kMissing : FileLoad::kNoMemory;
    }
    // A reader that read past the bound anyway is not taken at its word.
    if (length > maxBytes) {
        MM_FREE(data);
        return FileLoad::kTooLarge;
    }
    if (length <= 0) {
        MM_FREE(data);
        return FileLoad::kLoaded;
    }
    m_buffer = data;
    m_capacity = length;
    return FileLoad::kLoaded;
}

// ---------------------------------------------------------------------------
// Scrambling

void Scramble_BuildTable(int32_t key) {
    const auto k = static_cast<uint32_t>(key);
    // An odd step visits all 256 positions before it repeats, so neighbouring
    // swaps overlap and mix the whole table (an even step would pair disjoint
    // swaps that undo each other on the next pass).
    const uint32_t step = ((k % 128) << 1) | 1;
    uint32_t position = (k >> 7) & 0xff;
    for (int i = 0; i < 256; ++i) g_scrambleTable[i] = static_cast<uint8_t>(i);
    for (int i = 0; i < kScrambleSwaps; ++i) {
        position = (position + step) & 0xff;
        std::swap(g_scrambleTable[position], g_scrambleTable[(position + 1) & 0xff]);
    }
    for (int i = 0; i < 256; ++i) g_unscrambleTable[g_scrambleTable[i]] = static_cast<uint8_t>(i);
}

const uint8_t* Scramble_Table() { return g_scrambleTable; }
const uint8_t* Unscramble_Table() { return g_unscrambleTable; }

namespace {

void MapRange(uint8_t* buffer, int64_t capacity, int64_t start, int64_t count, const uint8_t* table) {
    if (!buffer || start < 0 || start >= capacity) return;
    const int64_t end = (count <= 0 || count > capacity - start) ? capacity : start + count;
    for (int64_t i = start; i < end; ++i) buffer[i] = table[buffer[i]];
}

}  // namespace

void ByteStream::Unscramble(int32_t key, int64_t start, int64_t count) {
    Scramble_BuildTable(key);
    MapRange(m_buffer, m_capacity, start, count, g_unscrambleTable);
}

void ByteStream::Scramble(int32_t key, int64_t start, int64_t count) {
    Scramble_BuildTable(key);
    MapRange(m_buffer, m_capacity, start, count, g_scrambleTable);
}

// ---------------------------------------------------------------------------
// zlib

namespace {

constexpr uInt kInflateChunk = 16384;

voidpf ZAlloc(voidpf, uInt items, uInt size) {
    const size_t bytes = static_cast<size_t>(items) * static_cast<size_t>(size);  // cannot overflow 64 bits
    if (bytes == 0) return Z_NULL;
    return MM_ALLOC(bytes, true);
}

void ZFree(voidpf, voidpf block) { MM_FREE(block); }

}  // namespace

int ZStream_Inflate(ByteStream* source, ByteStream* destination) {
    if (!source || !destination) return Z_STREAM_ERROR;

    z_stream zs{};
    zs.zalloc = ZAlloc;
    zs.zfree = ZFree;
    zs.opaque = Z_NULL;
    int ret = inflateInit(&zs);
    if (ret != Z_OK) return ret;

    const uint8_t* input = source->GetBuffer();
    const int64_t capacity = source->GetSize();
    int64_t position = source->GetPosition();
    const bool validPosition = input && position >= 0 && position <= capacity;
    if (!validPosition) position = capacity;

    uint8_t window[kInflateChunk];
    int result = Z_DATA_ERROR;  // the input ran out before the end of the zlib stream
    bool done = false;
    while (!done && capacity - position > 0) {
        const auto chunk = static_cast<uInt>(std::min<int64_t>(capacity - position, kInflateChunk));
        zs.next_in = const_cast<Bytef*>(input + position);
        zs.avail_in = chunk;
        do {
            zs.next_out = window;
            zs.avail_out = kInflateChunk;
            ret = inflate(&zs, Z_NO_FLUSH);
            if (ret == Z_NEED_DICT) ret = Z_DATA_ERROR;
            if (ret == Z_DATA_ERROR || ret == Z_MEM_ERROR || ret == Z_STREAM_ERROR) {
                result = ret;
                done = true;
                break;
            }
            const int64_t produced = kInflateChunk - zs.avail_out;
            if (produced > 0 && destination->Write(window, produced) != produced) {
                result = -1;
                done = true;
                break;
            }
        } while (zs.avail_out == 0 && ret != Z_STREAM_END);
        position += chunk - zs.avail_in;
        if (!done && ret == Z_STREAM_END) {
            result = 0;
            done = true;
        }
    }
    if (validPosition) source->SetPosition(position);
    inflateEnd(&zs);
    return result;
}

ByteStream* ZDecompressStream(ByteStream* source) {
    if (!source) return nullptr;

    int32_t length = 0;
    if (source->GetPosition() < source->GetSize()) length = source->ReadInt32();

    ByteStream* input = new ByteStream(0);
    if (!input) return nullptr;
    if (length != 0) {
        input->ReadFrom(source, length, true);
    } else {
        // No length: the whole buffer from offset 0 is the zlib data.
        input->ReadFrom(source, 0, false);
    }
    input->SetPosition(0);

    Console_Debug()->Output("ZDecompressStream %d\n", length);

    ByteStream* output = new ByteStream(0);
    if (!output) {
        input->Delete();
        return nullptr;
    }
    if (ZStream_Inflate(input, output) != 0) {
        input->Delete();
        output->Delete();
        return nullptr;
    }
    Console_Debug()->Output("Done ZDecompressStream\n");
    input->Delete();
    output->SetPosition(0);
    return output;
}
