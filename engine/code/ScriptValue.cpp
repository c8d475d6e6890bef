// Script values: release, copy and assignment rules, shared strings, and
// copy-on-write arrays with their index errors.
#include "engine/code/ScriptValue.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "engine/code/GCHooks.h"
#include "engine/code/RuntimeError.h"
#include "engine/code/Utf8.h"
#include "engine/platform/MemoryManager.h"

ArrayIndexFailureRecord ArrayIndexFailure = {0, 0, 0, 0, 0};

namespace {

// Counts the events that may move or free the storage of values: an array torn
// down, a native object deleted, a row of elements moved by growth. A copy whose
// source might have gone away in between does not record the source's address
// as an array's owner (a stale owner could later match an unrelated value).
std::atomic<uint32_t> g_storageEpoch{0};

inline uint32_t StorageEpoch() { return g_storageEpoch.load(std::memory_order_relaxed); }
inline void BumpStorageEpoch() { g_storageEpoch.fetch_add(1, std::memory_order_relaxed); }

// Tears down a dead array and every array that dies with it. Iterative, so a
// deeply nested chain cannot exhaust the stack. The memory-manager lock is held.
void DestroyArrays(ScriptArray* first) {
    BumpStorageEpoch();
    first->destroyLink = nullptr;
    ScriptArray* pending = first;
    while (pending) {
        ScriptArray* a = pending;
        pending = a->destroyLink;
        for (int32_t r = 0; r < a->rowCount; ++r) {
            ScriptArrayRow& row = a->rows[r];
            for (int32_t k = 0; k < row.length; ++k) {
                ScriptValue& e = row.values[k];
                if (e.Kind() == kKindArray) {
                    if (ScriptArray* inner = e.arr) {
                        if (inner->owner == &e) inner->owner = nullptr;
                        if (RefCount_Decrement(inner->refCount) <= 1) {
                            inner->destroyLink = pending;
                            pending = inner;
                        }
                    }
                } else if (e.IsReleasable()) {
                    e.Free();
                }
                e.bits = 0;
                e.flags = 0;
                e.kind = kKindUndefined;
            }
            MM_FREE(row.values);
            row.values = nullptr;
        }
        MM_FREE(a->rows);
        MM_FREE(a);
    }
}

// Drops the reference that `holder` had on the array.
void ReleaseArray(ScriptArray* a, const ScriptValue* holder) {
    MemoryManagerLock lock;
    if (a->owner == holder) a->owner = nullptr;
    if (RefCount_Decrement(a->refCount) <= 1) DestroyArrays(a);
}

inline void TakeReference(const ScriptValue& v) {
    switch (v.Kind()) {
        case kKindString:
            if (v.str) RefCount_Increment(v.str->refCount);
            break;
        case kKindArray:
            if (v.arr) RefCount_Increment(v.arr->refCount);
            break;
        default:
            break;
    }
}

// Gives back a reference taken by TakeReference on a snapshot that was not stored.
inline void DropReference(ScriptValue& snap) {
    const uint32_t k = snap.Kind();
    if (k == kKindString || k == kKindArray) snap.Free();
}

// Writes a snapshot whose reference is already taken into storage that holds
// nothing. `sourceValid` tells whether the original source still stands where
// it stood, so that it may become the owner of an array without one.
inline void Install(ScriptValue& dst, const ScriptValue& snap, const ScriptValue* source, bool sourceValid) {
    dst.kind = snap.kind;
    dst.flags = snap.flags;
    switch (snap.Kind()) {
        case kKindString:
            dst.str = snap.str;
            break;
        case kKindArray:
            dst.arr = snap.arr;
            if (dst.arr && !dst.arr->owner && sourceValid) dst.arr->owner = source;
            break;
        case kKindPtr:
            // A copy never owns the native object: only the original deletes it.
            dst.ptr = snap.ptr;
            dst.flags &= ~static_cast<uint32_t>(kValueFlagOwnsNative);
            break;
        case kKindObject:
        case kKindAccessor:
            dst.obj = snap.obj;
            if (dst.obj) GC_WriteBarrier(GC_CurrentOwner(), dst.obj);
            break;
        default:
            // Every other kind copies its whole payload (accessor values carry
            // a routine pointer; an undefined value keeps its zero payload).
            dst.bits = snap.bits;
            break;
    }
}

// After a row block moved, points the arrays owned by its elements at their new addresses.
void RebaseOwners(uintptr_t oldBase, ScriptValue* values, int32_t count) {
    BumpStorageEpoch();
    for (int32_t k = 0; k < count; ++k) {
        ScriptValue& e = values[k];
        if (e.Kind() == kKindArray && e.arr &&
            reinterpret_cast<uintptr_t>(e.arr->owner) == oldBase + static_cast<uintptr_t>(k) * sizeof(ScriptValue)) {
            e.arr->owner = &e;
        }
    }
}

void RecordIndexFailure(const ScriptArray* a, int32_t i, int32_t j) {
    ArrayIndexFailure.failed = 1;
    ArrayIndexFailure.first = i;
    ArrayIndexFailure.second = j;
    ArrayIndexFailure.rowCount = a ? a->rowCount : 0;
    ArrayIndexFailure.rowLength = (a && i >= 0 && i < a->rowCount) ? a->rows[i].length : -1;
}

// Stores a protected snapshot (reference taken at `epoch`) at [i][j] of the array.
void StoreElement(ScriptArray* a, int32_t i, int32_t j, ScriptValue& snap, const ScriptValue* source, uint32_t epoch) {
    ScriptValue* e = (a && i >= 0 && j >= 0) ? ScriptArray_GrowTo(a, i, j) : nullptr;
    if (!e) {
        RecordIndexFailure(a, i, j);
        DropReference(snap);
        return;
    }
    e->Free();
    Install(*e, snap, source, StorageEpoch() == epoch);
    ArrayIndexFailure.failed = 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// Shared strings

// Record c: its text, the count, length 1 (0 for the empty text), all of it
// plain, its code points (plus one), no walk, then the bytes.
#define ASCII_STRING(c)                                                                                          \
    {{g_AsciiStrings[c].bytes, kPermanentStringHolders, (c) != 0 ? 1 : 0, (c) != 0 ? 1u : 0u, (c) != 0 ? 2u : 1u, 0}, \
     {static_cast<char>(c), '\0'}}
#define ASCII_STRINGS_8(c)                                                                                  \
    ASCII_STRING(c), ASCII_STRING((c) + 1), ASCII_STRING((c) + 2), ASCII_STRING((c) + 3), ASCII_STRING((c) + 4), \
        ASCII_STRING((c) + 5), ASCII_STRING((c) + 6), ASCII_STRING((c) + 7)
#define ASCII_STRINGS_32(c) \
    ASCII_STRINGS_8(c), ASCII_STRINGS_8((c) + 8), ASCII_STRINGS_8((c) + 16), ASCII_STRINGS_8((c) + 24)
// Built at compile time: ready before any other initializer can ask for one.
constinit PermanentString g_AsciiStrings[128] = {ASCII_STRINGS_32(0), ASCII_STRINGS_32(32), ASCII_STRINGS_32(64),
                                                 ASCII_STRINGS_32(96)};
#undef ASCII_STRINGS_32
#undef ASCII_STRINGS_8
#undef ASCII_STRING

int32_t SharedString_CountPlain(SharedString* s) {
    int64_t plain = 0;
    // The count stops at a NUL anyway.
    if (const char* text = s->text) plain = UTF8_AsciiPrefix(text, SharedString_TextEnd(s), INT64_MAX);
    const int32_t kept = plain < INT32_MAX ? static_cast<int32_t>(plain) : INT32_MAX;
    __atomic_store_n(&s->plainCount, static_cast<uint32_t>(kept), __ATOMIC_RELAXED);
    return kept;
}

SharedString* SharedString::Create() { return static_cast<SharedString*>(std::calloc(1, sizeof(SharedString))); }

SharedString* SharedString::Init(const char* source) {
    text = String_DuplicateWithLength(source, &length);
    refCount = 1;
    plainCount = 0;
    codePoints = 0;
    walk = 0;
    return this;
}

SharedString* SharedString::InitWithLength(int32_t n) {
    if (n < 0) n = 0;
    text = static_cast<char*>(MM_ALLOC(static_cast<size_t>(n) + 1, false));
    length = text ? n : 0;
    if (text) text[n] = '\0';
    refCount = 1;
    plainCount = 0;
    codePoints = 0;
    walk = 0;
    return this;
}

SharedString* SharedString::CreateWithText(int32_t n) {
    if (n < 0) n = 0;
    auto* s = static_cast<SharedString*>(MM_ALLOC(sizeof(SharedString) + static_cast<size_t>(n) + 1, false));
    if (!s) return nullptr;
    s->text = reinterpret_cast<char*>(s + 1);
    s->text[n] = '\0';
    s->refCount = 1;
    s->length = n;
    s->plainCount = 0;
    s->codePoints = 0;
    s->walk = 0;
    return s;
}

SharedString* SharedString::CreateCopy(const char* source, int32_t n) {
    SharedString* s = CreateWithText(n);
    if (s && n > 0) std::memcpy(s->text, source, static_cast<size_t>(n));
    return s;
}

[[gnu::noinline]] void SharedString::ReleaseCounted() {
    MemoryManagerLock lock;
    if (RefCount_Decrement(refCount) == 1) {
        if (TextInline()) {
            MM_FREE(this);
            return;
        }
        MM_FREE(text);
        text = nullptr;
        length = 0;
        std::free(this);
    }
}

char* String_Duplicate(const char* text) { return String_DuplicateWithLength(text, nullptr); }

char* String_DuplicateWithLength(const char* text, int32_t* outLength) {
    int32_t length = 0;
    char* copy = nullptr;
    if (text) {
        const size_t n = std::strlen(text);
        copy = static_cast<char*>(MM_ALLOC(n + 1, false));
        if (copy) {
            std::memcpy(copy, text, n + 1);
            length = SharedString_LengthField(n);
        }
    }
    if (outLength) *outLength = length;
    return copy;
}

const char* String_Empty() {
    static const char kEmpty[1] = {'\0'};
    return kEmpty;
}

// ---------------------------------------------------------------------------
// Release, copy, assignment

void ScriptValue::FreeSlow() {
    // Strings first and on their own: dropping a shared or permanent record
    // then needs no frame.
    if (Kind() == kKindString) {
        if (SharedString* s = str) {
            str = nullptr;
            s->Release();
        }
        return;
    }
    FreeOther();
}

[[gnu::noinline]] void ScriptValue::FreeOther() {
    switch (Kind()) {
        case kKindArray:
            // The payload is cleared even when the array survives, so a second
            // release of the same value cannot drop someone else's reference.
            if (ScriptArray* a = arr) {
                arr = nullptr;
                ReleaseArray(a, this);
            }
            break;
        case kKindPtr:
            if ((flags & kValueFlagOwnsNative) && native) {
                NativeObject* n = native;
                native = nullptr;
                BumpStorageEpoch();
                delete n;
            }
            break;
        default:
            break;
    }
}

ScriptValue& ScriptValue::AssignSlow(const ScriptValue& source) {
    if (this == &source) return *this;
    // The source may live inside what the destination releases: keep its
    // content alive through a snapshot that holds its own reference.
    ScriptValue snap = source;
    TakeReference(snap);
    const uint32_t epoch = StorageEpoch();
    Free();
    Install(*this, snap, &source, StorageEpoch() == epoch);
    return *this;
}

void ScriptValue::CopyFromSlow(const ScriptValue& source) {
    ScriptValue snap = source;
    TakeReference(snap);
    Install(*this, snap, &source, true);
}

// ---------------------------------------------------------------------------
// Stores

void ScriptValue::SetString(const char* text) {
    // Copy first: the text may belong to the string this value releases.
    SharedString* s = SharedString::Create();
    if (s) s->Init(text);
    Free();
    flags = 0;
    kind = kKindString;
    str = s;
}

void ScriptValue::SetNewString(const char* text) {
    SharedString* s = SharedString::Create();
    if (s) s->Init(text);
    flags = 0;
    kind = kKindString;
    str = s;
}

void ScriptValue::SetStringRecord(const SharedString* prepared) {
    SharedString* s = SharedString::Create();
    if (s) {
        if (prepared) {
            s->text = prepared->text;
            s->length = prepared->length;
        }
        s->refCount = 1;  // held by this value alone, whatever the prepared record says
    } else if (prepared) {
        MM_FREE(prepared->text);  // ours to dispose of once taken over
    }
    Free();
    flags = 0;
    kind = kKindString;
    str = s;
}

void ScriptValue::SetOwnedNative(NativeObject* object) {
    if (Kind() == kKindPtr && (flags & kValueFlagOwnsNative) && native == object) return;
    Free();
    flags = kValueFlagOwnsNative;
    kind = kKindPtr;
    native = object;
}

void ScriptValue::SetObject(ZNObjectBase* object) {
    Free();
    flags = 0;
    kind = kKindObject;
    obj = object;
    if (object) GC_WriteBarrier(GC_CurrentOwner(), object);
}

// ---------------------------------------------------------------------------
// Arrays

ScriptArray* ScriptArray_Create(const ScriptValue* owner) {
    auto* a = static_cast<ScriptArray*>(MM_ALLOC(sizeof(ScriptArray), true));
    if (!a) return nullptr;
    a->refCount = 1;
    a->owner = owner;
    return a;
}

ScriptArray* ScriptArray_CopyForWrite(ScriptArray* array, const ScriptValue* newOwner) {
    ScriptArray* copy = ScriptArray_Create(newOwner);
    if (!copy) return array;  // out of memory: the writer keeps writing the shared array
    if (array->rowCount > 0) {
        const auto rowCount = static_cast<size_t>(array->rowCount);
        copy->rows = static_cast<ScriptArrayRow*>(MM_ALLOC(sizeof(ScriptArrayRow) * rowCount, true));
        if (copy->rows) {
            copy->rowCount = array->rowCount;
            for (size_t r = 0; r < rowCount; ++r) {
                const ScriptArrayRow& from = array->rows[r];
                if (from.length <= 0) continue;
                auto* values = static_cast<ScriptValue*>(
                    MM_ALLOC(sizeof(ScriptValue) * static_cast<size_t>(from.length), false));
                if (!values) continue;
                for (int32_t k = 0; k < from.length; ++k) values[k].CopyFrom(from.values[k]);
                copy->rows[r].values = values;
                copy->rows[r].length = from.length;
            }
        }
    }
    ReleaseArray(array, newOwner);  // the writer's reference moves to the copy
    return copy;
}

ScriptValue* ScriptArray_GrowTo(ScriptArray* array, int32_t i, int32_t j) {
    if (!array || i < 0 || j < 0) return nullptr;
    if (i >= array->rowCount) {
        const size_t rows = static_cast<size_t>(i) + 1;
        auto* grown = static_cast<ScriptArrayRow*>(MM_REALLOC(array->rows, sizeof(ScriptArrayRow) * rows));
        if (!grown) return nullptr;
        // Cleared here too: a block reused in place keeps whatever its slack held.
        std::memset(static_cast<void*>(grown + array->rowCount), 0,
                    sizeof(ScriptArrayRow) * (rows - static_cast<size_t>(array->rowCount)));
        array->rows = grown;
        array->rowCount = i + 1;
    }
    ScriptArrayRow& row = array->rows[i];
    if (j >= row.length) {
        ScriptValue* old = row.values;
        const size_t count = static_cast<size_t>(j) + 1;
        auto* grown = static_cast<ScriptValue*>(MM_REALLOC(old, sizeof(ScriptValue) * count));
        if (!grown) return nullptr;
        std::memset(static_cast<void*>(grown + row.length), 0,
                    sizeof(ScriptValue) * (count - static_cast<size_t>(row.length)));
        if (old && grown != old) RebaseOwners(reinterpret_cast<uintptr_t>(old), grown, row.length);
        row.values = grown;
        row.length = j + 1;
    }
    return &row.values[j];
}

void ScriptArray_SetElement(ScriptValue& arrayValue, const ScriptValue& source, int32_t index) {
    int32_t i, j;
    ArrayIndex_Split(index, i, j);
    ScriptArray* a = arrayValue.Kind() == kKindArray ? arrayValue.arr : nullptr;
    ScriptValue snap = source;
    TakeReference(snap);
    StoreElement(a, i, j, snap, &source, StorageEpoch());
}

ScriptValue* ScriptValue::ArrayElement(int32_t index) {
    if (Kind() != kKindArray || !arr) {
        Error_Runtime("trying to index variable that is not an array");
        return this;
    }
    int32_t i, j;
    ArrayIndex_Split(index, i, j);
    ScriptArray* a = arr;
    if (!a->owner) a->owner = this;
    if (i < 0 || i >= a->rowCount) {
        ArrayIndex_ReportOutOfBounds(i, j, a->rowCount, true);
        return nullptr;
    }
    ScriptArrayRow& row = a->rows[i];
    if (j < 0 || j >= row.length) {
        ArrayIndex_ReportOutOfBounds(i, j, a->rowCount, false);
        return nullptr;
    }
    return &row.values[j];
}

void ArrayIndex_ReportOutOfBounds(int32_t first, int32_t second, int32_t rowCount, bool rowMissing) {
    if (rowMissing)
        Error_Runtime("first index out of bounds request %d maximum size is %d", first, rowCount);
    else
        Error_Runtime("second index out of bounds request %d,%d maximum size is %d", first, second, rowCount);
}

ScriptValue* ScriptValue::ArrayElementArg(int32_t index) const {
    if (Kind() == kKindArray && arr) {
        int32_t i, j;
        ArrayIndex_Split(index, i, j);
        if (i < 0 || i >= arr->rowCount) return nullptr;
        ScriptArrayRow& row = arr->rows[i];
        return (j >= 0 && j < row.length) ? &row.values[j] : nullptr;
    }
    if (Kind() == kKindUnset) Error_Runtime("ARRAY argument is unset");
    return nullptr;
}

ScriptValue* ScriptValue::ArrayElementForWrite(int32_t index) {
    int32_t i, j;
    ArrayIndex_Split(index, i, j);
    if (Kind() != kKindArray || !arr) {
        Free();
        flags = 0;
        kind = kKindArray;
        arr = ScriptArray_Create(this);
        if (!arr) return nullptr;
    }
    if (i < 0 || j < 0) return nullptr;
    // One holder writes in place whoever the owner is; a shared array is
    // copied by any writer that is not its owner.
    if (arr->owner != this && arr->refCount != 1) arr = ScriptArray_CopyForWrite(arr, this);
    return ScriptArray_GrowTo(arr, i, j);
}

// ---------------------------------------------------------------------------
// Variables

bool ScriptValue::GetVariable(ScriptValue& slot, int32_t index) {
    if (slot.Kind() == kKindArray) {
        ScriptArray* a = slot.arr;
        if (a && !a->owner) a->owner = &slot;
        if (index == NoArrayIndex) {
            Assign(slot);
            return true;
        }
        int32_t i, j;
        ArrayIndex_Split(index, i, j);
        if (a && i >= 0 && i < a->rowCount && j >= 0 && j < a->rows[i].length) {
            ArrayIndexFailure.failed = 0;
            Assign(a->rows[i].values[j]);  // safe also when this value holds the array
            return true;
        }
        RecordIndexFailure(a, i, j);
        SetReal(0.0);
        return false;
    }
    if (index != NoArrayIndex) Error_Runtime("trying to index a variable which is not an array");
    Assign(slot);
    return true;
}

void ScriptValue::SetVariable(const ScriptValue& source, int32_t index) {
    if (index == NoArrayIndex) {
        if (source.Kind() == kKindArray && source.arr && !source.arr->owner) source.arr->owner = &source;
        Assign(source);  // safe when the source lives inside this value's array
        return;
    }
    // The source may live inside what this value releases or copies below.
    ScriptValue snap = source;
    TakeReference(snap);
    const uint32_t epoch = StorageEpoch();
    if (Kind() != kKindArray || !arr) {
        Free();
        flags = 0;
        kind = kKindArray;
        arr = ScriptArray_Create(this);
    } else if (arr->owner != this && arr->refCount != 1) {
        arr = ScriptArray_CopyForWrite(arr, this);
    }
    if (snap.Kind() == kKindArray && snap.arr && !snap.arr->owner && StorageEpoch() == epoch) {
        snap.arr->owner = &source;
    }
    int32_t i, j;
    ArrayIndex_Split(index, i, j);
    StoreElement(arr, i, j, snap, &source, epoch);
}

// ---------------------------------------------------------------------------

const char* ScriptValue_KindName(const ScriptValue& value) {
    switch (value.Kind()) {
        case kKindReal: return "number";
        case kKindString: return "string";
        case kKindArray: return "array";
        case kKindPtr: return "ptr";
        case kKindVec3: return "vec3";
        case kKindUndefined: return "undefined";
        case kKindObject: return (value.obj && JS_IsFunctionObject(value.obj)) ? "method" : "object";
        case kKindInt32: return "int32";
        case kKindVec4: return "vec4";
        case kKindVec44: return "vec44";
        case kKindInt64: return "int64";
        case kKindAccessor: return "accessor";
        case kKindNull: return "null";
        case kKindBool: return "bool";
        case kKindIterator: return "iterator";
        default: return "unknown";
    }
}
