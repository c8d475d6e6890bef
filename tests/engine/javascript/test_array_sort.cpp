// Sorting: the stable merge sort of runs of cells with its abort codes, the
// text order and the comparison-function order, and the sort of an element
// store through its referenced copy while the comparison edits the Array.
#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/javascript/TypeConversions.h"
#include "tests/engine/javascript/ObjectRuntimeTestSupport.h"
#include "tests/engine/javascript/StandInInterpreter.h"

namespace {

using namespace jstest;

// A run of cells whose order is by the integer part of the number; the
// fraction tells equal cells apart so stability can be checked.
int g_compareCalls = 0;
// Number of the call that aborts, counted from 1. The default -1 can never match, because the
// counter is raised before it is compared.
int g_abortAt = -1;
int g_abortCode = 0;

// Casting to an integer drops the fraction, so 7.25 and 7.5 compare as 0 while staying
// distinguishable in the results. The abort test comes before the cells are looked at, so the
// aborting call says nothing about their order.
int ByIntegerPart(const ScriptValue*, const ScriptValue& a, const ScriptValue& b) {
    ++g_compareCalls;
    if (g_compareCalls == g_abortAt) return g_abortCode;
    const int64_t x = static_cast<int64_t>(a.real);
    const int64_t y = static_cast<int64_t>(b.real);
    return x < y ? -1 : (x > y ? 1 : 0);
}

std::vector<ScriptValue> Numbers(const std::vector<double>& values) {
    std::vector<ScriptValue> cells;
    for (double d : values) cells.push_back(Num(d));
    return cells;
}

std::vector<double> Reals(const std::vector<ScriptValue>& cells) {
    std::vector<double> out;
    for (const ScriptValue& c : cells) out.push_back(c.real);
    return out;
}

TEST(ArraySortRuns, ShortRunsNeverCompare) {
    // The bounds of the sort are inclusive: n = 0 passes 0..-1, an empty range, and n = 1 passes
    // 0..0, a single cell. The vector holds one cell in both rounds, so the pointer is valid and
    // it is the range that ends the sort.
    for (int n : {0, 1}) {
        g_compareCalls = 0;
        std::vector<ScriptValue> cells = Numbers({5});
        EXPECT_EQ(JS_QuickSort(cells.data(), 0, n - 1, nullptr, ByIntegerPart), 0);
        EXPECT_EQ(g_compareCalls, 0);
    }
    g_compareCalls = 0;
    // A null run returns 0 even though the range 0..10 claims eleven cells.
    EXPECT_EQ(JS_QuickSort(nullptr, 0, 10, nullptr, ByIntegerPart), 0);
    EXPECT_EQ(g_compareCalls, 0);
}

TEST(ArraySortRuns, MatchesAStableSortAtManySizes) {
    std::mt19937 random(34);
    for (int n : {2, 3, 11, 12, 13, 25, 100, 1000, 4097}) {
        // Two keys make long stretches of ties, which exercise stability; a million keys make ties
        // rare, which exercises the ordering.
        for (int keys : {2, 50, 1000000}) {
            std::vector<double> values;
            // The fraction i / (4n) stays below 0.25, so it never changes the key, and it grows
            // with the position. With n = 2 the second value gets 0.125. Equal keys must therefore
            // come out with rising fractions.
            for (int i = 0; i < n; ++i)
                values.push_back(static_cast<double>(random() % keys) + static_cast<double>(i) / (4.0 * n));
            std::vector<double> expected = values;
            std::stable_sort(expected.begin(), expected.end(), [](double a, double b) {
                return static_cast<int64_t>(a) < static_cast<int64_t>(b);
            });
            std::vector<ScriptValue> cells = Numbers(values);
            // The abort point is a global shared by the tests, so it is switched off before a run
            // that has to finish.
            g_abortAt = -1;
            ASSERT_EQ(JS_QuickSort(cells.data(), 0, n - 1, nullptr, ByIntegerPart), 0);
            EXPECT_EQ(Reals(cells), expected) << "n=" << n << " keys=" << keys;
        }
    }
}

TEST(ArraySortRuns, SortsASubRangeOnly) {
    std::vector<ScriptValue> cells = Numbers({9, 4, 3, 2, 1, 0});
    // Both bounds are included: indexes 1 to 4 hold 4, 3, 2, 1 and get sorted, while the 9 before
    // them and the 0 after them must stay where they are.
    ASSERT_EQ(JS_QuickSort(cells.data(), 1, 4, nullptr, ByIntegerPart), 0);
    EXPECT_EQ(Reals(cells), (std::vector<double>{9, 1, 2, 3, 4, 0}));
}

TEST(ArraySortRuns, ManyEqualCellsKeepTheirOrder) {
    // Deep partition recursion would exhaust the stack here; the merge sort does not recurse.
    const int n = 200000;
    std::vector<double> values;
    // The fraction stays below 0.5, so the key of each cell is 7, yet the values differ. A stable
    // sort has to return exactly the input, which is why the result is compared with the unsorted
    // values.
    for (int i = 0; i < n; ++i) values.push_back(7.0 + static_cast<double>(i) / (2.0 * n));
    std::vector<ScriptValue> cells = Numbers(values);
    g_abortAt = -1;
    g_compareCalls = 0;
    ASSERT_EQ(JS_QuickSort(cells.data(), 0, n - 1, nullptr, ByIntegerPart), 0);
    EXPECT_EQ(Reals(cells), values);
    // Already ordered input costs about one comparison per cell.
    EXPECT_LT(g_compareCalls, 2 * n);
}

TEST(ArraySortRuns, AnAbortStopsAtOnceAndKeepsEveryCell) {
    std::mt19937 random(7);
    for (int code : {kSortAbortThrown, kSortAbortFailed}) {
        // The points run from the first comparison to deep into the merging. Sorting 300 cells
        // must take at least 2000 comparisons for the last one to be reached; with fewer cells the
        // sort would end first and return 0 instead of the code.
        for (int at : {1, 3, 40, 500, 2000}) {
            std::vector<double> values;
            for (int i = 0; i < 300; ++i) values.push_back(static_cast<double>(random() % 1000));
            std::vector<ScriptValue> cells = Numbers(values);
            // The abort point counts from the start of one sort, so the counter has to go back to
            // 0 in each round.
            g_compareCalls = 0;
            g_abortAt = at;
            g_abortCode = code;
            EXPECT_EQ(JS_QuickSort(cells.data(), 0, 299, nullptr, ByIntegerPart), code) << at;
            EXPECT_EQ(g_compareCalls, at);
            std::vector<double> after = Reals(cells);
            // Sorting both sides compares contents without regard to order: an aborted run may
            // leave its cells in any arrangement, but each value must still be there as often as
            // before.
            std::sort(values.begin(), values.end());
            std::sort(after.begin(), after.end());
            EXPECT_EQ(after, values) << "cells lost or doubled after an abort at " << at;
        }
    }
    // Left set, the abort point could cut short a later test that uses the same comparison.
    g_abortAt = -1;
}

// ---------------------------------------------------------------------------
// The comparisons

class ArraySortTest : public ObjectRuntimeTest {
protected:
    // Makes the object reachable from m_global, under a new name each time (kept0, kept1 and so
    // on) so that a later object does not replace an earlier one.
    void Keep(ZNObjectBase* object) {
        const std::string name = "kept" + std::to_string(m_kept++);
        m_global->AddObject(name.c_str(), object, 0);
    }
    // Takes the vector by value because it rewrites the flags of the values and frees them once
    // they are stored. The caller's vector still has its old contents afterwards, but what they
    // refer to may have been given up, so it should not be used again.
    ZNObjectBase* MakeArray(std::vector<ScriptValue> values) {
        ScriptValue v;
        v.InitUnset();
        JS_ArrayCreate(v, 0);
        EXPECT_EQ(v.Kind(), kKindObject);
        ZNObjectBase* store = JS_ElementStoreOf(v.obj);
        for (size_t i = 0; i < values.size(); ++i) {
            // Every attribute, as an array literal's elements have them.
            values[i].flags = (values[i].flags & ~static_cast<uint32_t>(kAttrMask)) | kAttrAll;
            EXPECT_TRUE(ElementStore_Set(store, static_cast<uint32_t>(i), values[i]));
            values[i].Free();
        }
        Keep(v.obj);
        return v.obj;
    }
    // The store's entries as texts: numbers plainly, "u" undefined, "_" a hole.
    static std::string Spell(ZNObjectBase* array) {
        ZNObjectBase* store = JS_ElementStoreOf(array);
        std::string out;
        for (int64_t i = 0; i < ElementStore_Length(store); ++i) {
            if (i) out += ",";
            // A missing entry and an entry of the unset kind both count as holes.
            const ScriptValue* e = ElementStore_Entry(store, i);
            if (!e || e->Kind() == kKindUnset) {
                out += "_";
            } else if (e->Kind() == kKindUndefined) {
                out += "u";
            } else if (e->Kind() == kKindString) {
                out += e->GetStringText();
            } else if (e->Kind() == kKindReal) {
                // %g keeps six significant digits, so 20 spells as "20", but large or finely
                // divided numbers could share a spelling. The tests that use it keep to small
                // whole numbers.
                char text[32];
                std::snprintf(text, sizeof text, "%g", e->real);
                out += text;
            } else {
                // Booleans, null and objects all end up here, so a test that needs to tell them
                // apart must look at the entries itself.
                out += "?";
            }
        }
        return out;
    }
    static ScriptValue FunctionValue(BuiltinRoutine routine) {
        CScriptRef* f = NativeFunction(routine, 2);
        EXPECT_NE(f, nullptr);
        return Obj(f);
    }
    // Runs the sort inside a script's try block, as the interpreter would, so
    // that a throw has a handler to travel to; the sort's code, and the message
    // the catch block received ("<nothing>" when none).
    static int SortInTry(const std::function<int()>& sort, std::string& caught) {
        standin::Interpreter vm;
        // Starts at a value other than 0, so that a sort step that never ran is not taken for a
        // successful sort.
        int code = 1;
        caught = "<nothing>";
        // The 4 in the first instruction is the index of the catch block in this list, so adding
        // or removing an instruction before that block means changing it too. Without a throw,
        // control goes 0, 1, 2, 3 and returns, leaving caught at "<nothing>"; with a throw, it
        // goes from 1 to 4.
        CCode* program = vm.MakeCode({
            standin::TryHook(4, -1),                          // 0
            standin::Do([&](standin::Run&) { code = sort(); }),  // 1
            standin::TryUnhook(),                             // 2
            standin::Return(),                                // 3
            standin::Do([&caught](standin::Run& r) {          // 4: the catch block
                // The thrown value is taken off the stack here and so is freed here, after its
                // message has been copied into caught.
                ScriptValue thrown = r.Pop();
                caught = thrown.Kind() == kKindObject ? GetText(thrown.obj, "message") : "<no object>";
                thrown.Free();
            }),
            standin::FinishCatch(),
            standin::Return(),
        });
        Value out;
        out.Raw().SetUndefined();
        vm.Run(program, out.v, nullptr);
        return code;
    }
    int m_kept = 0;
};

TEST_F(ArraySortTest, DefaultOrderIsByTextWithUndefinedLast) {
    struct Case {
        ScriptValue a, b;
        int expected;
    };
    std::vector<Case> cases;
    // As texts "10" comes before "9", because '1' is less than '9'; a numeric order would give 1
    // here.
    cases.push_back({Num(10), Num(9), -1});
    cases.push_back({Num(9), Num(10), 1});
    cases.push_back({Num(1), Num(1), 0});
    cases.push_back({Undef(), Num(1), 1});
    cases.push_back({Num(1), Undef(), -1});
    // Two undefined cells give 1 and not 0, so this order does not report them as equal.
    cases.push_back({Undef(), Undef(), 1});
    cases.push_back({Str("b"), Str("a"), 1});
    // The first byte is 0xC3, 195 unsigned, against 122 for 'z'. Compared as signed chars it would
    // be negative and the result would flip to -1.
    cases.push_back({Str("\xC3\xA9"), Str("z"), 1});  // bytes compare unsigned
    cases.push_back({Str("ab"), Str("abc"), -1});
    cases.push_back({Bool(true), Str("true"), 0});
    // Both texts start with '-', so '1' against '2' decides and -1 goes first, the reverse of the
    // numeric order.
    cases.push_back({Num(-1), Num(-2), -1});
    for (Case& c : cases) {
        EXPECT_EQ(JS_SortCompareDefault(nullptr, c.a, c.b), c.expected);
        c.a.Free();
        c.b.Free();
    }
}

TEST_F(ArraySortTest, DefaultOrderOfARun) {
    std::vector<ScriptValue> cells = {Num(10), Num(9), Num(1), Undef()};
    ASSERT_EQ(JS_QuickSort(cells.data(), 0, 3, nullptr, JS_SortCompareDefault), 0);
    // The texts order as "1", "10", "9": a prefix goes before the longer text, and undefined
    // follows the values.
    EXPECT_EQ(cells[0].real, 1);
    EXPECT_EQ(cells[1].real, 10);
    EXPECT_EQ(cells[2].real, 9);
    EXPECT_EQ(cells[3].Kind(), kKindUndefined);
}

double g_answer = 0;
int g_userCalls = 0;
std::vector<uint32_t> g_seenKinds;

// Returns whatever g_answer holds, ignoring the arguments, so a test can feed any result to the
// code that interprets it.
void Answer(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    ++g_userCalls;
    for (int i = 0; i < argc; ++i) g_seenKinds.push_back(args[i].Kind());
    result.SetReal(g_answer);
}

// Keeps throwing from the third call onwards, not just on it, so a sort that carried on after the
// throw would push g_userCalls past 3 and be noticed.
void Throws(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {
    ++g_userCalls;
    if (g_userCalls >= 3) JS_ThrowTypeError("from the comparison");
}

// Reads the arguments as reals without checking them, which holds only for numbers; the recorded
// kinds let the caller confirm that nothing else was passed.
void Numeric(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    ++g_userCalls;
    for (int i = 0; i < argc; ++i) g_seenKinds.push_back(args[i].Kind());
    result.SetReal(args[0].real - args[1].real);
}

TEST_F(ArraySortTest, ComparisonFunctionResultsAreClampedToTheirSign) {
    Value f;
    f.Raw() = FunctionValue(Answer);
    // The expected values follow truncation toward zero and then the sign: 0.999 and -0.5 become
    // 0, so such answers mean equal. 7e20 is beyond the 64-bit integer range and must still give
    // 1, NaN counts as 0, and infinity gives 1.
    struct Case {
        double answer;
        int expected;
    } cases[] = {{-3, -1}, {-1, -1}, {-0.5, 0}, {0, 0}, {0.5, 0}, {0.999, 0}, {1, 1}, {7e20, 1},
                 {-7e20, -1}, {__builtin_nan(""), 0}, {__builtin_inf(), 1}};
    for (const Case& c : cases) {
        g_answer = c.answer;
        EXPECT_EQ(JS_SortCompareUser(&f.v, Num(1), Num(2)), c.expected) << c.answer;
    }
}

TEST_F(ArraySortTest, ComparisonThatIsNoFunctionOrThrowsAborts) {
    ZNObjectBase* plain = NewObject();
    Keep(plain);
    // An object that cannot be called: it has the same kind as a function value, so checking the
    // kind alone would not reject it.
    const ScriptValue notFunction = Obj(plain);
    EXPECT_EQ(JS_SortCompareUser(&notFunction, Num(1), Num(2)), kSortAbortFailed);
    EXPECT_EQ(JS_SortCompareUser(nullptr, Num(1), Num(2)), kSortAbortFailed);
    std::vector<ScriptValue> cells = Numbers({3, 1, 2});
    // The code of the comparison must come back through the sort unchanged.
    EXPECT_EQ(JS_QuickSort(cells.data(), 0, 2, &notFunction, JS_SortCompareUser), kSortAbortFailed);

    Value f;
    f.Raw() = FunctionValue(Throws);
    g_userCalls = 0;
    // Ordering twenty cells takes at least nineteen comparisons, so the third call, the one that
    // throws, is certain to happen.
    std::vector<ScriptValue> many = Numbers({9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20});
    std::string caught;
    const int code = SortInTry([&] { return JS_QuickSort(many.data(), 0, 19, &f.v, JS_SortCompareUser); }, caught);
    EXPECT_EQ(code, kSortAbortThrown);
    EXPECT_EQ(g_userCalls, 3);
    EXPECT_EQ(caught, "from the comparison");
    EXPECT_TRUE(g_fatal.empty());
}

TEST_F(ArraySortTest, StoreSortOrdersValuesThenUndefinedThenHoles) {
    ZNObjectBase* array = MakeArray({Num(3), Undef(), Num(20), Str("b"), Num(1), Num(5)});
    // This entry held the number 1. The hole still counts towards the length, so the spelling
    // keeps six places and ends in "_".
    ElementStore_Entry(JS_ElementStoreOf(array), 4)->InitUnset();  // a hole
    ASSERT_EQ(JS_SortElements(array, nullptr, JS_SortCompareDefault), 0);
    EXPECT_EQ(Spell(array), "20,3,5,b,u,_");

    // A comparison function never sees undefined or a hole.
    ZNObjectBase* numbers = MakeArray({Num(3), Undef(), Num(20), Num(1), Num(5)});
    ElementStore_Entry(JS_ElementStoreOf(numbers), 3)->InitUnset();
    Value f;
    f.Raw() = FunctionValue(Numeric);
    // The record is shared with other tests, and kinds left over from them would be checked below
    // as if this sort had passed them.
    g_seenKinds.clear();
    ASSERT_EQ(JS_SortElements(numbers, &f.v, JS_SortCompareUser), 0);
    EXPECT_EQ(Spell(numbers), "3,5,20,u,_");
    for (uint32_t kind : g_seenKinds) EXPECT_EQ(kind, kKindReal);
}

TEST_F(ArraySortTest, StoreSortOfTextsKeepsEqualTextsInOrder) {
    // Equal texts from different values: the number 1 and the string "1".
    ZNObjectBase* array = MakeArray({Str("1"), Num(2), Num(1), Str("10"), Str("2")});
    ASSERT_EQ(JS_SortElements(array, nullptr, JS_SortCompareDefault), 0);
    ZNObjectBase* store = JS_ElementStoreOf(array);
    // Both 1s and both 2s spell alike, so the kind shows which is which. The string "1" stood
    // before the number 1, and the number 2 before the string "2"; a stable sort keeps both pairs
    // that way round.
    EXPECT_EQ(ElementStore_Entry(store, 0)->Kind(), kKindString);
    EXPECT_EQ(ElementStore_Entry(store, 1)->Kind(), kKindReal);
    EXPECT_EQ(Spell(array), "1,1,10,2,2");
    EXPECT_EQ(ElementStore_Entry(store, 3)->Kind(), kKindReal);
    EXPECT_EQ(ElementStore_Entry(store, 4)->Kind(), kKindString);
}

TEST_F(ArraySortTest, StoreSortInTextOrderMatchesTheTextConversion) {
    // Values of every kind the default order meets, each ordered by the text
    // JS_ToString gives it.
    std::mt19937 random(12);
    std::vector<ScriptValue> values;
    const double specials[] = {0.0, -0.0, 1e21, 1e-7, -1.5, 123456789012345680000.0, 5e-324,
                               __builtin_nan(""), __builtin_inf(), -__builtin_inf(), 0.1, 100, 2.5e-5};
    for (double d : specials) values.push_back(Num(d));
    for (int i = 0; i < 300; ++i) {
        ScriptValue v;
        v.InitUnset();
        // Two of the six cases give booleans or null, so about a third of the draws share just
        // three texts. Those long ties test stability along with the order.
        switch (random() % 6) {
            case 0: v.SetReal(static_cast<double>(static_cast<int32_t>(random())) / 1000.0); break;
            case 1: v.SetInt32(static_cast<int32_t>(random())); break;
            // Runs from -2^40 to just under 2^52, so these integers are wider than 32 bits but
            // still exact as doubles.
            case 2: v.SetInt64((static_cast<int64_t>(random()) << 20) - (int64_t{1} << 40)); break;
            case 3: v.SetBool(random() % 2 == 0); break;
            case 4: v.SetNewString(std::to_string(random() % 100000).c_str()); break;
            default: v.kind = kKindNull; v.flags = 0; v.bits = 0; break;
        }
        values.push_back(v);
    }
    // Pairs each text with the index its value started from. The texts come from JS_ToString
    // itself, so no number format is written into the test.
    std::vector<std::pair<std::string, size_t>> expected;
    for (size_t i = 0; i < values.size(); ++i) {
        ScriptValue text;
        text.InitUnset();
        ASSERT_EQ(JS_ToString(text, values[i]), 0);
        expected.emplace_back(text.GetStringText(), i);
        text.Free();
    }
    // Only the text is compared, never the index, so equal texts keep their input order through
    // the stability of the sort. std::string compares chars as unsigned bytes, the same rule the
    // default order follows.
    std::stable_sort(expected.begin(), expected.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    ZNObjectBase* array = MakeArray({});
    ZNObjectBase* store = JS_ElementStoreOf(array);
    for (size_t i = 0; i < values.size(); ++i) {
        ASSERT_TRUE(ElementStore_Set(store, static_cast<uint32_t>(i), values[i]));
        // The flag word above the attribute bits carries where each value came from.
        ElementStore_Entry(store, static_cast<int64_t>(i))->flags = (static_cast<uint32_t>(i) << 8) | kAttrAll;
        values[i].Free();
    }
    ASSERT_EQ(JS_SortElements(array, nullptr, JS_SortCompareDefault), 0);
    // Compares origins instead of texts, so two equal texts that changed places would also fail.
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(ElementStore_Entry(store, static_cast<int64_t>(i))->flags >> 8, expected[i].second) << i;
}

TEST_F(ArraySortTest, AnAbortedStoreSortLeavesTheStoreAsItWas) {
    ZNObjectBase* array = MakeArray({Num(5), Num(4), Num(3), Num(2), Num(1)});
    Value f;
    f.Raw() = FunctionValue(Throws);
    g_userCalls = 0;
    std::string caught;
    EXPECT_EQ(SortInTry([&] { return JS_SortElements(array, &f.v, JS_SortCompareUser); }, caught),
              kSortAbortThrown);
    EXPECT_EQ(caught, "from the comparison");
    EXPECT_EQ(Spell(array), "5,4,3,2,1");
    // Clears what the throw left behind, so that the next sort starts without it and its failure
    // code is its own.
    JS_ResetExceptionState();
    ZNObjectBase* plain = NewObject();
    Keep(plain);
    const ScriptValue notFunction = Obj(plain);
    EXPECT_EQ(JS_SortElements(array, &notFunction, JS_SortCompareUser), kSortAbortFailed);
    EXPECT_EQ(Spell(array), "5,4,3,2,1");
    // The copy is unhooked again.
    EXPECT_EQ(JS_ElementStoreOf(array)->reservedSlots[0].Kind(), kKindUnset);
}

// A comparison that empties the Array being sorted, runs a full collection,
// and then compares the object elements' tags.
ZNObjectBase* g_editedArray = nullptr;
// Chooses the edit made during the sort: true appends entries, false cuts the Array down to one.
bool g_grow = false;

// The edit and the collection happen on the second call, before the arguments are read. Their tags
// are then fetched from objects that may no longer be in the Array, so the sort itself has to keep
// them alive.
void EditingCompare(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    ++g_userCalls;
    if (g_userCalls == 2) {
        ZNObjectBase* store = JS_ElementStoreOf(g_editedArray);
        if (g_grow) {
            // Growing moves the entries the sort started from.
            ScriptValue filler = Num(0);
            // The length is read again on each pass, because each store appends one entry and so
            // moves the end along.
            for (uint32_t i = 0; i < 100; ++i) ElementStore_Set(store, static_cast<uint32_t>(ElementStore_Length(store)), filler);
        } else {
            ElementStore_SetLength(store, 1);
        }
        GC_CollectGeneration(3, GC_FrameCounter(), true);
    }
    const double a = GetNumber(args[0].obj, "tag");
    const double b = GetNumber(args[1].obj, "tag");
    result.SetReal(a - b);
}

TEST_F(ArraySortTest, ComparisonMayShrinkOrGrowTheArrayAndCollect) {
    for (bool grow : {false, true}) {
        std::vector<ScriptValue> elements;
        for (int tag : {4, 2, 5, 1, 3}) {
            ZNObjectBase* o = NewObject();
            o->AddReal("tag", tag, kAttrAll);
            o->AddString("text", ("element " + std::to_string(tag)).c_str(), kAttrAll);
            elements.push_back(Obj(o));
        }
        // The elements are not registered with Keep, so once the comparison shortens the Array,
        // nothing set up here still holds the objects that were cut off.
        ZNObjectBase* array = MakeArray(elements);
        g_editedArray = array;
        g_grow = grow;
        g_userCalls = 0;
        Value f;
        f.Raw() = FunctionValue(EditingCompare);
        ASSERT_EQ(JS_SortElements(array, &f.v, JS_SortCompareUser), 0);
        // More than two calls proves that the sort went on comparing after the edit.
        EXPECT_GT(g_userCalls, 2);
        ZNObjectBase* store = JS_ElementStoreOf(array);
        // Growing adds 100 entries to the original 5. After shrinking, the one remaining place
        // must receive the smallest tag, 1, although tag 4 stood there before and tag 1 was among
        // those cut off.
        const int64_t expectedLength = grow ? 105 : 1;
        ASSERT_EQ(ElementStore_Length(store), expectedLength);
        // What still exists holds the sorted order, every object intact.
        for (int64_t i = 0; i < std::min<int64_t>(5, expectedLength); ++i) {
            const ScriptValue* e = ElementStore_Entry(store, i);
            ASSERT_EQ(e->Kind(), kKindObject);
            EXPECT_EQ(GetNumber(e->obj, "tag"), static_cast<double>(i + 1));
            EXPECT_EQ(GetText(e->obj, "text"), "element " + std::to_string(i + 1));
        }
        if (grow) {
            // Index 5 is the first appended filler; the sorted values go back over the first five
            // places and must not reach it.
            EXPECT_EQ(ElementStore_Entry(store, 5)->real, 0.0);
        }
        // Another collection once the sort is over checks that the Array by itself keeps the
        // object that was written back.
        Collect();
        EXPECT_EQ(GetNumber(ElementStore_Entry(store, 0)->obj, "tag"), 1.0);
    }
    g_editedArray = nullptr;
}

// The inner sort's Numeric raises the same counter, so the condition holds just once and the
// nesting goes one level deep. Subtracting the first argument from the second gives descending
// order, which sets the outer result apart from the ascending inner one.
void SortsTheSameArray(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    ++g_userCalls;
    if (g_userCalls == 1) {
        Value inner;
        inner.Raw() = Obj(NativeFunction(Numeric, 2));
        JS_SortElements(g_editedArray, &inner.v, JS_SortCompareUser);
    }
    result.SetReal(args[1].real - args[0].real);
}

TEST_F(ArraySortTest, ASortInsideTheComparisonOfTheSameArray) {
    ZNObjectBase* array = MakeArray({Num(2), Num(9), Num(4), Num(7)});
    g_editedArray = array;
    g_userCalls = 0;
    Value f;
    f.Raw() = FunctionValue(SortsTheSameArray);
    ASSERT_EQ(JS_SortElements(array, &f.v, JS_SortCompareUser), 0);
    // The outer order must win: the inner sort works on the store in the middle of the outer one,
    // but the outer sort's own result is written last.
    EXPECT_EQ(Spell(array), "9,7,4,2");
    // Both sorts use the slot on the same store, so it must be unset again after they have nested.
    EXPECT_EQ(JS_ElementStoreOf(array)->reservedSlots[0].Kind(), kKindUnset);
    g_editedArray = nullptr;
}

TEST_F(ArraySortTest, ArgumentsStoresSortToo) {
    Value arguments;
    ScriptValue args[4] = {Num(3), Num(1), Num(4), Num(2)};
    JS_CreateArguments(arguments.Raw(), nullptr, 4, args);
    ASSERT_EQ(arguments->Kind(), kKindObject);
    Keep(arguments->obj);
    ZNObjectBase* store = JS_ElementStoreOf(arguments->obj);
    // Makes sure the test really covers a store that uses a map; without this it could pass on the
    // same kind of storage as the Array tests.
    ASSERT_TRUE(ElementStore_UsesMap(store));
    ASSERT_EQ(JS_SortElements(arguments->obj, nullptr, JS_SortCompareDefault), 0);
    EXPECT_EQ(Spell(arguments->obj), "1,2,3,4");
}

}  // namespace
