// Checked little-endian reads over the game data image, and the table of chunk
// loaders that the main pass over the data file dispatches to.
//
// Every offset in this interface is a file offset: the distance from byte 0
// of the image (the "FORM" tag), which is also how the file stores its own
// references. A reader is a window [begin, end) over the image; reads outside
// the window fail. A failure is reported once per load (the first one wins) as
// a console line naming the chunk and the problem, the status is marked
// failed, and the read returns 0 / null so that the caller can unwind.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// Shared by every reader over one load. The first failure is kept.
struct DataLoadStatus {
    bool failed = false;
    char message[256] = {};
    void Reset() {
        failed = false;
        message[0] = 0;
    }
};

class DataReader {
public:
    DataReader() = default;
    // A reader over the whole image. `where` names the chunk in messages (four
    // characters are copied); status may be null (failures are then only returned).
    DataReader(uint8_t* image, size_t size, const char* where, DataLoadStatus* status);

    // A reader over [begin, begin + length) of this one's image with the same
    // name and status. When the range does not lie inside this window a failure
    // is reported and the result is an empty window.
    DataReader Window(uint64_t begin, uint64_t length, const char* what = nullptr);
    // The same window under another chunk name.
    DataReader Renamed(const char* where) const;

    uint8_t* Image() const { return m_image; }
    size_t ImageSize() const { return m_imageSize; }
    uint64_t Begin() const { return m_begin; }
    uint64_t End() const { return m_end; }
    const char* Where() const { return m_where; }
    DataLoadStatus* Status() const { return m_status; }
    bool Failed() const { return m_status ? m_status->failed : m_localFailed; }

    // Reports "Data file chunk <where>: <text>" (first failure only) and returns false.
    bool Fail(const char* fmt, ...) __attribute__((format(printf, 2, 3)));

    // True when [offset, offset + length) lies inside the window. Reports nothing.
    bool Has(uint64_t offset, uint64_t length) const {
        return offset >= m_begin && offset <= m_end && length <= m_end - offset;
    }
    // As Has, but reports a failure naming `what` (may be null).
    bool Check(uint64_t offset, uint64_t length, const char* what = nullptr);
    // count elements of elementSize bytes at offset, with the multiplication checked.
    bool CheckArray(uint64_t offset, uint64_t count, uint64_t elementSize, const char* what = nullptr);

    // Values at a file offset. Out of the window: failure reported, result 0.
    uint8_t U8(uint64_t offset, const char* what = nullptr) { return Check(offset, 1, what) ? m_image[offset] : 0; }
    uint16_t U16(uint64_t offset, const char* what = nullptr) {
        return Check(offset, 2, what) ? LoadU16(m_image + offset) : 0;
    }
    int16_t I16(uint64_t offset, const char* what = nullptr) { return static_cast<int16_t>(U16(offset, what)); }
    uint32_t U32(uint64_t offset, const char* what = nullptr) {
        return Check(offset, 4, what) ? LoadU32(m_image + offset) : 0;
    }
    int32_t I32(uint64_t offset, const char* what = nullptr) { return static_cast<int32_t>(U32(offset, what)); }
    uint64_t U64(uint64_t offset, const char* what = nullptr) {
        return Check(offset, 8, what) ? LoadU64(m_image + offset) : 0;
    }
    int64_t I64(uint64_t offset, const char* what = nullptr) { return static_cast<int64_t>(U64(offset, what)); }
    float F32(uint64_t offset, const char* what = nullptr);
    double F64(uint64_t offset, const char* what = nullptr);
    bool Bool32(uint64_t offset, const char* what = nullptr) { return U32(offset, what) != 0; }

    // Zero-terminated text at a file offset anywhere in the image (string
    // references may point outside the chunk that holds them). Offset 0 is "no
    // string" and gives null without a failure. A text that starts outside the
    // image or has no terminator inside it is a failure (null).
    const char* String(uint64_t offset, const char* what = nullptr);
    // The string reference stored in the u32 at `at` (inside the window).
    const char* StringRef(uint64_t at, const char* what = nullptr) { return String(U32(at, what), what); }

    // A resource list at `at`: u32 count, then count u32 entries. Sets *count
    // and returns true when the whole list lies inside the window.
    bool List(uint64_t at, uint32_t* count, const char* what = nullptr);
    // Entry i of the list at `at` (after List succeeded): the u32 at at + 4 + 4i.
    uint32_t ListEntry(uint64_t at, uint32_t i) { return U32(at + 4 + 4 * uint64_t(i)); }

    // Pointer to `length` bytes at offset, or null (failure reported).
    const uint8_t* Bytes(uint64_t offset, uint64_t length, const char* what = nullptr) {
        return Check(offset, length, what) ? m_image + offset : nullptr;
    }
    // Writes for in-place patching, done only after the offset is checked.
    bool PutU32(uint64_t offset, uint32_t value, const char* what = nullptr);
    bool PutI16(uint64_t offset, int16_t value, const char* what = nullptr);

    static uint16_t LoadU16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
    static uint32_t LoadU32(const uint8_t* p) {
        return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
    }
    static uint64_t LoadU64(const uint8_t* p) { return uint64_t(LoadU32(p)) | (uint64_t(LoadU32(p + 4)) << 32); }
    static void StoreU32(uint8_t* p, uint32_t v) {
        p[0] = uint8_t(v);
        p[1] = uint8_t(v >> 8);
        p[2] = uint8_t(v >> 16);
        p[3] = uint8_t(v >> 24);
    }

private:
    uint8_t* m_image = nullptr;
    size_t m_imageSize = 0;
    uint64_t m_begin = 0;
    uint64_t m_end = 0;
    DataLoadStatus* m_status = nullptr;
    bool m_localFailed = false;
    char m_where[8] = "FORM";
};

// ---------------------------------------------------------------------------
// Chunks

// The little-endian word of a four-character tag, as chunk tags are compared.
constexpr uint32_t DataFile_TagWord(const char* tag) {
    return uint32_t(uint8_t(tag[0])) | (uint32_t(uint8_t(tag[1])) << 8) | (uint32_t(uint8_t(tag[2])) << 16) |
           (uint32_t(uint8_t(tag[3])) << 24);
}

// One chunk as a loader sees it.
struct DataChunk {
    char tag[5] = {};          // the four characters and a NUL
    uint32_t tagWord = 0;      // DataFile_TagWord(tag)
    uint64_t offset = 0;       // file offset of the chunk's data (after tag and length)
    uint32_t length = 0;       // data length in bytes
    DataReader file;           // the whole image; messages name this chunk
    DataReader data;           // the chunk's data only: [offset, offset + length)
};

// A main-pass loader: reads the chunk and returns false only when the chunk is
// corrupt (it reports the problem through the chunk's readers, or the
// dispatcher reports a generic line). A false result stops the pass and makes
// the load fail with "Failed to load the game".
using DataChunkLoader = bool (*)(DataChunk& chunk);
// Called at the start of every main pass, before any chunk is read, to empty
// the table the loader fills. Resets of the resource chunks run in a fixed
// order (SOND, SPRT, BGND, PATH, SCPT, FONT, TMLN, OBJT, ROOM, OPTN), any
// others afterwards in registration order.
using DataChunkReset = void (*)();

// Registers (or replaces) the loader of a four-character tag. Loaders whose
// reading depends on a setting read it themselves (SOND, AUDO and AGRP test
// Option_Get().newAudio; most test GameData_FormatVersion()). Registration is
// an explicit call from the owning module's registration function (static
// constructors in a static library are not linked in); registering again
// replaces. Null `load` removes the tag's loader, which makes the tag skipped.
void DataFile_RegisterChunk(const char* tag, DataChunkLoader load, DataChunkReset reset = nullptr);
DataChunkLoader DataFile_FindChunkLoader(const char* tag);
DataChunkReset DataFile_FindChunkReset(const char* tag);

// The tags the main pass knows. A known tag without a loader is skipped; an
// unknown tag makes the load fail with "unknown Chunk %s:%d".
bool DataFile_IsKnownChunk(uint32_t tagWord);

// Runs every registered reset, in the order above.
void DataFile_RunResets();
