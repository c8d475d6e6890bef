// Priority queues: the ds_priority_* built-ins, ties and the moves that
// removal makes, searches by value within the precision, copies, the text
// form (also malformed) and what the collector sees.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/code/ScriptValue.h"
#include "engine/function/DsPriority.h"
#include "engine/function/DsTables.h"
#include "tests/engine/function/DsTestSupport.h"

using namespace dstest;
using dsmore::Hex32;
using dsmore::HexReal;
using dsmore::HexText;

namespace ds_priority {

// Expected as part of a report, not as the whole line, because the report carries a prefix and may
// name the built-in too.
constexpr const char* kBadHandle = "Data structure with index does not exist.";

class DsPriority : public ::testing::Test {
protected:
    void SetUp() override { dsmore::Begin(); }
    void TearDown() override { dsmore::End(); }

    // Adds the entries in the order given, so an entry's place in the list is its index in the
    // queue. Returns the handle as a double, the form in which the built-ins take it.
    double NewQueue(std::vector<std::pair<const char*, double>> entries) {
        const double p = CallReal("ds_priority_create", {});
        for (const auto& [value, priority] : entries) Call("ds_priority_add", {Real(p), Text(value), Real(priority)}).Free();
        return p;
    }
    // The values in entry order.
    std::vector<std::string> Values(double p) {
        std::vector<std::string> out;
        // Reads the entries straight from the queue object, since no built-in call lists them
        // without removing any. The handle must name a live queue, as the pointer is used at once.
        const CDS_Priority* q = DsPriority_Find(static_cast<int32_t>(p));
        for (int32_t i = 0; i < q->Size(); ++i) out.emplace_back(q->ValueAt(i)->GetStringText());
        return out;
    }
};

TEST_F(DsPriority, TiesGoToTheLowestIndex) {
    // "a" and "b" share the top priority 5, and "a" wins because it sits at index 0. "c" has the
    // sole lowest priority, so index plays no part in the minimum.
    const double p = NewQueue({{"a", 5}, {"b", 5}, {"c", 1}});
    EXPECT_EQ(CallText("ds_priority_find_max", {Real(p)}), "a");
    EXPECT_EQ(CallText("ds_priority_find_min", {Real(p)}), "c");
    EXPECT_EQ(CallText("ds_priority_delete_min", {Real(p)}), "c");
    EXPECT_EQ(Values(p), (std::vector<std::string>{"a", "b"}));  // c was last: nothing moved
    EXPECT_EQ(CallReal("ds_priority_size", {Real(p)}), 2);
    EXPECT_TRUE(TakeReports().empty());
}

TEST_F(DsPriority, RemovalMovesTheLastEntryIntoThePlaceFreed) {
    // Deleting "a" frees index 0, and the last entry "c" moves there from index 2, giving c, b.
    // The tie at 5 now goes to "c" although "b" was added earlier: ties follow the current index,
    // not the order of adding.
    const double p = NewQueue({{"a", 1}, {"b", 5}, {"c", 5}});
    EXPECT_EQ(CallText("ds_priority_find_max", {Real(p)}), "b");
    Call("ds_priority_delete_value", {Real(p), Text("a")}).Free();
    EXPECT_EQ(Values(p), (std::vector<std::string>{"c", "b"}));
    EXPECT_EQ(CallText("ds_priority_find_max", {Real(p)}), "c");

    // Here the freed place is in the middle. "c" moves from index 2 to 1, "a" keeps index 0 and so
    // still wins the tie at 5.
    const double q = NewQueue({{"a", 5}, {"b", 7}, {"c", 5}});
    EXPECT_EQ(CallText("ds_priority_delete_max", {Real(q)}), "b");
    EXPECT_EQ(Values(q), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(CallText("ds_priority_find_max", {Real(q)}), "a");
}

TEST_F(DsPriority, EmptyQueuesGiveZeroOrUndefined) {
    const double p = CallReal("ds_priority_create", {});
    EXPECT_EQ(CallReal("ds_priority_empty", {Real(p)}), 1);
    // The two families differ on an empty queue: delete_max and delete_min give the number 0,
    // while the find calls below give undefined.
    EXPECT_EQ(CallReal("ds_priority_delete_max", {Real(p)}), 0);
    EXPECT_EQ(CallReal("ds_priority_delete_min", {Real(p)}), 0);
    for (const char* name : {"ds_priority_find_max", "ds_priority_find_min"}) {
        ScriptValue r = Call(name, {Real(p)});
        EXPECT_EQ(r.Kind(), static_cast<uint32_t>(kKindUndefined)) << name;
    }
    ScriptValue r = Call("ds_priority_find_priority", {Real(p), Text("x")});
    EXPECT_EQ(r.Kind(), static_cast<uint32_t>(kKindUndefined));
    // Changing or deleting a value that is not held does nothing. In particular change_priority
    // does not add the entry, as the size of 0 below shows.
    Call("ds_priority_change_priority", {Real(p), Text("x"), Real(1)}).Free();
    Call("ds_priority_delete_value", {Real(p), Text("x")}).Free();
    EXPECT_EQ(CallReal("ds_priority_size", {Real(p)}), 0);
    EXPECT_TRUE(TakeReports().empty());
}

TEST_F(DsPriority, PrioritiesWithinThePrecisionAreEqual) {
    const double p = CallReal("ds_priority_create", {});
    Call("ds_priority_add", {Real(p), Text("first"), Real(1)}).Free();
    // The priorities differ by 1e-9. While the precision is wider than that they count as equal,
    // so index 0 is the answer for both the maximum and the minimum.
    Call("ds_priority_add", {Real(p), Text("second"), Real(1 + 1e-9)}).Free();
    EXPECT_EQ(CallText("ds_priority_find_max", {Real(p)}), "first");
    EXPECT_EQ(CallText("ds_priority_find_min", {Real(p)}), "first");
    // With a precision of 0 the same difference counts, and "second" becomes the true maximum. The
    // entries are untouched; only the comparison changes.
    Call("ds_set_precision", {Real(0)}).Free();
    EXPECT_EQ(CallText("ds_priority_find_max", {Real(p)}), "second");
    EXPECT_EQ(CallText("ds_priority_find_min", {Real(p)}), "first");
}

TEST_F(DsPriority, ChangeAndFindActOnTheFirstEntryHoldingTheValue) {
    // "x" is held twice, at indexes 0 and 2. The change must reach only the first, so the
    // priorities go from 1, 2, 3 to 10, 2, 3.
    const double p = NewQueue({{"x", 1}, {"y", 2}, {"x", 3}});
    Call("ds_priority_change_priority", {Real(p), Text("x"), Real(10)}).Free();
    EXPECT_EQ(CallReal("ds_priority_find_priority", {Real(p), Text("x")}), 10);
    // find_priority stops at the first "x" and can't show the second one, so both priorities are
    // read from the queue object.
    const CDS_Priority* q = DsPriority_Find(static_cast<int32_t>(p));
    EXPECT_EQ(q->PriorityAt(0)->real, 10);
    EXPECT_EQ(q->PriorityAt(2)->real, 3);
    EXPECT_EQ(CallText("ds_priority_find_max", {Real(p)}), "x");
    // Values are found within the precision too.
    const double n = CallReal("ds_priority_create", {});
    // A priority need not be a number. Here the value is the number 2 and its priority is a
    // string, found again through a number 1e-9 away.
    Call("ds_priority_add", {Real(n), Real(2), Text("two")}).Free();
    EXPECT_EQ(CallText("ds_priority_find_priority", {Real(n), Real(2 + 1e-9)}), "two");
}

TEST_F(DsPriority, BadHandlesAreReported) {
    const double p = CallReal("ds_priority_create", {});
    // The first destroy is quiet and leaves p naming an emptied slot. Each call below then meets a
    // handle that was once good, not one that never existed.
    Call("ds_priority_destroy", {Real(p)}).Free();
    EXPECT_TRUE(TakeReports().empty());
    const char* names[] = {"ds_priority_destroy", "ds_priority_size", "ds_priority_find_max", "ds_priority_delete_min",
                           "ds_priority_write", "ds_priority_clear"};
    for (const char* name : names) {
        ScriptValue r = Call(name, {Real(p)});
        EXPECT_EQ(r.Kind(), static_cast<uint32_t>(kKindUndefined)) << name;
        std::vector<std::string> reports = TakeReports();
        // An assertion that ends the test, because the next line reads reports[0]. TakeReports
        // also empties the record, so each name is counted on its own.
        ASSERT_EQ(reports.size(), 1u) << name;
        EXPECT_TRUE(Contains(reports[0], kBadHandle));
    }
    Call("ds_priority_add", {Real(p), Real(1), Real(1)}).Free();
    EXPECT_EQ(TakeReports().size(), 1u);
}

TEST_F(DsPriority, CopyTakesEveryEntryAndOntoItselfChangesNothing) {
    const double a = NewQueue({{"a", 2}, {"b", 9}});
    const double b = NewQueue({{"z", 1}});
    // The destination comes first. Its old entry "z" is gone afterwards, since the two texts are
    // equal: a copy replaces and does not append.
    Call("ds_priority_copy", {Real(b), Real(a)}).Free();
    EXPECT_EQ(CallText("ds_priority_write", {Real(b)}), CallText("ds_priority_write", {Real(a)}));
    Call("ds_priority_delete_max", {Real(a)}).Free();
    EXPECT_EQ(CallText("ds_priority_find_max", {Real(b)}), "b");  // a copy

    const std::string before = CallText("ds_priority_write", {Real(a)});
    // The source and the destination are the same queue here, so a copy that emptied its
    // destination first would lose the entry it is about to read.
    Call("ds_priority_copy", {Real(a), Real(a)}).Free();
    EXPECT_EQ(CallText("ds_priority_write", {Real(a)}), before);
    Call("ds_priority_clear", {Real(a)}).Free();
    EXPECT_EQ(CallReal("ds_priority_size", {Real(a)}), 0);
    EXPECT_EQ(CallText("ds_priority_find_max", {Real(b)}), "b");
    EXPECT_TRUE(TakeReports().empty());
}

TEST_F(DsPriority, TextFormWritesPrioritiesThenValues) {
    const double p = NewQueue({{"a", 2}, {"b", 9}});
    const std::string text = CallText("ds_priority_write", {Real(p)});
    // F6010000 is the tag 502 with its low byte first. The count follows, then both priorities and
    // only then both values, so a pair is not stored side by side.
    EXPECT_EQ(text, "F6010000" + Hex32(2) + HexReal(2) + HexReal(9) + HexText("a") + HexText("b"));

    const double r = CallReal("ds_priority_create", {});
    Call("ds_priority_read", {Real(r), Text(text.c_str())}).Free();
    EXPECT_EQ(CallText("ds_priority_write", {Real(r)}), text);
    EXPECT_EQ(CallText("ds_priority_delete_max", {Real(r)}), "b");

    // Tag 501; the legacy flag is the third argument as a truth value.
    Call("ds_priority_read", {Real(r), Text((Hex32(501) + Hex32(1) + HexReal(4) + HexText("q")).c_str())}).Free();
    EXPECT_EQ(CallReal("ds_priority_find_priority", {Real(r), Text("q")}), 4);
    // 70 and 76 are the ASCII codes of "p" and "v". The priority comes first here as well, so "v"
    // is the value found and "p" its priority.
    const std::string legacy =
        Hex32(502) + Hex32(1) + Hex32(0) + dsmore::HexBytes8(1) + Hex32(1) + "70" + Hex32(0) + dsmore::HexBytes8(1) + Hex32(1) + "76";
    Call("ds_priority_read", {Real(r), Text(legacy.c_str()), Real(0.7)}).Free();
    EXPECT_EQ(CallText("ds_priority_find_max", {Real(r)}), "v");
    EXPECT_EQ(CallText("ds_priority_find_priority", {Real(r), Text("v")}), "p");
    TakeReports();
}

TEST_F(DsPriority, MalformedTextsNeverOverreach) {
    const double p = NewQueue({{"keep", 1}});
    const std::string before = CallText("ds_priority_write", {Real(p)});
    // The bytes 2E01 make the tag 302, which is neither 501 nor 502. A text of another kind must
    // leave the present entries alone.
    Call("ds_priority_read", {Real(p), Text("2E01000000000000")}).Free();  // a list text
    EXPECT_EQ(CallText("ds_priority_write", {Real(p)}), before);

    // The cases share one queue, and each read replaces what the last one left. The first starts
    // with "keep" in the queue, so its size of 0 shows that a matching tag empties the queue even
    // when nothing follows it.
    struct Case {
        std::string text;
        double size;
    } cases[] = {
        {Hex32(502), 0},
        {Hex32(502) + Hex32(-1), 0},
        {Hex32(502) + Hex32(INT32_MAX), 0},
        {Hex32(502) + Hex32(100000) + HexReal(3) + HexReal(4), 3},  // 24 bytes hold at most 3 pairs
        {Hex32(502) + Hex32(1) + HexReal(3), 1},                     // the value is missing: the number 0
    };
    for (const Case& c : cases) {
        Call("ds_priority_read", {Real(p), Text(c.text.c_str())}).Free();
        EXPECT_EQ(CallReal("ds_priority_size", {Real(p)}), c.size) << c.text;
        // Room is made for the number of pairs the text can hold, not for the count it claims. A
        // value takes at least 4 bytes and a pair 8, so 24 bytes cap the count 100000 at 3.
        EXPECT_LE(DsPriority_Find(static_cast<int32_t>(p))->Capacity(), 3);
        // Shows that the queue still works after each read, also when the read left it empty.
        Call("ds_priority_delete_max", {Real(p)}).Free();
    }
    EXPECT_TRUE(TakeFatals().empty());
    EXPECT_TRUE(TakeReports().empty());
}

TEST_F(DsPriority, CollectorSeesBothArraysUpToTheirCapacity) {
    const int32_t h = DsPriority_Create();
    // The 17th entry no longer fits the first 16 slots, so the capacity becomes 32. Priorities are
    // the negated values, which makes the last value added the minimum.
    for (int i = 0; i < 17; ++i) Call("ds_priority_add", {Real(h), Real(i), Real(-i)}).Free();
    int visited = 0;
    // The visitor is a plain function pointer, so the lambda can't capture and the counter travels
    // through the context pointer. Values and priorities are both walked, 32 slots each, though
    // only 17 are in use.
    DsPriority_Find(h)->VisitValues([](const ScriptValue&, void* c) { ++*static_cast<int*>(c); }, &visited);
    EXPECT_EQ(visited, 2 * 32);
    EXPECT_EQ(CallReal("ds_priority_delete_min", {Real(h)}), 16);
    EXPECT_EQ(CallReal("ds_priority_delete_max", {Real(h)}), 0);
    int32_t count = 0;
    DsStructure* const* slots = DsPriority_Table(&count);
    // Proves that h lies inside the table before slots[h] is read.
    ASSERT_GT(count, h);
    EXPECT_EQ(slots[h], DsPriority_Find(h));
    DataStructures_DestroyAll();
    EXPECT_EQ(DsPriority_CountLive(), 0);
}

}  // namespace ds_priority
