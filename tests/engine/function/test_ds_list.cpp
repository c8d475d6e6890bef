// Lists: the ds_list_* built-ins and the class behind them (growth, setting
// past the end, ordering, searching, marks and owned structures, copies,
// shuffling) and the direct entries other subsystems call.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/code/ScriptValue.h"
#include "engine/function/DsList.h"
#include "engine/function/DsMap.h"
#include "engine/function/DsTables.h"
#include "engine/function/RandomSeed.h"
#include "tests/engine/function/DsTestSupport.h"

// Helpers defined in test_ds_tables.cpp.

using namespace dstest;

namespace ds_list {

// Drives the ds_list_* built-ins by name through Call and CallReal, and looks at the CDS_List
// behind a handle through DsList_Find where a built-in hides something, such as capacity, mark
// bits or array owners. A handle travels as a double in built-in arguments and is cast to int32_t
// to reach the object. Reports and fatal errors gather in the test support, and taking them
// empties the store, so a count covers just what happened since the last take. The fixture opens
// and closes this state around each test.
constexpr const char* kBadHandle = "Data structure with index does not exist.";

// Begin gives each test fresh tables, which is why a test can name handle 3 after four creations
// or treat 50 and 77 as unknown.
class DsList : public ::testing::Test {
protected:
    void SetUp() override { Begin(); }
    void TearDown() override { End(); }

    double NewList() { return CallReal("ds_list_create", {}); }
    double Size(double l) { return CallReal("ds_list_size", {Real(l)}); }
    // Entry i as the built-in hands it back.
    ScriptValue At(double l, double i) { return Call("ds_list_find_value", {Real(l), Real(i)}); }
    // Compares the raw kind field, so a mark bit left in the result fails here as surely as a
    // wrong type. The number is copied out before Free releases the value.
    double RealAt(double l, double i) {
        ScriptValue v = At(l, i);
        EXPECT_EQ(v.kind, static_cast<uint32_t>(kKindReal));
        const double d = v.real;
        v.Free();
        return d;
    }
    std::vector<double> Reals(double l) {
        std::vector<double> out;
        for (int i = 0; i < Size(l); ++i) out.push_back(RealAt(l, i));
        return out;
    }
};

TEST_F(DsList, AddAppendsEveryValueInOrder) {
    const double l = NewList();
    Call("ds_list_add", {Real(l), Real(1), Text("a"), Real(2)}).Free();
    ASSERT_EQ(Size(l), 3);
    EXPECT_EQ(RealAt(l, 0), 1);
    ScriptValue a = At(l, 1);
    ASSERT_EQ(a.Kind(), static_cast<uint32_t>(kKindString));
    EXPECT_STREQ(a.GetStringText(), "a");
    a.Free();
    EXPECT_EQ(RealAt(l, 2), 2);
    EXPECT_TRUE(TakeReports().empty());
}

TEST_F(DsList, AddWithOnlyTheHandleReportsAnExistingList) {
    const double l = NewList();
    Call("ds_list_add", {Real(l)}).Free();
    std::vector<std::string> reports = TakeReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(Contains(reports[0], kBadHandle));
    EXPECT_EQ(Size(l), 0);
}

TEST_F(DsList, GrowthBySixteenThenByAnEighth) {
    CDS_List* list = DsList_Find(static_cast<int32_t>(NewList()));
    std::vector<int32_t> capacities;
    // capacities[i] is the capacity after i + 1 adds: the 1st add allocates 16, the 17th goes to
    // 32, 128 entries fill 128 exactly, and the 129th adds an eighth, 128 / 8 = 16, for 144.
    for (int i = 0; i < 129; ++i) {
        list->Add(Real(i));
        capacities.push_back(list->Capacity());
    }
    EXPECT_EQ(capacities[0], 16);
    EXPECT_EQ(capacities[16], 32);
    EXPECT_EQ(capacities[127], 128);
    EXPECT_EQ(capacities[128], 144);
    for (int i = 0; i < 129; ++i) ASSERT_EQ(list->GetItem(i)->real, i);
}

// The steps share one list, so each expected row is also the next step's start and the rows can't
// be reordered. Insert accepts an index from 0 to the size, replace and delete stop one short of
// it; anything outside is ignored without a report.
TEST_F(DsList, InsertReplaceDeleteStayInsideTheList) {
    const double l = NewList();
    Call("ds_list_add", {Real(l), Real(10), Real(20)}).Free();
    struct Step {
        const char* name;
        double index;
        std::vector<double> expected;
    } steps[] = {
        {"ds_list_insert", 3, {10, 20}},        // size + 1: nothing
        {"ds_list_insert", -1, {10, 20}},       // negative: nothing
        {"ds_list_insert", 2, {10, 20, 7}},     // = size: appends
        {"ds_list_insert", 0, {7, 10, 20, 7}},  // front
        {"ds_list_replace", 4, {7, 10, 20, 7}},
        {"ds_list_replace", 1, {7, 7, 20, 7}},
        {"ds_list_delete", 4, {7, 7, 20, 7}},
        {"ds_list_delete", -1, {7, 7, 20, 7}},
        {"ds_list_delete", 0, {7, 20, 7}},
    };
    for (const Step& s : steps) {
        if (std::string(s.name) == "ds_list_delete") Call(s.name, {Real(l), Real(s.index)}).Free();
        else Call(s.name, {Real(l), Real(s.index), Real(7)}).Free();
        EXPECT_EQ(Reals(l), s.expected) << s.name << " " << s.index;
    }
    EXPECT_TRUE(TakeReports().empty());
}

TEST_F(DsList, DeleteLeavesTheNumberZeroBehind) {
    const double l = NewList();
    Call("ds_list_add", {Real(l), Text("x"), Text("y")}).Free();
    // Deleting index 1 of two leaves one entry and a vacated slot 1. The set at index 2 then
    // raises the size to 3, bringing slot 1 back into view without writing it.
    Call("ds_list_delete", {Real(l), Real(1)}).Free();
    // Setting past the end shows what the vacated slot holds.
    Call("ds_list_set", {Real(l), Real(2), Real(9)}).Free();
    EXPECT_EQ(Size(l), 3);
    EXPECT_EQ(RealAt(l, 1), 0);
}

TEST_F(DsList, SetPastTheEndExtendsTheList) {
    const double l = NewList();
    // Index 5 on an empty list means six entries; slots 0 to 4 were never written and read as the
    // number 0.
    Call("ds_list_set", {Real(l), Real(5), Text("v")}).Free();
    EXPECT_EQ(Size(l), 6);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(RealAt(l, i), 0) << i;
    // Nothing is stored at index 8 yet, so the old value handed back is the number 0, and the size
    // goes from 6 to 9.
    ScriptValue post = Call("ds_list_set_post", {Real(l), Real(8), Real(3)});
    EXPECT_EQ(post.kind, static_cast<uint32_t>(kKindReal));
    EXPECT_EQ(post.real, 0);
    EXPECT_EQ(Size(l), 9);
    post = Call("ds_list_set_post", {Real(l), Real(8), Real(4)});
    EXPECT_EQ(post.real, 3);

    // After a clear the slots hold undefined, which setting past the end shows.
    Call("ds_list_clear", {Real(l)}).Free();
    Call("ds_list_set", {Real(l), Real(2), Real(1)}).Free();
    ScriptValue first = At(l, 0);
    EXPECT_EQ(first.Kind(), static_cast<uint32_t>(kKindUndefined));
    EXPECT_TRUE(TakeReports().empty());
}

// The post form answers with the entry as it was before the write, the pre form with the value
// just written. Marking the entry first shows that post returns the raw stored kind, while
// ds_list_find_value strips the mark.
TEST_F(DsList, SetPreAndSetPostResults) {
    const double l = NewList();
    Call("ds_list_add", {Real(l), Real(1)}).Free();
    Call("ds_list_mark_as_list", {Real(l), Real(0)}).Free();
    ScriptValue post = Call("ds_list_set_post", {Real(l), Real(0), Text("new")});
    EXPECT_EQ(post.kind, static_cast<uint32_t>(kKindReal) | kDsMarkList);  // as stored, mark included
    EXPECT_EQ(post.real, 1);
    ScriptValue pre = Call("ds_list_set_pre", {Real(l), Real(0), Text("newer")});
    EXPECT_STREQ(pre.GetStringText(), "newer");
    pre.Free();
    EXPECT_EQ(CallText("ds_list_find_value", {Real(l), Real(0)}), "newer");
}

TEST_F(DsList, NegativeSetIndex) {
    // ds_list_set: a console line, nothing else.
    for (int i = 0; i < 4; ++i) NewList();
    // The fourth list created has handle 3, a nonzero number that the console text below must
    // repeat.
    Call("ds_list_add", {Real(3), Real(1)}).Free();
    Call("ds_list_set", {Real(3), Real(-1), Real(5)}).Free();
    std::vector<std::string> lines = TakeOutputLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "LIST 3 index is negative (-1)\n");
    EXPECT_TRUE(TakeFatals().empty());
    EXPECT_EQ(Reals(3), std::vector<double>{1});

    // ds_list_set_pre / ds_list_set_post: a runtime error.
    for (const char* name : {"ds_list_set_pre", "ds_list_set_post"}) {
        // Each pass takes its own fatals, so one per name is expected. The text carries the index
        // but, unlike the console line, not the list.
        Call(name, {Real(3), Real(-2), Real(5)}).Free();
        std::vector<std::string> fatals = TakeFatals();
        ASSERT_EQ(fatals.size(), 1u) << name;
        EXPECT_EQ(fatals[0], "DS_LIST index is negative (-2)\n");
        EXPECT_EQ(Reals(3), std::vector<double>{1});
    }
}

// The index is the largest int32, so it needs 2147483648 entries, one more than an int32 can
// count. The list has to stay empty instead of growing part of the way.
TEST_F(DsList, SetFarBeyondAnyMemoryDoesNothing) {
    const double l = NewList();
    Call("ds_list_set", {Real(l), Real(2147483647.0), Real(1)}).Free();
    EXPECT_EQ(Size(l), 0);
}

TEST_F(DsList, SortAscendingIsStableDescendingIsNot) {
    CDS_List* list = DsList_Find(static_cast<int32_t>(NewList()));
    // 2 and 2.000000001 differ by 1e-9, below the 1e-8 tolerance, so the sort sees a tie and only
    // their positions tell whether it was stable.
    const double values[] = {2, 1, 2.000000001};
    for (double v : values) list->Add(Real(v));
    list->Sort(true);
    EXPECT_EQ(list->GetItem(0)->real, 1);
    EXPECT_EQ(list->GetItem(1)->real, 2);  // the two 2s are equal within 1e-8 and keep their order
    EXPECT_EQ(list->GetItem(2)->real, 2.000000001);
    // Starts from the ascending result 1, 2, 2.000000001. A stable descending sort would give 2
    // before 2.000000001; here the tied pair comes out swapped.
    list->Sort(false);
    EXPECT_EQ(list->GetItem(0)->real, 2.000000001);
    EXPECT_EQ(list->GetItem(1)->real, 2);
    EXPECT_EQ(list->GetItem(2)->real, 1);
}

TEST_F(DsList, SortBuiltinReadsItsFlagAsBool) {
    const double l = NewList();
    Call("ds_list_add", {Real(l), Text("b"), Text("a"), Text("c")}).Free();
    Call("ds_list_sort", {Real(l), Real(1)}).Free();
    EXPECT_EQ(CallText("ds_list_find_value", {Real(l), Real(0)}), "a");
    EXPECT_EQ(CallText("ds_list_find_value", {Real(l), Real(2)}), "c");
    Call("ds_list_sort", {Real(l), Real(0.4)}).Free();  // 0.4 is false: descending
    EXPECT_EQ(CallText("ds_list_find_value", {Real(l), Real(0)}), "c");
}

// Each case searches for the number 3. A stored number matches within the precision, so
// 3.000000001 does and 3.0001 does not. A stored text is turned into a number first, where 3abc
// counts as 3, and must then be exactly equal, so the text 3.000000001 is not found.
TEST_F(DsList, FindIndexUsesThePrecisionForNumbersOnly) {
    struct Case {
        ScriptValue stored;
        bool found;
    } cases[] = {
        {Real(3.000000001), true},  {Real(3.0001), false}, {Text("3"), true},
        {Text("3abc"), true},       {Text("3.000000001"), false},
    };
    for (Case& c : cases) {
        const double l = NewList();
        std::string label = c.stored.Kind() == kKindString ? c.stored.GetStringText() : std::to_string(c.stored.real);
        // 99 comes first so that a hit gives 1, which neither a miss (-1) nor an answer that is
        // always zero can imitate.
        Call("ds_list_add", {Real(l), Real(99), c.stored}).Free();
        EXPECT_EQ(CallReal("ds_list_find_index", {Real(l), Real(3)}), c.found ? 1 : -1) << label;
    }
    EXPECT_TRUE(TakeFatals().empty());
}

TEST_F(DsList, FindIndexOverLongMixedLists) {
    CDS_List* list = DsList_Find(static_cast<int32_t>(NewList()));
    for (int i = 0; i < 13; ++i) {
        // One text among the numbers breaks up the run, so the search has to go from number to
        // text comparison and back, and must not lose the index on the way.
        if (i == 6) {
            ScriptValue t = Text("6");
            list->Add(t);
            t.Free();
        } else {
            list->Add(Real(i));
        }
    }
    // Infinity minus infinity is not a number, so a test on the difference alone would miss this
    // entry; the probe below must still find it at 13.
    list->Add(Real(HUGE_VAL));
    struct Case {
        double probe;
        int32_t index;
    } cases[] = {{0, 0}, {3.000000001, 3}, {5, 5}, {6, 6}, {7, 7}, {12, 12}, {12.5, -1}, {HUGE_VAL, 13}, {-1, -1}};
    for (const Case& c : cases) EXPECT_EQ(list->FindIndex(Real(c.probe)), c.index) << c.probe;
    // NaN equals nothing, and the search must end with -1 instead of taking a failed comparison
    // for a match.
    ScriptValue nan = Real(std::nan(""));
    EXPECT_EQ(list->FindIndex(nan), -1);
}

TEST_F(DsList, MarkedMapIsDestroyedByClearNotByDelete) {
    const double m1 = CallReal("ds_map_create", {});
    const double m2 = CallReal("ds_map_create", {});
    const double l = NewList();
    Call("ds_list_add", {Real(l), Real(m1), Real(m2)}).Free();
    EXPECT_EQ(CallReal("ds_list_mark_as_map", {Real(l), Real(0)}), m1);
    EXPECT_EQ(CallReal("ds_list_mark_as_map", {Real(l), Real(1)}), m2);
    // Delete drops the entry and its mark without touching map m2, so from here no entry owns m2
    // and the clear below can reach m1 only.
    Call("ds_list_delete", {Real(l), Real(1)}).Free();
    EXPECT_EQ(CallReal("ds_exists", {Real(m2), Real(kDsTypeMap)}), 1);
    Call("ds_list_clear", {Real(l)}).Free();
    EXPECT_EQ(CallReal("ds_exists", {Real(m1), Real(kDsTypeMap)}), 0);
    EXPECT_EQ(CallReal("ds_exists", {Real(m2), Real(kDsTypeMap)}), 1);
}

TEST_F(DsList, MarkedListIsDestroyedWithItsOwner) {
    const double inner = NewList();
    const double outer = NewList();
    Call("ds_list_add", {Real(outer), Real(inner)}).Free();
    // The mark is what makes the outer list the owner; an unmarked entry is just a number that
    // happens to equal a handle.
    Call("ds_list_mark_as_list", {Real(outer), Real(0)}).Free();
    Call("ds_list_destroy", {Real(outer)}).Free();
    EXPECT_EQ(CallReal("ds_exists", {Real(inner), Real(kDsTypeList)}), 0);
}

TEST_F(DsList, FindValueAndMarksHandBackThePlainNumber) {
    const double l = NewList();
    Call("ds_list_add", {Real(l), Real(4)}).Free();
    ScriptValue marked = Call("ds_list_mark_as_list", {Real(l), Real(0)});
    EXPECT_EQ(marked.kind, static_cast<uint32_t>(kKindReal));
    EXPECT_EQ(marked.real, 4);
    ScriptValue found = At(l, 0);
    EXPECT_EQ(found.kind, static_cast<uint32_t>(kKindReal));
    // The mark stays in the stored kind although both results above came back without it.
    EXPECT_EQ(DsList_Find(static_cast<int32_t>(l))->GetItem(0)->kind, kKindReal | kDsMarkList);
    // Both marks: counts as a map, the other bits stay.
    Call("ds_list_mark_as_map", {Real(l), Real(0)}).Free();
    EXPECT_EQ(DsList_Find(static_cast<int32_t>(l))->GetItem(0)->kind, kKindReal | kDsMarkList | kDsMarkMap);

    EXPECT_EQ(CallReal("ds_list_mark_as_list", {Real(l), Real(1)}), -1);  // out of range: no report
    EXPECT_EQ(At(l, 1).Kind(), static_cast<uint32_t>(kKindUndefined));
    EXPECT_TRUE(TakeReports().empty());
    EXPECT_EQ(CallReal("ds_list_mark_as_map", {Real(77), Real(0)}), -1);  // bad handle
    EXPECT_EQ(TakeReports().size(), 1u);
}

TEST_F(DsList, BadHandleResults) {
    EXPECT_EQ(CallReal("ds_list_size", {Real(50)}), 0);
    EXPECT_EQ(TakeReports().size(), 1u);
    ScriptValue r = Call("ds_list_empty", {Real(50)});
    EXPECT_EQ(r.Kind(), static_cast<uint32_t>(kKindUndefined));  // not touched
    EXPECT_EQ(TakeReports().size(), 1u);
    const char* oneHandle[] = {"ds_list_clear", "ds_list_shuffle", "ds_list_write"};
    for (const char* name : oneHandle) {
        Call(name, {Real(50)}).Free();
        EXPECT_EQ(TakeReports().size(), 1u) << name;
    }
    const double l = NewList();
    Call("ds_list_copy", {Real(l), Real(50)}).Free();
    EXPECT_EQ(TakeReports().size(), 1u);
    Call("ds_list_copy", {Real(50), Real(l)}).Free();
    EXPECT_EQ(TakeReports().size(), 1u);
}

// The copy shares the nested structures by handle but does not own them:
// the source alone destroys them, once, and a structure that takes a freed
// handle afterwards is left alone by the copy.
TEST_F(DsList, CopySharesNestedStructuresByHandleWithoutOwningThem) {
    struct Case {
        const char* first;  // destroyed first: the source or the copy
    };
    for (const Case& c : {Case{"source"}, Case{"copy"}}) {
        SCOPED_TRACE(std::string(c.first) + " destroyed first");
        const double nested = CallReal("ds_map_create", {});
        const double nestedList = CallReal("ds_list_create", {});
        const double a = NewList();
        const double b = NewList();
        Call("ds_list_add", {Real(b), Text("old")}).Free();
        Call("ds_list_add", {Real(a), Real(nested), Text("s"), Real(nestedList)}).Free();
        Call("ds_list_mark_as_map", {Real(a), Real(0)}).Free();
        Call("ds_list_mark_as_list", {Real(a), Real(2)}).Free();
        Call("ds_list_copy", {Real(b), Real(a)}).Free();  // destination first
        EXPECT_EQ(Size(b), 3);
        EXPECT_EQ(RealAt(b, 0), nested);
        EXPECT_EQ(CallText("ds_list_find_value", {Real(b), Real(1)}), "s");
        EXPECT_EQ(RealAt(b, 2), nestedList);
        EXPECT_EQ(DsList_Find(static_cast<int32_t>(b))->GetItem(0)->kind, kKindReal);
        EXPECT_EQ(DsList_Find(static_cast<int32_t>(b))->GetItem(2)->kind, kKindReal);
        EXPECT_EQ(DsList_Find(static_cast<int32_t>(a))->GetItem(0)->kind, kKindReal | kDsMarkMap);
        EXPECT_EQ(DsList_Find(static_cast<int32_t>(b))->Capacity(), DsList_Find(static_cast<int32_t>(a))->Capacity());

        const bool sourceFirst = std::string(c.first) == "source";
        Call("ds_list_destroy", {Real(sourceFirst ? a : b)}).Free();
        // Destroying the copy leaves them; destroying the source destroys them.
        EXPECT_EQ(CallReal("ds_exists", {Real(nested), Real(kDsTypeMap)}), sourceFirst ? 0 : 1);
        EXPECT_EQ(CallReal("ds_exists", {Real(nestedList), Real(kDsTypeList)}), sourceFirst ? 0 : 1);
        if (sourceFirst) {
            // Structures made meanwhile take the freed handles; the copy's entries name them.
            const double takerMap = CallReal("ds_map_create", {});
            const double takerList = CallReal("ds_list_create", {});
            // The check that follows means something only if the new structures got the very
            // handles that b's entries still hold.
            ASSERT_EQ(takerMap, nested);
            ASSERT_EQ(takerList, nestedList);
            // An entry that had kept its mark would take takerMap and takerList down with b.
            Call("ds_list_destroy", {Real(b)}).Free();
            EXPECT_EQ(CallReal("ds_exists", {Real(takerMap), Real(kDsTypeMap)}), 1);
            EXPECT_EQ(CallReal("ds_exists", {Real(takerList), Real(kDsTypeList)}), 1);
            Call("ds_map_destroy", {Real(takerMap)}).Free();
            Call("ds_list_destroy", {Real(takerList)}).Free();
        } else {
            Call("ds_list_destroy", {Real(a)}).Free();
            EXPECT_EQ(CallReal("ds_exists", {Real(nested), Real(kDsTypeMap)}), 0);
            EXPECT_EQ(CallReal("ds_exists", {Real(nestedList), Real(kDsTypeList)}), 0);
        }
        EXPECT_TRUE(TakeReports().empty());
    }
}

TEST_F(DsList, CopyOntoItselfLeavesTheListUnchanged) {
    const double l = NewList();
    Call("ds_list_add", {Real(l), Real(1), Text("two"), Real(3)}).Free();
    // A copy that emptied its destination before reading the source would lose all three entries.
    Call("ds_list_copy", {Real(l), Real(l)}).Free();
    EXPECT_EQ(Size(l), 3);
    EXPECT_EQ(RealAt(l, 0), 1);
    EXPECT_EQ(CallText("ds_list_find_value", {Real(l), Real(1)}), "two");
}

TEST_F(DsList, CopyFromLargerIntoSmallerAndBack) {
    CDS_List* big = DsList_Find(static_cast<int32_t>(NewList()));
    CDS_List* small = DsList_Find(static_cast<int32_t>(NewList()));
    ScriptValue x = Text("x");
    for (int i = 0; i < 40; ++i) big->Add(x);
    x.Free();
    small->Add(Real(1));
    // 40 entries need three steps of 16, so big has room for 48 and the copy gets the same.
    small->CopyFrom(big);
    EXPECT_EQ(small->Size(), 40);
    EXPECT_EQ(small->Capacity(), 48);
    CDS_List* empty = DsList_Find(static_cast<int32_t>(NewList()));
    small->CopyFrom(empty);
    EXPECT_EQ(small->Size(), 0);
    EXPECT_EQ(small->Capacity(), 0);
    small->Add(Real(2));  // grows from nothing again
    EXPECT_EQ(small->Size(), 1);
    EXPECT_EQ(small->GetItem(0)->real, 2);
    small->CopyFrom(nullptr);  // null source: clears
    EXPECT_EQ(small->Size(), 0);
}

// 16 draws per entry are eight rounds of two: 5 entries make 40 swaps and 80 draws. One entry
// still uses 16 draws on swaps with itself, and an empty list uses none.
TEST_F(DsList, ShuffleDrawsSixteenNumbersPerEntry) {
    struct Case {
        int entries;
    } cases[] = {{0}, {1}, {5}};
    for (const Case& c : cases) {
        CDS_List* list = DsList_Find(DsList_Create());
        for (int i = 0; i < c.entries; ++i) list->Add(Real(i));

        // The expected order, by the same swaps drawn from the same seed.
        Random_SetSeed(1234);
        std::vector<double> expected;
        for (int i = 0; i < c.entries; ++i) expected.push_back(i);
        for (int r = 0; r < c.entries * 8; ++r) {
            // Two statements fix the order of the draws; as arguments of one call it could vary.
            const int32_t a = Random_Below(c.entries);
            const int32_t b = Random_Below(c.entries);
            std::swap(expected[a], expected[b]);
        }
        // Serves as a fingerprint of the generator's position: Shuffle must leave the generator at
        // the same point, or later random numbers in a program would change.
        const uint32_t after = Random_Next();

        Random_SetSeed(1234);
        list->Shuffle();
        EXPECT_EQ(Random_Next(), after) << c.entries;
        for (int i = 0; i < c.entries; ++i) EXPECT_EQ(list->GetItem(i)->real, expected[i]) << c.entries;
    }
}

// An array records the address of the entry that owns it, so whenever entries change place the
// record has to be updated. Each step below moves the array entry in another way and compares the
// record with its present address.
TEST_F(DsList, ArrayOwnersFollowTheirEntries) {
    CDS_List* list = DsList_Find(DsList_Create());
    ScriptValue array{};
    array.kind = kKindArray;
    array.arr = ScriptArray_Create(&array);
    list->Add(array);
    array.Free();  // the list's entry is the array's last holder, and nobody owns it
    ASSERT_EQ(list->GetItem(0)->arr->owner, nullptr);
    // Copying the entry out makes the entry (the copy's source) the owner.
    CDS_List* other = DsList_Find(DsList_Create());
    other->CopyFrom(list);
    ASSERT_EQ(list->GetItem(0)->arr->owner, list->GetItem(0));

    // 300 more entries outgrow the item array many times over, and each move gives the entry a new
    // address.
    for (int i = 0; i < 300; ++i) list->Add(Real(i));  // the item array moves
    EXPECT_EQ(list->GetItem(0)->arr->owner, list->GetItem(0));
    list->Insert(0, Real(-1));
    EXPECT_EQ(list->GetItem(1)->arr->owner, list->GetItem(1));
    list->Delete(0);
    EXPECT_EQ(list->GetItem(0)->arr->owner, list->GetItem(0));
    list->Sort(true);  // the array entry moves to the end
    const ScriptValue* last = list->GetItem(list->Size() - 1);
    ASSERT_EQ(last->Kind(), static_cast<uint32_t>(kKindArray));
    EXPECT_EQ(last->arr->owner, last);
}

TEST_F(DsList, DirectEntries) {
    const int32_t l = DsList_CreateDirect();
    const int32_t m = DsMap_Create();
    // 1 << 40 does not fit an int32, and the kind check below shows it was not turned into a real
    // either.
    DsList_AddInt64Direct(l, 1LL << 40);
    DsList_AddMapDirect(l, m);
    CDS_List* list = DsList_Find(l);
    ASSERT_EQ(list->Size(), 2);
    EXPECT_EQ(list->GetItem(0)->kind, static_cast<uint32_t>(kKindInt64));
    EXPECT_EQ(list->GetItem(0)->i64, 1LL << 40);
    // One call both appends the handle and marks it, which is why the clear destroys the map.
    EXPECT_EQ(list->GetItem(1)->kind, kKindReal | kDsMarkMap);
    DsList_ClearDirect(l);
    EXPECT_FALSE(Ds_Exists(m, kDsTypeMap));
    EXPECT_TRUE(TakeReports().empty());

    DsList_AddInt64Direct(l + 1, 1);
    DsList_ClearDirect(-1);
    EXPECT_EQ(TakeReports().size(), 2u);
}

}  // namespace ds_list
