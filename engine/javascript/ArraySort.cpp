// Sorting runs of values: a stable merge sort over 16-byte cells, the two
// comparisons (text order and a script comparison function), and the sort of
// an element store through a referenced copy.
#include <cstring>

#include "engine/code/GCHooks.h"
#include "engine/javascript/Arrays.h"
#include "engine/javascript/FunctionObjects.h"
#include "engine/javascript/Library.h"
#include "engine/javascript/NumberText.h"
#include "engine/javascript/Exceptions.h"
#include "engine/javascript/ObjectModel.h"
#include "engine/javascript/TypeConversions.h"
#include "engine/javascript/ValueMakers.h"
#include "engine/object/GarbageCollector.h"
#include "engine/object/ScriptObject.h"
#include "engine/platform/MemoryManager.h"

namespace {

inline bool IsAbort(int r) { return r == kSortAbortThrown || r == kSortAbortFailed; }

// Runs this short are sorted by insertion before merging.
constexpr int64_t kInsertionRun = 12;

// The merge sort, over any block type that moves by plain copy. `before(a, b)`
// answers the comparison's code for a against b: negative puts a first, the
// abort codes stop the sort. The items always keep every block exactly once.
template <typename T, typename Before>
int InsertionSort(T* items, int64_t n, Before& before) {
    for (int64_t i = 1; i < n; ++i) {
        T moving = items[i];
        int64_t j = i;
        while (j > 0) {
            const int r = before(moving, items[j - 1]);
            if (IsAbort(r)) {
                items[j] = moving;
                return r;
            }
            if (r >= 0) break;
            items[j] = items[j - 1];
            --j;
        }
        items[j] = moving;
    }
    return 0;
}

template <typename T, typename Before>
int MergeSort(T* items, int64_t n, Before& before) {
    if (n < 2) return 0;
    for (int64_t lo = 0; lo < n; lo += kInsertionRun) {
        const int64_t len = n - lo < kInsertionRun ? n - lo : kInsertionRun;
        const int r = InsertionSort(items + lo, len, before);
        if (IsAbort(r)) return r;
    }
    if (n <= kInsertionRun) return 0;
    T* buffer = static_cast<T*>(MM_ALLOC(sizeof(T) * static_cast<size_t>(n), false));
    if (!buffer) {
        // No room for the merge buffer: one long insertion sort is slow but still right.
        return InsertionSort(items, n, before);
    }
    T* from = items;
    T* to = buffer;
    int code = 0;
    for (int64_t width = kInsertionRun; width < n; width *= 2) {
        int64_t lo = 0;
        for (; lo < n; lo += 2 * width) {
            const int64_t mid = lo + width < n ? lo + width : n;
            const int64_t hi = lo + 2 * width < n ? lo + 2 * width : n;
            int64_t a = lo;
            int64_t b = mid;
            int64_t k = lo;
            // Already in order: the halves join as they are.
            if (mid < hi && mid > lo) {
                const int r = before(from[mid], from[mid - 1]);
                if (IsAbort(r)) {
                    code = r;
                } else if (r >= 0) {
                    a = b = hi;
                    std::memcpy(static_cast<void*>(to + lo), from + lo, sizeof(T) * static_cast<size_t>(hi - lo));
                    k = hi;
                }
            }
            while (code == 0 && a < mid && b < hi) {
                const int r = before(from[b], from[a]);
                if (IsAbort(r)) {
                    code = r;
                    break;
                }
                to[k++] = r < 0 ? from[b++] : from[a++];
            }
            // On an abort the rest goes across unmerged, so no block is lost.
            while (a < mid) to[k++] = from[a++];
            while (b < hi) to[k++] = from[b++];
            if (code != 0) {
                lo += 2 * width;
                break;
            }
        }
        if (lo < n)
            std::memcpy(static_cast<void*>(to + lo), from + lo, sizeof(T) * static_cast<size_t>(n - lo));
        T* swap = from;
        from = to;
        to = swap;
        if (code != 0) break;
    }
    if (from != items) std::memcpy(static_cast<void*>(items), from, sizeof(T) * static_cast<size_t>(n));
    MM_FREE(buffer);
    return code;
}

struct CellOrder {
    const ScriptValue* context;
    JS_SortCompare compare;
    int operator()(const ScriptValue& a, const ScriptValue& b) const { return compare(context, a, b); }
};

// A value's text for the default order and where the value sits in the copy.
// The first eight bytes, big-endian with zeros past the end, order like the
// text itself, so most comparisons never reach the bytes behind them.
struct TextKey {
    uint64_t prefix;
    const char* text;
    uint32_t position;
};

uint64_t TextPrefix(const char* text) {
    uint64_t prefix = 0;
    for (int i = 0; i < 8 && text[i]; ++i) prefix |= static_cast<uint64_t>(static_cast<unsigned char>(text[i])) << (56 - 8 * i);
    return prefix;
}

int CompareTexts(const char* a, const char* b) {
    const int c = std::strcmp(a ? a : "", b ? b : "");
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

struct TextOrder {
    int operator()(const TextKey& a, const TextKey& b) const {
        if (a.prefix != b.prefix) return a.prefix < b.prefix ? -1 : 1;
        return CompareTexts(a.text, b.text);
    }
};

// The text of a value for the default order (destination raw): 0, or an abort code.
int TextOf(const ScriptValue& value, ScriptValue& text) {
    text.InitUnset();
    const int status = JS_ToString(text, value);
    if (status == ConversionStatus_Thrown) return kSortAbortThrown;
    if (status != ConversionStatus_Done) return kSortAbortFailed;
    return 0;
}

inline void MakeObjectValue(ScriptValue& v, ZNObjectBase* object) {
    v.obj = object;
    v.flags = 0;
    v.kind = kKindObject;
}

// Bytes of a number's text in the sort's text block: the longest shortest
// round-trip text is 24 characters and its NUL.
constexpr size_t kNumberTextSize = 32;

// The text the default order compares for a value, as JS_ToString gives it.
// Numbers are written into their own piece of the block and strings lend
// their text (the copy holds them); anything else converts into `owned`.
// 0, or an abort code.
int SortText(const ScriptValue& value, char* piece, ScriptValue& owned, const char** text) {
    switch (value.Kind()) {
        case kKindReal:
        case kKindInt32:
        case kKindInt64: {
            const double d = value.Kind() == kKindReal    ? value.real
                             : value.Kind() == kKindInt32 ? static_cast<double>(value.i32)
                                                          : static_cast<double>(value.i64);
            if (d != d) {
                *text = "NaN";
            } else if (d == 0.0) {
                *text = "0";  // both zeros
            } else if (d > 1.7976931348623157e308 || d < -1.7976931348623157e308) {
                *text = d > 0 ? "Infinity" : "-Infinity";
            } else {
                if (!JS_NumberToText(piece, d, kNumberTextSize)) return kSortAbortFailed;
                *text = piece;
            }
            return 0;
        }
        case kKindString:
            *text = value.GetStringText() ? value.GetStringText() : "";
            return 0;
        default: {
            const int code = TextOf(value, owned);
            *text = owned.GetStringText() ? owned.GetStringText() : "";
            return code;
        }
    }
}

// Sorts the copy's first n cells in the default (text) order: each value
// turns into text once, and the texts are ordered instead.
int SortByText(ScriptValue* cells, int64_t n) {
    const size_t count = static_cast<size_t>(n);
    auto* keys = static_cast<TextKey*>(MM_ALLOC(sizeof(TextKey) * count, false));
    // Number texts, later reused to reorder the cells (it is twice their size).
    static_assert(kNumberTextSize >= sizeof(ScriptValue), "the text block also holds the reordered cells");
    auto* block = static_cast<char*>(MM_ALLOC(kNumberTextSize * count, false));
    ScriptValue* owned = nullptr;  // texts converted from other kinds, made when first needed
    int code = (keys && block) ? 0 : kSortAbortFailed;
    for (int64_t i = 0; code == 0 && i < n; ++i) {
        const uint32_t kind = cells[i].Kind();
        const bool converts = kind != kKindReal && kind != kKindInt32 && kind != kKindInt64 && kind != kKindString;
        if (converts && !owned) {
            owned = static_cast<ScriptValue*>(MM_ALLOC(sizeof(ScriptValue) * count, false));
            if (!owned) {
                code = kSortAbortFailed;
                break;
            }
            for (size_t k = 0; k < count; ++k) owned[k].InitUnset();
        }
        ScriptValue unused;
        unused.InitUnset();
        code = SortText(cells[i], block + kNumberTextSize * static_cast<size_t>(i), converts ? owned[i] : unused,
                        &keys[i].text);
        keys[i].prefix = TextPrefix(keys[i].text);
        keys[i].position = static_cast<uint32_t>(i);
    }
    if (code == 0) {
        TextOrder order;
        code = MergeSort(keys, n, order);
    }
    if (code == 0) {
        auto* moved = reinterpret_cast<ScriptValue*>(block);  // the texts are no longer read
        for (int64_t i = 0; i < n; ++i) std::memcpy(static_cast<void*>(moved + i), cells + keys[i].position, sizeof(ScriptValue));
        std::memcpy(static_cast<void*>(cells), moved, sizeof(ScriptValue) * count);
    }
    if (owned) {
        for (size_t k = 0; k < count; ++k) owned[k].Free();
        MM_FREE(owned);
    }
    MM_FREE(keys);
    MM_FREE(block);
    return code;
}

}  // namespace

int JS_QuickSort(ScriptValue* cells, int64_t first, int64_t last, const ScriptValue* context, JS_SortCompare compare) {
    if (!cells || !compare || first >= last) return 0;
    CellOrder order{context, compare};
    return MergeSort(cells + first, last - first + 1, order);
}

namespace {

// Holes sort after everything and undefined after every value, neither ever
// reaching a comparison function: 1 or -1 when one of them decides, else 0.
int HoleOrUndefinedOrder(const ScriptValue& a, const ScriptValue& b) {
    if (a.Kind() == kKindUnset) return 1;
    if (b.Kind() == kKindUnset) return -1;
    if (a.Kind() == kKindUndefined) return 1;
    if (b.Kind() == kKindUndefined) return -1;
    return 0;
}

}  // namespace

int JS_SortCompareDefault(const ScriptValue*, const ScriptValue& a, const ScriptValue& b) {
    if (const int r = HoleOrUndefinedOrder(a, b)) return r;
    if (a.Kind() == kKindString && b.Kind() == kKindString) return CompareTexts(a.GetStringText(), b.GetStringText());
    ScriptValue ta;
    int code = TextOf(a, ta);
    if (code != 0) return code;
    ScriptValue tb;
    code = TextOf(b, tb);
    if (code != 0) {
        ta.Free();
        return code;
    }
    const int r = CompareTexts(ta.GetStringText(), tb.GetStringText());
    ta.Free();
    tb.Free();
    return r;
}

namespace {

// A comparison result as -1, 0 or 1 (out is released); -4 when reading it threw.
int ResultSign(ScriptValue& out) {
    double d = 0.0;
    switch (out.Kind()) {
        case kKindReal:
        case kKindBool: d = out.real; break;
        case kKindInt32:
        case kKindInt64: d = static_cast<double>(out.i64); break;
        default: {
            ScriptValue number;
            number.InitUnset();
            const int converted = JS_ToNumber(number, out);
            if (converted == ConversionStatus_Thrown) {
                out.Free();
                return kSortAbortThrown;
            }
            if (converted == ConversionStatus_Done && number.Kind() == kKindReal) d = number.real;
            number.Free();
            break;
        }
    }
    out.Free();
    if (d <= -1.0) return -1;
    if (d >= 1.0) return 1;
    return 0;  // between -1 and 1, and NaN, count as equal
}

// A plain built-in comparison (no script, not bound, declaring at most the
// two arguments it gets) behaves the same called straight: nothing to pad,
// no bound values, no frame. The store sort picks this once per sort.
bool IsPlainNativeComparison(const ScriptValue* context) {
    if (!context || !JS_IsObjectOfKind(*context, kObjectKindFunction)) return false;
    const auto* f = static_cast<const CScriptRef*>(context->obj);
    if (!f->routine || f->script || f->code || f->boundSelf.Kind() == kKindObject) return false;
    auto* object = const_cast<CScriptRef*>(f);
    if (object->slotMap) {
        if (const ScriptValue* bound = object->FindSlotByName("[[BoundArgs]]"))
            if (bound->Kind() != kKindUnset) return false;
        if (const ScriptValue* length = object->FindSlotByName("length"))
            if (length->Kind() == kKindReal && length->real > 2.0) return false;
    }
    return true;
}

int CompareByNativeRoutine(const ScriptValue* context, const ScriptValue& a, const ScriptValue& b) {
    if (const int r = HoleOrUndefinedOrder(a, b)) return r;
    // Views of the copy's cells, as a call hands arguments to a built-in.
    ScriptValue args[2] = {a, b};
    ScriptValue out;
    out.InitUnset();
    out.SetUndefined();
    auto* function = static_cast<CScriptRef*>(context->obj);
    // The self and other the call with no this gives it: none for a library
    // routine, the running code's (or the global instance) for an engine built-in.
    CInstance* self = nullptr;
    CInstance* other = nullptr;
    if (function->flags & kObjectFlagEngineBuiltin) JS_EngineBuiltinSelfOther(&self, &other);
    function->routine(out, self, other, 2, args);
    if (JS_Unwinding) {
        out.Free();
        return kSortAbortThrown;
    }
    return ResultSign(out);
}

}  // namespace

int JS_SortCompareUser(const ScriptValue* context, const ScriptValue& a, const ScriptValue& b) {
    if (!context || context->Kind() != kKindObject || !context->obj ||
        context->obj->objectKind != kObjectKindFunction)
        return kSortAbortFailed;
    if (const int r = HoleOrUndefinedOrder(a, b)) return r;
    ScriptValue args[2];
    args[0].InitUnset();
    args[0].CopyFrom(a);
    args[1].InitUnset();
    args[1].CopyFrom(b);
    ScriptValue out;
    out.InitUnset();
    out.SetUndefined();
    const int status = JS_CallFunction(nullptr, out, static_cast<CScriptRef*>(context->obj), 2, args);
    args[0].Free();
    args[1].Free();
    if (status == ConversionStatus_Thrown) {
        out.Free();
        return kSortAbortThrown;
    }
    return ResultSign(out);
}

int JS_SortElements(ZNObjectBase* object, const ScriptValue* context, JS_SortCompare compare) {
    ZNObjectBase* store = JS_ElementStoreOf(object);
    if (!store || !compare) return 0;
    const int64_t n = ElementStore_Length(store);
    if (n < 2) return 0;

    // The referenced copy: an object of its own, hung on the store so that the
    // collector keeps its values alive whatever the comparison does. A sort
    // running inside a comparison chains its copy in front of the outer one.
    ZNObjectBase* copy = ZNObjectBase_Alloc(static_cast<int32_t>(n), kKindUnset, true);
    if (!copy || !copy->slots) return kSortAbortFailed;
    copy->className = "[[SortCopy]]";
    ScriptValue outer = store->reservedSlots[0];
    MakeObjectValue(store->reservedSlots[0], copy);
    GC_WriteBarrier(store, copy);
    copy->reservedSlots[0] = outer;  // moved, not copied: objects hold no count
    if (outer.Kind() == kKindObject && outer.obj) GC_WriteBarrier(copy, outer.obj);
    // The comparison function lives as long as the copy, whoever else lets go of it.
    if (context && context->Kind() == kKindObject && context->obj) {
        MakeObjectValue(copy->reservedSlots[1], context->obj);
        GC_WriteBarrier(copy, context->obj);
    }

    // The values the elements read (an accessor's through its getter).
    int64_t defined = 0;
    int64_t undefinedCount = 0;
    int code = 0;
    GC_PushOwner(copy);
    for (int64_t i = 0; i < n; ++i) {
        const ScriptValue* entry = ElementStore_Entry(store, i);
        ScriptValue value;
        value.InitUnset();
        if (entry && JS_IsObjectOfKind(*entry, kObjectKindAccessor)) {
            if (ElementStore_Read(object, i, value) == ConversionStatus_Thrown) {
                value.Free();
                code = kSortAbortThrown;
                break;
            }
            entry = &value;
        }
        if (entry && entry->Kind() == kKindUndefined)
            ++undefinedCount;
        else if (entry && entry->Kind() != kKindUnset)
            copy->slots[defined++].CopyFrom(*entry);
        value.Free();
    }
    GC_PopOwner();

    // Each index takes its new value as an element write: refused (nothing
    // changed) where one would be, before any comparison runs.
    // Index i takes the i-th defined value, then undefined, then a hole (null).
    const ScriptValue undefined = JS_UndefinedValue();
    const auto taken = [&](int64_t i) -> const ScriptValue* {
        return i < defined ? &copy->slots[i] : (i < defined + undefinedCount ? &undefined : nullptr);
    };
    for (int64_t i = 0; code == 0 && i < n && i < ElementStore_Length(store); ++i)
        if (!JS_ElementTakes(object, ElementStore_Entry(store, i), taken(i))) code = kSortRefused;

    if (code == 0 && defined > 1) {
        if (compare == JS_SortCompareDefault) {
            code = SortByText(copy->slots, defined);
        } else {
            if (compare == JS_SortCompareUser && IsPlainNativeComparison(context)) compare = CompareByNativeRoutine;
            CellOrder order{context, compare};
            code = MergeSort(copy->slots, defined, order);
        }
    }

    if (code == 0) {
        // Write back into the entries that still exist: the comparison (or a
        // setter) may have changed the store, which is read afresh.
        for (int64_t i = 0; i < n && i < ElementStore_Length(store); ++i) {
            const int written = ElementStore_Move(object, i, taken(i));
            if (written == 2) {
                code = kSortAbortThrown;
                break;
            }
            if (written == 0) {
                code = kSortRefused;
                break;
            }
        }
    }

    // Unhook the copy and drop its references now rather than at its collection.
    for (int64_t i = 0; i < defined; ++i) {
        copy->slots[i].Free();
        copy->slots[i].InitUnset();
    }
    store->reservedSlots[0] = copy->reservedSlots[0];
    copy->reservedSlots[0].InitUnset();
    copy->reservedSlots[1].InitUnset();
    return code;
}
