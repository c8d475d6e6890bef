// Arithmetic and logic handlers of the interpreter: the binary operators on
// the raw typed values of the VM stack (numbers of every width, string
// handles, whole values), their object-runtime forms, and unary minus and
// not. A handler pops its operands, releases what they held and pushes one
// result; a whole value among the operands makes the result a whole value.
#include <cmath>
#include <cstddef>
#include <cstring>

#include "engine/code/IntegerHelpers.h"
#include "engine/code/NumberGrammar.h"
#include "engine/code/RuntimeError.h"
#include "engine/code/ValueConvert.h"
#include "engine/code/ValueOperators.h"
#include "engine/javascript/Exceptions.h"
#include "engine/javascript/IntegerConversions.h"
#include "engine/javascript/TypeConversions.h"
#include "engine/platform/MemoryManager.h"
#include "engine/vm/VMHandlers.h"

namespace {

// ---------------------------------------------------------------------------
// Operands

// What an operand counts as once a whole value is folded by its kind.
enum Ty : uint8_t { kD, kI, kL, kB, kS, kF, kNone };

// Folds two type codes into one switch key. Codes run from 0 to 6, so a factor of 8 keeps every
// ordered pair distinct: Pair(kI, kL) is 1 * 8 + 2 = 10, while Pair(kL, kI) is 17. An eighth code
// would still fit, a ninth would make keys collide.
constexpr int Pair(Ty left, Ty right) { return left * 8 + right; }

// Stack bytes of an operand: the operators give codes 7 and above no room.
constexpr int32_t OperandBytes(uint32_t type) { return type >= 7 ? 0 : VM_StackSize(type); }

// A decoded view of one stack operand. ty says which union member is live; a float is widened into
// d but keeps its own tag. The string pointer is borrowed from the slot, so an Operand must not be
// used for its text once that slot has been released.
struct Operand {
    Ty ty = kNone;
    union {
        double d;
        int32_t i;  // int32, and raw bool (1 true)
        int64_t l;
    };
    SharedString* str = nullptr;  // kS: the text (the stack slot keeps the reference)
    Operand() : l(0) {}
};

// What Compute hands to PushResult. Unlike an Operand, a string here is owned: its single
// reference passes to the stack with the push. The pointer can be null when the record or its text
// could not be allocated.
struct Result {
    Ty ty = kNone;
    union {
        double d;
        int32_t i;
        int64_t l;
    };
    SharedString* str = nullptr;  // kS: a new string holding one reference
    Result() : l(0) {}
    void SetD(double v) { ty = kD; d = v; }
    void SetI(int32_t v) { ty = kI; i = v; }
    void SetL(int64_t v) { ty = kL; l = v; }
    void SetB(bool v) { ty = kB; i = v ? 1 : 0; }
};

// The error texts of one operator; index 0 names the right-hand (top)
// operand, 1 the left-hand one.
struct OpTexts {
    // In each array the index matches the side argument of Fold. A null entry is only acceptable
    // where the operator cannot reach it, for example divideByZero for the operators whose Compute
    // branch never returns that status.
    const char* array[2];
    const char* pointer[2];
    const char* undefinedValue[2];
    const char* malformed[2];
    const char* stringRight;  // an unparseable string held by a right-hand whole value (null: use `string`)
    const char* string;       // any other unparseable string
    const char* pair;         // a pair of types the operator does not take
    const char* divideByZero;
};

// Reads an operand; a whole value takes the type of what it holds. Gives the
// error text for a value no operator takes, else null.
const char* Fold(uint32_t type, const uint8_t* at, int side, const OpTexts& texts, Operand& op) {
    // Decoding leaves the slot as it is: nothing is popped and no reference is dropped, so the
    // caller must still release the slot whether or not an error text comes back.
    switch (type) {
        case VMDataType_Double: op.ty = kD; op.d = VM_Read<double>(at); return nullptr;
        // The separate tag matters: no pair in Compute lists kF, so a raw float operand ends in
        // the operator's pair error although its number has been read.
        case VMDataType_Float: op.ty = kF; op.d = VM_Read<float>(at); return nullptr;
        case VMDataType_Int32: op.ty = kI; op.i = VM_Read<int32_t>(at); return nullptr;
        case VMDataType_Int64: op.ty = kL; op.l = VM_Read<int64_t>(at); return nullptr;
        case VMDataType_Bool: op.ty = kB; op.i = VM_Read<int32_t>(at); return nullptr;
        // Only looks the handle up; the reference stays with the slot until ReleaseSlot gives it
        // back.
        case VMDataType_String: op.ty = kS; op.str = VM_StringPeek(VM_Read<uint32_t>(at)); return nullptr;
        case VMDataType_Variable: {
            const ScriptValue v = VM_LoadValue(at);
            switch (v.Kind()) {
                case kKindReal:
                // A bool inside a whole value carries its number in the real payload, so it folds
                // to a double and takes part in ordinary arithmetic. A raw bool folds to kB
                // instead, which only and, or and xor list.
                case kKindBool: op.ty = kD; op.d = v.real; return nullptr;
                case kKindInt32: op.ty = kI; op.i = v.i32; return nullptr;
                case kKindInt64: op.ty = kL; op.l = v.i64; return nullptr;
                case kKindString: op.ty = kS; op.str = v.str; return nullptr;
                case kKindArray: return texts.array[side];
                case kKindPtr: return texts.pointer[side];
                case kKindUndefined: return texts.undefinedValue[side];
                default: return texts.malformed[side];
            }
        }
        // An unknown type code is no error at this point. It becomes kNone, which no pair lists,
        // so Compute reports it through the operator's pair text.
        default: op.ty = kNone; return nullptr;
    }
}

const char* StringText(const SharedString* s) { return s ? s->text : nullptr; }

// A string operand read as a decimal number (the longest prefix that is one).
// False when no number could be read; the failure is already reported.
bool ParseReal(Operand& op) {
    // Turns the operand into a double in place. Only the decoded view changes: the stack slot
    // still holds the string and is later released by its stack type, not by op.ty.
    bool failed = false;
    const double d = String_ToRealChecked(StringText(op.str), true, failed);
    op.ty = kD;
    op.d = d;
    return !failed;
}

// Drops what a popped stack slot held.
void ReleaseSlot(uint32_t type, uint8_t* at) {
    // Takes the type from the instruction word rather than from a decoded Operand, because parsing
    // may already have changed the Operand's tag. Types that hold no reference need no work.
    if (type == VMDataType_String) {
        VM_StringRelease(VM_Read<uint32_t>(at));
    } else if (type == VMDataType_Variable) {
        // Reads just the kind field out of the slot first, so plain numbers skip the release call.
        if (ScriptValue_IsReleasable(VM_Read<uint32_t>(at + offsetof(ScriptValue, kind)))) VM_ReleaseValueAt(at);
    }
}

uint8_t* PushResult(uint8_t* sp, const Result& r, bool asValue) {
    // Expects sp to be past both popped operands. With asValue the result takes the 16-byte tagged
    // form, otherwise the bare form of its own type; in both forms a string's reference moves to
    // the stack.
    if (asValue) {
        ScriptValue v;
        // Clears the whole payload before one member is written, so no leftover bytes reach the
        // stack.
        v.bits = 0;
        v.flags = 0;
        switch (r.ty) {
            case kD: v.kind = kKindReal; v.real = r.d; break;
            // Stored through the 64-bit member, so the int32 is sign-extended and the upper half
            // of the payload is defined: -1 fills all 64 bits.
            case kI: v.kind = kKindInt32; v.i64 = r.i; break;
            case kL: v.kind = kKindInt64; v.i64 = r.l; break;
            // Bools inside whole values are kept as 1.0 or 0.0, the form Fold reads back through
            // v.real.
            case kB: v.kind = kKindBool; v.real = r.i ? 1.0 : 0.0; break;
            default: v.kind = kKindString; v.str = r.str; break;
        }
        return VM_PushValue(sp, v);
    }
    switch (r.ty) {
        case kD: return VM_Push(sp, r.d);
        case kL: return VM_Push(sp, r.l);
        case kI:
        // A raw bool takes an int32 slot, so it shares the int32 push.
        case kB: return VM_Push(sp, r.i);
        default: return VM_Push(sp, VM_StringHandle(r.str));
    }
}

uint8_t* PushReal(uint8_t* sp, double d) { return VM_PushValue(sp, ScriptValue_MakeReal(d)); }

// A new string record holding one reference that takes over a memory-manager text.
SharedString* AdoptText(char* text, size_t length) {
    // Ownership of text passes in on every path: if no record can be made, the text is freed here
    // and the caller must not touch it again. The length is passed separately, so it has to match
    // the text.
    SharedString* s = SharedString::Create();
    if (!s) {
        MM_FREE(text);
        return nullptr;
    }
    s->text = text;
    s->length = SharedString_LengthField(length);
    s->refCount = 1;
    return s;
}

double AsDouble(const Operand& o) {
    // Meant for operands already known to be numeric. An int64 beyond 2^53 in magnitude may be
    // rounded, so mixing a large int64 with a double can lose low digits.
    switch (o.ty) {
        case kI:
        case kB: return o.i;
        case kL: return static_cast<double>(o.l);
        default: return o.d;
    }
}
// Integer view: doubles truncate toward zero, int32 and bool sign-extend.
int64_t AsInt64(const Operand& o) {
    switch (o.ty) {
        case kI:
        case kB: return o.i;
        case kL: return o.l;
        default: return Real_ToInt64(o.d);
    }
}

// ---------------------------------------------------------------------------
// Normal semantics by folded pair

enum class Op { Mul, Div, Rem, Mod, Add, Sub, And, Or, Xor, Shl, Shr };
// PairNotListed and DivideByZero are turned into fixed texts by Binary. TooLong is separate
// because its message carries the computed size.
enum class Status { Ok, PairNotListed, DivideByZero, TooLong };

// Every operator except mul and add reads strings as numbers.
constexpr bool ParsesStrings(Op op) { return op != Op::Mul && op != Op::Add; }

// rem's zero test on a double divisor: its magnitude truncated to int32.
bool RemDivisorZero(double d) { return Real_ToInt32(std::fabs(d)) == 0; }

Status Repeat(const Operand& count, const Operand& text, Result& out, int64_t& tooLongBytes) {
    // Only a double or an int32 reaches this as the count. A double loses its fraction, so 2.9
    // repeats twice.
    const int32_t n = count.ty == kD ? Real_ToInt32(count.d) : count.i;
    const char* source = StringText(text.str);
    // The length is measured up to the first null byte; a null text counts as empty.
    const size_t unit = source ? std::strlen(source) : 0;
    // The size is worked out in 64 bits; a string's length is a 32-bit count.
    const int64_t total = n > 0 ? static_cast<int64_t>(unit) * n : 0;
    // A zero or negative count has already made total 0, which gives an empty string and no error.
    // A text of 1,000,000 bytes with a count of 3,000 would need 3,000,000,000 bytes, more than
    // INT32_MAX (2,147,483,647), so it stops before any allocation.
    if (total > INT32_MAX) {
        tooLongBytes = total;
        return Status::TooLong;
    }
    char* block = String_NewRepeated(source ? source : "", unit, static_cast<size_t>(total));
    out.ty = kS;
    // A failed allocation still returns Ok, with a null string as the result. Otherwise AdoptText
    // takes over the block.
    out.str = block ? AdoptText(block, static_cast<size_t>(total)) : nullptr;
    return Status::Ok;
}

Status Concat(const Operand& left, const Operand& right, Result& out) {
    // Both operand texts are only read. The joined text is a separate block whose ownership goes
    // to AdoptText, so the operands can be released afterwards in the usual way.
    char* joined = String_Concat(StringText(left.str), StringText(right.str));
    out.ty = kS;
    if (!joined) {
        // Two null strings join to the empty string.
        SharedString* s = SharedString::Create();
        out.str = s ? s->InitWithLength(0) : nullptr;
        return Status::Ok;
    }
    out.str = AdoptText(joined, std::strlen(joined));
    return Status::Ok;
}

// Works out one operator on two decoded operands. The ordered type pair picks both the arithmetic
// and the result type, so swapping the operands can change the result type or be refused. It
// neither pops nor releases; Binary does that afterwards, and out is meaningful only when Ok is
// returned.
template <Op op>
Status Compute(uint32_t word, Operand& l, Operand& r, Result& out, int64_t& tooLongBytes) {
    const int pair = Pair(l.ty, r.ty);
    if constexpr (op == Op::Mul || op == Op::Sub) {
        switch (pair) {
            // One double operand makes the whole operation a double one. The int32 or int64 on the
            // other side is widened by AsDouble first.
            case Pair(kD, kD): case Pair(kD, kI): case Pair(kD, kL): case Pair(kI, kD): case Pair(kL, kD):
                out.SetD(op == Op::Mul ? AsDouble(l) * AsDouble(r) : AsDouble(l) - AsDouble(r));
                return Status::Ok;
            case Pair(kI, kI):
                out.SetI(op == Op::Mul ? Int32_Mul(l.i, r.i) : Int32_Sub(l.i, r.i));
                return Status::Ok;
            // An int64 on either side widens the other, so int32 times int64 gives an int64 and
            // does not wrap at 32 bits.
            case Pair(kI, kL): case Pair(kL, kI): case Pair(kL, kL):
                out.SetL(op == Op::Mul ? Int64_Mul(AsInt64(l), AsInt64(r)) : Int64_Sub(AsInt64(l), AsInt64(r)));
                return Status::Ok;
            // Multiplication by a string repeats it, and only with the number on the left and the
            // string on the right: 3 * "ab" gives "ababab". The reversed order, or an int64 count,
            // falls to the pair error. For subtraction this case is not expected, since strings
            // were parsed to doubles beforehand.
            case Pair(kD, kS): case Pair(kI, kS):
                if (op == Op::Mul) return Repeat(l, r, out, tooLongBytes);
                return Status::PairNotListed;
            default: return Status::PairNotListed;
        }
    } else if constexpr (op == Op::Div) {
        switch (pair) {
            case Pair(kD, kD): case Pair(kD, kI): case Pair(kD, kL): case Pair(kI, kD): case Pair(kL, kD):
                out.SetD(AsDouble(l) / AsDouble(r));  // IEEE: a zero divisor gives an infinity or NaN
                return Status::Ok;
            case Pair(kI, kI):
                // Integer division has no infinity to return, so a zero divisor must be caught
                // before the helper runs. The double cases above have no such check.
                if (r.i == 0) return Status::DivideByZero;
                out.SetI(Int32_Div(l.i, r.i));
                return Status::Ok;
            case Pair(kI, kL): case Pair(kL, kI): case Pair(kL, kL):
                if (AsInt64(r) == 0) return Status::DivideByZero;
                out.SetL(Int64_Div(AsInt64(l), AsInt64(r)));
                return Status::Ok;
            default: return Status::PairNotListed;
        }
    } else if constexpr (op == Op::Rem) {
        switch (pair) {
            case Pair(kD, kD):
                // This operator yields the quotient of the truncated operands, not what is left
                // over. For 7.9 and 2.5 the operands become 7 and 2, and the result is 3.0. The
                // zero test has to come first, since a divisor such as 0.5 would truncate to 0.
                if (RemDivisorZero(r.d)) return Status::DivideByZero;
                out.SetD(static_cast<double>(Int64_Div(Real_ToInt64(l.d), Real_ToInt64(r.d))));
                return Status::Ok;
            case Pair(kD, kI):
                if (r.i == 0) return Status::DivideByZero;
                out.SetD(static_cast<double>(Int64_Div(Real_ToInt64(l.d), r.i)));
                return Status::Ok;
            case Pair(kI, kD):
                if (RemDivisorZero(r.d)) return Status::DivideByZero;
                // An int32 over a double divides in 32 bits and returns a double: 9 and 2.9 become
                // 9 / 2 = 4, pushed as 4.0.
                out.SetD(Int32_Div(l.i, Real_ToInt32(r.d)));
                return Status::Ok;
            case Pair(kL, kD):
                if (RemDivisorZero(r.d)) return Status::DivideByZero;
                out.SetD(static_cast<double>(Int64_Div(l.l, Real_ToInt64(r.d))));
                return Status::Ok;
            // Here the int64 divisor decides the result type, so a double over an int64 gives an
            // int64. The opposite order, handled above, gives a double.
            case Pair(kD, kL):
                if (r.l == 0) return Status::DivideByZero;
                out.SetL(Int64_Div(Real_ToInt64(l.d), r.l));
                return Status::Ok;
            case Pair(kI, kI):
                if (r.i == 0) return Status::DivideByZero;
                out.SetI(Int32_Div(l.i, r.i));
                return Status::Ok;
            case Pair(kI, kL): case Pair(kL, kI): case Pair(kL, kL):
                if (AsInt64(r) == 0) return Status::DivideByZero;
                out.SetL(Int64_Div(AsInt64(l), AsInt64(r)));
                return Status::Ok;
            default: return Status::PairNotListed;
        }
    } else if constexpr (op == Op::Mod) {
        switch (pair) {
            case Pair(kD, kD): case Pair(kI, kD): case Pair(kL, kD):
                // Divisors closer to zero than 1e-10 count as zero, so 1e-11 reports a division by
                // zero although fmod could use it. A NaN divisor fails the comparison and goes on
                // to fmod, which returns NaN.
                if (std::fabs(r.d) < 1e-10) return Status::DivideByZero;
                // The fraction is kept and the sign follows the dividend: -7.5 and 2.0 give -1.5.
                out.SetD(std::fmod(AsDouble(l), r.d));
                return Status::Ok;
            case Pair(kD, kI): case Pair(kD, kL):
                // An integer divisor is tested exactly; the 1e-10 margin is only for double
                // divisors.
                if (AsInt64(r) == 0) return Status::DivideByZero;
                out.SetD(std::fmod(l.d, AsDouble(r)));
                return Status::Ok;
            case Pair(kI, kI):
                if (r.i == 0) return Status::DivideByZero;
                out.SetI(Int32_Mod(l.i, r.i));
                return Status::Ok;
            case Pair(kI, kL): case Pair(kL, kI): case Pair(kL, kL):
                if (AsInt64(r) == 0) return Status::DivideByZero;
                out.SetL(Int64_Mod(AsInt64(l), AsInt64(r)));
                return Status::Ok;
            default: return Status::PairNotListed;
        }
    } else if constexpr (op == Op::Add) {
        switch (pair) {
            case Pair(kD, kD): case Pair(kD, kI): case Pair(kI, kD): case Pair(kD, kL): case Pair(kL, kD):
                out.SetD(AsDouble(l) + AsDouble(r));
                return Status::Ok;
            case Pair(kI, kI): out.SetI(Int32_Add(l.i, r.i)); return Status::Ok;
            case Pair(kI, kL): case Pair(kL, kI): case Pair(kL, kL):
                out.SetL(Int64_Add(AsInt64(l), AsInt64(r)));
                return Status::Ok;
            // A number on the left of a string adds numerically and never joins text. The reverse,
            // a string on the left of a number, is not listed and ends in the pair error.
            case Pair(kD, kS): {
                // The parsed number's fraction is dropped before the addition.
                bool failed = false;
                const double parsed = String_ToRealChecked(StringText(r.str), true, failed);
                // With 1.5 and "2.9" the parsed 2.9 becomes 2, so the sum is 3.5.
                out.SetD(l.d + Real_ToInt32(parsed));
                return Status::Ok;
            }
            case Pair(kI, kS): {
                bool failed = false;
                const int64_t parsed = String_ToInt64Checked(StringText(r.str), true, failed);
                // The string is read as a 64-bit integer, and just its low 32 bits take part, so
                // that the result stays an int32: 5 and "7" give 12.
                out.SetI(Int32_Add(l.i, Int64_Low32(parsed)));
                return Status::Ok;
            }
            case Pair(kL, kS): {
                bool failed = false;
                const int64_t parsed = String_ToInt64Checked(StringText(r.str), true, failed);
                // An int64 on the left uses all 64 bits of the parsed number.
                out.SetL(Int64_Add(l.l, parsed));
                return Status::Ok;
            }
            case Pair(kS, kS): return Concat(l, r, out);
            default: return Status::PairNotListed;
        }
    } else if constexpr (op == Op::And || op == Op::Or || op == Op::Xor) {
        // The three bitwise operators share this 64-bit step. Doubles reach it truncated by
        // AsInt64 and int32 values sign-extended.
        auto combine = [](int64_t a, int64_t b) {
            if constexpr (op == Op::And) return a & b;
            else if constexpr (op == Op::Or) return a | b;
            else return a ^ b;
        };
        switch (pair) {
            case Pair(kL, kD):
                // or takes a double on the left of an int64, not this way round.
                if constexpr (op == Op::Or) return Status::PairNotListed;
                [[fallthrough]];
            case Pair(kD, kD): case Pair(kD, kI): case Pair(kI, kD): case Pair(kD, kL):
                // The bits are combined as integers and the outcome is turned back into a double:
                // 6.9 & 3 becomes 6 & 3 = 2, pushed as 2.0.
                out.SetD(static_cast<double>(combine(AsInt64(l), AsInt64(r))));
                return Status::Ok;
            case Pair(kD, kB): case Pair(kB, kD):
                // xor refuses a double paired with a raw bool. and accepts it and uses the bool's
                // stored int32 as it is.
                if constexpr (op == Op::Xor) {
                    return Status::PairNotListed;
                } else if constexpr (op == Op::Or) {
                    // or counts a bool as 1 only when it holds exactly 1.
                    const int64_t a = l.ty == kB ? (l.i == 1) : AsInt64(l);
                    const int64_t b = r.ty == kB ? (r.i == 1) : AsInt64(r);
                    out.SetD(static_cast<double>(a | b));
                    return Status::Ok;
                } else {
                    out.SetD(static_cast<double>(combine(AsInt64(l), AsInt64(r))));
                    return Status::Ok;
                }
            // Both values are sign-extended to 64 bits, so the low 32 bits that the cast keeps are
            // the same as in a plain 32-bit operation.
            case Pair(kI, kI): out.SetI(static_cast<int32_t>(combine(l.i, r.i))); return Status::Ok;
            case Pair(kI, kL): case Pair(kL, kI): case Pair(kL, kL):
                out.SetL(combine(AsInt64(l), AsInt64(r)));
                return Status::Ok;
            case Pair(kB, kB):
                // Two raw bools stay a bool, and any non-zero value counts as true. Holding 2 and
                // 1, both are true, so and gives true and xor gives false.
                if constexpr (op == Op::And) out.SetB(l.i != 0 && r.i != 0);
                else if constexpr (op == Op::Or) out.SetB(l.i != 0 || r.i != 0);
                else out.SetB((l.i == 0) != (r.i == 0));
                return Status::Ok;
            default: return Status::PairNotListed;
        }
    } else if constexpr (op == Op::Shl) {
        switch (pair) {
            // Any of these pairs shifts in 64 bits and then converts to a double: 3.7 << 2 becomes
            // 3 << 2 = 12, pushed as 12.0.
            case Pair(kD, kD): case Pair(kD, kI): case Pair(kD, kL): case Pair(kL, kD):
                out.SetD(static_cast<double>(Int64_ShlByte(AsInt64(l), AsInt64(r))));
                return Status::Ok;
            // An int32 on the left keeps a 32-bit shift even though the count is a double; the
            // result alone becomes a double.
            case Pair(kI, kD): out.SetD(Int32_Shl(l.i, AsInt64(r))); return Status::Ok;
            case Pair(kI, kI): out.SetI(Int32_Shl(l.i, r.i)); return Status::Ok;
            // An int64 count widens the left side as well: int32 1 shifted by int64 40 gives
            // 1,099,511,627,776, which an int32 result could not hold.
            case Pair(kI, kL): case Pair(kL, kI): case Pair(kL, kL):
                out.SetL(Int64_ShlByte(AsInt64(l), AsInt64(r)));
                return Status::Ok;
            default: return Status::PairNotListed;
        }
    } else {
        static_assert(op == Op::Shr);
        // Word bit 15: the unsigned form clears the sign bit (of the high word for 64-bit values).
        const uint32_t mask32 = (word & 0x8000u) ? 0x7FFFFFFFu : 0xFFFFFFFFu;
        const uint64_t mask64 = (uint64_t{mask32} << 32) | 0xFFFFFFFFu;
        // The shift itself is arithmetic; the mask is applied to its result. With the mask full
        // the signed value passes through unchanged.
        auto shr64 = [mask64](int64_t v, int64_t count) {
            return static_cast<int64_t>(static_cast<uint64_t>(Int64_SarByte(v, count)) & mask64);
        };
        // Example with word bit 15 set: -8 shifted by 1 gives -4, or 0xFFFFFFFC, and the mask
        // leaves 0x7FFFFFFC, which is 2147483644. With the bit clear the result stays -4.
        auto shr32 = [mask32](int32_t v, int64_t count) {
            return static_cast<int32_t>(static_cast<uint32_t>(Int32_Sar(v, count)) & mask32);
        };
        switch (pair) {
            // Double results read the shifted bits as a signed number.
            case Pair(kD, kD): case Pair(kD, kI): case Pair(kD, kL): case Pair(kL, kD):
                out.SetD(static_cast<double>(shr64(AsInt64(l), AsInt64(r))));
                return Status::Ok;
            case Pair(kI, kD): out.SetD(shr32(l.i, AsInt64(r))); return Status::Ok;
            case Pair(kI, kI): out.SetI(shr32(l.i, r.i)); return Status::Ok;
            // An int64 keeps its high word whatever the count's width.
            case Pair(kI, kL): case Pair(kL, kL): case Pair(kL, kI):
                out.SetL(shr64(AsInt64(l), AsInt64(r)));
                return Status::Ok;
            default: return Status::PairNotListed;
        }
    }
}

// The normal form of a binary operator: fold, parse strings, compute, pop
// both operands (dropping what they held) and push the result. Any error
// also pops both, so nothing leaks when the activation ends.
template <Op op>
uint8_t* Binary(uint32_t word, uint8_t* sp, VMFrame* frame, const OpTexts& texts) {
    // Type 1 describes the right-hand operand on top of the stack, type 2 the left-hand one below
    // it.
    const uint32_t t1 = VM_Type1(word);
    const uint32_t t2 = VM_Type2(word);
    if constexpr (op == Op::Add || op == Op::Sub || op == Op::Mul || op == Op::Div) {
        // The common shapes of loops: two raw doubles, or two values holding reals.
        auto apply = [](double a, double b) {
            if constexpr (op == Op::Add) return a + b;
            else if constexpr (op == Op::Sub) return a - b;
            else if constexpr (op == Op::Mul) return a * b;
            else return a / b;
        };
        if (t1 == VMDataType_Double && t2 == VMDataType_Double) {
            // The stack grows downward. The right operand is at sp and the left one 8 bytes above,
            // so sp + 16 drops both before the 8-byte result goes on. Both reads happen before the
            // push, which reuses part of the same memory.
            return VM_Push(sp + 16, apply(VM_Read<double>(sp + 8), VM_Read<double>(sp)));
        }
        if (t1 == VMDataType_Variable && t2 == VMDataType_Variable) {
            constexpr size_t kKindAt = offsetof(ScriptValue, kind);
            // The mask strips other bits from the kind before the comparison. Bools also carry a
            // real payload, but they do not match here and take the general path. Reals hold no
            // reference, so this path can pop both slots without releasing anything.
            if ((VM_Read<uint32_t>(sp + kKindAt) & kKindMask) == kKindReal &&
                (VM_Read<uint32_t>(sp + 16 + kKindAt) & kKindMask) == kKindReal) {
                const double result = apply(VM_Read<double>(sp + 16), VM_Read<double>(sp));
                return PushReal(sp + 32, result);
            }
        }
    }
    // Fixes the addresses before anything is released. For two whole values, left is at sp + 16
    // and after is sp + 32; for a raw int32 on top of a whole value they are sp + 4 and sp + 20.
    uint8_t* rightAt = sp;
    uint8_t* leftAt = sp + OperandBytes(t1);
    uint8_t* after = leftAt + OperandBytes(t2);

    Operand right, left;
    // The right operand is decoded first, so if both are unusable its text is the one reported.
    // Both are decoded before any string is parsed, so an array on the left wins over an
    // unreadable string on the right.
    const char* error = Fold(t1, rightAt, 0, texts, right);
    if (!error) error = Fold(t2, leftAt, 1, texts, left);
    if constexpr (ParsesStrings(op)) {
        // stringRight applies only to a string held by a whole value. A raw string on the right,
        // or an operator without that text, uses the common one.
        if (!error && right.ty == kS && !ParseReal(right))
            error = (t1 == VMDataType_Variable && texts.stringRight) ? texts.stringRight : texts.string;
        if (!error && left.ty == kS && !ParseReal(left)) error = texts.string;
    }
    Result result;
    int64_t tooLongBytes = 0;
    if (!error) {
        // The operands still borrow their strings from the stack slots, so this must finish before
        // the releases below.
        switch (Compute<op>(word, left, right, result, tooLongBytes)) {
            case Status::Ok: break;
            case Status::PairNotListed: error = texts.pair; break;
            case Status::DivideByZero: error = texts.divideByZero; break;
            case Status::TooLong: {
                // This path returns early to format the byte count, so it has to do both releases
                // itself.
                ReleaseSlot(t1, rightAt);
                ReleaseSlot(t2, leftAt);
                VM_Error(frame, "DoMul :: Execution Error - the repeated string would be %lld bytes long",
                         static_cast<long long>(tooLongBytes));
                return after;
            }
        }
    }
    // Released exactly once, on success and on error alike. Any string in result is a new one with
    // its own reference, so dropping the operands cannot invalidate it.
    ReleaseSlot(t1, rightAt);
    ReleaseSlot(t2, leftAt);
    if (error) {
        VM_Error(frame, "%s", error);
        // An error leaves the stack two operands shorter with no result in their place.
        return after;
    }
    // One whole value among the operands is enough to tag the result: raw int32 2 plus a whole
    // value holding int32 3 gives a whole value holding int32 5.
    return PushResult(after, result, t1 == VMDataType_Variable || t2 == VMDataType_Variable);
}

// ---------------------------------------------------------------------------
// Object-runtime semantics

bool IsUnset(const ScriptValue& v) { return v.Kind() == kKindUnset; }

// The number of a value through the conversion; false when it did not give
// one (a failure throws the TypeError with the text, a pending exception
// stays pending).
template <int (*Convert)(ScriptValue&, const ScriptValue&)>
bool ToNumberAs(const ScriptValue& value, double& out, const char* typeErrorText) {
    // Unset with a zero payload: a kind the conversion writes nothing for reads as +0.
    ScriptValue number{};
    number.kind = kKindUnset;
    // Three outcomes are possible: done, failed, and any other status, which means an exception is
    // already pending. Only the failed one throws here, so a pending exception is not replaced by
    // a TypeError.
    const int status = Convert(number, value);
    // The number is copied out before the converted value is freed. out is written on every path,
    // but callers may use it only when true is returned.
    out = number.Kind() == kKindReal ? number.real : 0.0;
    number.Free();
    if (status == ConversionStatus_Done) return true;
    if (status == ConversionStatus_Failed) JS_ThrowTypeError(typeErrorText);
    return false;
}
bool JsNumber(const ScriptValue& v, double& out, const char* text) { return ToNumberAs<JS_ToNumber>(v, out, text); }
bool JsInt32(const ScriptValue& v, int32_t& out, const char* text) {
    double d = 0.0;
    if (!ToNumberAs<JS_ToInt32>(v, d, text)) return false;
    // The cast depends on the conversion's range: a double outside int32 would make it undefined,
    // so Convert must not be swapped for one without that limit.
    out = static_cast<int32_t>(d);  // already inside the int32 range
    return true;
}
bool JsUint32(const ScriptValue& v, uint32_t& out, const char* text) {
    double d = 0.0;
    if (!ToNumberAs<JS_ToUint32>(v, d, text)) return false;
    // Relies in the same way on the conversion giving 0 to 4294967295.
    out = static_cast<uint32_t>(d);
    return true;
}

// The NaN the object runtime writes for a NaN result.
double CanonicalNaN(double d) { return std::isnan(d) ? JS_ParserNaN() : d; }

// ECMAScript remainder (sign of the dividend).
double JsRemainder(double n, double d) {
    // Settles the special cases before fmod, so each NaN outcome has the one bit pattern that
    // JS_ParserNaN gives.
    if (std::isnan(n) || std::isnan(d) || std::isinf(n) || d == 0.0) return JS_ParserNaN();
    // A finite number over an infinity is itself, so 5 % Infinity is 5. A zero dividend is
    // returned as it came, which keeps the sign of -0.
    if (std::isinf(d) || n == 0.0) return n;
    return CanonicalNaN(std::fmod(n, d));
}

// Error texts of one object-runtime operator. The unset pair goes with a ReferenceError, the
// conversion pair with a TypeError.
struct JsTexts {
    const char* unsetLeft;
    const char* unsetRight;
    const char* leftNotNumber;
    const char* rightNotNumber;
};

enum class JsOp { Mul, Div, Sub, Mod, AddNumbers, Or, Xor, Shl, And, Shr, Ushr };

// Computes the object-runtime form; false pushes nothing (an exception is pending).
template <JsOp op>
bool JsCompute(const ScriptValue& left, const ScriptValue& right, const JsTexts& texts, double& out) {
    if constexpr (op == JsOp::Mul || op == JsOp::Div || op == JsOp::Sub || op == JsOp::Mod ||
                  op == JsOp::AddNumbers) {
        double a = 0.0, b = 0.0;
        // The left side is converted first, and a failure there stops before the right side is
        // touched. That order can be observed when a conversion runs script code, so it must not
        // be swapped.
        if (!JsNumber(left, a, texts.leftNotNumber) || !JsNumber(right, b, texts.rightNotNumber)) return false;
        if constexpr (op == JsOp::Mul) out = a * b;
        else if constexpr (op == JsOp::Div) out = a / b;
        else if constexpr (op == JsOp::Sub) out = a - b;
        else if constexpr (op == JsOp::Mod) out = JsRemainder(a, b);
        else out = a + b;
        return true;
    } else if constexpr (op == JsOp::Shr || op == JsOp::Ushr) {
        uint32_t count = 0;
        if constexpr (op == JsOp::Ushr) {
            uint32_t a = 0;
            // The unsigned shift reads its left side as uint32: -1 becomes 4294967295, and shifted
            // right by 28 it gives 15.
            if (!JsUint32(left, a, texts.leftNotNumber) || !JsUint32(right, count, texts.rightNotNumber)) return false;
            out = UInt32_Shr(a, count);
        } else {
            int32_t a = 0;
            // The signed shift reads its left side as int32 and keeps the sign, so -8 shifted by 1
            // gives -4. The count is a uint32 in both forms.
            if (!JsInt32(left, a, texts.leftNotNumber) || !JsUint32(right, count, texts.rightNotNumber)) return false;
            out = Int32_Sar(a, count);
        }
        return true;
    } else {
        // Bitwise operators and the left shift work on int32 and widen the result to a double: 5.9
        // | 2 becomes 5 | 2 = 7, pushed as 7.0.
        int32_t a = 0, b = 0;
        if (!JsInt32(left, a, texts.leftNotNumber) || !JsInt32(right, b, texts.rightNotNumber)) return false;
        if constexpr (op == JsOp::Or) out = a | b;
        else if constexpr (op == JsOp::Xor) out = a ^ b;
        else if constexpr (op == JsOp::And) out = a & b;
        else out = Int32_Shl(a, b);
        return true;
    }
}

// Pops both operands as whole values (taking over their references).
uint8_t* TakeOperands(uint32_t word, uint8_t* sp, ScriptValue& left, ScriptValue& right) {
    const uint32_t t1 = VM_Type1(word);
    const uint32_t t2 = VM_Type2(word);
    // The right operand lies on top, so it is taken first and the left one is found after stepping
    // over its bytes. From here on the caller owns both values and has to free them.
    right = VM_TakeAsValue(sp, t1);
    sp += OperandBytes(t1);
    left = VM_TakeAsValue(sp, t2);
    return sp + OperandBytes(t2);
}

// The object-runtime form of a binary operator with a real result.
template <JsOp op>
uint8_t* BinaryJs(uint32_t word, uint8_t* sp, const JsTexts& texts) {
    ScriptValue left, right;
    sp = TakeOperands(word, sp, left, right);
    double result = 0.0;
    bool pushed = false;
    // Unset operands are checked, left before right, ahead of any conversion, so an unset right
    // side raises its ReferenceError before the left side is converted.
    if (IsUnset(left)) JS_ThrowReferenceError(texts.unsetLeft);
    else if (IsUnset(right)) JS_ThrowReferenceError(texts.unsetRight);
    else pushed = JsCompute<op>(left, right, texts, result);
    // Freed on every path, including the throwing ones. The result is a plain double by now and
    // does not depend on them.
    left.Free();
    right.Free();
    // With an exception pending the operands are gone and nothing replaces them.
    return pushed ? PushReal(sp, result) : sp;
}

// add mode 1: string concatenation when either primitive is a string, else a sum.
uint8_t* AddJs(uint32_t word, uint8_t* sp) {
    static const JsTexts kNumbers = {"could not find variable before '+' operator",
                                     "could not find variable after '+' operator",
                                     "Could not convert left-hand-side of add operator to a number",
                                     "Could not convert right-hand-side of add operator to a number"};
    constexpr const char* kLeftPrimitive = "Could not convert left-hand-side of add operator to a primitive";
    constexpr const char* kRightPrimitive = "Could not convert right-hand-side of add operator to a primitive";
    constexpr int kNoHint = -1;

    ScriptValue left, right;
    sp = TakeOperands(word, sp, left, right);
    // The four temporaries start as unset so that the common cleanup at the end can free them on
    // any path, even if a conversion was never reached.
    ScriptValue pl, pr, sl, sr;
    pl.InitUnset();
    pr.InitUnset();
    sl.InitUnset();
    sr.InitUnset();
    ScriptValue result;
    result.InitUnset();
    bool pushed = false;
    if (IsUnset(left)) {
        JS_ThrowReferenceError(kNumbers.unsetLeft);
    } else if (IsUnset(right)) {
        JS_ThrowReferenceError(kNumbers.unsetRight);
    } else {
        // Each step runs only after the one before it reported done. A failed status throws its
        // own TypeError, and any other status leaves the pending exception alone and skips ahead
        // to the cleanup.
        int status = F_JS_ToPrimitive(pl, left, kNoHint);
        if (status == ConversionStatus_Failed) JS_ThrowTypeError(kLeftPrimitive);
        if (status == ConversionStatus_Done) {
            status = F_JS_ToPrimitive(pr, right, kNoHint);
            if (status == ConversionStatus_Failed) JS_ThrowTypeError(kRightPrimitive);
        }
        if (status == ConversionStatus_Done) {
            // Tested on the primitives, not on the original operands, so an object whose primitive
            // is a string also joins. 1 + "2" takes this branch and gives "12", while true + 1
            // goes to the sum and gives 2.
            if (pl.Kind() == kKindString || pr.Kind() == kKindString) {
                status = JS_ToString(sl, pl);
                if (status == ConversionStatus_Failed) JS_ThrowTypeError(kLeftPrimitive);
                if (status == ConversionStatus_Done) {
                    status = JS_ToString(sr, pr);
                    if (status == ConversionStatus_Failed) JS_ThrowTypeError(kRightPrimitive);
                }
                if (status == ConversionStatus_Done) {
                    // The joined text is a temporary block, used to fill result and then freed
                    // here. A null join counts as the empty string.
                    char* joined = String_Concat(sl.GetStringText(), sr.GetStringText());
                    result.SetNewString(joined ? joined : "");
                    MM_FREE(joined);
                    pushed = true;
                }
            } else {
                double a = 0.0, b = 0.0;
                // No string is involved, so both primitives become numbers, left first. JsNumber
                // raises the exception itself when it fails.
                if (JsNumber(pl, a, kNumbers.leftNotNumber) && JsNumber(pr, b, kNumbers.rightNotNumber)) {
                    result.SetReal(a + b);
                    pushed = true;
                }
            }
        }
    }
    left.Free();
    right.Free();
    pl.Free();
    pr.Free();
    sl.Free();
    sr.Free();
    // result is not in the cleanup list: when pushed, its reference moves to the stack, and
    // otherwise it is still unset and holds nothing.
    return pushed ? VM_PushValue(sp, result) : sp;
}

// ---------------------------------------------------------------------------
// Texts

#define VM_STD_TEXTS(NAME)                                                                                 \
    {NAME " :1: illegal array use", NAME " :2: illegal array use"},                                        \
        {NAME " :1: illegal pointer use", NAME " :2: illegal pointer use"},                                \
        {NAME " :1: undefined value", NAME " :2: undefined value"},                                        \
        {NAME " :1: Malformed variable", NAME " :2: Malformed variable"}

// Both string texts are null because mul never parses strings, and divideByZero is null because
// its Compute branch has no such status.
constexpr OpTexts kMulTexts = {{"illegal array use", "Variable is malformed"},
                               {"illegal pointer use", "illegal pointer use"},
                               {"undefined value", "undefined value"},
                               {"Variable is malformed", "Variable is malformed"},
                               nullptr,
                               nullptr,
                               "DoMul :: Execution Error",
                               nullptr};
// The macro fills the first four members. Texts with ':1:' stand at index 0, the right-hand
// operand, and those with ':2:' at index 1, the left-hand one.
constexpr OpTexts kDivTexts = {VM_STD_TEXTS("DoDiv"), "DoDiv :1: Execution Engine - Cannot operate on string type",
                               "DoDiv :: Execution Engine - Cannot operate on string type", "DoDiv :: Execution Error",
                               "DoDiv :: Divide by zero"};
constexpr OpTexts kRemTexts = {VM_STD_TEXTS("DoRem"), "DoRem :1: Execution Engine - Cannot operate on string type",
                               "DoRem :: Execution Engine - Cannot operate on string type", "DoRem :: Execution Error",
                               "DoRem :: Divide by zero"};
// With stringRight null, Binary falls back to the common string text for both sides.
constexpr OpTexts kModTexts = {VM_STD_TEXTS("DoMod"), nullptr,
                               "DoMod :: Execution Engine - Cannot operate on string type", "DoMod :: Execution Error",
                               "DoMod :: Divide by zero"};
// add parses strings inside Compute rather than before it, so the two string texts are never
// looked up.
constexpr OpTexts kAddTexts = {VM_STD_TEXTS("DoAdd"), nullptr, nullptr, "DoAdd :: Execution Error", nullptr};
constexpr OpTexts kSubTexts = {VM_STD_TEXTS("DoSub"), nullptr,
                               "DoSub :: Execution Engine - Cannot operate on string type", "DoSub:: Execution Error",
                               nullptr};
constexpr OpTexts kAndTexts = {VM_STD_TEXTS("DoAnd"), nullptr,
                               "DoAnd :: Execution Engine - Cannot operate on string type", "DoAnd :: Execution Error",
                               nullptr};
constexpr OpTexts kOrTexts = {VM_STD_TEXTS("DoOr"), nullptr,
                              "DoOr :: Execution Engine - Cannot operate on string type", "DoOr :: Execution Error",
                              nullptr};
constexpr OpTexts kXorTexts = {VM_STD_TEXTS("DoXor"), nullptr,
                               "DoXor :: Execution Engine - Cannot operate on string type", "DoXor :: Execution Error",
                               nullptr};
constexpr OpTexts kShlTexts = {{"DoShl :: illegal array use", "DoShl :2: illegal array use"},
                               {"DoShl :: illegal pointer use", "DoShl :2: illegal pointer use"},
                               {"DoShl :: undefined value", "DoShl :2: undefined value"},
                               {"DoShl :: Malformed variable", "DoShl :2: Malformed variable"},
                               nullptr,
                               "DoShl :: Execution Engine - Cannot operate on string type",
                               "DoShl :: Execution Error",
                               nullptr};
constexpr OpTexts kShrTexts = {VM_STD_TEXTS("DoShr"), nullptr,
                               "DoShr :: Execution Engine - Cannot operate on string type", "DoShr :: Execution Error",
                               nullptr};
#undef VM_STD_TEXTS

constexpr JsTexts kMulJs = {"could not find lhs variable on multiply", "could not find lhs variable on multiply",
                            "Could not convert left-hand-side of '*' operator to a number",
                            "Could not convert right-hand-side of '*' operator to a number"};
constexpr JsTexts kDivJs = {"could not find lhs variable on div", "could not find lhs variable on div",
                            "Could not convert left-hand-side of '/' operator to a number",
                            "Could not convert right-hand-side of '/' operator to a number"};
constexpr JsTexts kSubJs = {"could not find variable before '-'", "could not find variable after '-'",
                            "Could not convert left-hand-side of subtraction operator to a number",
                            "Could not convert right-hand-side of subtraction operator to a number"};
constexpr JsTexts kModJs = {"could not find lhs variable on mod", "could not find lhs variable on mod",
                            "Could not convert left-hand-side of '%' operator to a number",
                            "Could not convert right-hand-side of '%' operator to a number"};
// Used by the add modes that always sum. The mode that can join strings has its own texts inside
// AddJs.
constexpr JsTexts kAddNumbersJs = {"could not find variable before '+'", "could not find variable after '+'",
                                   "Could not convert left-hand-side of add operator to a number # 2",
                                   "Could not convert right-hand-side of add operator to a number # 2"};
constexpr JsTexts kOrJs = {"could not find variable before '|'", "could not find variable after '|'",
                           "DoOr - could not convert lhs expr to a number",
                           "DoOr - could not convert rhs expr to a number"};
constexpr JsTexts kXorJs = {"could not find variable before '^'", "could not find variable after '^'",
                            "DoXor - could not convert lhs expr to a number",
                            "DoXor - could not convert rhs expr to a number"};
constexpr JsTexts kShlJs = {"could not find variable before '<<'", "could not find variable after '<<'",
                            "DoShl - could not convert lhs expr to a number",
                            "DoShl - could not convert rhs expr to a number"};
constexpr JsTexts kAndJs = {"could not find variable before '&'", "could not find variable after '&'",
                            "DoAdd - could not convert lhs expr to a number",
                            "DoAdd - could not convert rhs expr to a number"};
constexpr JsTexts kUshrJs = {"could not find variable before '>>'", "could not find variable after '>>'",
                             "DoOr - could not convert lhs expr to a number #1",
                             "DoOr - could not convert rhs expr to a number #1"};
constexpr JsTexts kShrJs = {"could not find variable before '>>'", "could not find variable after '>>'",
                            "DoOr - could not convert lhs expr to a number #2",
                            "DoOr - could not convert rhs expr to a number #2"};

// Bits 8-11 of the word.
constexpr uint32_t Mode(uint32_t word) { return (word >> 8) & 0xFu; }

// ---------------------------------------------------------------------------
// Unary operators

constexpr uint64_t kSign64 = uint64_t{1} << 63;

// A raw string replaced by a 16-byte real made from its number; the slot
// grows by 12 bytes.
template <class F>
uint8_t* RawStringToReal(uint8_t* sp, VMFrame* frame, const char* errorText, F make) {
    // The handle is kept in a local because the text is needed for parsing before its reference
    // can be dropped, and the push later overwrites the slot.
    const uint32_t handle = VM_Read<uint32_t>(sp);
    bool failed = false;
    const double d = String_ToRealChecked(StringText(VM_StringPeek(handle)), true, failed);
    VM_StringRelease(handle);
    // Steps over the 4-byte handle. On success the 16-byte push follows, hence the 12 bytes of
    // growth; on failure the operand is simply gone.
    sp += 4;
    if (failed) {
        VM_Error(frame, "%s", errorText);
        return sp;
    }
    return PushReal(sp, make(d));
}

// A whole value that no unary operator takes: dropped, then the error.
uint8_t* UnaryValueError(uint8_t* sp, VMFrame* frame, const char* text) {
    // Releases through the stack slot, so callers must not have freed their loaded copy of the
    // value first; that would drop the same reference twice.
    VM_ReleaseValueAt(sp);
    VM_Error(frame, "%s", text);
    return sp + 16;
}

// The unary object-runtime forms: the operand as a whole value, popped.
ScriptValue TakeTop(uint32_t word, uint8_t*& sp) {
    // sp is taken by reference and moved past the operand, and the caller becomes the owner of the
    // returned value.
    const uint32_t t1 = VM_Type1(word);
    ScriptValue v = VM_TakeAsValue(sp, t1);
    sp += OperandBytes(t1);
    return v;
}

}  // namespace

// ---------------------------------------------------------------------------
// Handlers

VM_HANDLER(DoMul) {
    (void)operand;
    // Only mode 1 picks the object-runtime form here; any other mode runs the raw typed one. div,
    // mod and sub decide the same way, whereas the bitwise and shift handlers accept every
    // non-zero mode.
    if (Mode(word) == 1) return BinaryJs<JsOp::Mul>(word, sp, kMulJs);
    return Binary<Op::Mul>(word, sp, frame, kMulTexts);
}

VM_HANDLER(DoDiv) {
    (void)operand;
    if (Mode(word) == 1) return BinaryJs<JsOp::Div>(word, sp, kDivJs);
    return Binary<Op::Div>(word, sp, frame, kDivTexts);
}

VM_HANDLER(DoRem) {
    (void)operand;
    // There is no object-runtime form for this operator, so the mode bits are not consulted.
    return Binary<Op::Rem>(word, sp, frame, kRemTexts);
}

VM_HANDLER(DoMod) {
    (void)operand;
    if (Mode(word) == 1) return BinaryJs<JsOp::Mod>(word, sp, kModJs);
    return Binary<Op::Mod>(word, sp, frame, kModTexts);
}

VM_HANDLER(DoAdd) {
    (void)operand;
    // Three-way choice: mode 1 may join strings, mode 0 is the raw typed add, and every other mode
    // converts both sides to numbers. With "1" and "2", mode 1 gives "12" and the numeric modes
    // give 3.
    const uint32_t mode = Mode(word);
    if (mode == 1) return AddJs(word, sp);
    if (mode != 0) return BinaryJs<JsOp::AddNumbers>(word, sp, kAddNumbersJs);
    return Binary<Op::Add>(word, sp, frame, kAddTexts);
}

VM_HANDLER(DoSub) {
    (void)operand;
    if (Mode(word) == 1) return BinaryJs<JsOp::Sub>(word, sp, kSubJs);
    return Binary<Op::Sub>(word, sp, frame, kSubTexts);
}

VM_HANDLER(DoAnd) {
    (void)operand;
    if (Mode(word) != 0) return BinaryJs<JsOp::And>(word, sp, kAndJs);
    return Binary<Op::And>(word, sp, frame, kAndTexts);
}

VM_HANDLER(DoOr) {
    (void)operand;
    if (Mode(word) != 0) return BinaryJs<JsOp::Or>(word, sp, kOrJs);
    return Binary<Op::Or>(word, sp, frame, kOrTexts);
}

VM_HANDLER(DoXor) {
    (void)operand;
    if (Mode(word) != 0) return BinaryJs<JsOp::Xor>(word, sp, kXorJs);
    return Binary<Op::Xor>(word, sp, frame, kXorTexts);
}

VM_HANDLER(DoShl) {
    (void)operand;
    if (Mode(word) != 0) return BinaryJs<JsOp::Shl>(word, sp, kShlJs);
    return Binary<Op::Shl>(word, sp, frame, kShlTexts);
}

VM_HANDLER(DoShr) {
    (void)operand;
    if (Mode(word) != 0) {
        // Bit 15 has a meaning in both forms: here it selects the uint32 conversion of the left
        // side, in the raw typed form it selects the mask on the shifted result.
        if (word & 0x8000u) return BinaryJs<JsOp::Ushr>(word, sp, kUshrJs);
        return BinaryJs<JsOp::Shr>(word, sp, kShrJs);
    }
    return Binary<Op::Shr>(word, sp, frame, kShrTexts);
}

VM_HANDLER(DoNeg) {
    (void)operand;
    const uint32_t mode = Mode(word);
    // Mode 1 negates; mode 2 only converts to a number, as a unary plus does. A string "5" gives
    // -5 in the first and 5 in the second.
    if (mode == 1 || mode == 2) {
        ScriptValue v = TakeTop(word, sp);
        double d = 0.0;
        bool pushed = false;
        if (IsUnset(v))
            JS_ThrowReferenceError(mode == 1 ? "could not find lhs variable in unary-"
                                             : "could not find lhs variable in unary - #2");
        else
            pushed = JsNumber(v, d, "Unary - could not convert expr to a number");
        v.Free();
        if (!pushed) return sp;
        // Negating a NaN could flip its sign bit, so the result goes through CanonicalNaN before
        // it is pushed.
        return PushReal(sp, CanonicalNaN(mode == 1 ? -d : d));
    }
    switch (VM_Type1(word)) {
        // Flipping the sign bit negates without any arithmetic, so 0.0 becomes -0.0 and a NaN
        // keeps its other bits. The operand is changed in place and sp does not move.
        case VMDataType_Double: VM_Write(sp, VM_Read<uint64_t>(sp) ^ kSign64); return sp;
        case VMDataType_Float: VM_Write(sp, VM_Read<uint32_t>(sp) ^ 0x80000000u); return sp;
        case VMDataType_Int32:
        case VMDataType_Bool: VM_Write(sp, Int32_Neg(VM_Read<int32_t>(sp))); return sp;
        case VMDataType_Int64: VM_Write(sp, Int64_Neg(VM_Read<int64_t>(sp))); return sp;
        case VMDataType_Variable: {
            ScriptValue v = VM_LoadValue(sp);
            switch (v.Kind()) {
                case kKindReal:
                case kKindBool: v.bits ^= kSign64; break;  // the kind stays
                // The negated int32 is stored through the 64-bit member, so the upper half of the
                // payload matches its sign.
                case kKindInt32: v.i64 = Int32_Neg(v.i32); break;
                case kKindInt64: v.i64 = Int64_Neg(v.i64); break;
                case kKindString: {
                    bool failed = false;
                    const double d = String_ToRealChecked(v.GetStringText(), true, failed);
                    // v has not been freed yet, so the slot still owns the string and the helper
                    // can release it there.
                    if (failed) return UnaryValueError(sp, frame, "DoNeg :: Execution Engine - Cannot operate on string type");
                    // Drops the string's reference only after its text has been parsed. The kind
                    // and flags are then rewritten, so the store below replaces the stale pointer
                    // in the slot with a plain real.
                    v.Free();
                    v.flags = 0;
                    v.kind = kKindReal;
                    v.real = -d;
                    break;
                }
                case kKindArray: return UnaryValueError(sp, frame, "DoNeg :1: illegal array use");
                case kKindPtr: return UnaryValueError(sp, frame, "DoNeg :1: illegal pointer use");
                case kKindUndefined: return UnaryValueError(sp, frame, "DoNeg :1: undefined value");
                default: return UnaryValueError(sp, frame, "DoNeg :1: Malformed variable");
            }
            VM_StoreValue(sp, v);
            return sp;
        }
        case VMDataType_String:
            return RawStringToReal(sp, frame, "DoNeg :: Execution Engine - Cannot operate on string type",
                                   [](double d) { return -d; });
        // Other type codes leave the operand and the stack pointer untouched.
        default: return sp;
    }
}

VM_HANDLER(DoNot) {
    (void)operand;
    const uint32_t mode = Mode(word);
    if (mode == 1) {
        ScriptValue v = TakeTop(word, sp);
        if (IsUnset(v)) {
            JS_ThrowReferenceError("could not find lhs variable in logical not");
            return sp;
        }
        // Logical not pushes a raw int32 of 0 or 1, not a whole value, so its result is smaller
        // than that of mode 2.
        const int32_t result = JS_ToBoolean(v) ? 0 : 1;
        v.Free();
        return VM_Push(sp, result);
    }
    if (mode == 2) {
        ScriptValue v = TakeTop(word, sp);
        int32_t n = 0;
        bool pushed = false;
        if (IsUnset(v))
            JS_ThrowReferenceError("could not find lhs variable in binary not");
        else
            pushed = JsInt32(v, n, "Unary ~ could not convert expr to a number");
        v.Free();
        // Bitwise not on the int32 conversion, pushed as a real: 5.9 converts to 5, and ~5 gives
        // -6.0.
        return pushed ? PushReal(sp, ~n) : sp;
    }
    // Truncates to int64, flips every bit and converts back: 5.7 becomes 5, then -6, then -6.0.
    // Raw doubles, strings and reals inside whole values share it.
    auto complement = [](double d) { return static_cast<double>(~Real_ToInt64(d)); };
    switch (VM_Type1(word)) {
        case VMDataType_Double: VM_Write(sp, complement(VM_Read<double>(sp))); return sp;
        case VMDataType_Float:
            // Floats go through int32 rather than int64, unlike doubles.
            VM_Write(sp, static_cast<float>(~Real_ToInt32(VM_Read<float>(sp))));
            return sp;
        case VMDataType_Int32: VM_Write(sp, ~VM_Read<int32_t>(sp)); return sp;
        case VMDataType_Int64: VM_Write(sp, ~VM_Read<int64_t>(sp)); return sp;
        // A raw bool gets a logical not, so any non-zero value becomes 0. Flipping its bits would
        // turn 1 into -2, which still counts as true.
        case VMDataType_Bool: VM_Write(sp, VM_Read<int32_t>(sp) == 0 ? int32_t{1} : int32_t{0}); return sp;
        case VMDataType_Variable: {
            ScriptValue v = VM_LoadValue(sp);
            switch (v.Kind()) {
                case kKindReal:
                case kKindBool: v.real = complement(v.real); break;  // the kind stays
                // ~ on the int32 gives an int32, which is then sign-extended into the 64-bit
                // payload: 5 is stored as -6 across all 64 bits.
                case kKindInt32: v.i64 = ~v.i32; break;
                case kKindInt64: v.i64 = ~v.i64; break;
                case kKindString: {
                    bool failed = false;
                    const double d = String_ToRealChecked(v.GetStringText(), true, failed);
                    if (failed) return UnaryValueError(sp, frame, "DoNot :: Execution Engine - Cannot operate on string type");
                    // As in DoNeg, the string is released only once the parse has succeeded; on
                    // failure the helper releases it through the slot instead.
                    v.Free();
                    v.flags = 0;
                    v.kind = kKindReal;
                    v.real = complement(d);
                    break;
                }
                case kKindArray: return UnaryValueError(sp, frame, "DoNot :: illegal array use");
                // Pointers and undefined have no case of their own here, so they share this text
                // with every other kind that is not listed.
                default: return UnaryValueError(sp, frame, "DoNot :: Malformed variable");
            }
            VM_StoreValue(sp, v);
            return sp;
        }
        case VMDataType_String:
            // On success the raw string's slot turns into a whole value holding a real, so "5"
            // leaves -6.0 in 16 bytes instead of a 4-byte handle.
            return RawStringToReal(sp, frame, "DoNot :: Execution Engine - Cannot operate on string type", complement);
        default: return sp;
    }
}
