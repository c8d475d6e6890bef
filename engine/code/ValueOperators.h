// Arithmetic on script values: the in-place operators behind +=, -=, *=, /=
// and %= (which also carry the rules of +, -, *, / and %), the typed forms of
// addition, and the two-operand entry points that compiled code calls with a
// value or a raw number on either side.
#pragma once

#include <cstdint>

#include "engine/code/IntegerHelpers.h"
#include "engine/code/ScriptValue.h"

// ---------------------------------------------------------------------------
// In-place operators: left is modified, right only read (they may be the same
// value). Each fails through Error_Runtime with its own texts; when that
// returns, a type error leaves left as it was and a failed conversion counts 0.

void ScriptValue_AddAssignSlow(ScriptValue& left, const ScriptValue& right);
void ScriptValue_SubAssignSlow(ScriptValue& left, const ScriptValue& right);
void ScriptValue_MulAssignSlow(ScriptValue& left, const ScriptValue& right);
void ScriptValue_DivAssignSlow(ScriptValue& left, const ScriptValue& right);
void ScriptValue_ModAssignSlow(ScriptValue& left, const ScriptValue& right);

inline void ScriptValue_AddAssign(ScriptValue& left, const ScriptValue& right) {
    if (left.kind == kKindReal && right.kind == kKindReal) {
        left.real += right.real;
        return;
    }
    if (left.kind == kKindInt32 && right.kind == kKindInt32) {
        // Wraps at 32 bits; the payload stays sign-extended.
        left.i64 = Int32_Add(left.i32, right.i32);
        return;
    }
    ScriptValue_AddAssignSlow(left, right);
}
inline void ScriptValue_SubAssign(ScriptValue& left, const ScriptValue& right) {
    if (left.kind == kKindReal && right.kind == kKindReal) {
        left.real -= right.real;
        return;
    }
    ScriptValue_SubAssignSlow(left, right);
}
inline void ScriptValue_MulAssign(ScriptValue& left, const ScriptValue& right) {
    if (left.kind == kKindReal && right.kind == kKindReal) {
        left.real *= right.real;
        return;
    }
    ScriptValue_MulAssignSlow(left, right);
}
inline void ScriptValue_DivAssign(ScriptValue& left, const ScriptValue& right) {
    if (left.kind == kKindReal && right.kind == kKindReal) {
        left.real /= right.real;  // IEEE: a zero divisor gives an infinity or NaN
        return;
    }
    ScriptValue_DivAssignSlow(left, right);
}
inline void ScriptValue_ModAssign(ScriptValue& left, const ScriptValue& right) { ScriptValue_ModAssignSlow(left, right); }

// Addition of a raw right operand. Only a left value whose whole kind word is
// a number kind takes the number paths; anything else is a type error.
void ScriptValue_AddAssignInt(ScriptValue& left, int32_t n);
void ScriptValue_AddAssignInt64(ScriptValue& left, int64_t n);
void ScriptValue_AddAssignReal(ScriptValue& left, double x);

// Raises "invalid type for <op> lhs=... (type=...), rhs=... (type=...)" with
// both operands rendered as text.
void ScriptValue_ReportOperatorTypeError(const char* op, const ScriptValue& left, const ScriptValue& right);

// A new memory-manager text holding a followed by b; a copy of the one present
// when the other is null; null when both are.
char* String_Concat(const char* a, const char* b);
// A new memory-manager text of the unit bytes of text repeated to total bytes
// (a whole multiple of unit), NUL-terminated.
char* String_NewRepeated(const char* text, size_t unit, size_t total);
// Makes target a string holding text (null counts as empty) repeated count
// times; empty for count <= 0.
void ScriptValue_RepeatString(ScriptValue& target, const char* text, int32_t count);

// ---------------------------------------------------------------------------
// Two-operand entry points: the result is a new value (the caller owns it).
// V is a value; I, L, F and D are a raw int32, int64, float and double. A raw
// number enters as a real value, except where an int64 value or one of the
// typed additions is named.

inline ScriptValue ScriptValue_MakeReal(double d) {
    ScriptValue v;
    v.real = d;
    v.flags = 0;
    v.kind = kKindReal;
    return v;
}
inline ScriptValue ScriptValue_MakeInt64(int64_t n) {
    ScriptValue v;
    v.i64 = n;
    v.flags = 0;
    v.kind = kKindInt64;
    return v;
}
inline ScriptValue ScriptValue_CopyOf(const ScriptValue& v) {
    ScriptValue copy;
    copy.CopyFrom(v);
    return copy;
}

// Addition.
inline ScriptValue ScriptValue_Add_VV(const ScriptValue& l, const ScriptValue& r) {
    ScriptValue t = ScriptValue_CopyOf(l);
    ScriptValue_AddAssign(t, r);
    return t;
}
inline ScriptValue ScriptValue_Add_IV(int32_t l, const ScriptValue& r) {
    ScriptValue t = ScriptValue_MakeReal(l);
    ScriptValue_AddAssign(t, r);
    return t;
}
inline ScriptValue ScriptValue_Add_FV(float l, const ScriptValue& r) {
    ScriptValue t = ScriptValue_MakeReal(l);
    ScriptValue_AddAssign(t, r);
    return t;
}
inline ScriptValue ScriptValue_Add_DV(double l, const ScriptValue& r) {
    ScriptValue t = ScriptValue_MakeReal(l);
    ScriptValue_AddAssign(t, r);
    return t;
}
inline ScriptValue ScriptValue_Add_LV(int64_t l, const ScriptValue& r) {
    ScriptValue t = ScriptValue_MakeInt64(l);
    ScriptValue_AddAssign(t, r);
    return t;
}
inline ScriptValue ScriptValue_Add_VI(const ScriptValue& l, int32_t r) {
    ScriptValue t = ScriptValue_CopyOf(l);
    ScriptValue_AddAssignInt(t, r);
    return t;
}
inline ScriptValue ScriptValue_Add_VL(const ScriptValue& l, int64_t r) {
    ScriptValue t = ScriptValue_CopyOf(l);
    ScriptValue_AddAssignInt64(t, r);
    return t;
}
inline ScriptValue ScriptValue_Add_VF(const ScriptValue& l, float r) {
    ScriptValue t = ScriptValue_CopyOf(l);
    ScriptValue_AddAssignReal(t, static_cast<double>(r));
    return t;
}
inline ScriptValue ScriptValue_Add_VD(const ScriptValue& l, double r) {
    ScriptValue t = ScriptValue_CopyOf(l);
    ScriptValue_AddAssignReal(t, r);
    return t;
}

// Subtraction.
inline ScriptValue ScriptValue_Sub_VV(const ScriptValue& l, const ScriptValue& r) {
    ScriptValue t = ScriptValue_CopyOf(l);
    ScriptValue_SubAssign(t, r);
    return t;
}
inline ScriptValue ScriptValue_Sub_IV(int32_t l, const ScriptValue& r) {
    ScriptValue t = ScriptValue_MakeReal(l);
    ScriptValue_SubAssign(t, r);
    return t;
}
inline ScriptValue ScriptValue_Sub_DV(double l, const ScriptValue& r) {
    ScriptValue t = ScriptValue_MakeReal(l);
    ScriptValue_SubAssign(t, r);
    return t;
}
inline ScriptValue ScriptValue_Sub_VI(const ScriptValue& l, int32_t r) {
    ScriptValue t = ScriptValue_CopyOf(l);
    ScriptValue_SubAssign(t, ScriptValue_MakeReal(r));
    return t;
}
inline ScriptValue ScriptValue_Sub_VL(const ScriptValue& l, int64_t r) {
    ScriptValue t = ScriptValue_CopyOf(l);
    ScriptValue_SubAssign(t, ScriptValue_MakeInt64(r));
    return t;
}
inline ScriptValue ScriptValue_Sub_VF(const ScriptValue& l, float r) {
    ScriptValue t = ScriptValue_CopyOf(l);
    ScriptValue_SubAssign(t, ScriptValue_MakeReal(r));
    return t;
}
inline ScriptValue ScriptValue_Sub_VD(const ScriptValue& l, double r) {
    ScriptValue t = ScriptValue_CopyOf(l);
    ScriptValue_SubAssign(t, ScriptValue_MakeReal(r));
    return t;
}

// Multiplication.
inline ScriptValue ScriptValue_Mul_VV(const ScriptValue& l, const ScriptValue& r) {
    ScriptValue t = ScriptValue_CopyOf(l);
    ScriptValue_MulAssign(t, r);
    return t;
}
inline ScriptValue ScriptValue_Mul_IV(int32_t l, const ScriptValue& r) {
    ScriptValue t = ScriptValue_MakeReal(l);
    ScriptValue_MulAssign(t, r);
    return t;
}
inline ScriptValue ScriptValue_Mul_DV(double l, const ScriptValue& r) {
    ScriptValue t = ScriptValue_MakeReal(l);
    ScriptValue_MulAssign(t, r);
    return t;
}
inline ScriptValue ScriptValue_Mul_LV(int64_t l, const ScriptValue& r) {
    ScriptValue t = ScriptValue_MakeInt64(l);
    ScriptValue_MulAssign(t, r);
    return t;
}
inline ScriptValue ScriptValue_Mul_VI(const ScriptValue& l, int32_t r) {
    ScriptValue t = ScriptValue_CopyOf(l);
    ScriptValue_MulAssign(t, ScriptValue_MakeReal(r));
    return t;
}
inline ScriptValue ScriptValue_Mul_VL(const ScriptValue& l, int64_t r) {
    ScriptValue t = ScriptValue_CopyOf(l);
    ScriptValue_MulAssign(t, ScriptValue_MakeInt64(r));
    return t;
}
inline ScriptValue ScriptValue_Mul_VD(const ScriptValue& l, double r) {
    ScriptValue t = ScriptValue_CopyOf(l);
    ScriptValue_MulAssign(t, ScriptValue_MakeReal(r));
    return t;
}

// Division and remainder.
inline ScriptValue ScriptValue_Div_VV(const ScriptValue& l, const ScriptValue& r) {
    ScriptValue t = ScriptValue_CopyOf(l);
    ScriptValue_DivAssign(t, r);
    return t;
}
inline ScriptValue ScriptValue_Div_VD(const ScriptValue& l, double r) {
    ScriptValue t = ScriptValue_CopyOf(l);
    ScriptValue_DivAssign(t, ScriptValue_MakeReal(r));
    return t;
}
inline ScriptValue ScriptValue_Div_DV(double l, const ScriptValue& r) {
    ScriptValue t = ScriptValue_MakeReal(l);
    ScriptValue_DivAssign(t, r);
    return t;
}
inline ScriptValue ScriptValue_Mod_VI(const ScriptValue& l, int32_t r) {
    ScriptValue t = ScriptValue_CopyOf(l);
    ScriptValue_ModAssign(t, ScriptValue_MakeReal(r));
    return t;
}
