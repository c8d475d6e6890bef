// Script values: the 16-byte tagged value behind every variable, argument,
// result, array element and object slot, with its two reference-counted
// payloads (shared strings and copy-on-write two-dimensional arrays).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

class ZNObjectBase;  // script objects; defined by the object model
struct ScriptValue;

// ---------------------------------------------------------------------------
// Kinds and flags

// The low 24 bits of the kind word; the upper 8 bits belong to other layers
// and every kind test masks them off.
enum ScriptValueKind : uint32_t {
    kKindReal = 0,
    kKindString = 1,
    kKindArray = 2,
    kKindPtr = 3,
    kKindVec3 = 4,
    kKindUndefined = 5,
    kKindObject = 6,
    kKindInt32 = 7,
    kKindVec4 = 8,
    kKindVec44 = 9,
    kKindInt64 = 10,
    kKindAccessor = 11,
    kKindNull = 12,
    kKindBool = 13,
    kKindIterator = 14,
    kKindUnset = 0x00ffffff,
};
inline constexpr uint32_t kKindMask = 0x00ffffffu;

enum ScriptValueFlags : uint32_t {
    // On a ptr value: the value owns the native object and deletes it on release.
    kValueFlagOwnsNative = 0x8,
};

// True when a value of this kind word must be released before it is
// overwritten (kinds 1 to 4). One masked compare, so callers skip the call for
// numbers, integers, booleans, undefined and objects.
inline constexpr bool ScriptValue_IsReleasable(uint32_t kindWord) {
    return ((kindWord - 1u) & kKindMask) < 4u;
}

// True when copying a value of this kind is a plain 16-byte copy: no
// reference to take, no owner to set, no barrier to report.
inline constexpr bool ScriptValue_CopiesPlain(uint32_t kindWord) {
    const uint32_t k = kindWord & kKindMask;
    // Not 1, 2, 3, 6 or 11: accessor values carry a function object the collector traces.
    return k > kKindIterator || ((0x84Eu >> k) & 1u) == 0;
}

// The copy paths first ask whether the kind word is exactly that of a real
// (kind 0, no marks in the top byte), the usual content of a variable: one
// compare settles a number, and the full kind tests above run only for the
// other kinds (and for reals with marks, which they also take plainly).
[[gnu::always_inline]] inline bool ScriptValue_IsPlainReal(uint32_t kindWord) {
    return __builtin_expect(kindWord == kKindReal, 1);
}
// ScriptValue_CopiesPlain with the real tested first.
[[gnu::always_inline]] inline bool ScriptValue_CopiesPlainFast(uint32_t kindWord) {
    return ScriptValue_IsPlainReal(kindWord) || ScriptValue_CopiesPlain(kindWord);
}
// Not ScriptValue_IsReleasable, with the real tested first.
[[gnu::always_inline]] inline bool ScriptValue_HoldsNothingFast(uint32_t kindWord) {
    return ScriptValue_IsPlainReal(kindWord) || !ScriptValue_IsReleasable(kindWord);
}

// ---------------------------------------------------------------------------
// Reference counts of strings and arrays

// Set once the collector's worker thread runs: it releases values while the
// main thread copies them, so counts then change atomically. Until then plain
// arithmetic is enough (every decrement also holds "MemoryManagerMutex").
inline bool g_ValueRefCountsShared = false;

inline void RefCount_Increment(int32_t& count) {
    if (__builtin_expect(g_ValueRefCountsShared, false))
        __atomic_fetch_add(&count, 1, __ATOMIC_RELAXED);
    else
        ++count;
}
// Drops one reference; returns the count before the drop.
inline int32_t RefCount_Decrement(int32_t& count) {
    if (__builtin_expect(g_ValueRefCountsShared, false)) return __atomic_fetch_sub(&count, 1, __ATOMIC_ACQ_REL);
    return count--;
}

// ---------------------------------------------------------------------------
// Native objects held by ptr values

// Base of every native object a ptr value can own (flag kValueFlagOwnsNative):
// releasing the owning value deletes it through the virtual destructor.
class NativeObject {
public:
    virtual ~NativeObject() = 0;

protected:
    NativeObject() = default;
    NativeObject(const NativeObject&) = default;
    NativeObject& operator=(const NativeObject&) = default;
};
inline NativeObject::~NativeObject() = default;

// ---------------------------------------------------------------------------
// Shared strings

// One record per distinct string payload. A record from Create comes from the
// general heap and its text from the memory manager; one from CreateWithText
// is a single memory-manager block with the text right after the record (a
// result then costs one allocation). The text pointer of a record is never
// changed once it holds text, nor are its bytes once a value holds it: a
// changed text is a new record. Facts about the bytes may so be kept on it.
struct SharedString {
    char* text;        // NUL-terminated; may be null
    int32_t refCount;  // values holding the record
    int32_t length;    // bytes without the terminator; 0 for a null text
    // How many leading bytes are known to be plain ASCII characters (1 to
    // 127), clipped to INT32_MAX: 0 until counted (zeroed records, Create or
    // {}, start so), and after counting a text whose first byte is not plain
    // (counting that again costs nothing). Read with a relaxed atomic load;
    // filled by SharedString_CountPlain.
    uint32_t plainCount;
    // The text's length in code points plus one, 0 until counted; relaxed
    // atomic loads and stores.
    uint32_t codePoints;
    // Where the last look-up by code-point position ended (SharedString_Walk
    // below): 0, the text's start, until one is kept. Relaxed atomic loads
    // and stores of the whole word, so a reader never sees half of one.
    uint64_t walk;

    // A new record from the general heap, all fields zero (null on exhaustion).
    static SharedString* Create();
    // A record and its text block of n+1 bytes in one block, the n bytes for
    // the caller to fill (terminated at n); refcount 1. A negative n counts as
    // 0. Null on exhaustion.
    static SharedString* CreateWithText(int32_t n);
    // CreateWithText holding a copy of the n bytes at source.
    static SharedString* CreateCopy(const char* source, int32_t n);
    // True when the text lives in the record's own block.
    bool TextInline() const { return text == reinterpret_cast<const char*>(this + 1); }

    // Copies the text (may be null); refcount 1. Returns this record.
    SharedString* Init(const char* source);
    // A text block of n+1 bytes for the caller to fill (terminated at n);
    // refcount 1. A negative n counts as 0.
    SharedString* InitWithLength(int32_t n);
    // Drops one reference; the last one frees the text and the record.
    void Release();

private:
    void ReleaseCounted();
};

// A record's length field for a text of n bytes: a longer text than the
// field counts keeps INT32_MAX (its terminator still ends it), never a
// negative length, which a byte comparison would take as a size far past
// the text's end.
inline int32_t SharedString_LengthField(size_t n) { return n > size_t{INT32_MAX} ? INT32_MAX : static_cast<int32_t>(n); }

// Where a record's (non-null) text ends: at its length when the terminator
// stands there, so a scan may read whole words up to it; else measured.
inline const char* SharedString_TextEnd(const SharedString* s) {
    const char* text = s->text;
    const int32_t length = s->length;
    return length >= 0 && text[length] == '\0' ? text + length : text + std::strlen(text);
}

// Counts the leading plain ASCII bytes of the record's text (up to its length
// when that ends at the terminator, else to the terminator), keeps the count
// on the record (clipped to INT32_MAX, a lower bound then) and returns it.
// Below that count a code-point position is a byte offset. Any thread may
// count: every count of the same bytes is the same.
int32_t SharedString_CountPlain(SharedString* s);

// A place in a record's text reached by walking its code points from the
// start: the code points before it, its byte offset and whether every
// sequence before it is well-formed (a lead byte followed by continuation
// bytes only, so a walk may step back from it byte by byte). Only true
// places are kept, and the bytes never change, so a place kept by any thread
// stays true of the record for its whole life; a new record starts at 0.
struct SharedStringPlace {
    int64_t codePoints = 0;
    int64_t bytes = 0;
    bool wellFormed = true;
};
inline SharedStringPlace SharedString_Walk(const SharedString* s) {
    const uint64_t w = __atomic_load_n(&s->walk, __ATOMIC_RELAXED);
    return {static_cast<int64_t>((w >> 32) & 0x7FFFFFFFu), static_cast<int64_t>(w & 0xFFFFFFFFu), (w >> 63) == 0};
}
// Keeps a place (one past the 32-bit offsets is not kept); no store when it
// is the one already kept.
inline void SharedString_KeepWalk(SharedString* s, const SharedStringPlace& place) {
    if (place.bytes < 0 || place.bytes > INT32_MAX || place.codePoints < 0 || place.codePoints > place.bytes) return;
    const uint64_t w = (place.wellFormed ? 0 : uint64_t{1} << 63) | static_cast<uint64_t>(place.codePoints) << 32 |
                       static_cast<uint64_t>(place.bytes);
    if (__atomic_load_n(&s->walk, __ATOMIC_RELAXED) != w) __atomic_store_n(&s->walk, w, __ATOMIC_RELAXED);
}
// Forgets what was learnt of the record's bytes (its plain start, its length
// in code points, the place of the last walk), as of a record just made.
inline void SharedString_Forget(SharedString* s) {
    __atomic_store_n(&s->plainCount, 0u, __ATOMIC_RELAXED);
    __atomic_store_n(&s->codePoints, 0u, __ATOMIC_RELAXED);
    __atomic_store_n(&s->walk, uint64_t{0}, __ATOMIC_RELAXED);
}

// The records of the empty text (0) and of the 127 one-byte texts of the
// plain ASCII characters, shared by every value that holds such a text: a
// one-character result is a pointer, not an allocation. They live for the
// whole run and no one writes their bytes. Their counts are not kept: copies
// still add to them, each release puts them back to kPermanentStringHolders
// (a store, where a decrement would chain every release of the character to
// the last one), so they stay far from both 1 and overflow and are never read.
inline constexpr int32_t kPermanentStringHolders = INT32_C(1) << 30;
struct PermanentString {
    SharedString record;
    char bytes[2];
};
extern PermanentString g_AsciiStrings[128];

inline bool SharedString_IsPermanent(const SharedString* s) {
    return reinterpret_cast<uintptr_t>(s) - reinterpret_cast<uintptr_t>(g_AsciiStrings) < sizeof(g_AsciiStrings);
}
// The record of the text of byte c (below 128; 0 gives ""), for the caller to
// hold as if it had taken a reference.
inline SharedString* SharedString_Ascii(unsigned char c) { return &g_AsciiStrings[c & 0x7Fu].record; }

// Puts a permanent record's count back; no store (nor write traffic on the
// shared line) while no copy has moved it.
inline void SharedString_ResetPermanent(SharedString* s) {
    if (__atomic_load_n(&s->refCount, __ATOMIC_RELAXED) != kPermanentStringHolders)
        __atomic_store_n(&s->refCount, kPermanentStringHolders, __ATOMIC_RELAXED);
}

inline void SharedString::Release() {
    if (SharedString_IsPermanent(this)) {
        SharedString_ResetPermanent(this);
        return;
    }
    ReleaseCounted();
}

// A copy of the text in a block of the memory manager; null for null.
char* String_Duplicate(const char* text);
// The same, also storing the byte length (0 for null) when outLength is given.
char* String_DuplicateWithLength(const char* text, int32_t* outLength);
// The one shared static empty text.
const char* String_Empty();

// ---------------------------------------------------------------------------
// Arrays

// A two-dimensional index (i, j) travels packed as i*32000 + j; the runtime
// splits it with truncating division, so the second dimension holds at most
// 32000 entries. NoArrayIndex means the whole value rather than an element.
inline constexpr int32_t kArrayIndexStride = 32000;
inline constexpr int32_t NoArrayIndex = INT32_MIN;

inline constexpr int32_t ArrayIndex_Pack(int32_t i, int32_t j) {
    // Wraps like the 32-bit arithmetic of compiled code instead of overflowing.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(i) * kArrayIndexStride + j));
}
inline constexpr void ArrayIndex_Split(int32_t index, int32_t& i, int32_t& j) {
    i = index / kArrayIndexStride;
    j = index % kArrayIndexStride;
}

struct ScriptArrayRow {
    int32_t length;       // elements in this row
    ScriptValue* values;  // `length` values, a block of the memory manager; null when empty
};

struct ScriptArray {
    int32_t refCount;      // values holding the array
    ScriptArrayRow* rows;  // rowCount row records
    union {
        // The value that may write the array in place (copy-on-write guard);
        // null when none. Compared only, never read through.
        const ScriptValue* owner;
        // Link of the tear-down list while a dead array is being destroyed.
        ScriptArray* destroyLink;
    };
    uint32_t visitMark;  // stamp of the last value-to-text pass that visited it
    int32_t rowCount;    // first dimension
};

// A new empty array: refcount 1, the given owner, no rows.
ScriptArray* ScriptArray_Create(const ScriptValue* owner);
// A deep copy for copy-on-write owned by newOwner; the source loses the
// writer's reference (it survives: another value still holds it).
ScriptArray* ScriptArray_CopyForWrite(ScriptArray* array, const ScriptValue* newOwner);
// The address of element [i][j], growing the rows and the row as needed (new
// elements read as real 0). No copy-on-write. Null for a negative index or
// when memory runs out.
ScriptValue* ScriptArray_GrowTo(ScriptArray* array, int32_t i, int32_t j);
// Stores a copy of source at the packed index of the array that arrayValue
// holds, growing as needed. A negative index stores nothing and records the
// failure in ArrayIndexFailure.
void ScriptArray_SetElement(ScriptValue& arrayValue, const ScriptValue& source, int32_t index);

// The last failed indexed access, read by the variable-access error path.
struct ArrayIndexFailureRecord {
    int32_t failed;     // 1 after a failure, 0 after a successful indexed access
    int32_t first;      // i
    int32_t second;     // j
    int32_t rowCount;   // 0 when there was no array
    int32_t rowLength;  // -1 when the row does not exist
};
extern ArrayIndexFailureRecord ArrayIndexFailure;
// The runtime's error for an element outside its array, in the element
// read's words: a missing row names the first index alone, else both.
void ArrayIndex_ReportOutOfBounds(int32_t first, int32_t second, int32_t rowCount, bool rowMissing);

// ---------------------------------------------------------------------------
// The value

struct ScriptValue {
    union {
        double real;     // kinds 0 and 13
        int64_t i64;     // kind 10; kind 7 keeps its int32 sign-extended here
        int32_t i32;     // kind 7 (low word)
        uint64_t bits;   // the whole payload
        void* ptr;       // kinds 3 and 14: the whole pointer
        NativeObject* native;  // kind 3 with kValueFlagOwnsNative
        SharedString* str;     // kind 1, may be null
        ScriptArray* arr;      // kind 2, may be null
        ZNObjectBase* obj;     // kind 6
    };
    uint32_t flags;
    uint32_t kind;  // ScriptValueKind in the low 24 bits

    uint32_t Kind() const { return kind & kKindMask; }
    bool IsReleasable() const { return ScriptValue_IsReleasable(kind); }

    // Releases what the value owns (kinds 1 to 3); the kind is left as it is.
    void Free() {
        if (ScriptValue_IsReleasable(kind)) {
            // A one-character text (a permanent record) costs no call.
            if (kind == kKindString && SharedString_IsPermanent(str)) {
                SharedString_ResetPermanent(str);
                str = nullptr;  // as FreeSlow leaves it
                return;
            }
            FreeSlow();
        }
    }
    // Value assignment: the destination's old content is released, strings
    // and arrays are shared by reference. Safe when the source lives inside
    // what the destination releases. Forced inline: value copies sit inside
    // every variable access, and a large caller must still get the plain-kind
    // fast path without a call.
    [[gnu::always_inline]] ScriptValue& Assign(const ScriptValue& source) {
        if (ScriptValue_HoldsNothingFast(kind) && ScriptValue_CopiesPlainFast(source.kind)) {
            *this = source;
            return *this;
        }
        if (Kind() == kKindString && source.Kind() == kKindString) {
            // String over string: a string record holds no values, so dropping
            // the old one cannot free the source. Take the new reference first
            // (both may be the same record).
            SharedString* incoming = source.str;
            SharedString* outgoing = str;
            if (incoming) RefCount_Increment(incoming->refCount);
            str = incoming;
            flags = source.flags;
            kind = source.kind;
            if (outgoing) outgoing->Release();
            return *this;
        }
        return AssignSlow(source);
    }
    // Copies into storage that holds nothing (nothing is released first).
    [[gnu::always_inline]] void CopyFrom(const ScriptValue& source) {
        if (ScriptValue_CopiesPlainFast(source.kind)) {
            *this = source;
            return;
        }
        if (source.Kind() == kKindString) {
            *this = source;
            if (str) RefCount_Increment(str->refCount);
            return;
        }
        CopyFromSlow(source);
    }
    ScriptValue& InitUnset() {
        bits = 0;
        flags = 0;
        kind = kKindUnset;
        return *this;
    }

    // Strings.
    const char* GetStringText() const { return (Kind() == kKindString && str) ? str->text : nullptr; }
    void SetString(const char* text);                 // releases first; copies text (may be null)
    void SetStringRecord(const SharedString* prepared);  // releases first; takes over prepared->text
    // Releases first; takes over the caller's reference.
    void AdoptString(SharedString* record) {
        Free();
        flags = 0;
        kind = kKindString;
        str = record;
    }
    void SetNewString(const char* text);              // on raw storage; copies text

    // Plain stores; each releases the old content first and clears the flags.
    void SetReal(double d) { Store(kKindReal).real = d; }
    void SetBool(bool b) { Store(kKindBool).real = b ? 1.0 : 0.0; }
    void SetInt32(int32_t v) { Store(kKindInt32).i64 = v; }
    void SetInt64(int64_t v) { Store(kKindInt64).i64 = v; }
    void SetUndefined() { Store(kKindUndefined).bits = 0; }
    void SetPtr(void* p) { Store(kKindPtr).ptr = p; }
    // A ptr value that owns the native object (deleted when the value releases it).
    void SetOwnedNative(NativeObject* object);
    // An object value; reported to the collector's write barrier.
    void SetObject(ZNObjectBase* object);

    // Arrays. Indices are packed (see ArrayIndex_Pack).
    // Read access: raises an error and returns this value when it holds no
    // array, null for an index out of bounds (after the error).
    ScriptValue* ArrayElement(int32_t index);
    // Quiet read access for built-in arguments: null when there is no such
    // element; only an unset value raises an error.
    ScriptValue* ArrayElementArg(int32_t index) const;
    // Write access: makes the value an array, copies a shared array it does
    // not own, and grows to reach the element. Null (nothing written) for a
    // negative index; callers must test it.
    ScriptValue* ArrayElementForWrite(int32_t index);

    // Variables: this value receives slot (or its element at index); false
    // with real 0 and ArrayIndexFailure filled when the element is missing.
    bool GetVariable(ScriptValue& slot, int32_t index);
    // This value (the slot) takes source, or stores it at the element index.
    void SetVariable(const ScriptValue& source, int32_t index);

private:
    void FreeSlow();
    void FreeOther();
    ScriptValue& AssignSlow(const ScriptValue& source);
    void CopyFromSlow(const ScriptValue& source);
    ScriptValue& Store(uint32_t newKind) {
        Free();
        flags = 0;
        kind = newKind;
        return *this;
    }
};

static_assert(sizeof(ScriptValue) == 16, "a script value is 16 bytes");
static_assert(offsetof(ScriptValue, flags) == 8 && offsetof(ScriptValue, kind) == 12, "payload, flags, kind");

// The kind's name as errors and type queries print it ("number", "string", ...,
// "method" for a callable object, "unknown" for unset and unknown kinds).
const char* ScriptValue_KindName(const ScriptValue& value);
