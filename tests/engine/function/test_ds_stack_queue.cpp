// Stacks and queues: the ds_stack_* and ds_queue_* built-ins, growth, the
// queue's front compaction and the slots it leaves behind, copies, the text
// forms (also malformed ones) and the direct queue routines of engine code.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/code/ScriptValue.h"
#include "engine/function/DsQueue.h"
#include "engine/function/DsStack.h"
#include "engine/function/DsTables.h"
#include "tests/engine/function/DsTestSupport.h"

// Defined in test_ds_grid.cpp.

using namespace dstest;
using dsmore::Hex32;
using dsmore::HexReal;
using dsmore::HexText;

namespace ds_stack_queue {

// Stacks and queues share this text, so a report alone does not tell which kind or which argument
// failed.
constexpr const char* kBadHandle = "Data structure with index does not exist.";

class DsStackQueue : public ::testing::Test {
protected:
    void SetUp() override { dsmore::Begin(); }
    void TearDown() override { dsmore::End(); }

    // Takes over the value and frees it, so a result can be passed straight in. A result of
    // another kind fails here and also yields -12345, a number no test expects, so the caller's
    // comparison fails as well.
    static double Number(ScriptValue v) {
        EXPECT_EQ(v.kind, static_cast<uint32_t>(kKindReal));
        const double d = v.Kind() == kKindReal ? v.real : -12345;
        v.Free();
        return d;
    }
    // Frees the value after noting its kind, so the caller must not use it again.
    static bool IsUndefined(ScriptValue v) {
        const bool u = v.Kind() == kKindUndefined;
        v.Free();
        return u;
    }
    // Takes the reports out of the record, so calls made in a row each start from none. The
    // assertion leaves only this helper and not the test that called it.
    static void ExpectOneBadHandle(const char* what) {
        std::vector<std::string> reports = TakeReports();
        ASSERT_EQ(reports.size(), 1u) << what;
        EXPECT_TRUE(Contains(reports[0], kBadHandle)) << what;
    }
};

// ---------------------------------------------------------------------------
// Stacks

TEST_F(DsStackQueue, StackPushesInArgumentOrderAndPopsLastFirst) {
    const double s = CallReal("ds_stack_create", {});
    EXPECT_EQ(CallReal("ds_stack_empty", {Real(s)}), 1);
    // Several values in one call go on in argument order, which leaves 3 on top. Reading the top
    // does not remove it, so the first pop below gives 3 once more.
    Call("ds_stack_push", {Real(s), Real(1), Real(2), Real(3)}).Free();
    EXPECT_EQ(CallReal("ds_stack_size", {Real(s)}), 3);
    EXPECT_EQ(CallReal("ds_stack_empty", {Real(s)}), 0);
    EXPECT_EQ(Number(Call("ds_stack_top", {Real(s)})), 3);
    for (double expected : {3, 2, 1}) EXPECT_EQ(Number(Call("ds_stack_pop", {Real(s)})), expected);
    // An empty stack gives undefined for both pop and top, and neither call reports anything.
    EXPECT_TRUE(IsUndefined(Call("ds_stack_pop", {Real(s)})));
    EXPECT_TRUE(IsUndefined(Call("ds_stack_top", {Real(s)})));
    EXPECT_EQ(CallReal("ds_stack_size", {Real(s)}), 0);
    EXPECT_TRUE(TakeReports().empty());
}

TEST_F(DsStackQueue, StackGrowsBySixteenAndKeepsStrings) {
    const int32_t h = DsStack_Create();
    CDS_Stack* s = DsStack_Find(h);
    for (int i = 0; i < 40; ++i) {
        const std::string text = "v" + std::to_string(i);
        Call("ds_stack_push", {Real(h), Text(text.c_str())}).Free();
        // The block grows only when a push finds it full: i = 15 fills the first 16 slots, i = 16
        // takes the capacity to 32 and i = 32 to 48.
        EXPECT_EQ(s->Capacity(), (i / 16 + 1) * 16) << i;
    }
    // Growing moves the entries to larger blocks, so the strings pushed early must come back whole
    // after two moves.
    for (int i = 39; i >= 0; --i) EXPECT_EQ(CallText("ds_stack_pop", {Real(h)}), "v" + std::to_string(i));
    // Slots given up by pop are empty again: pushing reuses them.
    Call("ds_stack_push", {Real(h), Real(8)}).Free();
    // 40 pops did not shrink the block. One push into the emptied stack finds the 48 slots still
    // there.
    EXPECT_EQ(s->Capacity(), 48);
    int visited = 0;
    // The context pointer carries the counter, because the visitor is a plain function. Slots
    // above the count are not visited, unlike those of a queue.
    s->VisitValues([](const ScriptValue&, void* c) { ++*static_cast<int*>(c); }, &visited);
    EXPECT_EQ(visited, 1);  // entries [0, count) only
}

TEST_F(DsStackQueue, PushWithOnlyTheHandleReportsEnqueueStaysSilent) {
    const double s = CallReal("ds_stack_create", {});
    // The handle is good, yet a push without values gives the bad-handle report and adds nothing.
    Call("ds_stack_push", {Real(s)}).Free();
    ExpectOneBadHandle("push");
    EXPECT_EQ(CallReal("ds_stack_size", {Real(s)}), 0);

    const double q = CallReal("ds_queue_create", {});
    Call("ds_queue_enqueue", {Real(q)}).Free();
    // A call without values ends before the handle matters, so even 99 goes unreported. With a
    // value to add, a bad handle is reported, as the next test shows.
    Call("ds_queue_enqueue", {Real(99)}).Free();  // even for a bad handle
    EXPECT_TRUE(TakeReports().empty());
    EXPECT_EQ(CallReal("ds_queue_size", {Real(q)}), 0);
}

TEST_F(DsStackQueue, BadHandlesAndDestroyedSlotsAreReported) {
    const double s = CallReal("ds_stack_create", {});
    const double q = CallReal("ds_queue_create", {});
    Call("ds_stack_destroy", {Real(s)}).Free();
    Call("ds_queue_destroy", {Real(q)}).Free();
    EXPECT_TRUE(TakeReports().empty());
    // The handles are bad in three ways: destroyed and so naming an empty slot, negative, and far
    // past the table at 1000. All must give undefined and one report.
    struct Case {
        const char* name;
        std::vector<double> args;
    } cases[] = {
        {"ds_stack_destroy", {s}},      {"ds_queue_destroy", {q}},      {"ds_stack_size", {s}},
        {"ds_queue_size", {-1}},        {"ds_stack_push", {s, 1}},      {"ds_queue_enqueue", {q, 1}},
        {"ds_stack_pop", {s}},          {"ds_queue_dequeue", {q}},      {"ds_queue_head", {q}},
        {"ds_queue_tail", {q}},         {"ds_stack_write", {s}},        {"ds_queue_clear", {q}},
        {"ds_stack_empty", {1000}},     {"ds_queue_empty", {1000}},
    };
    for (const Case& c : cases) {
        std::vector<ScriptValue> args;
        // The arguments are made anew for each case because Call frees them.
        for (double a : c.args) args.push_back(Real(a));
        EXPECT_TRUE(IsUndefined(Call(c.name, args))) << c.name;
        ExpectOneBadHandle(c.name);
    }
}

TEST_F(DsStackQueue, CopiesCheckDestinationThenSourceAndOntoItselfChangeNothing) {
    const double a = CallReal("ds_stack_create", {});
    const double b = CallReal("ds_stack_create", {});
    Call("ds_stack_push", {Real(a), Real(1), Text("two")}).Free();
    Call("ds_stack_push", {Real(b), Real(9)}).Free();
    // The first argument is the destination. The 9 it held is replaced, not kept below the copied
    // entries.
    Call("ds_stack_copy", {Real(b), Real(a)}).Free();
    EXPECT_EQ(CallText("ds_stack_write", {Real(b)}), CallText("ds_stack_write", {Real(a)}));
    // Popping the source must not reach the copy. "two" is a string, so this also shows that the
    // copy does not lose its text when the source gives up the entry.
    Call("ds_stack_pop", {Real(a)}).Free();
    EXPECT_EQ(CallText("ds_stack_top", {Real(b)}), "two");  // a copy

    const std::string before = CallText("ds_stack_write", {Real(b)});
    Call("ds_stack_copy", {Real(b), Real(b)}).Free();
    EXPECT_EQ(CallText("ds_stack_write", {Real(b)}), before);

    const double q = CallReal("ds_queue_create", {});
    Call("ds_queue_enqueue", {Real(q), Text("x"), Real(2)}).Free();
    // Taking one entry out moves the head to 1. The copies below must therefore keep the head
    // position and the slot in front of it, not just the entries still waiting.
    Call("ds_queue_dequeue", {Real(q)}).Free();
    const std::string queueBefore = CallText("ds_queue_write", {Real(q)});
    Call("ds_queue_copy", {Real(q), Real(q)}).Free();
    EXPECT_EQ(CallText("ds_queue_write", {Real(q)}), queueBefore);
    const double q2 = CallReal("ds_queue_create", {});
    Call("ds_queue_copy", {Real(q2), Real(q)}).Free();
    EXPECT_EQ(CallText("ds_queue_write", {Real(q2)}), queueBefore);  // tail, head and every slot
    EXPECT_TRUE(TakeReports().empty());

    Call("ds_stack_copy", {Real(77), Real(a)}).Free();
    ExpectOneBadHandle("destination");
    Call("ds_stack_copy", {Real(a), Real(77)}).Free();
    ExpectOneBadHandle("source");
    // Both handles are bad, yet there is one report: the copy ends at the first handle that fails.
    Call("ds_queue_copy", {Real(77), Real(78)}).Free();
    ExpectOneBadHandle("both");
}

TEST_F(DsStackQueue, StackTextForm) {
    const double s = CallReal("ds_stack_create", {});
    // 66000000 is the tag 102 with its low byte first, followed by a count of 0.
    EXPECT_EQ(CallText("ds_stack_write", {Real(s)}), "6600000000000000");
    Call("ds_stack_push", {Real(s), Real(1), Text("abc")}).Free();
    const std::string text = CallText("ds_stack_write", {Real(s)});
    EXPECT_EQ(text, "66000000" + Hex32(2) + HexReal(1) + HexText("abc"));  // bottom first

    const double r = CallReal("ds_stack_create", {});
    Call("ds_stack_read", {Real(r), Text(text.c_str())}).Free();
    // The text lists the stack from the bottom up and the read keeps that order, so the last value
    // written is the first to be popped.
    EXPECT_EQ(CallText("ds_stack_pop", {Real(r)}), "abc");
    EXPECT_EQ(Number(Call("ds_stack_pop", {Real(r)})), 1);

    // Tag 101 reads too; a legacy flag above 0 reads every value as kind, double, string.
    Call("ds_stack_read", {Real(r), Text((Hex32(101) + Hex32(1) + HexReal(6)).c_str())}).Free();
    EXPECT_EQ(Number(Call("ds_stack_top", {Real(r)})), 6);
    // 7A is the ASCII code of "z". Without the flag passed below, the same bytes would be read in
    // the current layout.
    const std::string legacy = Hex32(102) + Hex32(1) + Hex32(0) + dsmore::HexBytes8(3) + Hex32(1) + "7A";
    Call("ds_stack_read", {Real(r), Text(legacy.c_str()), Real(1)}).Free();
    EXPECT_EQ(CallText("ds_stack_top", {Real(r)}), "z");
    TakeReports();
}

// ---------------------------------------------------------------------------
// Queues

TEST_F(DsStackQueue, QueueTakesOutTheOldestFirst) {
    const double q = CallReal("ds_queue_create", {});
    Call("ds_queue_enqueue", {Real(q), Real(1), Real(2), Real(3)}).Free();
    EXPECT_EQ(Number(Call("ds_queue_dequeue", {Real(q)})), 1);
    // Head and tail only look: the oldest waiting entry is 2, the newest is 3, and the size stays
    // 2.
    EXPECT_EQ(Number(Call("ds_queue_head", {Real(q)})), 2);
    EXPECT_EQ(Number(Call("ds_queue_tail", {Real(q)})), 3);
    EXPECT_EQ(CallReal("ds_queue_size", {Real(q)}), 2);
    EXPECT_EQ(CallReal("ds_queue_empty", {Real(q)}), 0);
    Call("ds_queue_dequeue", {Real(q)}).Free();
    Call("ds_queue_dequeue", {Real(q)}).Free();
    EXPECT_EQ(CallReal("ds_queue_empty", {Real(q)}), 1);
    // Undefined comes from the queue being empty, not from the slots, which can still hold values
    // that were taken out.
    EXPECT_TRUE(IsUndefined(Call("ds_queue_dequeue", {Real(q)})));
    EXPECT_TRUE(IsUndefined(Call("ds_queue_head", {Real(q)})));
    EXPECT_TRUE(IsUndefined(Call("ds_queue_tail", {Real(q)})));
    EXPECT_TRUE(TakeReports().empty());
}

TEST_F(DsStackQueue, CompactionStartsWhenTheHeadPassesSixteenAndHalfTheTail) {
    // The move needs a head above 16 and above half the tail. With 30 entries the 17th dequeue
    // meets both, as 17 > 16 and 17 > 15. With 40 entries it fails the second test, 17 against 20,
    // and the 21st dequeue is the first to pass.
    struct Case {
        int enqueued;
        int quietDequeues;  // dequeues that move nothing
    } cases[] = {{30, 16}, {40, 20}};
    for (const Case& c : cases) {
        const int32_t h = DsQueue_Create();
        CDS_Queue* q = DsQueue_Find(h);
        for (int i = 0; i < c.enqueued; ++i) Call("ds_queue_enqueue", {Real(h), Real(i)}).Free();
        for (int i = 0; i < c.quietDequeues; ++i) EXPECT_EQ(Number(Call("ds_queue_dequeue", {Real(h)})), i);
        // The quiet dequeues only advance the head, and the tail stays where adding left it.
        EXPECT_EQ(q->HeadIndex(), c.quietDequeues) << c.enqueued;
        EXPECT_EQ(q->TailIndex(), c.enqueued);
        EXPECT_EQ(Number(Call("ds_queue_dequeue", {Real(h)})), c.quietDequeues);
        EXPECT_EQ(q->HeadIndex(), 0) << c.enqueued;
        // The waiting entries now start at slot 0, so the tail equals their number: 30 - 17 = 13
        // and 40 - 21 = 19.
        EXPECT_EQ(q->TailIndex(), c.enqueued - c.quietDequeues - 1);
        // The order must survive the move. In the second case 19 entries are left, so by the same
        // rule draining them passes through another compaction: its 17th dequeue has 17 > 16 and
        // 17 > 9.
        for (int i = c.quietDequeues + 1; i < c.enqueued; ++i) EXPECT_EQ(Number(Call("ds_queue_dequeue", {Real(h)})), i);
        EXPECT_EQ(CallReal("ds_queue_size", {Real(h)}), 0);
    }
}

TEST_F(DsStackQueue, CompactionLeavesCopiesBehindInTheTextForm) {
    const int32_t h = DsQueue_Create();
    for (int i = 0; i < 20; ++i) Call("ds_queue_enqueue", {Real(h), Real(i)}).Free();
    for (int i = 0; i < 17; ++i) Call("ds_queue_dequeue", {Real(h)}).Free();
    // Head 17 > 16 and > 20 / 2: entries 17..19 moved to slots 0..2; slots 3..19
    // keep what they held, and 20..31 are the 0 of growth.
    std::string expected = Hex32(202) + Hex32(3) + Hex32(0) + Hex32(32);
    for (int i = 0; i < 32; ++i) expected += HexReal(i < 3 ? 17 + i : i < 20 ? i : 0);
    EXPECT_EQ(CallText("ds_queue_write", {Real(h)}), expected);
}

TEST_F(DsStackQueue, QueueTextFormWritesEverySlot) {
    const double q = CallReal("ds_queue_create", {});
    Call("ds_queue_enqueue", {Real(q), Real(1), Real(2), Real(3)}).Free();
    Call("ds_queue_dequeue", {Real(q)}).Free();
    // CA000000 is the tag 202 with its low byte first. The tail is 3 and the head 1, yet slot 0 is
    // still written with the 1 that was taken out. The 13 slots never used hold 0 and fill the
    // block of 16.
    std::string expected = "CA000000" + Hex32(3) + Hex32(1) + Hex32(16) + HexReal(1) + HexReal(2) + HexReal(3);
    for (int i = 0; i < 13; ++i) expected += HexReal(0);
    const std::string text = CallText("ds_queue_write", {Real(q)});
    EXPECT_EQ(text, expected);

    const double r = CallReal("ds_queue_create", {});
    Call("ds_queue_read", {Real(r), Text(text.c_str())}).Free();
    // The head position is read back too. Without it the answer would be 1, the entry already
    // taken out.
    EXPECT_EQ(Number(Call("ds_queue_head", {Real(r)})), 2);
    EXPECT_EQ(CallText("ds_queue_write", {Real(r)}), text);

    Call("ds_queue_clear", {Real(q)}).Free();
    EXPECT_EQ(CallText("ds_queue_write", {Real(q)}), "CA000000" + Hex32(0) + Hex32(0) + Hex32(0));
    // The cleared block is reused: its slots hold undefined, not 0.
    Call("ds_queue_enqueue", {Real(q), Real(7)}).Free();
    expected = "CA000000" + Hex32(1) + Hex32(0) + Hex32(16) + HexReal(7);
    // An undefined slot is written as its kind alone, 4 bytes, whereas a number takes 12 with its
    // 8 bytes of value.
    for (int i = 0; i < 15; ++i) expected += Hex32(5);
    EXPECT_EQ(CallText("ds_queue_write", {Real(q)}), expected);
    EXPECT_TRUE(TakeReports().empty());
}

TEST_F(DsStackQueue, MalformedTextsGiveSmallSaneContainers) {
    const double s = CallReal("ds_stack_create", {});
    const double q = CallReal("ds_queue_create", {});
    Call("ds_stack_push", {Real(s), Real(5)}).Free();
    Call("ds_queue_enqueue", {Real(q), Real(5)}).Free();
    const std::string stackBefore = CallText("ds_stack_write", {Real(s)});
    const std::string queueBefore = CallText("ds_queue_write", {Real(q)});

    // Another kind's tag: untouched.
    Call("ds_stack_read", {Real(s), Text(queueBefore.c_str())}).Free();
    Call("ds_queue_read", {Real(q), Text(stackBefore.c_str())}).Free();
    EXPECT_EQ(CallText("ds_stack_write", {Real(s)}), stackBefore);
    EXPECT_EQ(CallText("ds_queue_write", {Real(q)}), queueBefore);

    // Each read replaces what the last case left in the stack. In the last case 14 bytes could
    // hold 3 values of the smallest size, 4 bytes, so the count of 2 stands although the second
    // value is cut short.
    struct StackCase {
        std::string text;
        double size;
    } stacks[] = {
        {Hex32(102), 0},
        {Hex32(102) + Hex32(-5), 0},
        {Hex32(102) + Hex32(INT32_MAX), 0},
        {Hex32(102) + Hex32(1000000) + HexReal(1) + HexReal(2), 6},  // 24 bytes can hold at most 6 values
        {Hex32(102) + Hex32(2) + HexReal(1) + "0000", 2},             // the cut value reads as 0
    };
    for (const StackCase& c : stacks) {
        Call("ds_stack_read", {Real(s), Text(c.text.c_str())}).Free();
        EXPECT_EQ(CallReal("ds_stack_size", {Real(s)}), c.size) << c.text;
        // Bounds the memory as well as the size: a claimed count of 1000000 may not make room for
        // more than the 6 values that fit into 24 bytes.
        EXPECT_LE(DsStack_Find(static_cast<int32_t>(s))->Capacity(), 6);
    }

    // The text gives tail, head and slot count, while the results are listed as head, tail and
    // capacity. Tail 9 and head 4 over 2 slots both come down to 2. Head 2 behind tail 1 comes
    // down to 1, which keeps head <= tail and the size from going negative. In the last case 12
    // bytes allow 3 slots, and the tail follows.
    struct QueueCase {
        std::string text;
        int head, tail, capacity;
    } queues[] = {
        {Hex32(202), 0, 0, 0},
        {Hex32(202) + Hex32(9) + Hex32(4) + Hex32(2) + HexReal(1) + HexReal(2), 2, 2, 2},  // positions past the slots
        {Hex32(202) + Hex32(1) + Hex32(2) + Hex32(2) + HexReal(1) + HexReal(2), 1, 1, 2},  // head past the tail
        {Hex32(202) + Hex32(-4) + Hex32(-8) + Hex32(-1), 0, 0, 0},
        {Hex32(202) + Hex32(INT32_MAX) + Hex32(0) + Hex32(INT32_MAX) + HexReal(1), 0, 3, 3},
    };
    for (const QueueCase& c : queues) {
        Call("ds_queue_read", {Real(q), Text(c.text.c_str())}).Free();
        CDS_Queue* queue = DsQueue_Find(static_cast<int32_t>(q));
        EXPECT_EQ(queue->HeadIndex(), c.head) << c.text;
        EXPECT_EQ(queue->TailIndex(), c.tail) << c.text;
        EXPECT_EQ(queue->Capacity(), c.capacity) << c.text;
        // Whatever was read, the queue drains cleanly.
        while (CallReal("ds_queue_size", {Real(q)}) > 0) Call("ds_queue_dequeue", {Real(q)}).Free();
    }
    EXPECT_TRUE(TakeFatals().empty());
    EXPECT_TRUE(TakeReports().empty());
}

TEST_F(DsStackQueue, DirectQueueRoutines) {
    const int32_t h = DsQueue_Create();
    Call("ds_queue_enqueue", {Real(h), Text("first"), Real(2)}).Free();
    EXPECT_EQ(DsQueue_SizeDirect(h), 2);
    EXPECT_EQ(DsQueue_SizeDirect(-1), 0);
    ScriptValue out{};
    // Starts as a number so that a call which leaves the result alone can be told from one that
    // sets it to undefined.
    out.SetReal(0);
    // The handle -1 is let through without a report, by the size routine above as well. Other bad
    // handles are reported, as h + 50 shows below.
    DsQueue_DequeueDirect(-1, out);  // nothing, not even the result
    EXPECT_EQ(out.kind, static_cast<uint32_t>(kKindReal));
    DsQueue_DequeueDirect(h, out);
    ASSERT_EQ(out.kind, static_cast<uint32_t>(kKindString));
    EXPECT_STREQ(out.GetStringText(), "first");
    // The same variable is passed again while it holds the string, and the number replaces it.
    DsQueue_DequeueDirect(h, out);
    EXPECT_EQ(out.real, 2);
    // The queue is empty by now, so the result is set to undefined instead of keeping the earlier
    // 2.
    DsQueue_DequeueDirect(h, out);
    EXPECT_EQ(out.Kind(), static_cast<uint32_t>(kKindUndefined));
    EXPECT_TRUE(TakeReports().empty());
    EXPECT_EQ(DsQueue_SizeDirect(h + 50), 0);  // a bad handle is reported and counts 0
    ExpectOneBadHandle("size");
    out.Free();
}

TEST_F(DsStackQueue, CollectorSeesEveryQueueSlot) {
    const int32_t h = DsQueue_Create();
    Call("ds_queue_enqueue", {Real(h), Real(1), Real(2)}).Free();
    Call("ds_queue_dequeue", {Real(h)}).Free();
    int visited = 0;
    // One entry is taken out and one is waiting, but all 16 slots are visited: those before the
    // head and past the tail hold values as well.
    DsQueue_Find(h)->VisitValues([](const ScriptValue&, void* c) { ++*static_cast<int*>(c); }, &visited);
    EXPECT_EQ(visited, 16);
    int32_t count = 0;
    // The table is indexed by handle, so the slot and DsQueue_Find must give the same object.
    DsStructure* const* slots = DsQueue_Table(&count);
    ASSERT_GT(count, h);
    EXPECT_EQ(slots[h], DsQueue_Find(h));
    EXPECT_GE(DsQueue_CountLive(), 1);
}

TEST_F(DsStackQueue, DestroyAllEmptiesStacksAndQueues) {
    const double s = CallReal("ds_stack_create", {});
    const double q = CallReal("ds_queue_create", {});
    // Leaves a string in each container, so the shut-down below meets filled structures and not
    // just empty ones.
    Call("ds_stack_push", {Real(s), Text("kept until the end")}).Free();
    Call("ds_queue_enqueue", {Real(q), Text("also")}).Free();
    DataStructures_DestroyAll();
    // The tables still stand after the shut-down, so a lookup by an old handle answers 0.
    EXPECT_EQ(CallReal("ds_exists", {Real(s), Real(kDsTypeStack)}), 0);
    EXPECT_EQ(CallReal("ds_exists", {Real(q), Real(kDsTypeQueue)}), 0);
    EXPECT_EQ(DsStack_CountLive(), 0);
    EXPECT_EQ(DsQueue_CountLive(), 0);
}

}  // namespace ds_stack_queue
