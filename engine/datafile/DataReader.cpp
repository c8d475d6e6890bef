// Checked reads over the data image and the chunk-loader table.
#include "engine/datafile/DataReader.h"

#include <cstdarg>
#include <cstdio>

#include "engine/platform/Fatal.h"

// A null image is given size 0 whatever `size` says, so the window is empty and each checked read
// fails before it can touch the pointer.
DataReader::DataReader(uint8_t* image, size_t size, const char* where, DataLoadStatus* status)
    : m_image(image), m_imageSize(image ? size : 0), m_begin(0), m_end(image ? size : 0), m_status(status) {
    if (where) {
        size_t n = 0;
        // At most four characters are copied, so the terminator lands at index 4 or lower, inside
        // the eight-byte m_where. A null `where` keeps the default name.
        while (n < 4 && where[n]) {
            m_where[n] = where[n];
            ++n;
        }
        m_where[n] = 0;
    }
}

DataReader DataReader::Window(uint64_t begin, uint64_t length, const char* what) {
    DataReader r = *this;
    if (!Check(begin, length, what)) {
        // The window collapses to zero length at this reader's begin, so a later read of even one
        // byte through it fails its own check.
        r.m_begin = r.m_end = m_begin;
        return r;
    }
    r.m_begin = begin;
    // The sum cannot wrap, because Check has shown that it does not exceed m_end.
    r.m_end = begin + length;
    return r;
}

DataReader DataReader::Renamed(const char* where) const {
    DataReader r = *this;
    size_t n = 0;
    // Unlike in the constructor, a null name gives an empty one here.
    while (where && n < 4 && where[n]) {
        r.m_where[n] = where[n];
        ++n;
    }
    r.m_where[n] = 0;
    return r;
}

bool DataReader::Fail(const char* fmt, ...) {
    if (Failed()) return false;  // the first failure tells what went wrong; later ones follow from it
    char text[200];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    if (m_status) {
        m_status->failed = true;
        // The text is cut to 199 characters, and the prefix with a four-character name adds 22, so
        // the line fits the 256-byte message.
        std::snprintf(m_status->message, sizeof m_status->message, "Data file chunk %s: %s", m_where, text);
        DebugConsole_Output("%s\n", m_status->message);
    } else {
        // Without a shared status the failure is known to this reader alone; copies made from it
        // earlier keep their own flag.
        m_localFailed = true;
    }
    return false;
}

bool DataReader::Check(uint64_t offset, uint64_t length, const char* what) {
    if (Has(offset, length)) return true;
    return Fail("%s%s%llu bytes at offset %llu lie outside %s [%llu, %llu)", what ? what : "", what ? ": " : "",
                (unsigned long long)length, (unsigned long long)offset,
                (m_begin == 0 && m_end == m_imageSize) ? "the file" : "the chunk", (unsigned long long)m_begin,
                (unsigned long long)m_end);
}

bool DataReader::CheckArray(uint64_t offset, uint64_t count, uint64_t elementSize, const char* what) {
    // Bounds the count by division so that the product below cannot wrap. With 4-byte elements a
    // count of 2^62 would otherwise multiply to 0 and pass as an empty range. The zero test avoids
    // dividing by 0.
    if (elementSize != 0 && count > (UINT64_MAX / 2) / elementSize)
        return Fail("%s%scount %llu is too large", what ? what : "", what ? ": " : "", (unsigned long long)count);
    return Check(offset, count * elementSize, what);
}

float DataReader::F32(uint64_t offset, const char* what) {
    // A failed read yields zero bits, hence 0.0. The bits are copied with memcpy because reading
    // them through a float pointer would break the aliasing rules.
    uint32_t bits = U32(offset, what);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

double DataReader::F64(uint64_t offset, const char* what) {
    uint64_t bits = U64(offset, what);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

const char* DataReader::String(uint64_t offset, const char* what) {
    if (offset == 0) return nullptr;
    // Tested against the image, not the window. It also keeps the length passed to memchr below
    // from wrapping or being zero.
    if (offset >= m_imageSize) {
        Fail("%s%sstring at offset %llu lies outside the file (size %llu)", what ? what : "", what ? ": " : "",
             (unsigned long long)offset, (unsigned long long)m_imageSize);
        return nullptr;
    }
    const void* nul = std::memchr(m_image + offset, 0, m_imageSize - offset);
    if (!nul) {
        Fail("%s%sstring at offset %llu has no terminator before the end of the file", what ? what : "",
             what ? ": " : "", (unsigned long long)offset);
        return nullptr;
    }
    // The result points into the image itself, so it is valid only as long as the image is, and
    // in-place writes there show through it.
    return reinterpret_cast<const char*>(m_image + offset);
}

bool DataReader::List(uint64_t at, uint32_t* count, const char* what) {
    *count = 0;
    // The count stays 0 on both failure paths, so a caller looping over it does nothing. For a
    // list at 100 with three entries, this covers bytes 100 to 103 and the next check 104 to 115.
    if (!Check(at, 4, what)) return false;
    uint32_t n = LoadU32(m_image + at);
    if (!CheckArray(at + 4, n, 4, what)) return false;
    *count = n;
    return true;
}

bool DataReader::PutU32(uint64_t offset, uint32_t value, const char* what) {
    if (!Check(offset, 4, what)) return false;
    StoreU32(m_image + offset, value);
    return true;
}

bool DataReader::PutI16(uint64_t offset, int16_t value, const char* what) {
    if (!Check(offset, 2, what)) return false;
    // Converted to unsigned so that the bytes are well defined: -2 becomes 0xFFFE and is stored as
    // FE, FF.
    uint16_t v = static_cast<uint16_t>(value);
    m_image[offset] = uint8_t(v);
    m_image[offset + 1] = uint8_t(v >> 8);
    return true;
}

// ---------------------------------------------------------------------------
// Chunk-loader table

namespace {

// A slot in use has a non-null load, since registering null removes it; reset may be null.
struct ChunkSlot {
    uint32_t tag;
    DataChunkLoader load;
    DataChunkReset reset;
};

constexpr int kMaxChunkSlots = 64;
ChunkSlot g_slots[kMaxChunkSlots];
// Slots 0 to g_slotCount - 1 are in use, in registration order and with no tag twice.
int g_slotCount = 0;

// Every tag the main pass knows, whether or not this build has a loader for it.
constexpr const char* kKnownTags[] = {"GEN7", "GENL", "GEN8", "OPTN", "LANG", "EXTN", "SOND", "AGRP", "SPRT",
                                      "BGND", "PATH", "SCPT", "GLOB", "TKEN", "SHDR", "FONT", "TMLN", "OBJT",
                                      "ROOM", "TPAG", "TXTR", "TGIN", "EMBI", "AUDO", "CODE", "FUNC", "VARI",
                                      "STRG", "DAFL", "HELP", "RASP", "PSPS", "STAT"};

// The resource tables are emptied in this order at the start of every pass.
constexpr const char* kResetOrder[] = {"SOND", "SPRT", "BGND", "PATH", "SCPT", "FONT", "TMLN", "OBJT", "ROOM", "OPTN"};

// The pointer refers into g_slots, and a removal can shift another entry under it, so it should
// not be kept across registrations.
ChunkSlot* FindSlot(uint32_t tag) {
    for (int i = 0; i < g_slotCount; ++i)
        if (g_slots[i].tag == tag) return &g_slots[i];
    return nullptr;
}

}  // namespace

void DataFile_RegisterChunk(const char* tag, DataChunkLoader load, DataChunkReset reset) {
    const uint32_t word = DataFile_TagWord(tag);
    ChunkSlot* slot = FindSlot(word);
    if (!load) {
        if (slot) {
            // Shift, so that the remaining resets keep their registration order.
            for (ChunkSlot* p = slot; p + 1 < g_slots + g_slotCount; ++p) *p = p[1];
            --g_slotCount;
        }
        return;
    }
    if (!slot) {
        // Only a new tag needs room; replacing a loader works even when all 64 slots are taken,
        // and keeps the tag's place in the reset order.
        if (g_slotCount == kMaxChunkSlots) {
            Fatal_Report("DataFile_RegisterChunk: too many chunk loaders (%s)", tag);
            return;
        }
        slot = &g_slots[g_slotCount++];
    }
    *slot = {word, load, reset};
}

DataChunkLoader DataFile_FindChunkLoader(const char* tag) {
    const ChunkSlot* slot = FindSlot(DataFile_TagWord(tag));
    return slot ? slot->load : nullptr;
}

DataChunkReset DataFile_FindChunkReset(const char* tag) {
    const ChunkSlot* slot = FindSlot(DataFile_TagWord(tag));
    return slot ? slot->reset : nullptr;
}

// Looks at the fixed list only, so registering a loader does not make its tag known.
bool DataFile_IsKnownChunk(uint32_t tagWord) {
    for (const char* t : kKnownTags)
        if (DataFile_TagWord(t) == tagWord) return true;
    return false;
}

void DataFile_RunResets() {
    for (const char* t : kResetOrder) {
        const ChunkSlot* slot = FindSlot(DataFile_TagWord(t));
        // A tag in the fixed order may have no slot, or a slot without a reset; both are passed
        // over.
        if (slot && slot->reset) slot->reset();
    }
    for (int i = 0; i < g_slotCount; ++i) {
        bool ordered = false;
        for (const char* t : kResetOrder)
            if (DataFile_TagWord(t) == g_slots[i].tag) ordered = true;
        // Tags from the fixed order were handled by the first loop, and skipping them here keeps
        // their resets from running twice.
        if (!ordered && g_slots[i].reset) g_slots[i].reset();
    }
}
