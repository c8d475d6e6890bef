// The array built-ins and the direct entries compiled code calls: creation,
// lengths, reads and writes with their errors, writes into a shared record,
// comparison and copies (also within one array).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/code/ScriptValue.h"
#include "engine/code/ValueCompare.h"
#include "engine/function/ArrayBuiltins.h"
#include "tests/engine/code/ConsoleTestSupport.h"

namespace array_builtins {

using Routine = void (*)(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*);

// A real refers to no shared record, so the tests pass these values around without freeing them.
ScriptValue Num(double d) {
    ScriptValue v{};
    v.SetReal(d);
    return v;
}

// The value returned owns one reference to a new text. The caller must free it or give it to Hold;
// the reference counts expected further down include this one.
ScriptValue Str(const char* text) {
    ScriptValue v{};
    v.kind = kKindUndefined;
    v.SetString(text);
    return v;
}

// Calls the built-ins the way a script call does and keeps every result until the test ends.
// Results are handed out as references into m_held, so one can be passed on as an argument to the
// next call. Plain copies of a ScriptValue, as in the argument vectors, hold no reference of their
// own and rely on the held value or the test's local to keep the record alive.
class ArrayBuiltins : public consoletest::QuietErrorsTest {
protected:
    // The held values are released first and the base class is torn down after them. Clearing the
    // list leaves no entries that refer to released records.
    void TearDown() override {
        for (ScriptValue& v : m_held) v.Free();
        m_held.clear();
        QuietErrorsTest::TearDown();
    }

    // Runs the routine on copies of the arguments (each holding a reference,
    // as an argument block does); the result is kept and freed at the end.
    ScriptValue& Run(Routine routine, const std::vector<ScriptValue>& args, int argc = -1) {
        // The block is sized in full before it is filled, so its values stay in place and data()
        // can be passed as the argument array.
        std::vector<ScriptValue> block(args.size());
        for (size_t k = 0; k < args.size(); ++k) block[k].CopyFrom(args[k]);
        ScriptValue result{};
        // Starts as undefined, so a routine that leaves its result alone can be told from one that
        // writes a number.
        result.SetUndefined();
        // A negative argc means "as many as there are arguments". The error table passes a smaller
        // number than the block holds, to act out a call with too few arguments.
        routine(result, nullptr, nullptr, argc < 0 ? static_cast<int>(block.size()) : argc,
                block.empty() ? nullptr : block.data());
        // Drops the block's references once the call is over. An array written by the routine
        // lives on through the caller's value, and the result has to stand on its own from here.
        for (ScriptValue& v : block) v.Free();
        return Hold(result);
    }
    // Takes over the reference that v holds, without adding one. The caller must not free the
    // value afterwards, because TearDown does.
    ScriptValue& Hold(ScriptValue v) {
        // Checked before the push: at full capacity the vector would move its storage, and the
        // references returned earlier would dangle. The failure is recorded and the test goes on.
        if (m_held.size() == m_held.capacity()) ADD_FAILURE() << "more held values than reserved";
        m_held.push_back(v);
        return m_held.back();
    }
    // A text freed at the end of the test (the copy returned holds no reference).
    ScriptValue Text(const char* text) { return Hold(Str(text)); }
    // A new array from array_create.
    ScriptValue& Create(std::vector<ScriptValue> args) { return Run(arraybuiltins::F_ArrayCreate, args); }
    // Begins with an empty array and lets F_ArraySet grow it one element at a time. Run passes a
    // copy of the value, so this works because the write goes into the shared record. Each call
    // also holds its undefined result: an array of five numbers takes 6 of the 512 reserved
    // places.
    ScriptValue& Numbers(const std::vector<double>& values) {
        ScriptValue& a = Create({Num(0)});
        for (size_t k = 0; k < values.size(); ++k) {
            Run(arraybuiltins::F_ArraySet, {a, Num(static_cast<double>(k)), Num(values[k])});
        }
        return a;
    }
    // Reads one row straight from the record, without going through the built-ins under test. A
    // value that is no array, an array without a record and a row past the last one all give an
    // empty vector, so a missing row looks the same as an empty one; check rowCount where that
    // matters. The row must not be negative.
    static std::vector<double> Row(const ScriptValue& a, int32_t row = 0) {
        std::vector<double> out;
        if (a.Kind() != kKindArray || !a.arr || row >= a.arr->rowCount) return out;
        const ScriptArrayRow& r = a.arr->rows[row];
        // -999 stands in for an element that is not a real, so that a wrong kind shows up in a
        // comparison of numbers.
        for (int32_t k = 0; k < r.length; ++k) out.push_back(r.values[k].Kind() == kKindReal ? r.values[k].real : -999);
        return out;
    }
    // For routines that must answer with a real. A result of another kind is reported as a
    // failure, and the test carries on with whatever the number field holds.
    double RealOf(Routine routine, const std::vector<ScriptValue>& args) {
        const ScriptValue& r = Run(routine, args);
        EXPECT_EQ(r.Kind(), static_cast<uint32_t>(kKindReal));
        return r.real;
    }

    // Reserved once so that references handed out stay valid for the test.
    std::vector<ScriptValue> m_held = [] {
        // The room is reserved in a local vector, which is then returned. Returning it moves or
        // builds it in place, so the reserved capacity reaches the member.
        std::vector<ScriptValue> v;
        v.reserve(512);
        return v;
    }();
};

// ---------------------------------------------------------------------------
// Creation and lengths

TEST_F(ArrayBuiltins, CreateMakesNumbersZeroOrCopiesOfTheValue) {
    // With a size alone the elements are the real 0, all in a single row.
    ScriptValue& zeros = Create({Num(3)});
    ASSERT_EQ(zeros.Kind(), static_cast<uint32_t>(kKindArray));
    EXPECT_EQ(Row(zeros), (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(zeros.arr->rowCount, 1);

    ScriptValue text = Str("ab");
    ScriptValue& texts = Create({Num(3), text});
    ASSERT_EQ(texts.arr->rows[0].length, 3);
    for (int k = 0; k < 3; ++k) {
        EXPECT_STREQ(texts.arr->rows[0].values[k].GetStringText(), "ab");
        EXPECT_EQ(texts.arr->rows[0].values[k].str, text.str) << "copies share the text";
    }
    // One reference for the local value and one for each of the three elements. The copy in the
    // argument block is already released by the time Run returns.
    EXPECT_EQ(text.str->refCount, 4);
    text.Free();

    // A size of zero or below still gives an array value, with no elements and a height of 0.
    for (double n : {0.0, -2.0}) {
        ScriptValue& empty = Create({Num(n)});
        ASSERT_EQ(empty.Kind(), static_cast<uint32_t>(kKindArray)) << n;
        EXPECT_EQ(RealOf(arraybuiltins::F_ArrayLength1D, {empty}), 0.0) << n;
        EXPECT_EQ(RealOf(arraybuiltins::F_ArrayHeight2D, {empty}), 0.0) << n;
    }
    // Called with no argument at all, nothing past argc is read.
    ScriptValue& none = Run(arraybuiltins::F_ArrayCreate, {}, 0);
    // Arguments missing altogether also give an array, here with a record that has no rows.
    ASSERT_EQ(none.Kind(), static_cast<uint32_t>(kKindArray));
    EXPECT_EQ(none.arr->rowCount, 0);
    EXPECT_TRUE(fatalErrors.empty());
}

TEST_F(ArrayBuiltins, LengthsOfRowsAndNonArrays) {
    ScriptValue& a = Create({Num(4)});
    // Writing to row 2 of an array with one row adds rows 1 and 2. Row 1 stays empty, and row 2
    // gets the length 2, because column 1 was the one written.
    Run(arraybuiltins::F_ArraySet2D, {a, Num(2), Num(1), Num(9)});
    EXPECT_EQ(RealOf(arraybuiltins::F_ArrayLength1D, {a}), 4.0);
    // The height counts the empty row in the middle too: rows 0, 1 and 2.
    EXPECT_EQ(RealOf(arraybuiltins::F_ArrayHeight2D, {a}), 3.0);
    struct Case {
        double row;
        double length;
    };
    // Rows outside the array, on either side, have the length 0 and raise no error, unlike reads
    // of their elements.
    for (const Case& c : {Case{0, 4}, Case{1, 0}, Case{2, 2}, Case{3, 0} /* = row count */, Case{-1, 0}}) {
        EXPECT_EQ(RealOf(arraybuiltins::F_ArrayLength2D, {a, Num(c.row)}), c.length) << c.row;
    }
    // Asking for the length or height of a number or a text gives 0 without an error, which the
    // check of fatalErrors at the end confirms.
    EXPECT_EQ(RealOf(arraybuiltins::F_ArrayLength1D, {Num(5)}), 0.0);
    EXPECT_EQ(RealOf(arraybuiltins::F_ArrayLength2D, {Text("x"), Num(0)}), 0.0);
    EXPECT_EQ(RealOf(arraybuiltins::F_ArrayHeight2D, {Num(5)}), 0.0);
    // The height wants exactly one argument.
    EXPECT_EQ(RealOf(arraybuiltins::F_ArrayHeight2D, {a, Num(0)}), 0.0);
    EXPECT_TRUE(fatalErrors.empty());
}

// ---------------------------------------------------------------------------
// Reads and writes

TEST_F(ArrayBuiltins, SetOnAnEmptyArrayGrowsTheRowWithZeros) {
    ScriptValue& a = Create({Num(0)});
    // Index 5 on an empty row makes it six long, with zeros in front of the new value.
    Run(arraybuiltins::F_ArraySet, {a, Num(5), Num(7)});
    EXPECT_EQ(Row(a), (std::vector<double>{0, 0, 0, 0, 0, 7}));
    const ScriptValue& got = Run(arraybuiltins::F_ArrayGet, {a, Num(5)});
    EXPECT_EQ(got.real, 7.0);
    // An element index past one row's width lands in a later row.
    Run(arraybuiltins::F_ArraySet, {a, Num(32001), Num(3)});
    // A flat index splits into row and column at 32000: 32001 is row 1, column 1. That row did not
    // exist, so it is made with a zero in column 0.
    EXPECT_EQ(Row(a, 1), (std::vector<double>{0, 3}));
    EXPECT_TRUE(fatalErrors.empty());
}

TEST_F(ArrayBuiltins, PreGivesTheStoredValueAndPostThePreviousOne) {
    // From {10, 20}, the pre form stores 21 and answers 21. The post form then stores 22 and still
    // answers 21, the value it found.
    ScriptValue& a = Numbers({10, 20});
    EXPECT_EQ(RealOf(arraybuiltins::F_ArraySetPre, {a, Num(1), Num(21)}), 21.0);
    EXPECT_EQ(RealOf(arraybuiltins::F_ArraySetPost, {a, Num(1), Num(22)}), 21.0);
    EXPECT_EQ(Row(a), (std::vector<double>{10, 22}));
    // Post reads the old element first: one beyond the row is out of range
    // (the error table below), so the row grows only through the other forms.
    EXPECT_EQ(RealOf(arraybuiltins::F_ArraySetPre, {a, Num(3), Num(4)}), 4.0);
    // The pre write to index 3 made the row four long and left a zero at index 2. The post form
    // can therefore read index 2, answers 0 and stores 5.
    EXPECT_EQ(RealOf(arraybuiltins::F_ArraySetPost, {a, Num(2), Num(5)}), 0.0);
    EXPECT_EQ(Row(a), (std::vector<double>{10, 22, 5, 4}));

    // Row 1 is created by the pre form, so that the post form on the next line has an old element,
    // 5, to read.
    EXPECT_EQ(RealOf(arraybuiltins::F_ArraySet2DPre, {a, Num(1), Num(0), Num(5)}), 5.0);
    EXPECT_EQ(RealOf(arraybuiltins::F_ArraySet2DPost, {a, Num(1), Num(0), Num(6)}), 5.0);
    EXPECT_EQ(Row(a, 1), (std::vector<double>{6}));
    const ScriptValue& got = Run(arraybuiltins::F_ArrayGet2D, {a, Num(1), Num(0)});
    EXPECT_EQ(got.real, 6.0);
    // The plain set leaves the result alone.
    EXPECT_EQ(Run(arraybuiltins::F_ArraySet, {a, Num(0), Num(1)}).Kind(), static_cast<uint32_t>(kKindUndefined));
    // Run starts the result as undefined, so this kind shows that the routine wrote nothing into
    // it.
    EXPECT_EQ(Run(arraybuiltins::F_ArraySet2D, {a, Num(0), Num(0), Num(1)}).Kind(),
              static_cast<uint32_t>(kKindUndefined));
    EXPECT_TRUE(fatalErrors.empty());
}

TEST_F(ArrayBuiltins, WritesGoIntoTheRecordEveryHolderShares) {
    ScriptValue& a = Numbers({1, 2, 3});
    // A second value on the same record; neither is consulted as the owner.
    ScriptValue& b = Hold(ScriptValue{});
    // The copy is made in the held slot itself, so the extra reference belongs to that slot and is
    // released with it at the end.
    b.CopyFrom(a);
    ASSERT_EQ(a.arr, b.arr);
    Run(arraybuiltins::F_ArraySet, {a, Num(1), Num(42)});
    Run(arraybuiltins::F_ArraySet2D, {b, Num(0), Num(2), Num(43)});
    // Grows the row by one while two values share the record. The array must not be split in two
    // by this, so a and b still refer to the same record afterwards.
    Run(arraybuiltins::F_ArraySetPre, {b, Num(3), Num(44)});
    EXPECT_EQ(a.arr, b.arr);
    EXPECT_EQ(Row(b), (std::vector<double>{1, 42, 43, 44}));
    EXPECT_EQ(Row(a), Row(b));
}

// Each call raises exactly one runtime error with this text, and writes nothing.
TEST_F(ArrayBuiltins, ErrorTextsOfReadsAndWrites) {
    // One array serves all the cases. It is compared after each of them, so a failed write that
    // left something behind is reported with the case that caused it.
    ScriptValue& a = Numbers({1, 2, 3, 4, 5, 6});
    ScriptValue noRecord{};
    noRecord.kind = kKindArray;  // an array value that refers to no record
    noRecord.arr = nullptr;
    // A number where an array is expected. It leads to a different message than noRecord, whose
    // kind is right but whose record is missing.
    const ScriptValue n = Num(1);
    struct Case {
        Routine routine;
        std::vector<ScriptValue> args;
        // Passed on separately from args, which are filled up to five values below. The routine
        // sees the short count while the slots after it can still be read.
        int argc;
        const char* text;
    };
    // Index errors give [row,column] and then the range as [number of rows,length of that row]. A
    // row that does not exist has the length -1: flat index 32000 is row 1, column 0, which gives
    // "Index [1,0] out of range [1,-1]". The pre forms use the plain name in the checks of their
    // arguments and their own name in index errors.
    const std::vector<Case> cases = {
        {arraybuiltins::F_ArrayGet, {n, Num(0)}, 2, "array_get :: argument 0 is not an array"},
        {arraybuiltins::F_ArrayGet, {noRecord, Num(0)}, 2, "array_get :: takes 2 arguments"},
        {arraybuiltins::F_ArrayGet, {a, Num(6)}, 2, "array_get :: Index [0,6] out of range [1,6]"},
        {arraybuiltins::F_ArrayGet, {a, Num(-1)}, 2, "array_get :: Index [0,-1] out of range [1,6]"},
        {arraybuiltins::F_ArrayGet, {a, Num(32000)}, 2, "array_get :: Index [1,0] out of range [1,-1]"},
        {arraybuiltins::F_ArrayGet2D, {a, Num(0)}, 2, "array_get_2D :: takes 3 arguments"},
        {arraybuiltins::F_ArrayGet2D, {n, Num(0), Num(0)}, 3, "array_get_2D :: argument 0 is not an array"},
        {arraybuiltins::F_ArrayGet2D, {noRecord, Num(0), Num(0)}, 3, "array_get_2D :: takes 3 arguments"},
        {arraybuiltins::F_ArrayGet2D,
         {a, Num(0), Num(-1)},
         3,
         "array_get_2d :: variable Index [0,-1] out of range [1,6]"},
        {arraybuiltins::F_ArrayGet2D,
         {a, Num(2), Num(0)},
         3,
         "array_get_2d :: variable Index [2,0] out of range [1,-1]"},
        {arraybuiltins::F_ArraySet, {a, Num(0)}, 2, "array_set :: takes 3 arguments"},
        {arraybuiltins::F_ArraySet, {n, Num(0), Num(0)}, 3, "array_set :: argument 0 is not an array"},
        {arraybuiltins::F_ArraySet, {noRecord, Num(0), Num(0)}, 3, "array_set :: takes 3 arguments"},
        {arraybuiltins::F_ArraySet, {a, Num(-1), Num(9)}, 3, "array_set :: variable Index [0,-1] out of range [1,6]"},
        {arraybuiltins::F_ArraySetPre, {n, Num(0), Num(0)}, 3, "array_set :: argument 0 is not an array"},
        {arraybuiltins::F_ArraySetPre,
         {a, Num(-3), Num(9)},
         3,
         "array_set_pre :: variable Index [0,-3] out of range [1,6]"},
        {arraybuiltins::F_ArraySetPost, {n, Num(0), Num(0)}, 3, "trying to index a variable which is not an array"},
        {arraybuiltins::F_ArraySetPost,
         {a, Num(-1), Num(9)},
         3,
         "array_set_post :: variable Index [0,-1] out of range [1,6]"},
        {arraybuiltins::F_ArraySetPost,
         {noRecord, Num(0), Num(9)},
         3,
         "array_set_post :: variable Index [0,0] out of range [0,-1]"},
        // The old element is read before the write: beyond the row, and
        // beyond the rows, there is none.
        {arraybuiltins::F_ArraySetPost,
         {a, Num(6), Num(9)},
         3,
         "array_set_post :: variable Index [0,6] out of range [1,6]"},
        {arraybuiltins::F_ArraySetPost,
         {a, Num(32000), Num(9)},
         3,
         "array_set_post :: variable Index [1,0] out of range [1,-1]"},
        {arraybuiltins::F_ArraySet2D, {a, Num(0), Num(0)}, 3, "array_set_2d :: takes 4 arguments"},
        {arraybuiltins::F_ArraySet2D, {n, Num(0), Num(0), Num(0)}, 4, "array_set_2d :: argument 0 is not an array"},
        {arraybuiltins::F_ArraySet2D,
         {a, Num(-1), Num(2), Num(9)},
         4,
         "array_set_2d :: variable Index [-1,2] out of range [1,-1]"},
        {arraybuiltins::F_ArraySet2D,
         {a, Num(1), Num(-1), Num(9)},
         4,
         "array_set_2d :: variable Index [1,-1] out of range [1,-1]"},
        {arraybuiltins::F_ArraySet2DPre,
         {a, Num(0), Num(-2), Num(9)},
         4,
         "array_set_2d_pre :: variable Index [0,-2] out of range [1,6]"},
        {arraybuiltins::F_ArraySet2DPre, {noRecord, Num(0), Num(0), Num(0)}, 4, "array_set_2d :: takes 4 arguments"},
        {arraybuiltins::F_ArraySet2DPost, {n, Num(0), Num(0), Num(0)}, 4, "array_set_2d :: argument 0 is not an array"},
        {arraybuiltins::F_ArraySet2DPost,
         {a, Num(-1), Num(0), Num(9)},
         4,
         "array_set_2d_post :: variable Index [-1,0] out of range [1,-1]"},
        {arraybuiltins::F_ArrayEquals, {a}, 1, "array_equals :: takes 2 arguments"},
        {arraybuiltins::F_ArrayEquals, {n, a}, 2, "array_equals :: argument 0 is not an array"},
        {arraybuiltins::F_ArrayEquals, {a, n}, 2, "array_equals :: argument 1 is not an array"},
        {arraybuiltins::F_ArrayCopy, {a, Num(0), a, Num(0)}, 4, "array_copy :: takes 5 arguments"},
        {arraybuiltins::F_ArrayCopy, {n, Num(0), a, Num(0), Num(1)}, 5, "array_copy :: argument 0 is not an array"},
        {arraybuiltins::F_ArrayCopy, {a, Num(0), n, Num(0), Num(1)}, 5, "array_copy :: argument 2 is not an array"},
    };
    for (const Case& c : cases) {
        // Cleared for every case, so that the count of one below belongs to this call.
        fatalErrors.clear();
        // A copy, because the cases are const and the padding has to be appended.
        std::vector<ScriptValue> args = c.args;
        // Short calls still see the registered count's slots, filled with undefined.
        while (args.size() < 5) {
            ScriptValue u{};
            u.SetUndefined();
            args.push_back(u);
        }
        const ScriptValue& r = Run(c.routine, args, c.argc);
        // An assert, so that the first entry is not read when no error was raised.
        ASSERT_EQ(fatalErrors.size(), 1u) << c.text;
        EXPECT_EQ(fatalErrors[0], c.text);
        // Failed writes store nothing (the post form has read the old value already).
        EXPECT_TRUE(r.Kind() == kKindUndefined || c.routine == arraybuiltins::F_ArraySetPost ||
                    c.routine == arraybuiltins::F_ArraySet2DPost)
            << c.text;
        EXPECT_EQ(Row(a), (std::vector<double>{1, 2, 3, 4, 5, 6})) << c.text;
        // A write to row 1 with a negative column must not leave a new empty row behind, which the
        // comparison of row 0 would miss.
        EXPECT_EQ(a.arr->rowCount, 1) << c.text;
    }
}

// ---------------------------------------------------------------------------
// The direct entries

TEST_F(ArrayBuiltins, DirectEntriesReadAndWriteThePackedIndex) {
    ScriptValue& a = Numbers({1, 2});
    ScriptValue out{};
    out.SetUndefined();
    // Packs row 1 and column 2 into one index. The row is new, so columns 0 and 1 are filled with
    // zeros in front of the 8.
    Array_SetDirect(a, ArrayIndex_Pack(1, 2), Num(8));
    EXPECT_EQ(Row(a, 1), (std::vector<double>{0, 0, 8}));
    Array_GetDirect(out, a, ArrayIndex_Pack(1, 2));
    EXPECT_EQ(out.real, 8.0);
    // An index below the row width is simply a column of row 0, so 1 reads the second element.
    Array_GetDirect(out, a, 1);
    EXPECT_EQ(out.real, 2.0);
    EXPECT_TRUE(fatalErrors.empty());

    // No array: undefined, no error.
    ScriptValue noRecord{};
    noRecord.kind = kKindArray;
    // A number and an array value without a record are treated alike by the direct read, while the
    // direct write below has a separate message for each.
    for (const ScriptValue& notArray : {Num(3), noRecord}) {
        // Set to a real before each read, so that the undefined kind afterwards must come from the
        // call and not from the round before.
        out.SetReal(5);
        Array_GetDirect(out, notArray, 0);
        EXPECT_EQ(out.Kind(), static_cast<uint32_t>(kKindUndefined));
    }
    EXPECT_TRUE(fatalErrors.empty());

    Array_GetDirect(out, a, 5);
    ASSERT_EQ(fatalErrors.size(), 1u);
    // The array has two rows by now, since the first write added row 1, and row 0 holds two
    // elements: hence the range [2,2].
    EXPECT_EQ(fatalErrors[0], "array_get :: Index [0,5] out of range [2,2]");

    struct Case {
        ScriptValue target;
        int32_t index;
        const char* text;
    };
    // Each case is taken by value because the target is handed to a write. The copy still refers
    // to the same record as a, so a stray write would show in the final check of the row.
    for (Case c : {Case{Num(1), 0, "array_set :: argument 0 is not an array"},
                   Case{noRecord, 0, "array_set :: takes 3 arguments"},
                   Case{a, -1, "array_set :: variable Index [0,-1] out of range [2,2]"}}) {
        fatalErrors.clear();
        Array_SetDirect(c.target, c.index, Num(1));
        ASSERT_EQ(fatalErrors.size(), 1u) << c.text;
        EXPECT_EQ(fatalErrors[0], c.text);
    }
    EXPECT_EQ(Row(a), (std::vector<double>{1, 2}));
}

// ---------------------------------------------------------------------------
// Comparison

TEST_F(ArrayBuiltins, EqualsComparesShapeThenElementsWithTheEpsilon) {
    // The pairs are chosen so that each differs in one respect: a small or a clear difference in
    // an element, the length of a row, the number of rows, the content of a text, or the presence
    // of a record.
    ScriptValue& one = Numbers({1});
    ScriptValue& nearOne = Numbers({1.000001});
    ScriptValue& two = Numbers({1, 2});
    ScriptValue& twoAgain = Numbers({1, 2});
    ScriptValue& other = Numbers({1, 3});
    // The two "a" arrays are built from separate texts, so they are equal by content and not
    // because they share one string.
    ScriptValue& texts = Create({Num(2), Text("a")});
    ScriptValue& textsAgain = Create({Num(2), Text("a")});
    ScriptValue& textsOther = Create({Num(2), Text("b")});
    ScriptValue& tall = Numbers({1, 2});
    // Makes the number of rows differ while row 0 stays the same as in two, so a comparison of the
    // first row alone would wrongly call them equal.
    Run(arraybuiltins::F_ArraySet2D, {tall, Num(1), Num(0), Num(0)});
    // An array value without a record counts as equal to an array with no elements, and as
    // different from one that has any.
    ScriptValue noRecord{};
    noRecord.kind = kKindArray;
    ScriptValue& empty = Create({Num(0)});
    // The case of one and nearOne depends on this: they differ by 0.000001, which lies below
    // 0.00001. With a smaller epsilon the expected result would change.
    ASSERT_EQ(ValueCompare_GetEpsilon(), 1e-05);
    struct Case {
        // Pointers to the held values or to locals of this test. The held ones stay valid because
        // m_held does not move its storage within the reserved room.
        const ScriptValue* a;
        const ScriptValue* b;
        bool equal;
    };
    for (const Case& c : {Case{&one, &nearOne, true}, Case{&one, &two, false}, Case{&two, &twoAgain, true},
                          Case{&two, &other, false}, Case{&texts, &textsAgain, true}, Case{&texts, &textsOther, false},
                          Case{&two, &tall, false}, Case{&noRecord, &empty, true}, Case{&noRecord, &one, false}}) {
        const ScriptValue& r = Run(arraybuiltins::F_ArrayEquals, {*c.a, *c.b});
        EXPECT_EQ(r.Kind(), static_cast<uint32_t>(kKindBool));
        // A bool keeps its value in the number field, as 1 or 0.
        EXPECT_EQ(r.real, c.equal ? 1.0 : 0.0);
    }
    EXPECT_TRUE(fatalErrors.empty());
}

// ---------------------------------------------------------------------------
// Copies

TEST_F(ArrayBuiltins, CopyTakesExistingSourceElementsIntoTheDestination) {
    // Every position is handled as a pair, source index + k to destination index + k, and a pair
    // whose source element is missing is passed over. With source index -1 and length 2, the first
    // pair is skipped and the second puts 7 into index 1, giving {1, 7}. With source index 1 and
    // length 3 on {7, 8}, the 8 alone is copied and the rest of the destination keeps its values.
    struct Case {
        std::vector<double> dest;
        double destIndex;
        std::vector<double> src;
        double srcIndex;
        // Zero and negative lengths copy nothing and raise no error.
        double length;
        std::vector<double> expected;
    };
    const std::vector<Case> cases = {
        {{1, 2, 3}, 1, {7, 8, 9}, 0, 2, {1, 7, 8}},
        {{}, 2, {7, 8, 9}, 1, 2, {0, 0, 8, 9}},                 // grows the destination
        {{1, 2, 3, 4}, 0, {7, 8}, 1, 3, {8, 2, 3, 4}},          // missing source elements are skipped
        {{1, 2}, 0, {7, 8}, 0, 0, {1, 2}},                      // nothing to copy
        {{1, 2}, 0, {7, 8}, 0, -4, {1, 2}},
        {{1, 2}, 0, {7, 8}, -1, 2, {1, 7}},                     // source index -1 is no element
        {{1, 2}, 0, {7, 8}, 0, 2147483647, {7, 8}},             // a huge length copies what exists
    };
    for (const Case& c : cases) {
        // New arrays for every case, so that a destination grown by one case cannot affect the
        // next.
        ScriptValue& dest = Numbers(c.dest);
        ScriptValue& src = Numbers(c.src);
        const ScriptValue& r =
            Run(arraybuiltins::F_ArrayCopy, {dest, Num(c.destIndex), src, Num(c.srcIndex), Num(c.length)});
        EXPECT_EQ(r.Kind(), static_cast<uint32_t>(kKindUndefined));
        EXPECT_EQ(Row(dest), c.expected) << c.destIndex << " " << c.srcIndex << " " << c.length;
        EXPECT_EQ(Row(src), c.src);
    }
    EXPECT_TRUE(fatalErrors.empty());
}

// A plain forward loop from index 0 to 1 would read elements it had just overwritten and give {1,
// 1, 1, 1, 1} for the first case. The result must look as if the source had been read in full
// before the first write.
TEST_F(ArrayBuiltins, CopyWithinOneArrayIsAsThroughATemporary) {
    struct Case {
        double destIndex;
        double srcIndex;
        double length;
        // In the last case the elements 4 and 5 go to indexes 40 and 41, so the row grows from 5
        // to 42 elements, with zeros in the gap from 5 to 39.
        std::vector<double> expected;
    };
    const std::vector<Case> cases = {
        {1, 0, 4, {1, 1, 2, 3, 4}},              // destination after the source, overlapping
        {0, 1, 4, {2, 3, 4, 5, 5}},              // destination before the source, overlapping
        {5, 0, 5, {1, 2, 3, 4, 5, 1, 2, 3, 4, 5}},  // the row grows while it is the source
        {40, 3, 2, {1, 2, 3, 4, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                    0, 0, 0, 0, 0, 0, 0, 0, 4, 5}},
    };
    for (const Case& c : cases) {
        ScriptValue& a = Numbers({1, 2, 3, 4, 5});
        // Through a second value on the same record, as compiled code may pass it.
        ScriptValue& alias = Hold(ScriptValue{});
        // The two arguments are then different values, so that they are one array can be seen from
        // the record they share and not from the address of the value.
        alias.CopyFrom(a);
        Run(arraybuiltins::F_ArrayCopy, {a, Num(c.destIndex), alias, Num(c.srcIndex), Num(c.length)});
        EXPECT_EQ(Row(a), c.expected) << c.destIndex << " " << c.srcIndex;
    }
    // Strings copied within one array keep their references balanced.
    ScriptValue text = Str("t");
    ScriptValue& texts = Create({Num(2), text});
    // Element 0 goes to 1 and element 1 to 2, so the row grows to three. Overwriting element 1
    // must release its old reference as it takes the new one.
    Run(arraybuiltins::F_ArrayCopy, {texts, Num(1), texts, Num(0), Num(2)});
    ASSERT_EQ(texts.arr->rows[0].length, 3);
    // Three elements and the local value. A lost release in the overwritten element would give
    // more than 4, and a copy made without taking a reference would give fewer.
    EXPECT_EQ(text.str->refCount, 4);
    text.Free();
    EXPECT_TRUE(fatalErrors.empty());
}

}  // namespace array_builtins
