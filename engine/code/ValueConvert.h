// Value conversions: a script value as a double, an int32, an int64, a bool or
// a pointer; number texts parsed from strings; a value rendered as text (with
// the cycle guard for arrays and objects that contain themselves); and the
// value stream that saved games write values to and read them back from.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "engine/code/ScriptValue.h"

// ---------------------------------------------------------------------------
// Conversions. Each raises its error through Error_Runtime and gives 0 (false)
// when the value cannot be converted. The inline part is the common case.

double ScriptValue_ToRealSlow(const ScriptValue& value);
int32_t ScriptValue_ToInt32Slow(const ScriptValue& value);
int64_t ScriptValue_ToInt64Slow(const ScriptValue& value);

inline double ScriptValue_ToReal(const ScriptValue& value) {
    return value.kind == kKindReal ? value.real : ScriptValue_ToRealSlow(value);
}
inline int32_t ScriptValue_ToInt32(const ScriptValue& value) {
    return value.kind == kKindInt32 ? value.i32 : ScriptValue_ToInt32Slow(value);
}
inline int64_t ScriptValue_ToInt64(const ScriptValue& value) {
    return value.kind == kKindInt64 ? value.i64 : ScriptValue_ToInt64Slow(value);
}
bool ScriptValue_ToBool(const ScriptValue& value);
// The number a number kind holds (real, bool, int32, int64); 0 for every other
// kind, strings included (no conversion).
inline double ScriptValue_NumberOrZero(const ScriptValue& value) {
    switch (value.Kind()) {
        case kKindReal:
        case kKindBool:
            return value.real;
        case kKindInt32:
            return static_cast<double>(value.i32);
        case kKindInt64:
            return static_cast<double>(value.i64);
        default:
            return 0.0;
    }
}
// Pointer-sized: the whole address of ptr and object values.
intptr_t ScriptValue_ToPtr(const ScriptValue& value);

// ---------------------------------------------------------------------------
// Number texts. Leading white space is skipped and trailing text ignored;
// success means at least one character was read. A null text fails. Reals
// read the longest plain decimal prefix (sign, digits, point, exponent).

bool String_ParseReal(const char* text, double& out);
bool String_ParseInt32(const char* text, int32_t& out);  // base 10, saturating at the 32-bit range
bool String_ParseInt64(const char* text, int64_t& out);  // base 10
// A number (true when above 0.5), else "true" or "false" in any letter case.
bool String_ParseBool(const char* text, bool& out);

// The same, setting failed on failure and, when raise is set, raising the
// conversion error that names the text.
double String_ToRealChecked(const char* text, bool raise, bool& failed);
int64_t String_ToInt64Checked(const char* text, bool raise, bool& failed);
bool String_ToBoolChecked(const char* text, bool raise, bool& failed);

inline bool Real_IsInfinite(double d) { return std::isinf(d); }
inline bool Real_IsNaN(double d) { return std::isnan(d); }

// ---------------------------------------------------------------------------
// Value to text.

// Appends text at cursor into the growable, NUL-terminated memory-manager
// block [start, start + capacity). The block grows to twice its capacity (or
// to what is needed when that is more); the cursor keeps its offset. A null
// start begins a new block.
void TextBuffer_Append(char*& cursor, char*& start, size_t& capacity, const char* text);
void TextBuffer_Append(char*& cursor, char*& start, size_t& capacity, const char* text, size_t length);

// Appends the value's text: numbers as integers when whole, else with two
// decimals ("NaN" for NaN); strings as they are; arrays as nested "{ ... }"
// rows; objects through their "toString". A container already being rendered
// further out on the same chain is not descended into again, so an array
// that contains itself terminates.
void ScriptValue_ToText(char*& cursor, char*& start, size_t& capacity, const ScriptValue& value);

// The object runtime's part of rendering an object: look up its "toString"
// property and, when that is callable, call it with the object as self and no
// arguments, writing its result; false when there is nothing to call. Until
// the object runtime installs its routine, objects render as nothing.
using ValueTextToStringHook = bool (*)(ZNObjectBase* object, ScriptValue& result);
// Installs the routine (null restores the default); returns the previous one.
ValueTextToStringHook ValueText_SetToStringHook(ValueTextToStringHook hook);

// ---------------------------------------------------------------------------
// Value stream: the typed, little-endian byte stream that values are saved to
// (the engine's binary buffers provide it). The buffer types named are the
// ones each field is written as.

class ValueStream {
public:
    virtual ~ValueStream() = default;

    virtual void WriteS32(int32_t v) = 0;            // buffer_s32
    virtual void WriteF64(double v) = 0;             // buffer_f64
    virtual void WriteU64(uint64_t v) = 0;           // buffer_u64
    virtual void WriteString(const char* text) = 0;  // buffer_string; the stream decides how a null text goes

    // Each read is false when the stream holds no such value at its position.
    virtual bool ReadS32(int32_t& v) = 0;
    virtual bool ReadF64(double& v) = 0;
    virtual bool ReadU64(uint64_t& v) = 0;
    // A new memory-manager copy of the next text (the caller frees it).
    virtual bool ReadString(char*& text) = 0;
    // Bytes left to read; bounds the counts a corrupt stream may claim.
    virtual int64_t Remaining() const = 0;

protected:
    ValueStream() = default;
    ValueStream(const ValueStream&) = default;
    ValueStream& operator=(const ValueStream&) = default;
};

// Writes the value: its kind, then its payload (arrays row by row, each row
// its length and its values in this same form). An array that contains itself
// is written as an empty array where it recurs.
void ScriptValue_Serialise(const ScriptValue& value, ValueStream& out);
// Reads a value written by ScriptValue_Serialise into value (releasing what it
// held). False when the stream ends early or claims more than it holds; the
// value then keeps what was read so far (missing elements read as real 0).
bool ScriptValue_Deserialise(ScriptValue& value, ValueStream& in);
