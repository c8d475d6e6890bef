// Remote debugger edits of live data structures.
#include "engine/debugger/DebugDsWrites.h"

#include "engine/function/DsGrid.h"
#include "engine/function/DsList.h"
#include "engine/function/DsMap.h"
#include "engine/function/DsPriority.h"
#include "engine/function/DsQueue.h"
#include "engine/function/DsStack.h"
#include "engine/function/DsTables.h"

namespace {

// The structures hand out their slots read-only; the slots themselves are
// ordinary storage the structure owns, so replacing one in place is sound.
void Replace(const ScriptValue* slot, const ScriptValue& value) {
    // A reference, not a copy, so both calls below change the structure's own storage.
    ScriptValue& target = *const_cast<ScriptValue*>(slot);
    // The old value is let go first, so Assign fills an undefined slot instead of writing over a
    // live value.
    target.SetUndefined();
    target.Assign(value);
}

}  // namespace

bool Debug_SetListItem(int32_t handle, int32_t index, const ScriptValue& value) {
    CDS_List* list = DsList_Find(handle);
    if (!list) return false;
    // The range check is left to GetItem: its null becomes the false answer.
    ScriptValue* item = list->GetItem(index);
    if (!item) return false;
    Replace(item, value);
    return true;
}

bool Debug_SetMapItem(int32_t handle, int32_t n, const ScriptValue& value) {
    // Held until return, so the lookup, the walk and the store form one step for other code that
    // takes DsMutex; the node found cannot go stale in between.
    MutexLock lock(DsMutex);
    CDS_HashMap* map = DsTable_Get<CDS_HashMap>(kDsTypeMap, handle);
    if (!map || n < 0 || n >= map->Size()) return false;
    const DsMapNode* node = map->FirstNode();
    // Entries are reached only by stepping, so the cost grows with n: n = 2 takes two steps from
    // the first node. A null node ends the walk early and is caught below.
    for (int32_t i = 0; node && i < n; ++i) node = map->NextNode(node);
    if (!node) return false;
    Replace(&node->entry.value, value);
    return true;
}

bool Debug_SetStackItem(int32_t handle, int32_t index, const ScriptValue& value) {
    CDS_Stack* stack = DsStack_Find(handle);
    if (!stack || index < 0 || index >= stack->Size()) return false;
    // Entry counts from the bottom while the request counts from the top. With 5 elements, index 0
    // reads Entry(4) and index 4 reads Entry(0).
    const ScriptValue* entry = stack->Entry(stack->Size() - 1 - index);
    if (!entry) return false;
    Replace(entry, value);
    return true;
}

bool Debug_SetQueueItem(int32_t handle, int32_t index, const ScriptValue& value) {
    CDS_Queue* queue = DsQueue_Find(handle);
    if (!queue || index < 0 || index >= queue->Size()) return false;
    // Slots are numbered from the start of the storage, not from the head. With the head at 3,
    // index 2 means slot 5.
    const ScriptValue* slot = queue->Slot(queue->HeadIndex() + index);
    if (!slot) return false;
    Replace(slot, value);
    return true;
}

bool Debug_SetPriorityItem(int32_t handle, int32_t index, const ScriptValue& value) {
    CDS_Priority* priority = DsPriority_Find(handle);
    if (!priority) return false;
    // No index check here: ValueAt's null stands for an index outside the queue.
    const ScriptValue* entry = priority->ValueAt(index);
    if (!entry) return false;
    Replace(entry, value);
    return true;
}

void DsGrid_SetCell(CDS_Grid2D& grid, int32_t column, int32_t row, const ScriptValue& value) {
    ScriptValue* cells = grid.Cells();
    // Cells lie row by row: with width 10, column 3 of row 2 is cell 23. Each factor is widened
    // before the multiplication, so a large grid cannot overflow 32 bits.
    const size_t at = static_cast<size_t>(column) + static_cast<size_t>(row) * static_cast<size_t>(grid.Width());
    Replace(&cells[at], value);
}

bool Debug_SetGridCell(int32_t handle, int32_t column, int32_t row, const ScriptValue& value) {
    CDS_Grid2D* grid = DsGrid_Find(handle);
    // This is the only bounds check on the way to the cell, as DsGrid_SetCell indexes the array
    // directly.
    if (!grid || !grid->Inside(column, row)) return false;
    DsGrid_SetCell(*grid, column, row, value);
    return true;
}

bool Debug_SetDsItem(int32_t kind, int32_t handle, int32_t index, int32_t index2, const ScriptValue& value) {
    switch (kind) {
        case kDebugDsList:
            return Debug_SetListItem(handle, index, value);
        case kDebugDsMap:
            return Debug_SetMapItem(handle, index, value);
        case kDebugDsStack:
            return Debug_SetStackItem(handle, index, value);
        case kDebugDsQueue:
            return Debug_SetQueueItem(handle, index, value);
        case kDebugDsPriority:
            return Debug_SetPriorityItem(handle, index, value);
        case kDebugDsGrid:
            return Debug_SetGridCell(handle, index, index2, value);
        default:
            return false;
    }
}
