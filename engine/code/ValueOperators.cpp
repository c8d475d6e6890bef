// The in-place value operators, with their type rules and error texts.
#include "engine/code/ValueOperators.h"

#include <cmath>
#include <cstring>

#include "engine/code/IntegerHelpers.h"
#include "engine/code/RuntimeError.h"
#include "engine/code/StringBuilder.h"
#include "engine/code/ValueConvert.h"
#include "engine/platform/MemoryManager.h"

namespace {

// Stores a text block that this value takes over (one copy fewer than SetString).
void StoreOwnedText(ScriptValue& target, char* text, size_t length) {
    // The record is a local that dies on return, so target can only take over its fields, not its
    // address. The caller gives up text here and must not free it afterwards.
    SharedString prepared;
    prepared.text = text;
    // The one reference is target's own.
    prepared.refCount = 1;
    prepared.length = SharedString_LengthField(length);
    target.SetStringRecord(&prepared);
}

// An integer divisor of 0 is a script error; the helpers then give 0 rather than trap.
inline void CheckDivisor(int64_t divisor) {
    if (divisor == 0) Error_Runtime("Divide by zero");
}
// Takes a double so that real and integer divisors share one check. Negative zero raises as well,
// since it compares equal to 0.0; a NaN divisor passes and fmod then yields NaN.
inline void CheckModDivisor(double divisor) {
    if (divisor == 0.0) Error_Runtime("unable to mod by 0");
}

}  // namespace

// ---------------------------------------------------------------------------

void ScriptValue_AddAssignSlow(ScriptValue& left, const ScriptValue& right) {
    switch (left.Kind()) {
        case kKindReal:
        case kKindBool:
            // Only the payload changes, so a bool stays a bool: one holding 1 plus 1 becomes a
            // bool holding 2.
            left.real = left.real + ScriptValue_ToReal(right);
            return;
        case kKindString: {
            // Adding to a string never converts: "1" += 2 raises and leaves left as it was. The
            // other arithmetic on strings, such as -=, goes through numbers instead.
            if (right.Kind() != kKindString) {
                Error_Runtime("unable to add a number to string");
                return;
            }
            // The joined text is a new block, complete before left gives up its old one, so s += s
            // works. Two null texts or a failed allocation give null, which is stored with length
            // 0.
            char* joined = String_Concat(left.GetStringText(), right.GetStringText());
            StoreOwnedText(left, joined, joined ? std::strlen(joined) : 0);
            return;
        }
        case kKindInt32:
            // A real on the right turns the result real, so int32 3 += 0.5 gives 3.5. Any other
            // kind is narrowed to int32 and the result stays int32, even when right is an int64.
            if (right.Kind() == kKindReal) {
                left.SetReal(static_cast<double>(left.i32) + right.real);
            } else {
                // Written through i64 so that the whole 64-bit payload is set, not just its lower
                // half; the kind remains int32.
                left.i64 = Int32_Add(left.i32, ScriptValue_ToInt32(right));
            }
            return;
        case kKindInt64:
            if (right.Kind() == kKindReal) {
                // A double holds integers exactly only up to 2^53, so a larger int64 may be
                // rounded here: 9007199254740993 becomes 9007199254740992 before the addition.
                left.SetReal(static_cast<double>(left.i64) + right.real);
            } else {
                left.i64 = Int64_Add(left.i64, ScriptValue_ToInt64(right));
            }
            return;
        default:
            ScriptValue_ReportOperatorTypeError("+=", left, right);
            return;
    }
}

// Follows the same rules as the general += with an int32 on the right, without needing a
// ScriptValue for it unless an error has to be reported.
void ScriptValue_AddAssignInt(ScriptValue& left, int32_t n) {
    switch (left.kind) {  // the whole kind word
        case kKindReal:
        case kKindBool:
            left.real = left.real + n;
            return;
        case kKindString:
            Error_Runtime("unable to add a number to string");
            return;
        case kKindInt32:
            left.i64 = Int32_Add(left.i32, n);
            return;
        case kKindInt64:
            left.i64 = Int64_Add(left.i64, n);
            return;
        default:
            // The number is wrapped as a real just for the message, so the reported right-hand
            // type is real although n is an int32.
            ScriptValue_ReportOperatorTypeError("+=", left, ScriptValue_MakeReal(n));
            return;
    }
}

void ScriptValue_AddAssignInt64(ScriptValue& left, int64_t n) {
    switch (left.kind) {
        case kKindReal:
        case kKindBool:
            left.real = left.real + static_cast<double>(n);
            return;
        case kKindString:
            Error_Runtime("unable to add a number to string");
            return;
        case kKindInt32:
            // The left kind decides the width: n is cut down to 32 bits and the sum stays int32
            // rather than widening to int64.
            left.i64 = Int32_Add(left.i32, Int64_Low32(n));
            return;
        case kKindInt64:
            left.i64 = Int64_Add(left.i64, n);
            return;
        default:
            ScriptValue_ReportOperatorTypeError("+=", left, ScriptValue_MakeInt64(n));
            return;
    }
}

void ScriptValue_AddAssignReal(ScriptValue& left, double x) {
    switch (left.kind) {
        case kKindReal:
        case kKindBool:
            left.real = left.real + x;
            return;
        case kKindString:
            Error_Runtime("unable to add a number to string");
            return;
        case kKindInt32:
            // SetReal replaces kind and payload together. The integer is read as its argument
            // first, so the old value is still intact at that point.
            left.SetReal(static_cast<double>(left.i32) + x);
            return;
        case kKindInt64:
            left.SetReal(static_cast<double>(left.i64) + x);
            return;
        default:
            ScriptValue_ReportOperatorTypeError("+=", left, ScriptValue_MakeReal(x));
            return;
    }
}

void ScriptValue_SubAssignSlow(ScriptValue& left, const ScriptValue& right) {
    switch (left.Kind()) {
        case kKindReal:
        case kKindBool:
            left.real = left.real - ScriptValue_ToReal(right);
            return;
        // Strings are subtracted as numbers and left becomes a real: "10" -= 3 gives 7.0. A text
        // that does not convert raises its error and counts as 0.
        case kKindString: {
            const double a = ScriptValue_ToReal(left);
            const double b = ScriptValue_ToReal(right);  // read before left is overwritten: they may be one value
            left.SetReal(a - b);
            return;
        }
        case kKindInt32:
            // Same kind rule as +=: int32 5 -= 0.5 gives real 4.5, while an int64 on the right is
            // narrowed and the result stays int32.
            if (right.Kind() == kKindReal) {
                left.SetReal(static_cast<double>(left.i32) - right.real);
            } else {
                left.i64 = Int32_Sub(left.i32, ScriptValue_ToInt32(right));
            }
            return;
        case kKindInt64:
            if (right.Kind() == kKindReal) {
                left.SetReal(static_cast<double>(left.i64) - right.real);
            } else {
                left.i64 = Int64_Sub(left.i64, ScriptValue_ToInt64(right));
            }
            return;
        default:
            ScriptValue_ReportOperatorTypeError("-=", left, right);
            return;
    }
}

void ScriptValue_MulAssignSlow(ScriptValue& left, const ScriptValue& right) {
    const uint32_t kw = left.kind;  // the whole kind word decides text repetition
    // A number times a string repeats the string: 3 *= "ab" gives "ababab". The order matters,
    // since a string on the left matches no case below and is a type error. The count is taken
    // from left before left is overwritten with the text.
    if ((kw == kKindReal || kw == kKindInt32 || kw == kKindInt64 || kw == kKindBool) && right.Kind() == kKindString) {
        ScriptValue_RepeatString(left, right.GetStringText(), ScriptValue_ToInt32(left));
        return;
    }
    switch (left.Kind()) {
        case kKindReal:
        case kKindBool:
            left.real = left.real * ScriptValue_ToReal(right);
            return;
        case kKindInt32:
            switch (right.Kind()) {
                case kKindInt64:
                    // Unlike += and -=, an int32 multiplied by an int64 widens to int64, so the
                    // product is not cut to 32 bits.
                    left.SetInt64(Int64_Mul(left.i32, right.i64));
                    return;
                case kKindInt32:
                    left.i64 = Int32_Mul(left.i32, right.i32);
                    return;
                // Reals, bools and whatever else ToReal accepts give a real result; what it cannot
                // convert raises there and multiplies by 0.
                default:
                    left.SetReal(static_cast<double>(left.i32) * ScriptValue_ToReal(right));
                    return;
            }
            break;
        case kKindInt64:
            switch (right.Kind()) {
                case kKindInt64:
                    left.i64 = Int64_Mul(left.i64, right.i64);
                    return;
                case kKindInt32:
                    left.i64 = Int64_Mul(left.i64, right.i32);
                    return;
                default:
                    left.SetReal(static_cast<double>(left.i64) * ScriptValue_ToReal(right));
                    return;
            }
            break;
        default:
            break;
    }
    ScriptValue_ReportOperatorTypeError("*=", left, right);
}

void ScriptValue_DivAssignSlow(ScriptValue& left, const ScriptValue& right) {
    switch (left.Kind()) {
        case kKindReal:
        case kKindBool:
            // Leaves the switch for the type error at the end, so left keeps its value.
            if (right.Kind() == kKindPtr) break;
            // Real division has no zero check: 1.0 / 0.0 gives infinity and 0.0 / 0.0 gives NaN,
            // without a script error.
            left.real = left.real / ScriptValue_ToReal(right);
            return;
        case kKindString: {
            // Both numbers are read before SetReal replaces the string, because left and right may
            // be the same value.
            const double a = ScriptValue_ToReal(left);
            const double b = ScriptValue_ToReal(right);
            left.SetReal(a / b);
            return;
        }
        case kKindInt32:
            switch (right.Kind()) {
                case kKindInt64:
                    // The check comes first because an integer division by zero has no result,
                    // whereas the real division in the default case does. With an int64 divisor
                    // the quotient is stored as int64.
                    CheckDivisor(right.i64);
                    left.SetInt64(Int64_Div(left.i32, right.i64));
                    return;
                case kKindInt32:
                    CheckDivisor(right.i32);
                    left.i64 = Int32_Div(left.i32, right.i32);
                    return;
                default:
                    left.SetReal(static_cast<double>(left.i32) / ScriptValue_ToReal(right));
                    return;
            }
            break;
        case kKindInt64:
            switch (right.Kind()) {
                // This break leaves just the inner switch; the one after it leaves the outer
                // switch and reaches the type error.
                case kKindPtr:
                    break;
                case kKindInt64:
                    CheckDivisor(right.i64);
                    left.i64 = Int64_Div(left.i64, right.i64);
                    return;
                case kKindInt32:
                    CheckDivisor(right.i32);
                    left.i64 = Int64_Div(left.i64, right.i32);
                    return;
                default:
                    left.SetReal(static_cast<double>(left.i64) / ScriptValue_ToReal(right));
                    return;
            }
            break;
        default:
            break;
    }
    ScriptValue_ReportOperatorTypeError("/=", left, right);
}

void ScriptValue_ModAssignSlow(ScriptValue& left, const ScriptValue& right) {
    switch (left.Kind()) {
        case kKindReal:
        case kKindBool: {
            // A pointer is refused before any conversion, so the error names both operands and
            // left is unchanged.
            if (right.Kind() == kKindPtr) break;
            const double d = ScriptValue_ToReal(right);
            CheckModDivisor(d);
            left.real = std::fmod(left.real, d);  // a zero divisor (after the error) gives NaN
            return;
        }
        case kKindString: {
            // The divisor is converted and checked before the left text, so when both are bad its
            // error is raised first. left is not written until both numbers are known.
            const double d = ScriptValue_ToReal(right);
            CheckModDivisor(d);
            const double a = ScriptValue_ToReal(left);
            left.SetReal(std::fmod(a, d));
            return;
        }
        case kKindInt32:
            switch (right.Kind()) {
                case kKindPtr:
                    break;
                case kKindInt64:
                    // The cast may round a large divisor, but no nonzero int64 rounds to 0, so the
                    // zero test remains exact. The remainder itself is computed on the integers.
                    CheckModDivisor(static_cast<double>(right.i64));
                    left.SetInt64(Int64_Mod(left.i32, right.i64));
                    return;
                case kKindInt32:
                    CheckModDivisor(right.i32);
                    left.i64 = Int32_Mod(left.i32, right.i32);
                    return;
                default: {
                    const double d = ScriptValue_ToReal(right);
                    CheckModDivisor(d);
                    // fmod keeps the fraction and takes the sign of the left operand: 7 with 2.5
                    // gives 2.0, and -7 with 2.5 gives -2.0.
                    left.SetReal(std::fmod(static_cast<double>(left.i32), d));
                    return;
                }
            }
            break;
        case kKindInt64:
            switch (right.Kind()) {
                case kKindPtr:
                    break;
                case kKindInt64:
                    CheckModDivisor(static_cast<double>(right.i64));
                    left.i64 = Int64_Mod(left.i64, right.i64);
                    return;
                case kKindInt32:
                    CheckModDivisor(right.i32);
                    left.i64 = Int64_Mod(left.i64, right.i32);
                    return;
                default: {
                    const double d = ScriptValue_ToReal(right);
                    CheckModDivisor(d);
                    left.SetReal(std::fmod(static_cast<double>(left.i64), d));
                    return;
                }
            }
            break;
        default:
            break;
    }
    ScriptValue_ReportOperatorTypeError("%=", left, right);
}

// ---------------------------------------------------------------------------

void ScriptValue_ReportOperatorTypeError(const char* op, const ScriptValue& left, const ScriptValue& right) {
    // An undefined operand raises its own error while it is rendered.
    StringBuilder leftText;
    // Each operand gets its own builder because both texts must exist at once when the message is
    // formatted.
    StringBuilder rightText;
    leftText.AppendValue(left);
    rightText.AppendValue(right);
    // A builder may still have a null text, which must not reach %s, so an empty string stands in.
    // The kinds are cast because %d expects an int.
    Error_Runtime("invalid type for %s lhs=%s (type=%d), rhs=%s (type=%d)", op, leftText.text ? leftText.text : "",
                  static_cast<int>(left.Kind()), rightText.text ? rightText.text : "", static_cast<int>(right.Kind()));
    // Freed after the call, since the message is formatted from these blocks.
    leftText.Free();
    rightText.Free();
}

// Returns a new memory-manager block that the caller owns. One null text counts as empty; null
// comes back when both are null or the allocation fails, so callers must check before using it.
// "ab" and "cde" take 6 bytes, with the terminator at index 5.
char* String_Concat(const char* a, const char* b) {
    if (!a && !b) return nullptr;
    const size_t la = a ? std::strlen(a) : 0;
    const size_t lb = b ? std::strlen(b) : 0;
    auto* joined = static_cast<char*>(MM_ALLOC(la + lb + 1, false));
    if (!joined) return nullptr;
    // The guards keep a null pointer out of memcpy, which does not allow one even for zero bytes.
    if (la) std::memcpy(joined, a, la);
    if (lb) std::memcpy(joined + la, b, lb);
    joined[la + lb] = '\0';
    return joined;
}

// Returns a new block holding text over and over up to total bytes, plus the terminator. A nonzero
// total requires a nonzero unit no larger than total: the first copy writes unit bytes
// unconditionally, and with a unit of 0 the loop would never advance.
char* String_NewRepeated(const char* text, size_t unit, size_t total) {
    auto* block = static_cast<char*>(MM_ALLOC(total + 1, false));
    if (!block) return nullptr;
    if (total) {
        // Doubling copies: log2(count) memcpy calls instead of count.
        std::memcpy(block, text, unit);
        size_t filled = unit;
        while (filled < total) {
            // Copies everything filled so far, or just the remainder in the last round. With unit
            // 3 and total 15 the chunks are 3, 6 and 3, taking filled from 3 to 6, 12 and 15. A
            // chunk never exceeds filled, so source and destination do not overlap, as memcpy
            // requires.
            const size_t chunk = filled <= total - filled ? filled : total - filled;
            std::memcpy(block + filled, block, chunk);
            filled += chunk;
        }
    }
    block[total] = '\0';
    return block;
}

// Replaces target with text repeated count times. On an error or a failed allocation target keeps
// its old value.
void ScriptValue_RepeatString(ScriptValue& target, const char* text, int32_t count) {
    const size_t unit = text ? std::strlen(text) : 0;
    // Testing the sign first keeps a negative count from turning into a huge size_t. A count of 0
    // or less, or a null text, gives total 0 and so an empty string.
    const size_t total = count > 0 ? unit * static_cast<size_t>(count) : 0;
    if (total > static_cast<size_t>(INT32_MAX)) {
        // A string's length is a 32-bit count.
        Error_Runtime("unable to repeat a string of %zu bytes %d times: the result is too long", unit, count);
        return;
    }
    // Built in full before target is overwritten, so text is still readable while it is copied.
    // The length is already known and is passed on without another strlen.
    char* block = String_NewRepeated(text, unit, total);
    if (!block) return;
    StoreOwnedText(target, block, total);
}
