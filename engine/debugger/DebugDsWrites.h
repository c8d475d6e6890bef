// Remote debugger edits of live data structures: one element of a list, map,
// stack, queue, priority queue or grid replaced by a value the debugger sends.
// Every handle and index comes from the peer and is checked before use.
#pragma once

#include <cstdint>

#include "engine/code/ScriptValue.h"

class CDS_Grid2D;

// The structure kind codes of the debugger's requests.
enum DebugDsKind : int32_t {
    kDebugDsList = 0,
    kDebugDsMap = 1,
    kDebugDsStack = 2,
    kDebugDsQueue = 3,
    kDebugDsPriority = 4,
    kDebugDsGrid = 5,
};

// Each replaces one element (the old value released, the new one copied in by
// the value copy rules) and returns true; false, nothing changed, for a
// handle that names no live structure of the kind or an index outside it.

// List element index.
bool Debug_SetListItem(int32_t handle, int32_t index, const ScriptValue& value);
// The value of the n-th entry in the map's iteration order; under DsMutex.
bool Debug_SetMapItem(int32_t handle, int32_t n, const ScriptValue& value);
// Counted from the top: 0 is the element a pop would return.
bool Debug_SetStackItem(int32_t handle, int32_t index, const ScriptValue& value);
// Counted from the head: 0 is the element a dequeue would return.
bool Debug_SetQueueItem(int32_t handle, int32_t index, const ScriptValue& value);
// Value number index of the priority queue (its priority is kept).
bool Debug_SetPriorityItem(int32_t handle, int32_t index, const ScriptValue& value);
// Cell (column, row).
bool Debug_SetGridCell(int32_t handle, int32_t column, int32_t row, const ScriptValue& value);

// The value-replacing store of one grid cell at column + row x width; the
// caller has checked the bounds.
void DsGrid_SetCell(CDS_Grid2D& grid, int32_t column, int32_t row, const ScriptValue& value);

// The debugger's set-element request by kind code: index2 is the row of a
// grid cell and unused otherwise. False for an unknown kind.
bool Debug_SetDsItem(int32_t kind, int32_t handle, int32_t index, int32_t index2, const ScriptValue& value);
