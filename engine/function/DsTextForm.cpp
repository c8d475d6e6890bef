// The data-structure text form: values to and from the byte stream, tags,
// guarded counts and the old colon form of maps.
#include "engine/function/DsTextForm.h"

#include <cstring>

#include "engine/platform/Fatal.h"
#include "engine/platform/MemoryManager.h"

namespace {

// Arrays nested deeper than this are cut: the writer writes an empty array
// there, the reader stops reading (the rest of the text then reads as
// missing). Keeps a crafted text from exhausting the stack.
constexpr int kMaxArrayDepth = 256;

// The chain of arrays being written, innermost first: an array that contains
// itself is written as an empty array where it recurs.
struct WriteChain {
    const ScriptArray* array;
    const WriteChain* outer;
    int depth;
};

bool InChain(const WriteChain* chain, const ScriptArray* a) {
    for (; chain; chain = chain->outer)
        if (chain->array == a) return true;
    return false;
}

// False when the value could not be stored whole (the stream is then to be
// dropped): a string longer than its 32-bit length can count, or memory ran out.
bool WriteValue(ByteStream& s, const ScriptValue& v, const WriteChain* chain) {
    const uint32_t k = v.Kind();
    if (!s.WriteInt32(static_cast<int32_t>(k))) return false;
    switch (k) {
        case kKindReal:
        case kKindBool:
            return s.WriteDouble(v.real);
        case kKindString: {
            const char* text = v.GetStringText();
            if (s.WriteString(text)) return true;
            const size_t length = text ? std::strlen(text) : 0;
            if (length > static_cast<size_t>(INT32_MAX))
                DebugConsole_Output(
                    "Unable to write a string of %zu bytes into a data structure's text: its length must fit in 32 "
                    "bits\n",
                    length);
            return false;
        }
        case kKindArray: {
            const ScriptArray* a = v.arr;
            const int depth = chain ? chain->depth + 1 : 1;
            if (!a || a->rowCount <= 0 || depth > kMaxArrayDepth || InChain(chain, a)) return s.WriteInt32(0);
            const WriteChain link{a, chain, depth};
            if (!s.WriteInt32(a->rowCount)) return false;
            for (int32_t r = 0; r < a->rowCount; ++r) {
                const ScriptArrayRow& row = a->rows[r];
                const int32_t m = row.values ? row.length : 0;
                if (!s.WriteInt32(m)) return false;
                for (int32_t j = 0; j < m; ++j)
                    if (!WriteValue(s, row.values[j], &link)) return false;
            }
            return true;
        }
        case kKindPtr:
            // Meaningless in another run; kept for the layout.
            return s.WriteInt64(static_cast<int64_t>(reinterpret_cast<intptr_t>(v.ptr)));
        case kKindUndefined:
            return true;
        case kKindInt32:
            return s.WriteInt32(v.i32);
        case kKindInt64:
            return s.WriteInt64(v.i64);
        default:
            DebugConsole_Output("Attempting to WriteValue for unsupported type %d\n", static_cast<int32_t>(v.kind));
            return true;
    }
}

inline void SetRaw(ScriptValue& slot, uint32_t kind, uint64_t bits) {
    slot.bits = bits;
    slot.flags = 0;
    slot.kind = kind;
}

// Sends the stream to its end: every field after this reads as missing.
inline void Truncate(ByteStream& s) {
    if (s.GetPosition() < s.GetSize()) s.SetPosition(s.GetSize());
}

void ReadValue(ScriptValue& slot, ByteStream& s, int32_t mode, int depth);

void ReadString(ScriptValue& slot, ByteStream& s) {
    char* text = s.ReadString();
    slot.SetNewString(text ? text : "");
    MM_FREE(text);
}

void ReadArray(ScriptValue& slot, ByteStream& s, int32_t mode, int depth) {
    SetRaw(slot, kKindArray, 0);
    ScriptArray* a = ScriptArray_Create(&slot);
    slot.arr = a;
    if (depth > kMaxArrayDepth) {
        Truncate(s);
        return;
    }
    // Every row takes at least its 4-byte length.
    const int32_t rows = DsText_ReadCount(s, 4);
    if (!a || rows == 0) return;
    a->rows = static_cast<ScriptArrayRow*>(MM_ALLOC(sizeof(ScriptArrayRow) * static_cast<size_t>(rows), true));
    if (!a->rows) return;
    a->rowCount = rows;
    for (int32_t r = 0; r < rows; ++r) {
        const int32_t m = DsText_ReadCount(s, DsValue_MinBytes(mode));
        if (m == 0) continue;
        auto* values = static_cast<ScriptValue*>(MM_ALLOC(sizeof(ScriptValue) * static_cast<size_t>(m), true));
        if (!values) return;
        a->rows[r].values = values;
        a->rows[r].length = m;
        for (int32_t j = 0; j < m; ++j) ReadValue(values[j], s, mode, depth + 1);
    }
}

void ReadValue(ScriptValue& slot, ByteStream& s, int32_t mode, int depth) {
    // The slot holds nothing here (callers release it first).
    if (mode == kDsReadLegacy) {
        (void)s.ReadInt32();
        (void)s.ReadDouble();
        ReadString(slot, s);
        return;
    }
    const int32_t kind = s.ReadInt32();
    switch (kind) {
        case kKindReal:
            SetRaw(slot, kKindReal, 0);
            slot.real = s.ReadDouble();
            return;
        case kKindString:
            ReadString(slot, s);
            return;
        case kKindArray:
            ReadArray(slot, s, mode, depth);
            return;
        default:
            break;
    }
    if (mode == kDsReadOld) {
        // Older texts carried no payload for other kinds. Only kinds this
        // runtime knows are kept; any other number (marks included) could
        // make the value mean something it never did.
        const auto k = static_cast<uint32_t>(kind);
        SetRaw(slot, k <= kKindIterator ? k : static_cast<uint32_t>(kKindUndefined), 0);
        return;
    }
    switch (kind) {
        case kKindPtr:
            SetRaw(slot, kKindPtr, static_cast<uint64_t>(s.ReadInt64()));
            return;
        case kKindUndefined:
            SetRaw(slot, kKindUndefined, 0);
            return;
        case kKindInt32:
            SetRaw(slot, kKindInt32, 0);
            slot.i64 = s.ReadInt32();
            return;
        case kKindInt64:
            SetRaw(slot, kKindInt64, static_cast<uint64_t>(s.ReadInt64()));
            return;
        case kKindBool:
            SetRaw(slot, kKindBool, 0);
            slot.real = s.ReadDouble();
            return;
        default:
            DebugConsole_Output("Attempting to ReadValue for unsupported type %d\n", kind);
            SetRaw(slot, kKindUndefined, 0);
            return;
    }
}

inline int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

inline bool IsFieldEnd(char c) { return c == '\0' || c == ':' || c == ','; }

}  // namespace

// ---------------------------------------------------------------------------
// Values

bool DsValue_Write(ByteStream& stream, const ScriptValue& value) { return WriteValue(stream, value, nullptr); }

void DsValue_Read(ScriptValue& slot, ByteStream& stream, int32_t mode) {
    slot.Free();
    ReadValue(slot, stream, mode, 0);
}

// ---------------------------------------------------------------------------
// Structures

void DsText_BeginWrite(ByteStream& stream, int32_t tag) { stream.WriteInt32(tag); }

char* DsText_FinishWrite(ByteStream& stream) { return stream.ToHex(); }

void DsText_SetResult(ScriptValue& result, char* text) {
    result.SetString(text ? text : "");
    MM_FREE(text);
}

int32_t DsText_BeginRead(ByteStream& stream, const char* text, int32_t currentTag, int32_t oldTag, bool legacy) {
    if (!text) return -1;
    stream.FromHex(text);
    const int32_t tag = stream.ReadInt32();
    if (tag != currentTag && tag != oldTag) return -1;
    if (legacy) return kDsReadLegacy;
    return tag == currentTag ? kDsReadCurrent : kDsReadOld;
}

int64_t DsText_Remaining(const ByteStream& stream) {
    const int64_t left = stream.GetSize() - stream.GetPosition();
    return left > 0 ? left : 0;
}

int32_t DsText_ReadCount(ByteStream& stream, int32_t minBytesEach) {
    const int32_t n = stream.ReadInt32();
    if (n <= 0) return 0;
    const int64_t fits = DsText_Remaining(stream) / (minBytesEach > 0 ? minBytesEach : 1);
    return n < fits ? n : static_cast<int32_t>(fits);
}

namespace {

// Moves past `n` bytes of the stream where it holds them.
bool SkipBytes(ByteStream& s, int64_t n) {
    if (n < 0 || DsText_Remaining(s) < n) return false;
    s.SetPosition(s.GetPosition() + n);
    return true;
}

// A 32-bit field the stream holds whole, at least 0.
bool TakeCount(ByteStream& s, int32_t& n) {
    if (DsText_Remaining(s) < 4) return false;
    n = s.ReadInt32();
    return n >= 0;
}

// One value whole, as ReadValue reads it (`depth` arrays around it).
bool ValueWhole(ByteStream& s, int32_t mode, int depth) {
    int32_t length = 0;
    if (mode == kDsReadLegacy) return SkipBytes(s, 12) && TakeCount(s, length) && SkipBytes(s, length);
    if (DsText_Remaining(s) < 4) return false;
    const int32_t kind = s.ReadInt32();
    switch (kind) {
        case kKindReal:
            return SkipBytes(s, 8);
        case kKindString:
            return TakeCount(s, length) && SkipBytes(s, length);
        case kKindArray: {
            int32_t rows = 0;
            if (depth > kMaxArrayDepth || !TakeCount(s, rows)) return false;
            for (int32_t r = 0; r < rows; ++r) {
                int32_t m = 0;
                if (!TakeCount(s, m)) return false;
                for (int32_t j = 0; j < m; ++j)
                    if (!ValueWhole(s, mode, depth + 1)) return false;
            }
            return true;
        }
        default:
            break;
    }
    if (mode == kDsReadOld) return true;  // other kinds carried no payload
    switch (kind) {
        case kKindPtr:
        case kKindInt64:
        case kKindBool:
            return SkipBytes(s, 8);
        case kKindInt32:
            return SkipBytes(s, 4);
        case kKindUndefined:
            return true;
        default:
            return false;
    }
}

}  // namespace

bool DsText_CountedValuesWhole(ByteStream& stream, int32_t mode) {
    int32_t n = 0;
    if (!TakeCount(stream, n)) return false;
    for (int32_t i = 0; i < n; ++i)
        if (!ValueWhole(stream, mode, 0)) return false;
    return DsText_Remaining(stream) == 0;
}

// ---------------------------------------------------------------------------
// Old colon form

bool DsText_IsColonForm(const char* text) { return text && text[0] != '\0' && text[1] == ':'; }

double DsMap_ReadColonHexReal(const char** cursor) {
    const char* p = *cursor;
    uint8_t bytes[8] = {};
    int taken = 0;
    for (;;) {
        if (IsFieldEnd(p[0]) || IsFieldEnd(p[1])) break;
        const int hi = HexDigit(p[0]);
        const int lo = HexDigit(p[1]);
        if (hi < 0 || lo < 0) break;
        // Most significant byte first; pairs beyond the eighth have no byte to fill.
        if (taken < 8) bytes[7 - taken] = static_cast<uint8_t>(hi << 4 | lo);
        ++taken;
        p += 2;
    }
    while (!IsFieldEnd(*p)) ++p;
    *cursor = p;
    double d;
    std::memcpy(&d, bytes, sizeof d);
    return d;
}

char* DsMap_ReadColonHexText(const char** cursor) {
    const char* start = *cursor;
    const char* end = start;
    while (!IsFieldEnd(*end)) ++end;
    auto* text = static_cast<char*>(MM_ALLOC(static_cast<size_t>(end - start) / 2 + 1, false));
    size_t n = 0;
    for (const char* p = start; p + 1 < end; p += 2) {
        const int hi = HexDigit(p[0]);
        const int lo = HexDigit(p[1]);
        if (hi < 0 || lo < 0) break;
        if (text) text[n++] = static_cast<char>(hi << 4 | lo);
    }
    if (text) text[n] = '\0';
    *cursor = end;
    return text;
}

namespace {

void ReadColonField(ScriptValue& out, const char** cursor, bool isString) {
    if (isString) {
        char* text = DsMap_ReadColonHexText(cursor);
        out.SetNewString(text ? text : "");
        MM_FREE(text);
    } else {
        SetRaw(out, kKindReal, 0);
        out.real = DsMap_ReadColonHexReal(cursor);
    }
}

}  // namespace

void DsText_ReadColonForm(const char* text, void (*add)(const ScriptValue& key, const ScriptValue& value, void* context),
                          void* context) {
    if (!text) return;
    const char* p = text;
    while (*p) {
        const int f = *p++ - '0';
        if (*p) ++p;  // separator
        ScriptValue key, value;
        ReadColonField(key, &p, (f & 1) != 0);
        if (*p) ++p;  // separator
        ReadColonField(value, &p, (f & 2) != 0);
        add(key, value, context);
        key.Free();
        value.Free();
        if (!*p) break;
        ++p;  // separator before the next entry (or before the end)
    }
}
