// Routines of ArrayBuiltins.h.
#include "engine/function/ArrayBuiltins.h"

#include <algorithm>
#include <cstdint>

#include "engine/code/BuiltinArgs.h"
#include "engine/code/RuntimeError.h"
#include "engine/code/ValueCompare.h"
#include "engine/platform/MemoryManager.h"

namespace {

// The record an argument refers to when it counts as an array; null otherwise.
ScriptArray* RecordOf(const ScriptValue& v) { return v.Kind() == kKindArray ? v.arr : nullptr; }

bool IsArrayKind(const ScriptValue& v) { return v.Kind() == kKindArray; }

// Where an element lives: row and element index, after the packing that the
// runtime's element routines apply (an element index of 32000 or more lands
// in a later row).
struct Place {
    int32_t i;
    int32_t j;
    int32_t packed;
    bool valid;  // false for a negative index (out of range for reads and writes)
};

Place PlaceOf(int32_t i, int32_t j) {
    Place p{i, j, 0, false};
    // Refused before packing: packed, a negative element index would address
    // the end of the previous row.
    if (i < 0 || j < 0) return p;
    p.packed = ArrayIndex_Pack(i, j);
    ArrayIndex_Split(p.packed, p.i, p.j);
    p.valid = p.i >= 0 && p.j >= 0;
    return p;
}

// Row and element index from arguments n and n + 1, read in order.
Place PlaceOfArgs(const ScriptValue* args, int n) {
    const int32_t i = Arg_GetInt32(args, n);
    return PlaceOf(i, Arg_GetInt32(args, n + 1));
}

Place PlaceOfPacked(int32_t packed) {
    Place p{0, 0, packed, false};
    ArrayIndex_Split(packed, p.i, p.j);
    p.valid = p.i >= 0 && p.j >= 0;
    return p;
}

// The element at the place, or null when the record has no such element.
ScriptValue* ElementAt(ScriptArray* a, const Place& p) {
    if (!a || !p.valid || p.i >= a->rowCount) return nullptr;
    ScriptArrayRow& row = a->rows[p.i];
    return p.j < row.length ? &row.values[p.j] : nullptr;
}

// Raises an out-of-range error with the place's two indices and the record's two bounds
// (rows, then the length of row i or -1 when there is no such row).
void RaiseOutOfRange(const char* format, const ScriptArray* a, const Place& p) {
    const int32_t rows = a ? a->rowCount : 0;
    const int32_t length = (a && p.i >= 0 && p.i < a->rowCount) ? a->rows[p.i].length : -1;
    Error_Runtime(format, p.i, p.j, rows, length);
}

// Reads element p into result; false (result untouched) when out of range.
bool ReadElement(ScriptValue& result, ScriptArray* a, const Place& p, const char* rangeFormat) {
    ScriptValue* e = ElementAt(a, p);
    if (!e) {
        RaiseOutOfRange(rangeFormat, a, p);
        return false;
    }
    result.Assign(*e);
    return true;
}

// Stores a copy of v at p in the record arrayValue refers to (shared by every
// holder: the owner is not consulted); false after raising the range error.
bool WriteElement(ScriptValue& arrayValue, const ScriptValue& v, const Place& p, const char* rangeFormat) {
    if (p.valid) {
        ScriptArray_SetElement(arrayValue, v, p.packed);
        if (!ArrayIndexFailure.failed) return true;
    }
    RaiseOutOfRange(rangeFormat, RecordOf(arrayValue), p);
    return false;
}

// The checks of the set and 2D get routines: the argument count and a record
// behind an array value, else argument 0's kind. True when they pass.
bool CheckCountAndArray(int argc, int wanted, const ScriptValue& a, const char* countText, const char* kindText) {
    if (argc == wanted && RecordOf(a)) return true;
    Error_Runtime("%s", IsArrayKind(a) ? countText : kindText);
    return false;
}

struct SetNames {
    const char* count;
    const char* kind;
    const char* range;
};

constexpr SetNames kSet1 = {"array_set :: takes 3 arguments", "array_set :: argument 0 is not an array",
                            "array_set :: variable Index [%d,%d] out of range [%d,%d]"};
constexpr SetNames kSet2 = {"array_set_2d :: takes 4 arguments", "array_set_2d :: argument 0 is not an array",
                            "array_set_2d :: variable Index [%d,%d] out of range [%d,%d]"};

// array_set and its forms: with `pre` the result becomes the stored value.
void Set1D(ScriptValue& result, int argc, ScriptValue* args, const char* rangeFormat, bool pre) {
    if (!CheckCountAndArray(argc, 3, args[0], kSet1.count, kSet1.kind)) return;
    const Place p = PlaceOf(0, Arg_GetInt32(args, 1));
    if (!WriteElement(args[0], args[2], p, rangeFormat)) return;
    if (pre) result.Assign(args[2]);
}

void Set2D(ScriptValue& result, int argc, ScriptValue* args, const char* rangeFormat, bool pre, bool post) {
    if (!CheckCountAndArray(argc, 4, args[0], kSet2.count, kSet2.kind)) return;
    const Place p = PlaceOfArgs(args, 1);
    if (post) {
        // The old element, or the number 0 when there was none yet.
        if (ScriptValue* old = ElementAt(args[0].arr, p)) result.Assign(*old);
        else result.SetReal(0.0);
    }
    if (!WriteElement(args[0], args[3], p, rangeFormat)) return;
    if (pre) result.Assign(args[3]);
}

// The last packed index of a record that holds an element; -1 when none.
int64_t LastPackedIndex(const ScriptArray* a) {
    if (!a) return -1;
    for (int32_t r = a->rowCount - 1; r >= 0; --r) {
        if (a->rows[r].length > 0) return static_cast<int64_t>(r) * kArrayIndexStride + a->rows[r].length - 1;
    }
    return -1;
}

}  // namespace

void Array_GetDirect(ScriptValue& result, const ScriptValue& array, int32_t packedIndex) {
    ScriptArray* a = RecordOf(array);
    if (!a) {
        result.SetUndefined();
        return;
    }
    ReadElement(result, a, PlaceOfPacked(packedIndex), "array_get :: Index [%d,%d] out of range [%d,%d]");
}

void Array_SetDirect(ScriptValue& array, int32_t packedIndex, const ScriptValue& value) {
    if (!RecordOf(array)) {
        Error_Runtime("%s", IsArrayKind(array) ? kSet1.count : kSet1.kind);
        return;
    }
    WriteElement(array, value, PlaceOfPacked(packedIndex), kSet1.range);
}

namespace arraybuiltins {

BUILTIN_ARRAY(F_ArrayLength1D) {
    (void)self, (void)other, (void)argc;
    const ScriptArray* a = RecordOf(args[0]);
    result.SetReal((a && a->rowCount > 0) ? a->rows[0].length : 0);
}

BUILTIN_ARRAY(F_ArrayLength2D) {
    (void)self, (void)other, (void)argc;
    const int32_t i = Arg_GetInt32(args, 1);
    const ScriptArray* a = RecordOf(args[0]);
    result.SetReal((a && i >= 0 && i < a->rowCount) ? a->rows[i].length : 0);
}

BUILTIN_ARRAY(F_ArrayHeight2D) {
    (void)self, (void)other;
    const ScriptArray* a = argc == 1 ? RecordOf(args[0]) : nullptr;
    result.SetReal(a ? a->rowCount : 0);
}

BUILTIN_ARRAY(F_ArrayGet) {
    (void)self, (void)other, (void)argc;
    if (!RecordOf(args[0])) {
        Error_Runtime("%s", IsArrayKind(args[0]) ? "array_get :: takes 2 arguments"
                                                  : "array_get :: argument 0 is not an array");
        return;
    }
    ReadElement(result, args[0].arr, PlaceOf(0, Arg_GetInt32(args, 1)),
                "array_get :: Index [%d,%d] out of range [%d,%d]");
}

BUILTIN_ARRAY(F_ArrayGet2D) {
    (void)self, (void)other;
    if (!CheckCountAndArray(argc, 3, args[0], "array_get_2D :: takes 3 arguments",
                            "array_get_2D :: argument 0 is not an array")) {
        return;
    }
    ReadElement(result, args[0].arr, PlaceOfArgs(args, 1),
                "array_get_2d :: variable Index [%d,%d] out of range [%d,%d]");
}

BUILTIN_ARRAY(F_ArraySet) {
    (void)self, (void)other;
    Set1D(result, argc, args, kSet1.range, false);
}

BUILTIN_ARRAY(F_ArraySetPre) {
    (void)self, (void)other;
    Set1D(result, argc, args, "array_set_pre :: variable Index [%d,%d] out of range [%d,%d]", true);
}

BUILTIN_ARRAY(F_ArraySetPost) {
    (void)self, (void)other, (void)argc;
    // No checks of its own: the read of the old element raises the runtime's
    // error for a value that is no array, and an element the array does not
    // hold yet (beyond its row or its rows) is out of range as for any read.
    // Nothing is written after either.
    static constexpr const char* kRange = "array_set_post :: variable Index [%d,%d] out of range [%d,%d]";
    const Place p = PlaceOf(0, Arg_GetInt32(args, 1));
    if (!IsArrayKind(args[0])) {
        Error_Runtime("trying to index a variable which is not an array");
        return;
    }
    if (!p.valid || !result.GetVariable(args[0], p.packed)) {
        RaiseOutOfRange(kRange, RecordOf(args[0]), p);
        return;
    }
    WriteElement(args[0], args[2], p, kRange);
}

BUILTIN_ARRAY(F_ArraySet2D) {
    (void)self, (void)other;
    Set2D(result, argc, args, kSet2.range, false, false);
}

BUILTIN_ARRAY(F_ArraySet2DPre) {
    (void)self, (void)other;
    Set2D(result, argc, args, "array_set_2d_pre :: variable Index [%d,%d] out of range [%d,%d]", true, false);
}

BUILTIN_ARRAY(F_ArraySet2DPost) {
    (void)self, (void)other;
    Set2D(result, argc, args, "array_set_2d_post :: variable Index [%d,%d] out of range [%d,%d]", false, true);
}

BUILTIN_ARRAY(F_ArrayEquals) {
    (void)self, (void)other;
    if (argc != 2) {
        Error_Runtime("array_equals :: takes 2 arguments");
        return;
    }
    if (!IsArrayKind(args[0])) {
        Error_Runtime("array_equals :: argument 0 is not an array");
        return;
    }
    if (!IsArrayKind(args[1])) {
        Error_Runtime("array_equals :: argument 1 is not an array");
        return;
    }
    // An array value without a record has no rows.
    const ScriptArray* a = args[0].arr;
    const ScriptArray* b = args[1].arr;
    const int32_t rowsA = a ? a->rowCount : 0;
    const int32_t rowsB = b ? b->rowCount : 0;
    bool equal = rowsA == rowsB;
    const double epsilon = ValueCompare_GetEpsilon();
    for (int32_t r = 0; equal && r < rowsA; ++r) {
        const ScriptArrayRow& x = a->rows[r];
        const ScriptArrayRow& y = b->rows[r];
        equal = x.length == y.length;
        for (int32_t k = 0; equal && k < x.length; ++k) {
            equal = Value_Compare(x.values[k], y.values[k], epsilon, false) == 0;
        }
    }
    result.SetBool(equal);
}

BUILTIN_ARRAY(F_ArrayCreate) {
    (void)self, (void)other;
    // Registered with any count: nothing past argc is read.
    const int32_t n = Arg_GivenInt32(argc, args, 0);
    result.Free();
    result.flags = 0;
    result.kind = kKindArray;
    result.arr = ScriptArray_Create(&result);
    if (!result.arr || n <= 0) return;
    // One growth to the final length; every new element reads as the number 0.
    if (!ScriptArray_GrowTo(result.arr, 0, n - 1)) return;
    if (argc < 2) return;
    ScriptValue* row = result.arr->rows[0].values;
    for (int32_t k = n - 1; k >= 0; --k) row[k].Assign(args[1]);
}

BUILTIN_ARRAY(F_ArrayCopy) {
    (void)self, (void)other;
    if (argc != 5) {
        Error_Runtime("array_copy :: takes 5 arguments");
        return;
    }
    if (!RecordOf(args[0])) {
        Error_Runtime("array_copy :: argument 0 is not an array");
        return;
    }
    if (!RecordOf(args[2])) {
        Error_Runtime("array_copy :: argument 2 is not an array");
        return;
    }
    const int64_t destIndex = Arg_GetInt32(args, 1);
    const int64_t srcIndex = Arg_GetInt32(args, 3);
    const int64_t length = Arg_GetInt32(args, 4);
    ScriptValue& dest = args[0];
    const ScriptValue& src = args[2];

    // Only offsets whose source index can name an element: none below index 0
    // nor past the source's last element (a huge length costs nothing).
    const int64_t first = std::max<int64_t>(0, -srcIndex);
    const int64_t last = std::min({length - 1, LastPackedIndex(src.arr) - srcIndex, INT32_MAX - srcIndex});
    if (last < first) return;
    const auto destPacked = [destIndex](int64_t k, int32_t& out) {
        const int64_t d = destIndex + k;
        if (d < INT32_MIN || d > INT32_MAX) return false;
        out = static_cast<int32_t>(d);
        return true;
    };

    if (dest.arr != src.arr) {
        // From the last element down: the destination grows once.
        for (int64_t k = last; k >= first; --k) {
            const ScriptValue* e = src.ArrayElementArg(static_cast<int32_t>(srcIndex + k));
            int32_t d = 0;
            if (e && destPacked(k, d)) ScriptArray_SetElement(dest, *e, d);
        }
        return;
    }

    // Within one record the writes may grow the row the source elements live
    // in (moving them), so the source range is copied aside first.
    const size_t count = static_cast<size_t>(last - first + 1);
    auto* block = static_cast<unsigned char*>(MM_ALLOC(count * (sizeof(ScriptValue) + 1), false));
    if (!block) return;
    auto* saved = reinterpret_cast<ScriptValue*>(block);
    unsigned char* present = block + count * sizeof(ScriptValue);
    for (size_t s = 0; s < count; ++s) {
        const ScriptValue* e = src.ArrayElementArg(static_cast<int32_t>(srcIndex + first + static_cast<int64_t>(s)));
        present[s] = e != nullptr;
        if (e) saved[s].CopyFrom(*e);
    }
    for (size_t s = count; s-- > 0;) {
        if (!present[s]) continue;
        int32_t d = 0;
        if (destPacked(first + static_cast<int64_t>(s), d)) ScriptArray_SetElement(dest, saved[s], d);
        saved[s].Free();
    }
    MM_FREE(block);
}

}  // namespace arraybuiltins
