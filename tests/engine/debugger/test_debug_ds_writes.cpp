// Debugger edits of data-structure elements: which element each structure's
// index addresses, refusals of bad handles and indices, and the value rules
// of the replacing store (old strings released, new ones shared).
#include <gtest/gtest.h>

#include <vector>

#include "engine/code/ScriptValue.h"
#include "engine/debugger/DebugDsWrites.h"
#include "engine/function/DsGrid.h"
#include "engine/function/DsList.h"
#include "engine/function/DsMap.h"
#include "engine/function/DsPriority.h"
#include "engine/function/DsQueue.h"
#include "engine/function/DsStack.h"
#include "engine/function/DsTables.h"

namespace test_debug_ds_writes {

// Builds a real value. InitUnset puts the fresh local in a known state before SetReal stores into
// it.
ScriptValue Real(double d) {
    ScriptValue v;
    v.InitUnset();
    v.SetReal(d);
    return v;
}

// Null or a value of another kind gives -999, a number that these tests neither store nor expect.
// A missing or mistyped element therefore fails its comparison instead of crashing the test.
double RealOf(const ScriptValue* v) { return v && v->Kind() == kKindReal ? v->real : -999.0; }

// Supplies the replacement value, 42. No test fills a structure with 42, so reading it back shows
// that the edit landed there. TearDown destroys all structures, so none carry over into the next
// test.
class DebugDsWrites : public ::testing::Test {
protected:
    void SetUp() override { value = Real(42); }
    void TearDown() override {
        value.Free();
        DataStructures_DestroyAll();
    }
    ScriptValue value;
};

TEST_F(DebugDsWrites, EmptyStructuresRefuseElementZero) {
    const int32_t list = DsList_Create();
    const int32_t stack = DsStack_Create();
    const int32_t queue = DsQueue_Create();
    const int32_t map = DsMap_Create();
    const int32_t priority = DsPriority_Create();
    const int32_t grid = DsGrid_Create(0, 0);
    // With size 0, index 0 is already one past the end, so each setter has to refuse it although
    // the handle is good.
    EXPECT_FALSE(Debug_SetListItem(list, 0, value));
    EXPECT_FALSE(Debug_SetStackItem(stack, 0, value));
    EXPECT_FALSE(Debug_SetQueueItem(queue, 0, value));
    EXPECT_FALSE(Debug_SetMapItem(map, 0, value));
    EXPECT_FALSE(Debug_SetPriorityItem(priority, 0, value));
    EXPECT_FALSE(Debug_SetGridCell(grid, 0, 0, value));
}

TEST_F(DebugDsWrites, StackIndexCountsFromTheTop) {
    const int32_t h = DsStack_Create();
    CDS_Stack* stack = DsStack_Find(h);
    // Pushing 1, 2, 3 leaves 3 on top. Entry counts from the bottom and the debugger index from
    // the top, so for three elements index i reaches Entry(2 - i): index 0 is Entry(2), index 2 is
    // Entry(0).
    for (int i = 1; i <= 3; ++i) stack->Push(Real(i));
    EXPECT_TRUE(Debug_SetStackItem(h, 0, value));
    EXPECT_EQ(RealOf(stack->Entry(2)), 42);
    EXPECT_EQ(RealOf(stack->Entry(0)), 1);
    EXPECT_TRUE(Debug_SetStackItem(h, 2, Real(7)));
    EXPECT_EQ(RealOf(stack->Entry(0)), 7);
    EXPECT_FALSE(Debug_SetStackItem(h, 3, value));
    EXPECT_FALSE(Debug_SetStackItem(h, -1, value));
    // Pop takes the real top, which confirms that index 0 edited the element a script would get
    // next.
    ScriptValue popped;
    popped.InitUnset();
    ASSERT_TRUE(stack->Pop(popped));
    EXPECT_EQ(RealOf(&popped), 42);
}

TEST_F(DebugDsWrites, QueueIndexCountsFromTheHead) {
    const int32_t h = DsQueue_Create();
    CDS_Queue* queue = DsQueue_Find(h);
    for (int i = 1; i <= 3; ++i) queue->Enqueue(Real(i));
    EXPECT_TRUE(Debug_SetQueueItem(h, 0, value));
    EXPECT_EQ(RealOf(queue->Head()), 42);
    // The size, 3 here, is the first index past the tail.
    EXPECT_FALSE(Debug_SetQueueItem(h, queue->Size(), value));
    // After a dequeue the head moves and index 0 follows it.
    queue->Dequeue();
    EXPECT_TRUE(Debug_SetQueueItem(h, 0, Real(8)));
    EXPECT_EQ(RealOf(queue->Head()), 8);
    // Two elements remain, 8 and 3. The edit at the head leaves the tail alone, and index 2, valid
    // before the dequeue, is now out of range.
    EXPECT_EQ(RealOf(queue->Tail()), 3);
    EXPECT_FALSE(Debug_SetQueueItem(h, 2, value));
}

TEST_F(DebugDsWrites, ListMapPriorityAndGridElements) {
    const int32_t list = DsList_Create();
    for (int i = 0; i < 3; ++i) DsList_Find(list)->Add(Real(i));
    EXPECT_TRUE(Debug_SetListItem(list, 1, value));
    EXPECT_EQ(RealOf(DsList_Find(list)->GetItem(1)), 42);
    EXPECT_FALSE(Debug_SetListItem(list, 3, value));

    const int32_t map = DsMap_Create(1);  // one bucket: iteration follows insertion
    CDS_HashMap* m = DsMap_Get(map);
    m->Add(Real(10), Real(0));
    m->Add(Real(20), Real(0));
    // The index is a position in iteration order, not a key: position 1 is the entry with key 20,
    // and key 10 keeps its 0.
    EXPECT_TRUE(Debug_SetMapItem(map, 1, value));
    EXPECT_EQ(RealOf(&m->Find(Real(20))->value), 42);
    EXPECT_EQ(RealOf(&m->Find(Real(10))->value), 0);
    EXPECT_FALSE(Debug_SetMapItem(map, 2, value));
    EXPECT_FALSE(Debug_SetMapItem(map, -1, value));

    const int32_t pq = DsPriority_Create();
    CDS_Priority* p = DsPriority_Find(pq);
    p->Add(Real(1), Real(5));
    p->Add(Real(2), Real(6));
    // Only the value is replaced. The second entry keeps priority 6, so the edit can't disturb the
    // ordering of the queue.
    EXPECT_TRUE(Debug_SetPriorityItem(pq, 1, value));
    EXPECT_EQ(RealOf(p->ValueAt(1)), 42);
    EXPECT_EQ(RealOf(p->PriorityAt(1)), 6);
    EXPECT_FALSE(Debug_SetPriorityItem(pq, 2, value));

    const int32_t grid = DsGrid_Create(3, 2);
    EXPECT_TRUE(Debug_SetGridCell(grid, 2, 1, value));
    EXPECT_EQ(RealOf(DsGrid_Find(grid)->Cell(2, 1)), 42);
    // Column 2, row 1 is the last of the six cells, so it is also flat position 5.
    EXPECT_EQ(RealOf(DsGrid_Find(grid)->Cells() + 5), 42);
}

TEST_F(DebugDsWrites, BadHandlesAndIndicesChangeNothing) {
    const int32_t list = DsList_Create();
    DsList_Find(list)->Add(Real(1));
    const int32_t grid = DsGrid_Create(3, 2);
    const int32_t freed = DsList_Create();
    DsList_Find(freed)->Add(Real(1));
    // The number in freed outlives the list, which gives the table below a handle that was once
    // valid.
    ASSERT_TRUE(DsList_Destroy(freed));
    struct Case {
        const char* name;
        int32_t kind, handle, index, index2;
    };
    // Each row breaks one thing and keeps the rest valid: column 3 in a grid 3 wide, row 2 in one
    // 2 high, or a good list handle with a kind outside the known codes.
    const Case cases[] = {
        {"grid column at the width", kDebugDsGrid, grid, 3, 0},
        {"grid row at the height", kDebugDsGrid, grid, 0, 2},
        {"grid negative column", kDebugDsGrid, grid, -1, 0},
        {"freed list", kDebugDsList, freed, 0, 0},
        {"negative handle", kDebugDsList, -1, 0, 0},
        {"handle past the table", kDebugDsStack, 1 << 30, 0, 0},
        {"huge list index", kDebugDsList, list, 0x7fffffff, 0},
        {"unknown kind", 6, list, 0, 0},
        {"negative kind", -1, list, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(Debug_SetDsItem(c.kind, c.handle, c.index, c.index2, value));
    }
    // The refusals must also leave the data alone: the list still holds its 1 and the grid cells
    // still read as real 0.
    EXPECT_EQ(RealOf(DsList_Find(list)->GetItem(0)), 1);
    for (int32_t x = 0; x < 3; ++x)
        for (int32_t y = 0; y < 2; ++y) EXPECT_EQ(RealOf(DsGrid_Find(grid)->Cell(x, y)), 0);
}

TEST_F(DebugDsWrites, DispatchByKindCode) {
    const int32_t list = DsList_Create();
    DsList_Find(list)->Add(Real(0));
    const int32_t grid = DsGrid_Create(2, 2);
    // A list has one index, so the second one, 99, is ignored and doesn't cause a refusal.
    EXPECT_TRUE(Debug_SetDsItem(kDebugDsList, list, 0, 99, value));
    EXPECT_EQ(RealOf(DsList_Find(list)->GetItem(0)), 42);
    EXPECT_TRUE(Debug_SetDsItem(kDebugDsGrid, grid, 1, 0, value));
    EXPECT_EQ(RealOf(DsGrid_Find(grid)->Cell(1, 0)), 42);
    // Cell (0, 1) staying 0 shows that the first index is the column and the second the row.
    EXPECT_EQ(RealOf(DsGrid_Find(grid)->Cell(0, 1)), 0);
}

TEST_F(DebugDsWrites, StringsAreReleasedAndShared) {
    const int32_t grid = DsGrid_Create(1, 1);
    ScriptValue old;
    old.InitUnset();
    old.SetNewString("old");
    // The record is watched through this pointer. The local old keeps its own reference until the
    // end, so refCount can still be read after the cell lets go.
    SharedString* oldRecord = old.str;
    ASSERT_TRUE(Debug_SetGridCell(grid, 0, 0, old));
    // One reference belongs to the local and one to the cell, so the store shares the record
    // instead of copying the text.
    EXPECT_EQ(oldRecord->refCount, 2);

    ScriptValue incoming;
    incoming.InitUnset();
    incoming.SetNewString("new");
    ASSERT_TRUE(Debug_SetGridCell(grid, 0, 0, incoming));
    // The cell dropped its reference to the old text and shares the new one.
    EXPECT_EQ(oldRecord->refCount, 1);
    EXPECT_EQ(incoming.str->refCount, 2);
    EXPECT_STREQ(DsGrid_Find(grid)->Cell(0, 0)->GetStringText(), "new");
    // These release the locals' references. The cell still holds "new" until TearDown destroys the
    // grid.
    old.Free();
    incoming.Free();
}

}  // namespace test_debug_ds_writes
