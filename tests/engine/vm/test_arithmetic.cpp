// The arithmetic and logic handlers called one at a time on a hand-built
// frame: every operand type pair the operators take, the results' widths and
// kinds, the folding errors, the object-runtime forms and their throws, and
// that strings on the stack are neither leaked nor dropped twice.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "engine/code/NumberGrammar.h"
#include "tests/engine/code/LongTextSupport.h"
#include "tests/engine/vm/VMTestSupport.h"

namespace vm_arithmetic_test {

using testing::HasSubstr;
using vmtest::HandlerFrame;

// ---------------------------------------------------------------------------
// Operands and results

enum class K {
    D, F, I, L, B, S, U,                              // raw: double, float, int32, int64, bool, string, undefined (no bytes)
    // The raw kinds above each have their own case in TypeOf, SizeOf and PushArg. The kinds on
    // this line fall through to the default there and share one type code, one width and one push
    // path. A new raw kind therefore needs a case in all three functions, or it will be treated as
    // a whole value.
    VReal, VInt, VInt64, VBool, VStr, VArr, VPtr, VUndef, VUnset, VObj,  // whole values by kind
};

// Describes either an operand to push or a result to expect, and k decides which of the other
// fields is read. d carries raw doubles and floats as well as real and bool values, n carries the
// integers and the raw bool, s the text, and obj an object pointer.
struct Arg {
    K k = K::U;
    double d = 0;
    int64_t n = 0;
    const char* s = nullptr;
    ZNObjectBase* obj = nullptr;
};

// The short factories fill Arg by position, in the order k, d, n, s, obj. Reordering the fields of
// Arg would silently put numbers in the wrong member wherever the types still convert.
Arg D(double v) { return {K::D, v}; }
// The float is kept widened in d, which is exact, and is narrowed again when it is pushed or
// compared, so no bits are lost on the way.
Arg F(float v) { return {K::F, v}; }
Arg I(int32_t v) { return {K::I, 0, v}; }
Arg L(int64_t v) { return {K::L, 0, v}; }
// A raw bool takes an int32 rather than a C++ bool because the rows need payloads other than 0 and
// 1, such as B(2) and B(5), and expect B(-1) from a negation.
Arg B(int32_t v) { return {K::B, 0, v}; }
Arg S(const char* v) { return {K::S, 0, 0, v}; }
Arg U() { return {K::U}; }
Arg VR(double v) { return {K::VReal, v}; }
Arg VI(int32_t v) { return {K::VInt, 0, v}; }
Arg VL(int64_t v) { return {K::VInt64, 0, v}; }
// A bool held in a whole value keeps its payload as a double, so this factory fills d and not n.
// Results such as VB(-2) can be expressed this way.
Arg VB(double v) { return {K::VBool, v}; }
Arg VS(const char* v) { return {K::VStr, 0, 0, v}; }
Arg VA() { return {K::VArr}; }
Arg VP() { return {K::VPtr}; }
Arg VU() { return {K::VUndef}; }
Arg VX() { return {K::VUnset}; }
Arg VO(ZNObjectBase* o) { return {K::VObj, 0, 0, nullptr, o}; }
// No result: the handler pushes nothing.
Arg None() { return {K::U}; }

// Gives the type code that goes into the instruction word. Whole values all map to Variable, since
// their actual kind is stored in the value on the stack and not in the word.
uint8_t TypeOf(K k) {
    switch (k) {
        case K::D: return VMDataType_Double;
        case K::F: return VMDataType_Float;
        case K::I: return VMDataType_Int32;
        case K::L: return VMDataType_Int64;
        case K::B: return VMDataType_Bool;
        case K::S: return VMDataType_String;
        case K::U: return VMDataType_Undefined;
        default: return VMDataType_Variable;
    }
}

// Width in bytes that an operand takes on the stack. A raw bool is as wide as an int32, a raw
// string is a 4-byte handle, undefined takes nothing, and a whole value takes 16. ExpectResult
// compares these widths with the stack depth, so they must agree with what PushArg pushes.
int32_t SizeOf(K k) {
    switch (k) {
        case K::D:
        case K::L: return 8;
        case K::F:
        case K::I:
        case K::B:
        case K::S: return 4;
        case K::U: return 0;
        default: return 16;
    }
}

// Builds the whole value for one of the V kinds. String and array cases create a new payload on
// every call, so the caller must hand the value to a frame or free it.
ScriptValue MakeValue(const Arg& a) {
    ScriptValue v;
    // Starting from unset gives every field a defined state before a case overwrites some of them.
    // It is also the finished result for K::VUnset, which has no case of its own.
    v.InitUnset();
    switch (a.k) {
        case K::VReal: v.SetReal(a.d); break;
        case K::VInt: v.SetInt32(static_cast<int32_t>(a.n)); break;
        case K::VInt64: v.SetInt64(a.n); break;
        // Kind and payload are set directly, which lets a row store any double as the bool's
        // payload.
        case K::VBool: v.kind = kKindBool; v.real = a.d; break;
        case K::VStr: v.SetNewString(a.s); break;
        case K::VArr: v.kind = kKindArray; v.arr = ScriptArray_Create(nullptr); break;
        case K::VPtr: v.SetPtr(nullptr); break;
        case K::VUndef: v.SetUndefined(); break;
        // Only the pointer is stored here, so rows built from the same Arg all push the same
        // object.
        case K::VObj: v.kind = kKindObject; v.obj = a.obj; break;
        default: break;  // unset
    }
    return v;
}

// Puts one operand on the frame's stack. The C++ type passed to Push decides how many bytes are
// written, which is why the casts below matter.
void PushArg(HandlerFrame& f, const Arg& a) {
    switch (a.k) {
        case K::D: f.Push(a.d); break;
        // Without the cast the double member would be pushed as 8 bytes, while the instruction
        // word says Float.
        case K::F: f.Push(static_cast<float>(a.d)); break;
        case K::I:
        // n is 64 bits wide, so it has to be narrowed here. Otherwise a raw int32 or bool would
        // take 8 bytes and the operand below it would be read from the wrong place.
        case K::B: f.Push(static_cast<int32_t>(a.n)); break;
        case K::L: f.Push(a.n); break;
        // The new handle belongs to the stack from here on, and the handler under test has to
        // consume it. RunRow compares the handle count to see that it did. a.s may be null, which
        // the add rows use for null strings.
        case K::S: f.Push(VM_StringNew(a.s)); break;
        case K::U: break;
        default: f.PushValue(MakeValue(a)); break;
    }
}

// Maps a null record and a record with null text to the same marker, so a comparison prints
// something readable instead of reading through a null pointer.
std::string Text(const SharedString* s) { return s && s->text ? s->text : "<null>"; }

// Pops the result and compares it with the expectation: width, kind and the
// exact bits of numbers (so -0 and NaN payloads count).
void ExpectResult(HandlerFrame& f, const Arg& want, const std::string& name) {
    SCOPED_TRACE(name);
    // This has to be fatal for the function, because popping a type of another width would misread
    // the stack. It returns from ExpectResult only, so RunRow still goes on to its handle count
    // check.
    ASSERT_EQ(f.Depth(), SizeOf(want.k)) << "result width";
    switch (want.k) {
        // Comparing as integers is stricter than comparing doubles: 0.0 == -0.0 holds although
        // their bits differ, and a NaN never equals itself although its bits do.
        case K::D: EXPECT_EQ(std::bit_cast<uint64_t>(f.Pop<double>()), std::bit_cast<uint64_t>(want.d)) << want.d; break;
        case K::F:
            EXPECT_EQ(std::bit_cast<uint32_t>(f.Pop<float>()), std::bit_cast<uint32_t>(static_cast<float>(want.d)));
            break;
        case K::I:
        case K::B: EXPECT_EQ(f.Pop<int32_t>(), want.n); break;
        case K::L: EXPECT_EQ(f.Pop<int64_t>(), want.n); break;
        case K::S: {
            const uint32_t handle = f.Pop<uint32_t>();
            EXPECT_EQ(Text(VM_StringPeek(handle)), want.s ? want.s : "<null>");
            // The popped handle now belongs to the test. Releasing it brings the count back to
            // where RunRow took it, so a correct string result does not look like a leak.
            VM_StringRelease(handle);
            break;
        }
        case K::U: break;
        default: {
            ScriptValue v = f.PopValue();
            switch (want.k) {
                case K::VReal:
                    EXPECT_EQ(v.Kind(), kKindReal);
                    EXPECT_EQ(std::bit_cast<uint64_t>(v.real), std::bit_cast<uint64_t>(want.d)) << v.real << " vs " << want.d;
                    break;
                case K::VBool:
                    EXPECT_EQ(v.Kind(), kKindBool);
                    EXPECT_EQ(v.real, want.d);
                    break;
                case K::VInt:
                    EXPECT_EQ(v.Kind(), kKindInt32);
                    EXPECT_EQ(v.i32, want.n);
                    // The payload is read as 64 bits too. For VI(-4) the wide read must also give
                    // -4, which fails if a handler writes only the low half and leaves other bits
                    // above it.
                    EXPECT_EQ(v.i64, want.n) << "int32 payload sign-extended";
                    break;
                case K::VInt64:
                    EXPECT_EQ(v.Kind(), kKindInt64);
                    EXPECT_EQ(v.i64, want.n);
                    break;
                case K::VStr:
                    EXPECT_EQ(v.Kind(), kKindString);
                    // want.s is compared as a C string and must not be null here, unlike the raw
                    // string case above, which replaces null with the marker.
                    EXPECT_EQ(Text(v.str), want.s);
                    if (v.str) {
                        // A fresh result must be held by the popped value alone. A higher count
                        // would mean that the handler kept an extra reference, and the Free below
                        // would then not release the text.
                        EXPECT_EQ(v.str->refCount, 1);
                    }
                    break;
                // Arrays, pointers, undefined, unset and objects are supported as operands only. A
                // row that expects one of them as a result fails here instead of passing
                // unchecked.
                default: ADD_FAILURE() << "no such expected value"; break;
            }
            // Reached even after a failed comparison, because the EXPECT macros above do not
            // return, so the value's payload is released either way.
            v.Free();
            break;
        }
    }
}

// One handler call with two operands and the expected outcome. Tables fill it by position. Rows
// that should succeed leave out the last field, and rows that should fail put None() in want,
// which is then not looked at.
struct Row {
    const char* name;
    VMHandler handler;
    uint8_t opcode;
    uint16_t low16;  // mode byte (<< 8) and word bit 15
    Arg left;
    Arg right;
    Arg want;
    // Matched as a substring of the last message recorded, so a row may give only the part that
    // tells its failure apart from others.
    const char* error = nullptr;  // a VM_Error / throw text, or null
};

// Moves the mode into bits 8 and up of the word's low half: M(1) is 0x0100 and M(15) is 0x0F00.
constexpr uint16_t M(uint32_t mode) { return static_cast<uint16_t>(mode << 8); }
// Combined with a mode by OR, so M(1) | kUnsigned is 0x8100. That expression has type int, and the
// braces of a Row accept it as a uint16_t only because both parts are constants and the value
// fits.
constexpr uint16_t kUnsigned = 0x8000;

// Holds the row runner that the tables share. The base fixture provides the object runtime that
// the forms with a non-zero mode need.
class ArithmeticTest : public jstest::ObjectRuntimeTest {
protected:
    // Runs one row: left pushed first, right on top.
    void RunRow(const Row& row) {
        SCOPED_TRACE(row.name);
        // Taken before any operand is pushed, so the comparison at the end covers the handles made
        // for the operands as well as the one a result may bring.
        const int32_t handles = VM_StringHandleCount();
        // The message list is shared by all rows, so anything left from an earlier row would make
        // a successful row fail and could satisfy the check of a failing one.
        jstest::g_fatal.clear();
        HandlerFrame f;
        PushArg(f, row.left);
        PushArg(f, row.right);
        // The type of the right operand, which is on top of the stack, comes first and the left
        // one second. For the row "i,l" that is Int64, then Int32. Swapping them would make the
        // handler pop the wrong widths.
        const uint32_t word = VM_MakeWord(row.opcode, TypeOf(row.right.k), TypeOf(row.left.k), row.low16);
        f.Call(row.handler, word);
        if (row.error) {
            EXPECT_EQ(f.Depth(), 0) << "both operands are dropped";
            // Must be an ASSERT, since calling back() on an empty vector is undefined.
            ASSERT_FALSE(jstest::g_fatal.empty()) << "expected " << row.error;
            // The last message is the one checked because a failure can record several. Dividing
            // by the raw string "abc" first reports the failed conversion and then the handler's
            // own error.
            EXPECT_THAT(jstest::g_fatal.back(), HasSubstr(row.error));
            // The object-runtime forms leave a pending exception behind, which must not carry over
            // into the next row.
            JS_ResetExceptionState();
        } else {
            // front() is evaluated only if the expectation fails, and the list then has at least
            // one entry.
            EXPECT_TRUE(jstest::g_fatal.empty()) << jstest::g_fatal.front();
            ExpectResult(f, row.want, row.name);
        }
        // A count above the starting one means that an operand or result handle was not released,
        // and a count below it means that one was released twice.
        EXPECT_EQ(VM_StringHandleCount(), handles) << "string handles leaked or dropped";
    }
    void RunRows(const std::vector<Row>& rows) {
        // Every row gets its own frame, and a fatal assertion leaves only RunRow, so one bad row
        // does not hide the results of those after it.
        for (const Row& row : rows) RunRow(row);
    }
};

constexpr int32_t kIntMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kIntMax = std::numeric_limits<int32_t>::max();
const double kInf = std::numeric_limits<double>::infinity();

// ---------------------------------------------------------------------------
// mul, div, sub

TEST_F(ArithmeticTest, MulPairs) {
    // Mixed numbers take the wider type: int32 with int64 gives int64, and a double on either side
    // gives a double. If either operand is a whole value, the result is one too. kIntMax * 2 wraps
    // to 0xFFFFFFFE, which is -2. A string is repeated only when it is on the right of a double or
    // an int32, with the count cut to an integer, so 2.9 gives two copies, while zero or a
    // negative count gives an empty string.
    RunRows({
        {"d,d", DoMul, VMOp_Mul, 0, D(1.5), D(4), D(6)},
        {"d,i", DoMul, VMOp_Mul, 0, D(1.5), I(2), D(3)},
        {"i,d", DoMul, VMOp_Mul, 0, I(3), D(0.5), D(1.5)},
        {"l,d", DoMul, VMOp_Mul, 0, L(5), D(0.5), D(2.5)},
        {"i,i", DoMul, VMOp_Mul, 0, I(7), I(6), I(42)},
        {"i,i wraps", DoMul, VMOp_Mul, 0, I(kIntMax), I(2), I(-2)},
        {"i,l", DoMul, VMOp_Mul, 0, I(-3), L(int64_t{1} << 40), L(-(int64_t{3} << 40))},
        {"l,i", DoMul, VMOp_Mul, 0, L(4), I(-2), L(-8)},
        {"v real, v real", DoMul, VMOp_Mul, 0, VR(1.5), VR(-2), VR(-3)},
        {"v,v int32 keeps its kind", DoMul, VMOp_Mul, 0, VI(7), VI(6), VI(42)},
        {"v real, raw i", DoMul, VMOp_Mul, 0, VR(2.5), I(2), VR(5)},
        {"v bool folds to a double", DoMul, VMOp_Mul, 0, VB(1), D(3), VR(3)},
        {"d,s repeats", DoMul, VMOp_Mul, 0, D(3), S("ab"), S("ababab")},
        {"d,s truncates the count", DoMul, VMOp_Mul, 0, D(2.9), S("xy"), S("xyxy")},
        {"i,s zero times", DoMul, VMOp_Mul, 0, I(0), S("ab"), S("")},
        {"d,s negative times", DoMul, VMOp_Mul, 0, D(-2), S("ab"), S("")},
        {"v,v string", DoMul, VMOp_Mul, 0, VR(2), VS("xy"), VS("xyxy")},
        {"s,d not taken", DoMul, VMOp_Mul, 0, S("ab"), D(3), None(), "DoMul :: Execution Error"},
        {"l,s not taken", DoMul, VMOp_Mul, 0, L(2), S("ab"), None(), "DoMul :: Execution Error"},
        {"b,b not taken", DoMul, VMOp_Mul, 0, B(1), B(1), None(), "DoMul :: Execution Error"},
        {"f,f not taken", DoMul, VMOp_Mul, 0, F(1), F(2), None(), "DoMul :: Execution Error"},
        {"right array", DoMul, VMOp_Mul, 0, D(1), VA(), None(), "illegal array use"},
        {"left array", DoMul, VMOp_Mul, 0, VA(), D(1), None(), "Variable is malformed"},
        {"pointer", DoMul, VMOp_Mul, 0, VP(), D(1), None(), "illegal pointer use"},
        {"undefined", DoMul, VMOp_Mul, 0, D(1), VU(), None(), "undefined value"},
        {"unset", DoMul, VMOp_Mul, 0, D(1), VX(), None(), "Variable is malformed"},
    });
}

TEST_F(ArithmeticTest, MulRepeatTooLongIsAnError) {
    // 4096 * 1000000 is 4096000000, which is above the int32 maximum of 2147483647. Since the
    // message quotes the exact size, the length must be computed in a wider type: in 32 bits it
    // would wrap to -198967296 and look like a small or negative request. unit has to outlive the
    // row because S keeps only the pointer.
    const std::string unit(4096, 'a');
    RunRow({"4096 bytes a million times", DoMul, VMOp_Mul, 0, D(1e6), S(unit.c_str()), None(),
            "DoMul :: Execution Error - the repeated string would be 4096000000 bytes long"});
}

// Two strings that join past a record's length field: the result keeps
// INT32_MAX, the count every producer keeps for such a text, never a
// negative length.
TEST_F(ArithmeticTest, AddJoinPastTheLengthFieldKeepsTheLargestCount) {
    longtext::LongerThanALengthCounts text;
    // The test needs a text longer than a length field can count, so it stops here if that text
    // could not be made.
    ASSERT_TRUE(text.Made());
    jstest::g_fatal.clear();
    HandlerFrame f;
    f.Push(VM_StringHandle(text.Value().str));
    f.Push(VM_StringNew("y"));
    f.Call(DoAdd, VM_MakeWord(VMOp_Add, VMDataType_String, VMDataType_String, 0));
    EXPECT_TRUE(jstest::g_fatal.empty());
    // A raw string result is a 4-byte handle. The fatal check keeps the pop below from reading
    // anything else.
    ASSERT_EQ(f.Depth(), 4);
    const uint32_t handle = f.Pop<uint32_t>();
    const SharedString* joined = VM_StringPeek(handle);
    ASSERT_NE(joined, nullptr);
    ASSERT_NE(joined->text, nullptr);
    EXPECT_EQ(joined->length, INT32_MAX);
    // The stored length no longer tells the real size, so the characters are counted with strlen,
    // whose result type is wide enough. The extra one is the joined "y".
    EXPECT_EQ(std::strlen(joined->text), text.Length() + 1);
    // Indexing with the real length of the left text shows that "y" directly follows it, and was
    // not placed at the capped length.
    EXPECT_EQ(joined->text[text.Length()], 'y');
    VM_StringRelease(handle);
}

// Two integers divide as integers and cut toward zero, so -7 / 2 is -3, and a zero divisor is an
// error. With a double on either side the division is floating, so 1 / 0 gives infinity instead.
// kIntMin / -1 would be 2147483648, which int32 cannot hold, and is expected to wrap back to
// kIntMin. A string inside a value is parsed to a double, so "8" / 2 gives a real value, while two
// int32 values keep their kind: 9 / 2 is 4.
TEST_F(ArithmeticTest, DivPairs) {
    RunRows({
        {"i,i truncates", DoDiv, VMOp_Div, 0, I(7), I(2), I(3)},
        {"i,i negative", DoDiv, VMOp_Div, 0, I(-7), I(2), I(-3)},
        {"i,i MIN / -1 wraps", DoDiv, VMOp_Div, 0, I(kIntMin), I(-1), I(kIntMin)},
        {"i,i by zero", DoDiv, VMOp_Div, 0, I(7), I(0), None(), "DoDiv :: Divide by zero"},
        {"l,i", DoDiv, VMOp_Div, 0, L(10), I(3), L(3)},
        {"i,l", DoDiv, VMOp_Div, 0, I(-7), L(2), L(-3)},
        {"l,l by zero", DoDiv, VMOp_Div, 0, L(5), L(0), None(), "DoDiv :: Divide by zero"},
        {"d,i floating", DoDiv, VMOp_Div, 0, D(7), I(2), D(3.5)},
        {"i,d floating", DoDiv, VMOp_Div, 0, I(7), D(2), D(3.5)},
        {"d,d by zero is infinite", DoDiv, VMOp_Div, 0, D(1), D(0), D(kInf)},
        {"d,l", DoDiv, VMOp_Div, 0, D(9), L(2), D(4.5)},
        {"v real, v real", DoDiv, VMOp_Div, 0, VR(9), VR(2), VR(4.5)},
        {"v string parses", DoDiv, VMOp_Div, 0, VS("8"), I(2), VR(4)},
        {"v int32 / v int32", DoDiv, VMOp_Div, 0, VI(9), VI(2), VI(4)},
        {"right variable string", DoDiv, VMOp_Div, 0, D(1), VS("abc"), None(),
         "DoDiv :1: Execution Engine - Cannot operate on string type"},
        {"right raw string", DoDiv, VMOp_Div, 0, D(1), S("abc"), None(),
         "DoDiv :: Execution Engine - Cannot operate on string type"},
        {"left variable string", DoDiv, VMOp_Div, 0, VS("abc"), D(1), None(),
         "DoDiv :: Execution Engine - Cannot operate on string type"},
        {"b,b not taken", DoDiv, VMOp_Div, 0, B(1), B(1), None(), "DoDiv :: Execution Error"},
        {"right array", DoDiv, VMOp_Div, 0, D(1), VA(), None(), "DoDiv :1: illegal array use"},
        {"left array", DoDiv, VMOp_Div, 0, VA(), D(1), None(), "DoDiv :2: illegal array use"},
        {"right pointer", DoDiv, VMOp_Div, 0, D(1), VP(), None(), "DoDiv :1: illegal pointer use"},
        {"left undefined", DoDiv, VMOp_Div, 0, VU(), D(1), None(), "DoDiv :2: undefined value"},
        {"right unset", DoDiv, VMOp_Div, 0, D(1), VX(), None(), "DoDiv :1: Malformed variable"},
    });
}

// RunRow looks at the last message only, so this case calls the handler directly to check both
// messages and their order: the conversion reports the text it could not read, then the operator
// reports that it cannot go on.
TEST_F(ArithmeticTest, UnparseableStringReportsTheTextFirst) {
    HandlerFrame f;
    jstest::g_fatal.clear();
    f.Push(1.0);
    f.Push(VM_StringNew("abc"));
    f.Call(DoDiv, VM_MakeWord(VMOp_Div, VMDataType_String, VMDataType_Double, 0));
    // Fatal, because the next two lines index into the list.
    ASSERT_EQ(jstest::g_fatal.size(), 2u);
    EXPECT_THAT(jstest::g_fatal[0], HasSubstr("unable to convert string \"abc\" to float"));
    EXPECT_THAT(jstest::g_fatal[1], HasSubstr("DoDiv :: Execution Engine - Cannot operate on string type"));
    // The handler must also mark the frame as aborted, besides recording the messages.
    EXPECT_TRUE(f.frame.aborted);
}

// A string in a value is read up to the first character that does not fit a decimal number:
// "12abc" gives 12, and "0x10" gives 0, so subtracting 2 leaves -2. The text "nan" is refused and
// not taken as a number. kIntMin - 1 wraps to kIntMax.
TEST_F(ArithmeticTest, SubPairs) {
    RunRows({
        {"v string minus d", DoSub, VMOp_Sub, 0, VS("12abc"), D(2), VR(10)},
        {"v hexadecimal string reads its 0", DoSub, VMOp_Sub, 0, VS("0x10"), D(2), VR(-2)},
        {"v nan string", DoSub, VMOp_Sub, 0, VS("nan"), D(2), None(),
         "DoSub :: Execution Engine - Cannot operate on string type"},
        {"i,i wraps", DoSub, VMOp_Sub, 0, I(kIntMin), I(1), I(kIntMax)},
        {"d,l", DoSub, VMOp_Sub, 0, D(5), L(2), D(3)},
        {"l,i", DoSub, VMOp_Sub, 0, L(5), I(7), L(-2)},
        {"i,d", DoSub, VMOp_Sub, 0, I(1), D(0.25), D(0.75)},
        {"d,d", DoSub, VMOp_Sub, 0, D(1), D(0.25), D(0.75)},
        {"v real, v real", DoSub, VMOp_Sub, 0, VR(5), VR(1.5), VR(3.5)},
        {"raw string", DoSub, VMOp_Sub, 0, S("x"), D(1), None(),
         "DoSub :: Execution Engine - Cannot operate on string type"},
        {"b,d not taken", DoSub, VMOp_Sub, 0, B(1), D(1), None(), "DoSub:: Execution Error"},
        {"right array", DoSub, VMOp_Sub, 0, D(1), VA(), None(), "DoSub :1: illegal array use"},
        {"left pointer", DoSub, VMOp_Sub, 0, VP(), D(1), None(), "DoSub :2: illegal pointer use"},
    });
}

// ---------------------------------------------------------------------------
// add, rem, mod

TEST_F(ArithmeticTest, AddPairs) {
    // When a number is on the left and a raw string on the right, the string is converted to an
    // integer first: "2.9" counts as 2, so 1.5 + "2.9" is 3.5. With an int32 on the left only the
    // low 32 bits count, and 4294967296 is 2 to the power 32, whose low word is 0, so the sum
    // stays 1. The reverse order, a raw string plus a raw int32, is an error. Two strings are
    // joined, and a null string counts as empty.
    RunRows({
        {"d,d", DoAdd, VMOp_Add, 0, D(0.5), D(0.25), D(0.75)},
        {"i,i wraps", DoAdd, VMOp_Add, 0, I(kIntMax), I(1), I(kIntMin)},
        {"i,l", DoAdd, VMOp_Add, 0, I(1), L(2), L(3)},
        {"l,d", DoAdd, VMOp_Add, 0, L(1), D(0.5), D(1.5)},
        {"d,s drops the fraction", DoAdd, VMOp_Add, 0, D(1.5), S("2.9"), D(3.5)},
        {"i,s", DoAdd, VMOp_Add, 0, I(5), S("12abc"), I(17)},
        {"i,s takes the low word", DoAdd, VMOp_Add, 0, I(1), S("4294967296"), I(1)},
        {"l,s", DoAdd, VMOp_Add, 0, L(1), S("41"), L(42)},
        {"s,s", DoAdd, VMOp_Add, 0, S("ab"), S("cd"), S("abcd")},
        {"null string counts empty", DoAdd, VMOp_Add, 0, S(nullptr), S("a"), S("a")},
        {"two null strings", DoAdd, VMOp_Add, 0, S(nullptr), S(nullptr), S("")},
        {"v string, raw string", DoAdd, VMOp_Add, 0, VS("x"), S("y"), VS("xy")},
        {"v real, v int32", DoAdd, VMOp_Add, 0, VR(1), VI(2), VR(3)},
        {"v real, v real", DoAdd, VMOp_Add, 0, VR(1.5), VR(2), VR(3.5)},
        {"v bool, v real", DoAdd, VMOp_Add, 0, VB(1), VR(2), VR(3)},
        {"v int32, v int32", DoAdd, VMOp_Add, 0, VI(2), VI(3), VI(5)},
        {"v int64, raw i", DoAdd, VMOp_Add, 0, VL(2), I(3), VL(5)},
        {"s,i not taken", DoAdd, VMOp_Add, 0, S("x"), I(1), None(), "DoAdd :: Execution Error"},
        {"b,b not taken", DoAdd, VMOp_Add, 0, B(1), B(1), None(), "DoAdd :: Execution Error"},
        {"right array", DoAdd, VMOp_Add, 0, D(1), VA(), None(), "DoAdd :1: illegal array use"},
        {"left undefined", DoAdd, VMOp_Add, 0, VU(), D(1), None(), "DoAdd :2: undefined value"},
        {"left unset", DoAdd, VMOp_Add, 0, VX(), D(1), None(), "DoAdd :2: Malformed variable"},
    });
}

// Unlike division, add goes on after a failed conversion: it records one message, takes the string
// as 0 and still pushes a result, so 1.0 + "zz" leaves 1.0. A row cannot express this, as RunRow
// expects either a message or a result.
TEST_F(ArithmeticTest, AddOfAnUnparseableStringReportsAndCountsZero) {
    HandlerFrame f;
    jstest::g_fatal.clear();
    f.Push(1.0);
    f.Push(VM_StringNew("zz"));
    f.Call(DoAdd, VM_MakeWord(VMOp_Add, VMDataType_String, VMDataType_Double, 0));
    ASSERT_EQ(jstest::g_fatal.size(), 1u);
    EXPECT_THAT(jstest::g_fatal[0], HasSubstr("unable to convert string \"zz\" to float"));
    // The result is still a raw double, so the stack holds exactly 8 bytes.
    ASSERT_EQ(f.Depth(), 8);
    EXPECT_EQ(f.Pop<double>(), 1.0);
}

// This operator gives the whole quotient, not what is left over: 7.9 and 2.5 are cut to 7 and 2,
// and 7 / 2 is 3. Cutting happens before the zero test, so 0.5 and -0.9 both become 0 and are
// errors. The order of operands decides the result type for int64 with double: a double on the
// left gives int64, an int64 on the left gives a double. A mode byte changes nothing here, and
// int32 operands still give a raw int32.
TEST_F(ArithmeticTest, RemPairs) {
    RunRows({
        {"d,d truncates both", DoRem, VMOp_Rem, 0, D(7.9), D(2.5), D(3)},
        {"d,d divisor below 1", DoRem, VMOp_Rem, 0, D(7.9), D(0.5), None(), "DoRem :: Divide by zero"},
        {"d,d negative divisor below 1", DoRem, VMOp_Rem, 0, D(7.9), D(-0.9), None(), "DoRem :: Divide by zero"},
        {"d,i", DoRem, VMOp_Rem, 0, D(9.5), I(2), D(4)},
        {"d,i by zero", DoRem, VMOp_Rem, 0, D(9.5), I(0), None(), "DoRem :: Divide by zero"},
        {"i,d", DoRem, VMOp_Rem, 0, I(7), D(2.9), D(3)},
        {"l,d", DoRem, VMOp_Rem, 0, L(9), D(2), D(4)},
        {"d,l gives int64", DoRem, VMOp_Rem, 0, D(7), L(2), L(3)},
        {"i,i", DoRem, VMOp_Rem, 0, I(-7), I(2), I(-3)},
        {"i,i MIN / -1 wraps", DoRem, VMOp_Rem, 0, I(kIntMin), I(-1), I(kIntMin)},
        {"l,i", DoRem, VMOp_Rem, 0, L(10), I(3), L(3)},
        {"l,l by zero", DoRem, VMOp_Rem, 0, L(10), L(0), None(), "DoRem :: Divide by zero"},
        {"v string parses", DoRem, VMOp_Rem, 0, VS("9"), I(2), VR(4)},
        {"mode bits ignored", DoRem, VMOp_Rem, M(1), I(9), I(2), I(4)},
        {"right variable string", DoRem, VMOp_Rem, 0, D(1), VS("x"), None(),
         "DoRem :1: Execution Engine - Cannot operate on string type"},
        {"right raw string", DoRem, VMOp_Rem, 0, D(1), S("x"), None(),
         "DoRem :: Execution Engine - Cannot operate on string type"},
        {"b,b not taken", DoRem, VMOp_Rem, 0, B(1), B(1), None(), "DoRem :: Execution Error"},
        {"left array", DoRem, VMOp_Rem, 0, VA(), I(1), None(), "DoRem :2: illegal array use"},
    });
}

// Gives the remainder with the sign of the dividend, so -7.5 mod 2 is -1.5 and -7 mod 2 is -1.
// Doubles are not cut to integers first. A divisor as small as 1e-11 is treated as zero. kIntMin %
// -1 is expected to be 0, a case that plain C++ leaves undefined because the matching quotient
// overflows.
TEST_F(ArithmeticTest, ModPairs) {
    RunRows({
        {"d,d", DoMod, VMOp_Mod, 0, D(7.5), D(2), D(1.5)},
        {"d,d sign of the dividend", DoMod, VMOp_Mod, 0, D(-7.5), D(2), D(-1.5)},
        {"i,d tiny divisor", DoMod, VMOp_Mod, 0, I(7), D(1e-11), None(), "DoMod :: Divide by zero"},
        {"d,i", DoMod, VMOp_Mod, 0, D(7.5), I(2), D(1.5)},
        {"d,l by zero", DoMod, VMOp_Mod, 0, D(5), L(0), None(), "DoMod :: Divide by zero"},
        {"i,i", DoMod, VMOp_Mod, 0, I(-7), I(2), I(-1)},
        {"i,i MIN % -1", DoMod, VMOp_Mod, 0, I(kIntMin), I(-1), I(0)},
        {"i,i by zero", DoMod, VMOp_Mod, 0, I(5), I(0), None(), "DoMod :: Divide by zero"},
        {"l,i", DoMod, VMOp_Mod, 0, L(-7), I(3), L(-1)},
        {"v,v int32", DoMod, VMOp_Mod, 0, VI(7), VI(4), VI(3)},
        {"raw string", DoMod, VMOp_Mod, 0, S("q"), I(3), None(),
         "DoMod :: Execution Engine - Cannot operate on string type"},
        {"b,i not taken", DoMod, VMOp_Mod, 0, B(1), I(1), None(), "DoMod :: Execution Error"},
        {"right undefined", DoMod, VMOp_Mod, 0, I(1), VU(), None(), "DoMod :1: undefined value"},
    });
}

// ---------------------------------------------------------------------------
// and, or, xor, shl, shr

TEST_F(ArithmeticTest, BitwisePairs) {
    // Doubles are cut to integers first: 6.7 and 3.2 become 6 and 3, and 6 & 3 is 2. Two raw bools
    // are combined as truth values, so 2 and 1 give 1 although their bits share nothing. Or with a
    // double on the left counts a bool only if it is exactly 1, so 4 | B(2) stays 4. An int32 is
    // sign-extended to meet an int64: -1 becomes all ones and keeps 0xF00000000 whole. Operand
    // order matters too, as or takes a double with an int64 but not an int64 with a double.
    RunRows({
        {"and d,d", DoAnd, VMOp_And, 0, D(6.7), D(3.2), D(2)},
        {"and b,b", DoAnd, VMOp_And, 0, B(1), B(0), B(0)},
        {"and b,b any non-zero", DoAnd, VMOp_And, 0, B(2), B(1), B(1)},
        {"and d,b", DoAnd, VMOp_And, 0, D(7), B(1), D(1)},
        {"and i,l sign-extends", DoAnd, VMOp_And, 0, I(-1), L(0xF00000000), L(0xF00000000)},
        {"and i,i", DoAnd, VMOp_And, 0, I(12), I(10), I(8)},
        {"and l,d", DoAnd, VMOp_And, 0, L(12), D(10.9), D(8)},
        {"and string parses", DoAnd, VMOp_And, 0, S("12"), D(10), D(8)},
        {"and left pointer", DoAnd, VMOp_And, 0, VP(), D(1), None(), "DoAnd :2: illegal pointer use"},
        {"and s unparseable", DoAnd, VMOp_And, 0, S("no"), D(1), None(),
         "DoAnd :: Execution Engine - Cannot operate on string type"},
        {"or d,d", DoOr, VMOp_Or, 0, D(5.9), D(2.2), D(7)},
        {"or b,b", DoOr, VMOp_Or, 0, B(0), B(1), B(1)},
        {"or b,b both zero", DoOr, VMOp_Or, 0, B(0), B(0), B(0)},
        {"or d,b counts exactly 1", DoOr, VMOp_Or, 0, D(4), B(1), D(5)},
        {"or d,b other bool counts 0", DoOr, VMOp_Or, 0, D(4), B(2), D(4)},
        {"or i,i", DoOr, VMOp_Or, 0, I(12), I(3), I(15)},
        {"or i,l", DoOr, VMOp_Or, 0, I(1), L(int64_t{1} << 40), L((int64_t{1} << 40) | 1)},
        {"or d,l", DoOr, VMOp_Or, 0, D(8), L(1), D(9)},
        {"or l,d not taken", DoOr, VMOp_Or, 0, L(8), D(1), None(), "DoOr :: Execution Error"},
        {"or v int64 left of a double not taken", DoOr, VMOp_Or, 0, VL(8), D(1), None(),
         "DoOr :: Execution Error"},
        {"or v bool folds to a double", DoOr, VMOp_Or, 0, VB(1), D(2), VR(3)},
        {"or b,i not taken", DoOr, VMOp_Or, 0, B(1), I(1), None(), "DoOr :: Execution Error"},
        {"or left undefined", DoOr, VMOp_Or, 0, VU(), D(1), None(), "DoOr :2: undefined value"},
        {"xor b,b", DoXor, VMOp_Xor, 0, B(1), B(1), B(0)},
        {"xor b,b differ", DoXor, VMOp_Xor, 0, B(1), B(0), B(1)},
        {"xor d,d", DoXor, VMOp_Xor, 0, D(6), D(3), D(5)},
        {"xor l,d", DoXor, VMOp_Xor, 0, L(6), D(3), D(5)},
        {"xor i,i", DoXor, VMOp_Xor, 0, I(6), I(3), I(5)},
        {"xor d,b not taken", DoXor, VMOp_Xor, 0, D(1), B(1), None(), "DoXor :: Execution Error"},
        {"xor right array", DoXor, VMOp_Xor, 0, D(1), VA(), None(), "DoXor :1: illegal array use"},
    });
}

// How the count is reduced depends on the operand types. With int32 on both sides it is taken
// modulo 32, so 33 shifts by 1. For an int64 or double on the left, 64 is not reduced and gives 0.
// An int64 count uses its low 8 bits, so 259 shifts by 3. The unsigned form shifts zeros in at the
// width of the left operand: int32 -8 is 0xFFFFFFF8 and becomes 0x7FFFFFFC, while a double -8 is
// shifted as 64 bits. A signed shift by 100 leaves only sign bits, hence -1.
TEST_F(ArithmeticTest, ShiftPairs) {
    RunRows({
        {"shl i,i count modulo 32", DoShl, VMOp_Shl, 0, I(1), I(33), I(2)},
        {"shl l,i 64 gives 0", DoShl, VMOp_Shl, 0, L(1), I(64), L(0)},
        {"shl l,l low 8 bits of the count", DoShl, VMOp_Shl, 0, L(1), L(259), L(8)},
        {"shl d,d", DoShl, VMOp_Shl, 0, D(1), D(3), D(8)},
        {"shl d,d truncates", DoShl, VMOp_Shl, 0, D(-3.7), I(1), D(-6)},
        {"shl d,i 64 gives 0", DoShl, VMOp_Shl, 0, D(1), I(64), D(0)},
        {"shl i,d low 5 bits", DoShl, VMOp_Shl, 0, I(1), D(33), D(2)},
        {"shl i,l", DoShl, VMOp_Shl, 0, I(1), L(40), L(int64_t{1} << 40)},
        {"shl right array", DoShl, VMOp_Shl, 0, I(1), VA(), None(), "DoShl :: illegal array use"},
        {"shl left array", DoShl, VMOp_Shl, 0, VA(), I(1), None(), "DoShl :2: illegal array use"},
        {"shl b,i not taken", DoShl, VMOp_Shl, 0, B(1), I(1), None(), "DoShl :: Execution Error"},
        {"shr i,i", DoShr, VMOp_Shr, 0, I(-8), I(1), I(-4)},
        {"shr i,i count modulo 32", DoShr, VMOp_Shr, 0, I(16), I(33), I(8)},
        {"shr i,i unsigned form", DoShr, VMOp_Shr, kUnsigned, I(-8), I(1), I(0x7FFFFFFC)},
        {"shr d,i signed result", DoShr, VMOp_Shr, 0, D(-8), I(1), D(-4)},
        {"shr d,i large count", DoShr, VMOp_Shr, 0, D(-8), I(100), D(-1)},
        {"shr d,i unsigned form", DoShr, VMOp_Shr, kUnsigned, D(-8), I(1),
         D(static_cast<double>(int64_t{0x7FFFFFFFFFFFFFFC}))},
        {"shr i,d", DoShr, VMOp_Shr, 0, I(-8), D(1), D(-4)},
        {"shr i,d unsigned form", DoShr, VMOp_Shr, kUnsigned, I(-8), D(1), D(2147483644.0)},
        {"shr l,i keeps the high word", DoShr, VMOp_Shr, 0, L(int64_t{1} << 40), I(4), L(int64_t{1} << 36)},
        {"shr i,l", DoShr, VMOp_Shr, 0, I(-1), L(3), L(-1)},
        {"shr l,l unsigned form", DoShr, VMOp_Shr, kUnsigned, L(-1), L(0), L(0x7FFFFFFFFFFFFFFF)},
        {"shr v string", DoShr, VMOp_Shr, 0, VS("64"), I(2), VR(16)},
        {"shr right unset", DoShr, VMOp_Shr, 0, I(1), VX(), None(), "DoShr :1: Malformed variable"},
        {"shr f,i not taken", DoShr, VMOp_Shr, 0, F(1), I(1), None(), "DoShr :: Execution Error"},
    });
}

// ---------------------------------------------------------------------------
// Object-runtime forms

TEST_F(ArithmeticTest, ObjectRuntimeBinaryForms) {
    // Expected numbers are compared bit by bit, so a NaN result matches only if it is the very NaN
    // the runtime uses. A NaN from another source could differ in its bits and fail.
    const double nan = JS_ParserNaN();
    // With a mode set, numeric results are always real values: 3 * 4 with raw int32 operands gives
    // a real 12, where mode 0 gives a raw int32. Add in mode 1 joins as soon as one side is a
    // string, so 1 + "2" is "12", while mode 2 converts both to numbers and gives 3. Bit
    // operations wrap to int32 first: 4294967295 becomes -1, and 1 shifted left by 31 becomes
    // -2147483648. Modulo by zero gives NaN instead of an error.
    RunRows({
        {"mul", DoMul, VMOp_Mul, M(1), D(3), VS("4"), VR(12)},
        {"mul raw int32 widens", DoMul, VMOp_Mul, M(1), I(3), I(4), VR(12)},
        {"div by zero", DoDiv, VMOp_Div, M(1), D(1), D(0), VR(kInf)},
        {"sub with bool", DoSub, VMOp_Sub, M(1), D(3), B(1), VR(2)},
        {"mod by zero", DoMod, VMOp_Mod, M(1), D(5), D(0), VR(nan)},
        {"mod of zero keeps its sign", DoMod, VMOp_Mod, M(1), D(-0.0), D(5), VR(-0.0)},
        {"mod by infinity", DoMod, VMOp_Mod, M(1), D(5), D(kInf), VR(5)},
        {"mod of infinity", DoMod, VMOp_Mod, M(1), D(kInf), D(2), VR(nan)},
        {"mod", DoMod, VMOp_Mod, M(1), D(-5.5), D(2), VR(-1.5)},
        {"add joins strings", DoAdd, VMOp_Add, M(1), D(1), VS("2"), VS("12")},
        {"add numbers", DoAdd, VMOp_Add, M(1), D(1), D(2), VR(3)},
        {"add string and bool", DoAdd, VMOp_Add, M(1), VS("a"), B(1), VS("atrue")},
        {"add mode 2 adds numbers", DoAdd, VMOp_Add, M(2), D(1), VS("2"), VR(3)},
        {"add mode 15", DoAdd, VMOp_Add, M(15), I(1), I(2), VR(3)},
        {"and", DoAnd, VMOp_And, M(1), D(6), D(3), VR(2)},
        {"and wraps to int32", DoAnd, VMOp_And, M(3), D(-1), D(4294967295.0), VR(-1)},
        {"or", DoOr, VMOp_Or, M(1), D(1), D(2), VR(3)},
        {"xor", DoXor, VMOp_Xor, M(1), D(3), D(1), VR(2)},
        {"shl count modulo 32", DoShl, VMOp_Shl, M(1), D(1), D(33), VR(2)},
        {"shl into the sign bit", DoShl, VMOp_Shl, M(1), D(1), D(31), VR(-2147483648.0)},
        {"shr", DoShr, VMOp_Shr, M(1), D(-8), D(1), VR(-4)},
        {"shr unsigned", DoShr, VMOp_Shr, M(1) | kUnsigned, D(-8), D(1), VR(2147483644.0)},
    });
}

// Only unset operands are refused in this way, and each message is the text of the thrown error.
// Several operators name the side that failed, so rows for both sides check that the handler does
// not mix up the top of the stack with the operand below it.
TEST_F(ArithmeticTest, ObjectRuntimeUnsetOperandsThrowReferenceErrors) {
    RunRows({
        {"mul left", DoMul, VMOp_Mul, M(1), VX(), D(1), None(), "could not find lhs variable on multiply"},
        {"mul right", DoMul, VMOp_Mul, M(1), D(1), VX(), None(), "could not find lhs variable on multiply"},
        {"div", DoDiv, VMOp_Div, M(1), D(1), VX(), None(), "could not find lhs variable on div"},
        {"sub left", DoSub, VMOp_Sub, M(1), VX(), D(1), None(), "could not find variable before '-'"},
        {"sub right", DoSub, VMOp_Sub, M(1), D(1), VX(), None(), "could not find variable after '-'"},
        {"mod", DoMod, VMOp_Mod, M(1), D(1), VX(), None(), "could not find lhs variable on mod"},
        {"add 1 left", DoAdd, VMOp_Add, M(1), VX(), D(1), None(), "could not find variable before '+' operator"},
        {"add 1 right", DoAdd, VMOp_Add, M(1), D(1), VX(), None(), "could not find variable after '+' operator"},
        {"add 2 left", DoAdd, VMOp_Add, M(2), VX(), D(1), None(), "could not find variable before '+'"},
        {"and", DoAnd, VMOp_And, M(1), VX(), D(1), None(), "could not find variable before '&'"},
        {"or", DoOr, VMOp_Or, M(1), D(1), VX(), None(), "could not find variable after '|'"},
        {"xor", DoXor, VMOp_Xor, M(1), VX(), D(1), None(), "could not find variable before '^'"},
        {"shl", DoShl, VMOp_Shl, M(1), D(1), VX(), None(), "could not find variable after '<<'"},
        {"shr", DoShr, VMOp_Shr, M(1), VX(), D(1), None(), "could not find variable before '>>'"},
    });
    // The thrown value is a ReferenceError.
    jstest::g_fatal.clear();
    // RunRow clears the exception state after each failing row, so looking at the thrown object
    // itself takes a call made by hand.
    HandlerFrame f;
    f.PushValue(MakeValue(VX()));
    f.Push(1.0);
    // The right type, Double, comes first and the unset left operand is passed as Variable,
    // matching the order of the two pushes above.
    f.Call(DoSub, VM_MakeWord(VMOp_Sub, VMDataType_Double, VMDataType_Variable, M(1)));
    EXPECT_EQ(f.Depth(), 0);
    // The kind has to be confirmed before obj is read below, since for any other kind that member
    // holds no object.
    ASSERT_EQ(JS_PendingException.Kind(), kKindObject);
    EXPECT_EQ(jstest::GetText(JS_PendingException.obj, "name"), "ReferenceError");
    EXPECT_EQ(jstest::GetText(JS_PendingException.obj, "message"), "could not find variable before '-'");
}

TEST_F(ArithmeticTest, ObjectRuntimeFailedConversionsThrowTypeErrors) {
    // An object without a prototype has no default value: every conversion fails.
    ZNObjectBase* bare = ZNObjectBase_Alloc(0, kKindUnset, false);
    // Ordinary property hooks let the conversion look for its methods in the normal way and find
    // none, so it fails inside the runtime and not for lack of hooks.
    JS_SetHooks(bare, JS_OrdinaryGetOwnProperty, JS_OrdinaryDelete, JS_OrdinaryDefineOwnProperty);
    // The same object serves every row, each time as the one operand that cannot be converted,
    // with a plain number on the other side, so the message must come from the side under test.
    // The shift rows also tell the two forms apart: the signed one ends in #2 and the unsigned one
    // in #1.
    RunRows({
        {"mul left", DoMul, VMOp_Mul, M(1), VO(bare), D(1), None(),
         "Could not convert left-hand-side of '*' operator to a number"},
        {"mul right", DoMul, VMOp_Mul, M(1), D(1), VO(bare), None(),
         "Could not convert right-hand-side of '*' operator to a number"},
        {"sub right", DoSub, VMOp_Sub, M(1), D(1), VO(bare), None(),
         "Could not convert right-hand-side of subtraction operator to a number"},
        {"mod left", DoMod, VMOp_Mod, M(1), VO(bare), D(1), None(),
         "Could not convert left-hand-side of '%' operator to a number"},
        {"add primitive", DoAdd, VMOp_Add, M(1), VO(bare), D(1), None(),
         "Could not convert left-hand-side of add operator to a primitive"},
        {"add 2 right", DoAdd, VMOp_Add, M(2), D(1), VO(bare), None(),
         "Could not convert right-hand-side of add operator to a number # 2"},
        {"and", DoAnd, VMOp_And, M(1), VO(bare), D(1), None(), "DoAdd - could not convert lhs expr to a number"},
        {"or", DoOr, VMOp_Or, M(1), D(1), VO(bare), None(), "DoOr - could not convert rhs expr to a number"},
        {"xor", DoXor, VMOp_Xor, M(1), VO(bare), D(1), None(), "DoXor - could not convert lhs expr to a number"},
        {"shr signed", DoShr, VMOp_Shr, M(1), VO(bare), D(1), None(),
         "DoOr - could not convert lhs expr to a number #2"},
        {"shr unsigned", DoShr, VMOp_Shr, M(1) | kUnsigned, D(1), VO(bare), None(),
         "DoOr - could not convert rhs expr to a number #1"},
    });
}

// ---------------------------------------------------------------------------
// neg, not

struct UnaryRow {
    // The same fields as Row with a single operand, again filled by position and with the error
    // left out for rows that succeed.
    const char* name;
    VMHandler handler;
    uint8_t opcode;
    uint16_t low16;
    Arg operand;
    Arg want;
    const char* error = nullptr;
};

// Derives from the binary fixture so that unary handlers go through the same checks of depth,
// messages and string handles.
class ArithmeticUnaryTest : public ArithmeticTest {
protected:
    void RunUnary(const std::vector<UnaryRow>& rows) {
        for (const UnaryRow& u : rows) {
            // The operand goes in as the right one because the handler looks for it on top of the
            // stack. The left one is U(), which pushes no bytes and puts Undefined in the second
            // type field of the word.
            Row row{u.name, u.handler, u.opcode, u.low16, U(), u.operand, u.want, u.error};
            RunRow(row);
        }
    }
};

TEST_F(ArithmeticUnaryTest, Neg) {
    const double nan = JS_ParserNaN();
    // Mode 0 keeps the operand's type: a bool 1 becomes -1 and is not inverted, and kIntMin wraps
    // to itself. Strings are the exception, since the negated number is returned as a real value,
    // so a raw string grows from 4 to 16 bytes. Mode 1 converts to a number and negates it, and
    // any NaN, even one with its sign bit set, comes out as the runtime's own. Mode 2 converts
    // without negating, so "4" gives 4. Mode 7 behaves like mode 0.
    RunUnary({
        {"double", DoNeg, VMOp_Neg, 0, D(2), D(-2)},
        {"double zero flips its sign", DoNeg, VMOp_Neg, 0, D(0), D(-0.0)},
        {"float", DoNeg, VMOp_Neg, 0, F(1.5), F(-1.5)},
        {"int32", DoNeg, VMOp_Neg, 0, I(5), I(-5)},
        {"int32 MIN wraps", DoNeg, VMOp_Neg, 0, I(kIntMin), I(kIntMin)},
        {"bool", DoNeg, VMOp_Neg, 0, B(1), B(-1)},
        {"int64", DoNeg, VMOp_Neg, 0, L(5), L(-5)},
        {"v bool keeps its kind", DoNeg, VMOp_Neg, 0, VB(1), VB(-1)},
        {"v real", DoNeg, VMOp_Neg, 0, VR(3), VR(-3)},
        {"v int32", DoNeg, VMOp_Neg, 0, VI(4), VI(-4)},
        {"v int64", DoNeg, VMOp_Neg, 0, VL(4), VL(-4)},
        {"v string", DoNeg, VMOp_Neg, 0, VS("2.5"), VR(-2.5)},
        {"raw string grows to a value", DoNeg, VMOp_Neg, 0, S("3"), VR(-3)},
        {"modes 3 to 15 are the normal form", DoNeg, VMOp_Neg, M(7), I(5), I(-5)},
        {"raw string unparseable", DoNeg, VMOp_Neg, 0, S("x"), None(),
         "DoNeg :: Execution Engine - Cannot operate on string type"},
        {"v string unparseable", DoNeg, VMOp_Neg, 0, VS("x"), None(),
         "DoNeg :: Execution Engine - Cannot operate on string type"},
        {"array", DoNeg, VMOp_Neg, 0, VA(), None(), "DoNeg :1: illegal array use"},
        {"pointer", DoNeg, VMOp_Neg, 0, VP(), None(), "DoNeg :1: illegal pointer use"},
        {"undefined", DoNeg, VMOp_Neg, 0, VU(), None(), "DoNeg :1: undefined value"},
        {"unset", DoNeg, VMOp_Neg, 0, VX(), None(), "DoNeg :1: Malformed variable"},
        {"mode 1", DoNeg, VMOp_Neg, M(1), D(2), VR(-2)},
        {"mode 1 string", DoNeg, VMOp_Neg, M(1), S("3"), VR(-3)},
        {"mode 1 NaN", DoNeg, VMOp_Neg, M(1), D(-std::numeric_limits<double>::quiet_NaN()), VR(nan)},
        {"mode 1 undefined", DoNeg, VMOp_Neg, M(1), U(), VR(nan)},
        {"mode 1 unset", DoNeg, VMOp_Neg, M(1), VX(), None(), "could not find lhs variable in unary-"},
        {"mode 2 plus", DoNeg, VMOp_Neg, M(2), VS("4"), VR(4)},
        {"mode 2 unset", DoNeg, VMOp_Neg, M(2), VX(), None(), "could not find lhs variable in unary - #2"},
    });
}

// Mode 0 flips the bits of the integer part: 5.9 becomes 5 and then -6. A raw bool is inverted as
// a truth value, so 5 gives 0, but a bool inside a value has its bits flipped, so 1 gives -2. Mode
// 1 is the logical form and returns a raw bool, with undefined, zero and the empty string giving
// 1. Mode 2 flips the bits after wrapping to int32 and returns a real value: 4294967296 wraps to 0
// and gives -1.
TEST_F(ArithmeticUnaryTest, Not) {
    RunUnary({
        {"int32", DoNot, VMOp_Not, 0, I(0), I(-1)},
        {"bool 0", DoNot, VMOp_Not, 0, B(0), B(1)},
        {"bool non-zero", DoNot, VMOp_Not, 0, B(5), B(0)},
        {"double", DoNot, VMOp_Not, 0, D(5.9), D(-6)},
        {"float", DoNot, VMOp_Not, 0, F(2.5), F(-3)},
        {"int64", DoNot, VMOp_Not, 0, L(0), L(-1)},
        {"v bool keeps its kind", DoNot, VMOp_Not, 0, VB(1), VB(-2)},
        {"v real", DoNot, VMOp_Not, 0, VR(1), VR(-2)},
        {"v int32", DoNot, VMOp_Not, 0, VI(0), VI(-1)},
        {"v int64", DoNot, VMOp_Not, 0, VL(-1), VL(0)},
        {"v string", DoNot, VMOp_Not, 0, VS("3"), VR(-4)},
        {"raw string", DoNot, VMOp_Not, 0, S("3"), VR(-4)},
        {"raw string unparseable", DoNot, VMOp_Not, 0, S("q"), None(),
         "DoNot :: Execution Engine - Cannot operate on string type"},
        {"array", DoNot, VMOp_Not, 0, VA(), None(), "DoNot :: illegal array use"},
        {"pointer", DoNot, VMOp_Not, 0, VP(), None(), "DoNot :: Malformed variable"},
        {"undefined", DoNot, VMOp_Not, 0, VU(), None(), "DoNot :: Malformed variable"},
        {"mode 1 undefined", DoNot, VMOp_Not, M(1), VU(), B(1)},
        {"mode 1 zero", DoNot, VMOp_Not, M(1), D(0), B(1)},
        {"mode 1 number", DoNot, VMOp_Not, M(1), D(3), B(0)},
        {"mode 1 empty string", DoNot, VMOp_Not, M(1), VS(""), B(1)},
        {"mode 1 text", DoNot, VMOp_Not, M(1), S("a"), B(0)},
        {"mode 1 unset", DoNot, VMOp_Not, M(1), VX(), None(), "could not find lhs variable in logical not"},
        {"mode 2", DoNot, VMOp_Not, M(2), I(5), VR(-6)},
        {"mode 2 wraps to int32", DoNot, VMOp_Not, M(2), D(4294967296.0), VR(-1)},
        {"mode 2 unset", DoNot, VMOp_Not, M(2), VX(), None(), "could not find lhs variable in binary not"},
    });
}

// With an undefined operand type in mode 0 there is nothing on the stack for the handler to work
// on. The int32 pushed first stands for data of an earlier instruction, which must be neither
// popped nor changed. Mode 1 of neg differs, as it pushes NaN for the same operand type.
TEST_F(ArithmeticUnaryTest, CodesWithoutStackRoomAreLeftAlone) {
    for (auto [handler, opcode] : {std::pair<VMHandler, uint8_t>{DoNeg, VMOp_Neg}, std::pair<VMHandler, uint8_t>{DoNot, VMOp_Not}}) {
        HandlerFrame f;
        f.Push(int32_t{7});
        f.Call(handler, VM_MakeWord(opcode, VMDataType_Undefined, 0, 0));
        ASSERT_EQ(f.Depth(), 4);
        EXPECT_EQ(f.Pop<int32_t>(), 7);
    }
}

// The operand below the two is untouched whatever the widths.
TEST_F(ArithmeticTest, ValuesBelowTheOperandsStay) {
    HandlerFrame f;
    // A marker under the operands. If the handler popped too many or too few bytes, the final pop
    // would not find this value.
    f.Push(int32_t{0x1234});
    f.PushValue(MakeValue(VS("x")));
    f.Push(VM_StringNew("y"));
    // The operands differ in width, 16 bytes below and 4 on top, so the handler has to drop 20
    // bytes and push a 16-byte value. Mixing up the two widths would shift everything beneath.
    f.Call(DoAdd, VM_MakeWord(VMOp_Add, VMDataType_String, VMDataType_Variable, 0));
    ScriptValue v = f.PopValue();
    EXPECT_EQ(Text(v.str), "xy");
    // The popped value owns the joined text, and nothing else in this test would release it.
    v.Free();
    EXPECT_EQ(f.Pop<int32_t>(), 0x1234);
    EXPECT_EQ(f.Depth(), 0);
}

}  // namespace vm_arithmetic_test
