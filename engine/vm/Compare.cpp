// The set instruction: pops two operands and pushes a raw bool, comparing by
// the engine's rules (numbers within the comparison tolerance, strings
// converted on demand) or by one of the object runtime's comparisons.
#include <cmath>
#include <cstring>

#include "engine/code/ValueCompare.h"
#include "engine/code/ValueConvert.h"
#include "engine/javascript/Equality.h"
#include "engine/javascript/Exceptions.h"
#include "engine/javascript/ObjectModel.h"
#include "engine/javascript/TypeConversions.h"
#include "engine/vm/VMHandlers.h"

namespace {

// Runs one comparison per instruction, with DoSet choosing the path from the kind and the operand
// types. Kinds 7 to 15 go to CompareObjectRuntime, which may throw and then leaves nothing to
// push. Two raw doubles or two variables holding reals go straight to DecideDifference. Other
// pairs are reduced by Fold to an Operand each, and CompareEngine picks the number, text or
// undefined rule for them. The kind is read directly from four bits of the instruction word, so
// these values are part of the bytecode encoding.
enum CompareKind : uint32_t {
    kLess = 1,
    kLessEqual = 2,
    kEqual = 3,
    kNotEqual = 4,
    kGreaterEqual = 5,
    kGreater = 6,
    kJSLess = 7,
    kJSGreater = 8,
    kJSLessEqual = 9,
    kJSGreaterEqual = 10,
    kJSIn = 11,
    kJSEquals = 12,
    kJSNotEquals = 13,
    kJSStrictEquals = 14,
    kJSStrictNotEquals = 15,
};

// Raw types past the string take no room in a comparison.
constexpr int32_t SetSize(uint32_t type) { return type <= VMDataType_String ? VM_StackSize(type) : 0; }

// An operand after folding.
enum class Class { Real, Integer, Bool, String, Undefined, Other };

// Which value field counts depends on cls; the others keep their defaults. The string pointer
// carries no reference of its own and may be null, which StringAsNumber and CompareTexts both
// allow for.
struct Operand {
    Class cls = Class::Other;
    bool isFloat = false;      // a raw float (string texts round to float for it)
    double d = 0.0;            // Real
    int64_t l = 0;             // Integer, Bool (0 or the raw word), Undefined (payload)
    const SharedString* s = nullptr;  // String
};

// Folds the operand at `at`; false after the malformed-variable error.
bool Fold(const uint8_t* at, uint32_t type, Operand& out, int which, VMFrame* frame) {
    // Raw types are settled here, and only a variable goes on to be folded by the kind it holds. A
    // raw type without a case becomes Other, which satisfies kNotEqual alone in CompareEngine.
    switch (type) {
        case VMDataType_Double: out.cls = Class::Real; out.d = VM_Read<double>(at); return true;
        case VMDataType_Float:
            out.cls = Class::Real;
            out.isFloat = true;
            out.d = VM_Read<float>(at);
            return true;
        case VMDataType_Int32: out.cls = Class::Integer; out.l = VM_Read<int32_t>(at); return true;
        case VMDataType_Int64: out.cls = Class::Integer; out.l = VM_Read<int64_t>(at); return true;
        case VMDataType_Bool: out.cls = Class::Bool; out.l = VM_Read<int32_t>(at); return true;
        case VMDataType_String: out.cls = Class::String; out.s = VM_StringPeek(VM_Read<uint32_t>(at)); return true;
        case VMDataType_Error: out.cls = Class::Undefined; out.l = 0; return true;
        case VMDataType_Variable: break;
        default: out.cls = Class::Other; return true;
    }
    const ScriptValue v = VM_LoadValue(at);
    switch (v.Kind()) {
        case kKindReal:
        // A variable keeps its bool in the real field, so it compares as a real, while a raw bool
        // is folded to Class::Bool.
        case kKindBool: out.cls = Class::Real; out.d = v.real; return true;
        case kKindString: out.cls = Class::String; out.s = v.str; return true;
        case kKindInt32: out.cls = Class::Integer; out.l = v.i32; return true;
        case kKindInt64: out.cls = Class::Integer; out.l = v.i64; return true;
        // Identity: the whole payload, so two references differ even when
        // their addresses share the low 32 bits.
        case kKindArray:
        case kKindPtr:
        case kKindObject: out.cls = Class::Integer; out.l = static_cast<int64_t>(v.bits); return true;
        case kKindUndefined: out.cls = Class::Undefined; out.l = static_cast<int64_t>(v.bits); return true;
        default:
            // Kinds without a case, the unset one among them, end here. The number in the message
            // is 1 for the right operand and 2 for the left.
            VM_Error(frame, "DoSet :%d: Malformed variable", which);
            return false;
    }
}

// The comparison of a difference with the tolerance; NaN makes every kind false.
bool DecideDifference(uint32_t kind, double diff) {
    // Equality includes both edges of the tolerance band, so kLess and kGreater start strictly
    // outside it. With a tolerance of 0.01, 1.005 against 1.0 gives 0.005: kEqual, kLessEqual and
    // kGreaterEqual hold, the other three do not.
    const double e = ValueCompare_GetEpsilon();
    switch (kind) {
        case kLess: return diff < -e;
        case kLessEqual: return diff <= e;
        case kEqual: return -e <= diff && diff <= e;
        case kNotEqual: return diff < -e || diff > e;
        case kGreaterEqual: return diff >= -e;
        case kGreater: return diff > e;
        default: return false;
    }
}

// a - b of two 64-bit integers, exact up to the double's rounding (never overflowing).
double IntegerDifference(int64_t a, int64_t b) {
    // Signed subtraction could overflow, so the smaller value is taken from the larger in unsigned
    // arithmetic and the sign is put back afterwards. For INT64_MAX and -1 the unsigned result
    // wraps to exactly 2^63, which a double holds.
    const auto ua = static_cast<uint64_t>(a);
    const auto ub = static_cast<uint64_t>(b);
    return a >= b ? static_cast<double>(ua - ub) : -static_cast<double>(ub - ua);
}

// Arrays, pointers and objects pass this test as well, because Fold gives them Class::Integer.
bool IsNumber(const Operand& o) { return o.cls == Class::Real || o.cls == Class::Integer || o.cls == Class::Bool; }

bool CompareNumbers(uint32_t kind, const Operand& a, const Operand& b) {
    // Subtracting before converting keeps large neighbours apart: 9007199254740993 and
    // 9007199254740992 differ by 1 here, yet both round to the same double. Once one side is a
    // real, the other side has to accept that rounding.
    if (a.cls != Class::Real && b.cls != Class::Real) return DecideDifference(kind, IntegerDifference(a.l, b.l));
    const double x = a.cls == Class::Real ? a.d : static_cast<double>(a.l);
    const double y = b.cls == Class::Real ? b.d : static_cast<double>(b.l);
    double diff = x - y;
    // Infinity minus itself is NaN, which would make even kEqual false. Opposite infinities give
    // an infinite difference and never get here, and a NaN operand stays NaN.
    if (std::isnan(diff) && std::isinf(x) && std::isinf(y)) diff = 0.0;  // equal infinities
    return DecideDifference(kind, diff);
}

// The string operand converted to the number operand's type; false when its
// text does not convert (raising the conversion error unless the kind only
// tests equality).
bool StringAsNumber(uint32_t kind, const Operand& number, const Operand& string, Operand& out) {
    const bool raise = kind != kEqual && kind != kNotEqual;
    const char* text = string.s ? string.s->text : nullptr;
    bool failed = false;
    out = Operand{};
    out.cls = number.cls;
    switch (number.cls) {
        case Class::Real:
            out.d = String_ToRealChecked(text, raise, failed);
            // The float operand was widened from an already rounded value, so the text must lose
            // the same digits. Parsed as a double, "0.1" would differ from the float 0.1 by about
            // 1.5e-9.
            if (number.isFloat) out.d = static_cast<float>(out.d);
            break;
        case Class::Integer: out.l = String_ToInt64Checked(text, raise, failed); break;
        default: out.l = String_ToBoolChecked(text, raise, failed) ? 1 : 0; break;
    }
    return !failed;
}

// Byte order of two texts; a null text equals the empty text, and against a
// non-empty text it counts as the greater on either side.
int CompareTexts(const SharedString* a, const SharedString* b) {
    const char* ta = a ? a->text : nullptr;
    const char* tb = b ? b->text : nullptr;
    if (!ta || !tb) {
        const char* other = ta ? ta : tb;
        return (!other || other[0] == '\0') ? 0 : 1;
    }
    const size_t la = std::strlen(ta);
    const size_t lb = std::strlen(tb);
    // Only the common length is compared first, and a tie then goes to the shorter text: "ab"
    // against "abc" matches for 2 bytes and yields -1. Bytes decide, so "Z" (90) sorts before "a"
    // (97).
    const int r = std::memcmp(ta, tb, la < lb ? la : lb);
    if (r != 0) return r;
    return la < lb ? -1 : (la > lb ? 1 : 0);
}

// Uses only the sign of r, since memcmp promises no particular magnitude. The tolerance plays no
// part in text comparisons.
bool DecideOrder(uint32_t kind, int r) {
    switch (kind) {
        case kLess: return r < 0;
        case kLessEqual: return r < 1;
        case kEqual: return r == 0;
        case kNotEqual: return r != 0;
        case kGreaterEqual: return r >= 0;
        case kGreater: return r > 0;
        default: return false;
    }
}

// A number paired with a text is compared as numbers, but two texts are compared by bytes. So 10
// is greater than "9", while "10" is less than "9".
bool CompareEngine(uint32_t kind, const Operand& left, const Operand& right) {
    if (IsNumber(left) && IsNumber(right)) return CompareNumbers(kind, left, right);
    if (IsNumber(left) && right.cls == Class::String) {
        Operand converted;
        // Text that does not parse is unequal to every number. For the ordering kinds the parser
        // was told to raise, and the comparison carries on with the value it returned.
        if (!StringAsNumber(kind, left, right, converted) && (kind == kEqual || kind == kNotEqual))
            return kind == kNotEqual;
        return CompareNumbers(kind, left, converted);
    }
    if (left.cls == Class::String && IsNumber(right)) {
        Operand converted;
        // The number goes first in this call because it sets the target type, but the converted
        // text stays on the left below, or the ordering kinds would be reversed.
        if (!StringAsNumber(kind, right, left, converted) && (kind == kEqual || kind == kNotEqual))
            return kind == kNotEqual;
        return CompareNumbers(kind, converted, right);
    }
    if (left.cls == Class::String && right.cls == Class::String) return DecideOrder(kind, CompareTexts(left.s, right.s));
    // Undefined operands are compared by payload, and a raw error operand takes part with payload
    // 0.
    if (left.cls == Class::Undefined && right.cls == Class::Undefined)
        return DecideDifference(kind, IntegerDifference(left.l, right.l));
    // Pairs left over, such as undefined against a number, have no order, so kNotEqual is the only
    // kind that holds.
    return kind == kNotEqual;
}

bool IsUnset(const ScriptValue& v) { return v.Kind() == kKindUnset; }

// Kinds 7 to 15. -1: thrown, push nothing; else the bool to push.
int CompareObjectRuntime(uint32_t kind, const ScriptValue& left, const ScriptValue& right) {
    switch (kind) {
        case kJSLess:
        case kJSGreater:
        case kJSLessEqual:
        case kJSGreaterEqual: {
            if (IsUnset(left) || IsUnset(right)) {
                JS_ThrowReferenceError("could not find lhs variable on assignment");
                return -1;
            }
            ScriptValue r;
            r.InitUnset();
            // One less-than test serves all four kinds: greater swaps the operands, and each
            // or-equal kind negates the opposite test. For 3 <= 5 it asks whether 5 < 3, gets 0,
            // and notLess is true. The last argument tells the call whether its first value is the
            // script's left operand.
            const bool leftFirst = kind == kJSLess || kind == kJSGreaterEqual;
            const int status = leftFirst ? JS_RelationalCompare(r, left, right, true)
                                         : JS_RelationalCompare(r, right, left, false);
            // The result is read before it is freed, and freed before the status is checked, so
            // the early return leaves nothing held.
            const bool isNumber = r.Kind() == kKindReal || r.Kind() == kKindBool;
            const bool less = isNumber && r.real != 0.0;
            const bool notLess = isNumber && r.real == 0.0;  // undefined (a NaN took part) is neither
            r.Free();
            if (status != ConversionStatus_Done) return -1;
            return (kind == kJSLess || kind == kJSGreater) ? less : notLess;
        }
        case kJSIn: {
            if (IsUnset(left)) {
                JS_ThrowReferenceError("could not find variable before 'in'");
                return -1;
            }
            if (IsUnset(right)) {
                JS_ThrowReferenceError("could not find variable after 'in'");
                return -1;
            }
            // Tested before the left side is converted, so a wrong right side fails without
            // running any conversion.
            if (right.Kind() != kKindObject || !right.obj) {
                JS_ThrowTypeError("right-hand side of in operator must be an object");
                return -1;
            }
            ScriptValue name;
            name.InitUnset();
            const int status = JS_ToString(name, left);
            if (status != ConversionStatus_Done || name.Kind() != kKindString) {
                name.Free();
                // With a Thrown status an exception is already pending, so no second one is raised
                // over it.
                if (status != ConversionStatus_Thrown)
                    JS_ThrowTypeError("could not convert left-hand side of in operator to a string");
                return -1;
            }
            ScriptValue found;
            found.InitUnset();
            const char* text = name.GetStringText();
            // The text belongs to name, which therefore has to outlive the lookup. A property
            // holding undefined still counts as present, as only the unset kind means absent.
            JS_GetProperty(right.obj, found, text ? text : "");
            const bool present = found.Kind() != kKindUnset;
            found.Free();
            name.Free();
            return present;
        }
        case kJSEquals:
        case kJSNotEquals: {
            if (IsUnset(left)) {
                JS_ThrowReferenceError("could not find variable before comparison");
                return -1;
            }
            if (IsUnset(right)) {
                JS_ThrowReferenceError("could not find variable after comparison");
                return -1;
            }
            ScriptValue r;
            r.InitUnset();
            // Preset to 0 so that a result the call leaves unwritten reads as not equal.
            r.SetReal(0.0);
            if (JS_AbstractEquals(r, left, right) != 0) return -1;
            const bool equal = r.real != 0.0;
            return kind == kJSEquals ? equal : !equal;
        }
        default: {  // 14, 15
            if (IsUnset(left)) {
                JS_ThrowReferenceError("could not find variable before '==='/'!=='");
                return -1;
            }
            if (IsUnset(right)) {
                JS_ThrowReferenceError("could not find variable after '==='/'!=='");
                return -1;
            }
            const bool equal = JS_StrictEquals(left, right);
            return kind == kJSStrictEquals ? equal : !equal;
        }
    }
}

}  // namespace

// The stack grows downwards: the right operand lies at sp, the left one above it, and after is the
// stack pointer once both are popped. The word holds the kind in bits 8 to 11, the right type in
// 16 to 19 and the left type in 20 to 23, so a low half of 0x0300 selects kEqual.
VM_HANDLER(DoSet) {
    (void)operand;
    const uint32_t rightType = (word >> 16) & 0xF;
    const uint32_t leftType = (word >> 20) & 0xF;
    const uint32_t kind = (word >> 8) & 0xF;
    uint8_t* right = sp;
    uint8_t* left = sp + SetSize(rightType);
    uint8_t* after = left + SetSize(leftType);

    // The object runtime's comparisons read the operands in place: a
    // conversion may run script code, and a collection then still sees them.
    if (kind >= kJSLess) {
        ScriptValue r = VM_TakeAsValue(right, rightType);
        ScriptValue l = VM_TakeAsValue(left, leftType);
        const int result = CompareObjectRuntime(kind, l, r);
        l.Free();
        r.Free();
        // After a throw both operands are gone and no result takes their place.
        if (result < 0) return after;
        return VM_Push(after, static_cast<int32_t>(result));
    }

    // Loops compare reals most: two raw doubles or two variables holding reals.
    if (kind != 0 && leftType == rightType) {
        // Reals hold no reference, so this path can skip VM_Discard. A variable's kind word lies
        // at byte 12 and is masked before it is tested.
        bool reals = leftType == VMDataType_Double;
        double x = 0.0, y = 0.0;
        if (reals) {
            x = VM_Read<double>(left);
            y = VM_Read<double>(right);
        } else if (leftType == VMDataType_Variable && (VM_Read<uint32_t>(left + 12) & kKindMask) == kKindReal &&
                   (VM_Read<uint32_t>(right + 12) & kKindMask) == kKindReal) {
            reals = true;
            x = VM_Read<double>(left);
            y = VM_Read<double>(right);
        }
        if (reals) {
            double diff = x - y;
            // The same infinity rule as in CompareNumbers; the two must agree, or a result would
            // depend on which path was taken.
            if (std::isnan(diff) && std::isinf(x) && std::isinf(y)) diff = 0.0;
            return VM_Push(after, static_cast<int32_t>(DecideDifference(kind, diff) ? 1 : 0));
        }
    }

    Operand a, b;
    // A failed fold returns sp unmoved, with nothing popped and nothing pushed.
    if (!Fold(right, rightType, b, 1, frame)) return sp;
    if (!Fold(left, leftType, a, 2, frame)) return sp;
    // Kind 0 names no comparison: false.
    const bool result = kind != 0 && CompareEngine(kind, a, b);
    // Discarding has to wait until the comparison is done, because the folded operands point at
    // strings the slots still hold.
    VM_Discard(right, rightType);
    VM_Discard(left, leftType);
    return VM_Push(after, static_cast<int32_t>(result ? 1 : 0));
}
