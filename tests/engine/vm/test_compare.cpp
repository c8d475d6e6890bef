/*
 * Checks the VM's set instruction: two typed operands go on a handler frame, DoSet runs with a
 * word naming both types and a comparison kind, and the pushed bool is read back. Kinds 1 to 6 are
 * the engine's comparisons, with a tolerance for numbers; kinds 7 to 15 follow the object
 * runtime's relational, in, loose and strict rules. Tables of rows mostly go through the fixture's
 * Compare, which also watches the string handle count. Tests that need the frame afterwards, to
 * see an abort, a reference count or a pending throw, call DoSet themselves. Runtime errors
 * collect in jstest::g_fatal, while thrown ones are read with ThrownError.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/code/ValueCompare.h"
#include "engine/javascript/Exceptions.h"
#include "tests/engine/vm/TypedOperands.h"
#include "tests/engine/vm/VMTestSupport.h"

namespace test_compare {

using vmtest::HandlerFrame;
using vmtest::VMTest;
using namespace vmops;  // the operand makers and readers of these tests
using ::testing::HasSubstr;

constexpr uint32_t kSet = 0x15;
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// The values run without a gap in the column order of SixRow, so the loops can go from LT to GT
// and read the expectation at results[kind - 1].
enum : uint32_t { LT = 1, LE = 2, EQ = 3, NE = 4, GE = 5, GT = 6 };

// Fixture that notes two pieces of global state before a test: the number of live string handles,
// which serves as the baseline for leak checks, and the comparison tolerance, which one test
// changes.
class SetTest : public VMTest {
protected:
    void SetUp() override {
        VMTest::SetUp();
        // Taken after the base SetUp, so that any handle made there belongs to the baseline.
        m_handles = VM_StringHandleCount();
        m_epsilon = ValueCompare_GetEpsilon();
    }
    void TearDown() override {
        // The tolerance is global and outlives a test. Left at 0.0, it would make a later run of
        // the table test fail, since 0.1 + 0.2 and 0.3 differ by about 5.6e-17.
        ValueCompare_SetEpsilon(m_epsilon);
        VMTest::TearDown();
    }
    // Runs set with the kind on (left, right); the pushed bool, or -1 when
    // nothing was pushed. Both operands are always popped.
    int32_t Compare(const Operand& left, const Operand& right, uint32_t kind) {
        // A new frame for each call starts at depth 0, so the depth after the call measures only
        // what DoSet left behind.
        HandlerFrame f;
        Push(f, left);
        Push(f, right);
        // The right operand was pushed last and lies on top, so its type comes first in the word.
        // Swapping the two would make DoSet pop each operand with the other's size.
        f.Call(DoSet, Word(kSet, right.type, left.type, kind));
        // This exit skips the handle check below, so a caller that expects -1 has to compare the
        // handle count itself.
        if (f.Depth() == 0) return -1;
        // The result is a raw 4-byte integer. An operand left under it would show here: one
        // forgotten double, for example, gives 12.
        EXPECT_EQ(f.Depth(), 4);
        const int32_t result = f.Pop<int32_t>();
        // Push made a handle for each raw string operand, and DoSet has to have released them by
        // now.
        EXPECT_EQ(VM_StringHandleCount(), m_handles);
        return result;
    }
    int32_t m_handles = 0;
    double m_epsilon = 0.0;
};

// One pair under the six engine kinds: the expected result of each, in the
// order <, <=, ==, !=, >=, >.
struct SixRow {
    Operand left;
    Operand right;
    // For example "011010" sets <=, == and >=, the pattern of an equal pair; "110100" is less and
    // "000111" is greater.
    const char* results;  // six characters '0' or '1'
};

TEST_F(SetTest, EngineKindsCompareNumbersWithTheTolerance) {
    // 1.00002 and 1.0 differ by 2e-05, above the tolerance, so the pair is greater; 2 and 2.000001
    // differ by 1e-06 and are equal. Infinity minus itself is NaN, so equal infinities can't be
    // judged by their difference alone. With a NaN even != gives 0. INT64_MAX minus -1 would wrap
    // to a negative number in 64 bits and turn "greater" into "less".
    const SixRow rows[] = {
        // Doubles within 1e-05 are equal.
        {D(0.1 + 0.2), D(0.3), "011010"},
        {D(1.00002), D(1.0), "000111"},
        {D(1.0), D(2.0), "110100"},
        {D(kInf), D(kInf), "011010"},
        {D(-kInf), D(kInf), "110100"},
        {D(kNaN), D(kNaN), "000000"},
        {D(kNaN), D(1.0), "000000"},
        // Integers subtract exactly, without overflow.
        {I(3), L(3), "011010"},
        {L(INT64_MAX), L(-1), "000111"},
        {L(INT64_MIN), L(INT64_MAX), "110100"},
        {I(-2), I(5), "110100"},
        {B(1), I(1), "011010"},
        {B(0), B(1), "110100"},
        {B(1), L(1), "011010"},
        {L(2), B(1), "000111"},
        // Mixed with a double subtract in double.
        {D(2.5), I(2), "000111"},
        {I(2), D(2.000001), "011010"},
        {L(1), D(1.0), "011010"},
        {D(0.0), B(0), "011010"},
        // Raw floats compare as numbers.
        {F(2.5), D(2.5), "011010"},
        {F(0.1), D(0.1), "011010"},
        {F(1.0), I(2), "110100"},
        {F(kInf), D(kInf), "011010"},
        // Variables fold: reals and bools as doubles, int32 and int64 as integers.
        {VReal(4.0), VInt32(4), "011010"},
        {VBool(true), I(1), "011010"},
        {VInt64(7), D(6.0), "000111"},
    };
    for (size_t n = 0; n < std::size(rows); ++n) {
        for (uint32_t kind = LT; kind <= GT; ++kind) {
            SCOPED_TRACE(testing::Message() << "row " << n << " kind " << kind);
            // The character '1' minus '0' is 1, which turns the column into the integer that
            // Compare returns.
            EXPECT_EQ(Compare(rows[n].left, rows[n].right, kind), rows[n].results[kind - 1] - '0');
        }
    }
    // None of these pairs may raise a runtime error, the NaN ones included.
    EXPECT_TRUE(jstest::g_fatal.empty());
}

TEST_F(SetTest, TheToleranceIsReadAtEveryComparison) {
    ValueCompare_SetEpsilon(0.5);
    // The tolerance applies to integer differences too: 3 - 3 is 0 and lies within 0.5, while 3 -
    // 4 in the next line lies outside it.
    EXPECT_EQ(Compare(I(3), L(3), EQ), 1);
    EXPECT_EQ(Compare(I(3), I(4), LT), 1);   // -1 < -0.5
    EXPECT_EQ(Compare(D(3.0), D(3.4), EQ), 1);
    // 3.0 - 3.4 is about -0.4, which is not below -0.5. A pair that counts as equal must not count
    // as less as well.
    EXPECT_EQ(Compare(D(3.0), D(3.4), LT), 0);
    ValueCompare_SetEpsilon(0.0);
    // 1.0 + 1e-12 is a different double from 1.0, so with a tolerance of zero the small difference
    // is enough to make them unequal.
    EXPECT_EQ(Compare(D(1.0), D(1.0 + 1e-12), EQ), 0);
}

TEST_F(SetTest, StringsAndNumbers) {
    // The text is converted to suit the number beside it, whichever side it stands on. Beside an
    // integer "7.9" is read as 7 and so equals 7; beside a bool "TRUE" is read as 1, whatever its
    // case.
    const SixRow rows[] = {
        {D(12.0), S("12"), "011010"},
        {S("12"), D(11.0), "000111"},
        {B(1), S("TRUE"), "011010"},
        {S("false"), B(0), "011010"},
        {I(7), S("7.9"), "011010"},       // integers take the text as int64
        {L(-3), VStr("-2"), "110100"},
        {F(0.1), S("0.1"), "011010"},     // the text rounds to float for a float
        {VReal(5.0), VStr("5"), "011010"},
    };
    for (size_t n = 0; n < std::size(rows); ++n) {
        for (uint32_t kind = LT; kind <= GT; ++kind) {
            SCOPED_TRACE(testing::Message() << "row " << n << " kind " << kind);
            EXPECT_EQ(Compare(rows[n].left, rows[n].right, kind), rows[n].results[kind - 1] - '0');
        }
    }
    EXPECT_TRUE(jstest::g_fatal.empty());
}

TEST_F(SetTest, AnUnconvertibleTextIsQuietlyUnequalButAnOrderingError) {
    // == and != have an answer without a number: a text that can't be converted is unequal. The
    // ordering kinds below have none, so they raise the error.
    EXPECT_EQ(Compare(D(12.0), S("abc"), EQ), 0);
    EXPECT_EQ(Compare(S("abc"), D(12.0), NE), 1);
    EXPECT_EQ(Compare(I(1), S("x"), EQ), 0);
    EXPECT_TRUE(jstest::g_fatal.empty());

    struct Row {
        Operand left, right;
        uint32_t kind;
        int32_t result;  // the comparison goes on with 0 for the text
        const char* text;
    };
    // With 0 in place of the text the results follow: 12 < 0 is 0, -1 < 0 is 1, 0 >= 1 is 0 and
    // true > false is 1. The type in the message depends on the other operand: float for a double,
    // int64 for an int32, bool for a bool.
    const Row rows[] = {
        {D(12.0), S("abc"), LT, 0, "unable to convert string \"abc\" to float"},
        {D(-1.0), S("abc"), LT, 1, "unable to convert string \"abc\" to float"},
        {S("zz"), I(1), GE, 0, "unable to convert string \"zz\" to int64"},
        {B(1), VStr("maybe"), GT, 1, "unable to convert string \"maybe\" to bool"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        // The list keeps the errors of earlier rows, so it is emptied to let the size check count
        // this row's error alone.
        jstest::g_fatal.clear();
        EXPECT_EQ(Compare(row.left, row.right, row.kind), row.result);
        ASSERT_EQ(jstest::g_fatal.size(), 1u);
        EXPECT_THAT(jstest::g_fatal[0], HasSubstr(row.text));
    }
}

TEST_F(SetTest, TwoStringsCompareByUnsignedBytes) {
    // Read as signed char, the byte 0xc3 would be -61 and sort before 'z' (122). The last two rows
    // give "greater" in both orders, so null and a non-empty text have no consistent order.
    const SixRow rows[] = {
        {S("abc"), S("abd"), "110100"},
        {S("ab"), S("abc"), "110100"},
        {S("b"), VStr("abc"), "000111"},
        {VStr("same"), S("same"), "011010"},
        {S("\xc3\xa9"), S("z"), "000111"},  // bytes above 127 sort after ASCII
        {S(""), S(nullptr), "011010"},      // null equals empty
        {S(nullptr), S(nullptr), "011010"},
        // A null and a non-empty text: unequal, and the left one counts as greater.
        {S(nullptr), S("a"), "000111"},
        {S("a"), S(nullptr), "000111"},
    };
    for (size_t n = 0; n < std::size(rows); ++n) {
        for (uint32_t kind = LT; kind <= GT; ++kind) {
            SCOPED_TRACE(testing::Message() << "row " << n << " kind " << kind);
            EXPECT_EQ(Compare(rows[n].left, rows[n].right, kind), rows[n].results[kind - 1] - '0');
        }
    }
}

TEST_F(SetTest, ReferencesCompareByIdentityOfTheWholePayload) {
    jstest::Value a, b, c;
    // Two arrays with equal contents, and a second reference to the first.
    ScriptValue* cell = a.Raw().ArrayElementForWrite(0);
    ASSERT_NE(cell, nullptr);
    cell->SetReal(1.0);
    cell = b.Raw().ArrayElementForWrite(0);
    ASSERT_NE(cell, nullptr);
    cell->SetReal(1.0);
    // The copy shares a's array and adds a reference to it, which makes a and c the pair that must
    // be equal.
    c.Raw().CopyFrom(a.v);

    // Held on the stack, each operand with a reference of its own.
    const int32_t refs = a.v.arr->refCount;
    for (const auto& [left, right, equal] : {std::tuple{&a, &c, 1}, std::tuple{&a, &b, 0}}) {
        HandlerFrame f;
        ScriptValue l, r;
        l.InitUnset();
        r.InitUnset();
        l.CopyFrom(left->v);
        r.CopyFrom(right->v);
        // The push hands the copy's reference to the stack and DoSet gives it back when it pops.
        // That is why l and r are not freed here; doing so would drop the reference twice.
        f.PushValue(l);
        f.PushValue(r);
        f.Call(DoSet, Word(kSet, VMDataType_Variable, VMDataType_Variable, EQ));
        ASSERT_EQ(f.Depth(), 4);
        EXPECT_EQ(f.Pop<int32_t>(), equal);
    }
    EXPECT_EQ(a.v.arr->refCount, refs);  // the popped operands gave their references back

    // Pointers whose low 32 bits agree are still different.
    const int64_t low = 0x1000;
    // The payloads are 0x100001000 and 0x200001000. A comparison cut to 32 bits would see 0x1000
    // twice and call them equal.
    EXPECT_EQ(Compare(VKind(kKindPtr, (int64_t{1} << 32) + low), VKind(kKindPtr, (int64_t{2} << 32) + low), EQ), 0);
    EXPECT_EQ(Compare(VKind(kKindPtr, low), VKind(kKindPtr, low), EQ), 1);
    ZNObjectBase* object = jstest::NewObject();
    const auto objectBits = static_cast<int64_t>(reinterpret_cast<intptr_t>(object));
    EXPECT_EQ(Compare(VKind(kKindObject, objectBits), VKind(kKindObject, objectBits), EQ), 1);
    // An object operand with a zero payload is accepted and differs from a live object.
    EXPECT_EQ(Compare(VKind(kKindObject, objectBits), VKind(kKindObject, 0), NE), 1);
}

TEST_F(SetTest, UndefinedAndUnmatchedPairs) {
    // Two undefined values are equal, so <= and >= hold as well. Undefined beside a number or a
    // text satisfies != alone, unlike NaN, for which even != is 0. The text "1" is not parsed for
    // this, and no error is raised. The last row has undefined as a raw stack type instead of a
    // variable.
    const SixRow rows[] = {
        {VKind(kKindUndefined), VKind(kKindUndefined), "011010"},
        {VKind(kKindUndefined), D(0.0), "000100"},
        {S("1"), VKind(kKindUndefined), "000100"},
        {D(1.0), Operand{VMDataType_Undefined}, "000100"},
    };
    for (size_t n = 0; n < std::size(rows); ++n) {
        for (uint32_t kind = LT; kind <= GT; ++kind) {
            SCOPED_TRACE(testing::Message() << "row " << n << " kind " << kind);
            EXPECT_EQ(Compare(rows[n].left, rows[n].right, kind), rows[n].results[kind - 1] - '0');
        }
    }
    EXPECT_TRUE(jstest::g_fatal.empty());
}

TEST_F(SetTest, KindZeroIsFalseAndStillPops) {
    // The operands are equal, so the 0 comes from the kind and not from the values. Compare's
    // depth check shows that both were popped.
    EXPECT_EQ(Compare(D(1.0), D(1.0), 0), 0);
    EXPECT_EQ(Compare(S("a"), S("a"), 0), 0);
    // Only the low 4 bits name the kind.
    EXPECT_EQ(Compare(D(1.0), D(1.0), 0x10 | EQ), 1);
}

TEST_F(SetTest, MalformedVariablesEndTheRun) {
    struct Row {
        Operand left, right;
        const char* text;
    };
    // The number in the message counts from the top of the stack: 1 is the right operand, 2 the
    // left. The third row is bad on both sides and reports 1, so the right one is examined first.
    // Null is malformed for these engine kinds, though the object runtime's kinds accept it.
    const Row rows[] = {
        {D(1.0), VKind(kKindNull), "DoSet :1: Malformed variable"},
        {VKind(kKindIterator), D(1.0), "DoSet :2: Malformed variable"},
        {VKind(kKindUnset), VKind(kKindNull), "DoSet :1: Malformed variable"},
        {VKind(kKindUnset), S("a"), "DoSet :2: Malformed variable"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        jstest::g_fatal.clear();
        HandlerFrame f;
        Push(f, row.left);
        Push(f, row.right);
        // Noted before the call, because an aborted run must leave both operands where they were,
        // without a result.
        const ptrdiff_t depth = f.Depth();
        f.Call(DoSet, Word(kSet, row.right.type, row.left.type, EQ));
        EXPECT_TRUE(f.frame.aborted);
        EXPECT_EQ(f.Depth(), depth);
        ASSERT_EQ(jstest::g_fatal.size(), 1u);
        EXPECT_THAT(jstest::g_fatal[0], HasSubstr(row.text));
        // The operands are still on the stack, so the test removes them, the top one first and
        // each by its own type. The raw string "a" holds a handle, which the count after the loop
        // expects back.
        f.sp = VM_Discard(f.sp, row.right.type);
        f.sp = VM_Discard(f.sp, row.left.type);
    }
    EXPECT_EQ(VM_StringHandleCount(), m_handles);
}

// The object runtime's comparisons: kind, operands, result.
struct JSRow {
    // 7 to 10 are <, >, <= and >=, an order that differs from the engine's kinds; 11 is in, 12 and
    // 13 are == and !=, 14 and 15 are === and !==.
    uint32_t kind;
    Operand left, right;
    // Ignored by the tables of throwing rows, where no result is pushed.
    int32_t result;
};

TEST_F(SetTest, ObjectRuntimeKinds) {
    ZNObjectBase* object = jstest::NewObject();
    ASSERT_NE(object, nullptr);
    jstest::PutCell(object, "x", jstest::Num(1.0), kAttrMask);
    // The key "1" is there for the number operands of in: 1.0 becomes the text "1" and is found,
    // 1.5 becomes "1.5" and is not.
    jstest::PutCell(object, "1", jstest::Num(2.0), kAttrMask);
    const auto objectBits = static_cast<int64_t>(reinterpret_cast<intptr_t>(object));
    ZNObjectBase* child = jstest::NewObject();
    ASSERT_NE(child, nullptr);
    child->prototype = object;
    // The prototype field was written directly, so the collector has to be told by hand that child
    // now refers to object.
    GC_WriteBarrier(child, object);
    const auto childBits = static_cast<int64_t>(reinterpret_cast<intptr_t>(child));
    // "10" against "9" is decided by the first character, so it is not greater; against the number
    // 9.0 it counts as 10. Undefined converts to NaN, so >= is false for it. For === a raw string
    // and a string variable have the same type, and likewise both forms of undefined.
    const JSRow rows[] = {
        // <, >, <=, >= with the operands in the right order.
        {7, D(1.0), D(2.0), 1},
        {7, D(2.0), D(1.0), 0},
        {8, D(1.0), D(2.0), 0},
        {8, I(3), L(2), 1},
        {9, D(2.0), D(2.0), 1},
        {9, D(3.0), D(2.0), 0},
        {10, D(2.0), D(2.0), 1},
        {10, D(1.0), D(2.0), 0},
        {7, S("a"), S("b"), 1},
        {8, S("10"), S("9"), 0},     // texts by code units
        {7, S("10"), D(9.0), 0},     // a number on one side: numbers
        // A NaN makes every relational kind false, the negated ones too.
        {7, D(kNaN), D(1.0), 0},
        {8, D(kNaN), D(1.0), 0},
        {9, D(kNaN), D(1.0), 0},
        {10, VKind(kKindUndefined), D(1.0), 0},
        // in
        {11, S("x"), VKind(kKindObject, objectBits), 1},
        {11, S("y"), VKind(kKindObject, objectBits), 0},
        {11, S("x"), VKind(kKindObject, childBits), 1},  // through the prototype
        {11, D(1.0), VKind(kKindObject, childBits), 1},  // the name is the number's text
        {11, D(1.5), VKind(kKindObject, childBits), 0},
        // == and !=
        {12, D(1.0), S("1"), 1},
        {13, D(1.0), S("1"), 0},
        {12, VKind(kKindUndefined), VKind(kKindNull), 1},
        {12, B(1), D(1.0), 1},
        {13, S("a"), S("b"), 1},
        // === and !==
        {14, D(1.0), S("1"), 0},
        {15, D(1.0), S("1"), 1},
        {14, S("ab"), VStr("ab"), 1},
        {14, VKind(kKindUndefined), VKind(kKindNull), 0},
        {14, Operand{VMDataType_Undefined}, VKind(kKindUndefined), 1},
        {15, D(kNaN), D(kNaN), 1},
    };
    for (size_t n = 0; n < std::size(rows); ++n) {
        SCOPED_TRACE(testing::Message() << "row " << n << " kind " << rows[n].kind);
        EXPECT_EQ(Compare(rows[n].left, rows[n].right, rows[n].kind), rows[n].result);
        EXPECT_EQ(ThrownError(), "<none>");
    }
    EXPECT_TRUE(jstest::g_fatal.empty());
}

TEST_F(SetTest, ObjectRuntimeErrorsThrowAndPushNothing) {
    const Operand unset = VKind(kKindUnset);
    // When both sides are unset, as in the row of kind 14, the left one is reported, while the
    // engine kinds look at the right one first. An unset left side of in is also reported before
    // the check that the right side is an object.
    const JSRow rows[] = {
        {7, unset, D(1.0), 0},
        {10, D(1.0), unset, 0},
        {11, unset, D(1.0), 0},
        {11, S("x"), unset, 0},
        {11, S("x"), D(1.0), 0},
        {12, unset, D(1.0), 0},
        {13, D(1.0), unset, 0},
        {14, unset, unset, 0},
        {15, D(1.0), unset, 0},
    };
    const char* texts[] = {
        "ReferenceError: could not find lhs variable on assignment",
        "ReferenceError: could not find lhs variable on assignment",
        "ReferenceError: could not find variable before 'in'",
        "ReferenceError: could not find variable after 'in'",
        "TypeError: right-hand side of in operator must be an object",
        "ReferenceError: could not find variable before comparison",
        "ReferenceError: could not find variable after comparison",
        "ReferenceError: could not find variable before '==='/'!=='",
        "ReferenceError: could not find variable after '==='/'!=='",
    };
    for (size_t n = 0; n < std::size(rows); ++n) {
        SCOPED_TRACE(texts[n]);
        // Each row leaves a thrown error behind, which would otherwise still be there when the
        // next row is checked.
        JS_ResetExceptionState();
        jstest::g_fatal.clear();
        EXPECT_EQ(Compare(rows[n].left, rows[n].right, rows[n].kind), -1);
        EXPECT_EQ(ThrownError(), texts[n]);
        // Compare returned before its own check. The row of "x" and an unset variable shows that a
        // string operand is released on the error path too.
        EXPECT_EQ(VM_StringHandleCount(), m_handles);
    }
}

void ThrowingConversion(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {
    JS_ThrowRangeError("no primitive today");
}

TEST_F(SetTest, ObjectRuntimeThrowsOfConversionsPassOnWithoutAResult) {
    // An object whose valueOf and toString throw: the comparisons that
    // convert it push nothing and leave the conversion's own error pending.
    ZNObjectBase* object = jstest::NewObject();
    ASSERT_NE(object, nullptr);
    CScriptRef* thrower = jstest::NativeFunction(ThrowingConversion);
    ASSERT_NE(thrower, nullptr);
    // Both methods throw, so it makes no difference which one a conversion asks first: valueOf for
    // a number, toString for a property name.
    jstest::PutCell(object, "valueOf", jstest::Obj(thrower), kAttrMask);
    jstest::PutCell(object, "toString", jstest::Obj(thrower), kAttrMask);
    // A real object for the right side of in, so that the conversion of the name fails there and
    // not the check for an object.
    ZNObjectBase* target = jstest::NewObject();
    const Operand thrown = VKind(kKindObject, static_cast<int64_t>(reinterpret_cast<intptr_t>(object)));
    const Operand plain = VKind(kKindObject, static_cast<int64_t>(reinterpret_cast<intptr_t>(target)));
    const JSRow rows[] = {
        {7, thrown, D(1.0), 0},
        {10, D(1.0), thrown, 0},
        {11, thrown, plain, 0},  // the property name
        {12, thrown, D(1.0), 0},
    };
    for (const JSRow& row : rows) {
        SCOPED_TRACE(row.kind);
        JS_ResetExceptionState();
        // This frame has a handler for the throw, so the error stays pending and is not reported
        // as fatal. Compare can't be used, as it makes a plain frame.
        CatchingFrame catching;
        HandlerFrame& f = catching.f;
        Push(f, row.left);
        Push(f, row.right);
        f.Call(DoSet, Word(kSet, row.right.type, row.left.type, row.kind));
        // Both operands are gone and no result took their place.
        EXPECT_EQ(f.Depth(), 0);
        EXPECT_TRUE(JS_Unwinding);
        EXPECT_EQ(ThrownError(), "RangeError: no primitive today");
    }
    EXPECT_TRUE(jstest::g_fatal.empty());
}

}  // namespace test_compare
