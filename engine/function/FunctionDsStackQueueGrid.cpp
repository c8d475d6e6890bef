// The ds_stack_*, ds_queue_*, ds_priority_* and ds_grid_* built-ins, their
// registrars, the unchecked grid accessors that release mode binds, and the
// direct queue routines of engine code.
#include <cstring>

#include "engine/code/BuiltinArgs.h"
#include "engine/code/BuiltinTable.h"
#include "engine/code/Console.h"
#include "engine/code/ValueConvert.h"
#include "engine/function/DsGrid.h"
#include "engine/function/DsPriority.h"
#include "engine/function/DsQueue.h"
#include "engine/function/DsStack.h"
#include "engine/function/DsTextForm.h"
#include "engine/platform/MemoryManager.h"

namespace {

// The structure named by argument n, or null after the bad-handle report.
template <typename T>
T* ArgDs(int32_t kind, const ScriptValue* args, int n) {
    // A null return has already been reported here, so callers just leave. Their result then keeps
    // whatever it held before the call, unless they preset it as F_DsGridWidth does.
    T* s = DsTable_Get<T>(kind, Arg_GetInt32(args, n));
    if (!s) Ds_ReportBadHandle();
    return s;
}

// These four wrappers pair a C++ type with its table kind. The kind is a plain integer, so the
// compiler does not notice a pair that disagrees; keep both halves in step when adding a
// structure.
CDS_Stack* ArgStack(const ScriptValue* args, int n) { return ArgDs<CDS_Stack>(kDsTypeStack, args, n); }
CDS_Queue* ArgQueue(const ScriptValue* args, int n) { return ArgDs<CDS_Queue>(kDsTypeQueue, args, n); }
CDS_Priority* ArgPriority(const ScriptValue* args, int n) { return ArgDs<CDS_Priority>(kDsTypePriority, args, n); }
CDS_Grid2D* ArgGrid(const ScriptValue* args, int n) { return ArgDs<CDS_Grid2D>(kDsTypeGrid, args, n); }

// Destroy built-ins: a handle whose slot is already empty is a bad handle too.
void DestroyOrReport(int32_t kind, const ScriptValue* args) {
    // Destruction works by kind and handle alone, so no typed pointer is fetched first and a bad
    // handle gives one report, not two.
    if (!DsTable_Destroy(kind, Arg_GetInt32(args, 0))) Ds_ReportBadHandle();
}

// The legacy flag of the stack, queue and grid readers.
bool LegacyFlag(int argc, const ScriptValue* args) { return argc >= 3 && Arg_GetInt32(args, 2) > 0; }

// Turns a null element pointer, meaning there is nothing to return, into undefined. Most callers
// get here only with a good handle, so a script sees undefined for a missing element, while a bad
// handle leaves the result as it was.
inline void ResultCopyOrUndefined(ScriptValue& result, const ScriptValue* v) {
    if (v) result.Assign(*v);
    else result.SetUndefined();
}

// ===========================================================================
// Stacks

void F_DsStackCreate(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) { result.SetReal(DsStack_Create()); }

void F_DsStackDestroy(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) { DestroyOrReport(kDsTypeStack, args); }

void F_DsStackClear(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    if (CDS_Stack* s = ArgStack(args, 0)) s->Clear();
}

void F_DsStackCopy(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    // The destination is resolved first and a failure ends the call, so two bad handles give one
    // report. Nothing here rules out the same handle twice; Assign then receives its own object as
    // the source.
    CDS_Stack* dst = ArgStack(args, 0);
    if (!dst) return;
    if (const CDS_Stack* src = ArgStack(args, 1)) dst->Assign(src);
}

void F_DsStackSize(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    // The count goes out as a real. With a bad handle nothing is written, which is why
    // DsQueue_SizeDirect, calling the queue twin of this function, fills in a 0 beforehand.
    if (CDS_Stack* s = ArgStack(args, 0)) result.SetReal(s->Size());
}

void F_DsStackEmpty(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    if (CDS_Stack* s = ArgStack(args, 0)) result.SetReal(s->Empty() ? 1.0 : 0.0);
}

// Takes any number of values. A call with a stack and the values a, b, c has argc 4, so the loop
// pushes args[1] to args[3] in that order and c goes in last.
void F_DsStackPush(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // This test comes before the handle lookup, so a push without values is reported once, even if
    // the handle is bad as well.
    if (argc < 2) {
        Ds_ReportBadHandle();  // a push with nothing to push is reported as a bad handle
        return;
    }
    if (CDS_Stack* s = ArgStack(args, 0))
        for (int i = 1; i < argc; ++i) s->Push(args[i]);
}

void F_DsStackPop(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    // Pop writes the value straight into result and returns false when it had none to give. Only
    // then is undefined stored, so a script can pop an empty stack without a report.
    if (CDS_Stack* s = ArgStack(args, 0))
        if (!s->Pop(result)) result.SetUndefined();
}

void F_DsStackTop(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    // Top yields a pointer to an element that stays on the stack, so the value is copied with
    // Assign rather than handed over as in F_DsStackPop.
    if (CDS_Stack* s = ArgStack(args, 0)) ResultCopyOrUndefined(result, s->Top());
}

void F_DsStackWrite(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    if (CDS_Stack* s = ArgStack(args, 0)) DsText_SetResult(result, s->WriteTo());
}

void F_DsStackRead(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // The handle is checked before the text argument is converted, so a bad handle gives its
    // report and the text is never looked at.
    CDS_Stack* s = ArgStack(args, 0);
    if (!s) return;
    const char* text = Arg_GetString(args, 1);
    // The flag is optional: LegacyFlag looks at args[2] only when argc is at least 3, and a
    // missing flag counts as false. A third argument of 1 turns it on; 0 and negative numbers
    // leave it off.
    s->ReadFrom(text, LegacyFlag(argc, args));
}

// ===========================================================================
// Queues

void F_DsQueueCreate(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) { result.SetReal(DsQueue_Create()); }

void F_DsQueueDestroy(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) { DestroyOrReport(kDsTypeQueue, args); }

void F_DsQueueClear(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    if (CDS_Queue* q = ArgQueue(args, 0)) q->Clear();
}

void F_DsQueueCopy(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    // Same order as for stacks: without a usable destination the source handle is not looked up.
    CDS_Queue* dst = ArgQueue(args, 0);
    if (!dst) return;
    if (const CDS_Queue* src = ArgQueue(args, 1)) dst->Assign(src);
}

void F_DsQueueSize(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    if (CDS_Queue* q = ArgQueue(args, 0)) result.SetReal(q->Size());
}

void F_DsQueueEmpty(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    if (CDS_Queue* q = ArgQueue(args, 0)) result.SetReal(q->Empty() ? 1.0 : 0.0);
}

void F_DsQueueEnqueue(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // Unlike ds_stack_push, this makes no report, and since it returns before the lookup, a bad
    // handle without values goes unnoticed too.
    if (argc < 2) return;  // nothing to enqueue: silently nothing
    if (CDS_Queue* q = ArgQueue(args, 0))
        for (int i = 1; i < argc; ++i) q->Enqueue(args[i]);
}

void F_DsQueueDequeue(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    // Dequeue returns a pointer where the stack's Pop fills the result itself. The value is copied
    // at once, before any other call can touch the queue; null becomes undefined.
    if (CDS_Queue* q = ArgQueue(args, 0)) ResultCopyOrUndefined(result, q->Dequeue());
}

void F_DsQueueHead(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    // Head and Tail follow the same pattern as ds_stack_top: a pointer to look at, copied into the
    // result, or undefined when there is none.
    if (CDS_Queue* q = ArgQueue(args, 0)) ResultCopyOrUndefined(result, q->Head());
}

void F_DsQueueTail(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    if (CDS_Queue* q = ArgQueue(args, 0)) ResultCopyOrUndefined(result, q->Tail());
}

void F_DsQueueWrite(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    if (CDS_Queue* q = ArgQueue(args, 0)) DsText_SetResult(result, q->WriteTo());
}

void F_DsQueueRead(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    CDS_Queue* q = ArgQueue(args, 0);
    if (!q) return;
    const char* text = Arg_GetString(args, 1);
    q->ReadFrom(text, LegacyFlag(argc, args));
}

// ===========================================================================
// Priority queues

void F_DsPriorityCreate(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    result.SetReal(DsPriority_Create());
}

void F_DsPriorityDestroy(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    DestroyOrReport(kDsTypePriority, args);
}

void F_DsPriorityClear(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    if (CDS_Priority* p = ArgPriority(args, 0)) p->Clear();
}

void F_DsPriorityCopy(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    CDS_Priority* dst = ArgPriority(args, 0);
    // As with the other copies, a bad destination ends the call before the source handle is
    // examined.
    if (!dst) return;
    if (const CDS_Priority* src = ArgPriority(args, 1)) dst->Assign(src);
}

void F_DsPrioritySize(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    if (CDS_Priority* p = ArgPriority(args, 0)) result.SetReal(p->Size());
}

void F_DsPriorityEmpty(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    if (CDS_Priority* p = ArgPriority(args, 0)) result.SetReal(p->Empty() ? 1.0 : 0.0);
}

void F_DsPriorityAdd(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    // args[1] and args[2] are used without a look at argc, so the function depends on being called
    // with the three arguments it is registered with. Both are passed on as script values, without
    // conversion to a number here.
    if (CDS_Priority* p = ArgPriority(args, 0)) p->Add(args[1], args[2]);
}

void F_DsPriorityChangePriority(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    // Takes its arguments in the same positions as ds_priority_add, so args[1] is again what
    // F_DsPriorityFindPriority and F_DsPriorityDeleteValue look up.
    if (CDS_Priority* p = ArgPriority(args, 0)) p->ChangePriority(args[1], args[2]);
}

void F_DsPriorityFindPriority(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    // A null from FindPriority becomes undefined, so a script can tell a value that was not found
    // from one whose priority is 0.
    if (CDS_Priority* p = ArgPriority(args, 0)) ResultCopyOrUndefined(result, p->FindPriority(args[1]));
}

void F_DsPriorityDeleteValue(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    if (CDS_Priority* p = ArgPriority(args, 0)) p->DeleteValue(args[1]);
}

void F_DsPriorityDeleteMin(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    // DeleteMin gets the result to fill and its outcome is not tested here, in contrast to
    // F_DsStackPop. What an empty queue returns is therefore settled inside DeleteMin; the same
    // holds for DeleteMax below.
    if (CDS_Priority* p = ArgPriority(args, 0)) p->DeleteMin(result);
}

void F_DsPriorityFindMin(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    // The find functions return a pointer and go through ResultCopyOrUndefined, so here, unlike in
    // the delete functions, the empty case is handled on this side.
    if (CDS_Priority* p = ArgPriority(args, 0)) ResultCopyOrUndefined(result, p->FindMin());
}

void F_DsPriorityDeleteMax(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    if (CDS_Priority* p = ArgPriority(args, 0)) p->DeleteMax(result);
}

void F_DsPriorityFindMax(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    if (CDS_Priority* p = ArgPriority(args, 0)) ResultCopyOrUndefined(result, p->FindMax());
}

void F_DsPriorityWrite(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    if (CDS_Priority* p = ArgPriority(args, 0)) DsText_SetResult(result, p->WriteTo());
}

void F_DsPriorityRead(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    CDS_Priority* p = ArgPriority(args, 0);
    if (!p) return;
    const char* text = Arg_GetString(args, 1);
    // The optional flag is read with Arg_GetBool, not with LegacyFlag's test for an integer above
    // 0. The two need not agree on arguments other than plain 0 and 1, so do not swap one for the
    // other. The argc test must come first, since args[2] may not exist.
    p->ReadFrom(text, argc >= 3 && Arg_GetBool(args, 2));
}

// ===========================================================================
// Grids: whole grid and single cells

void F_DsGridCreate(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    // Width and height are converted in separate statements because C++ does not fix the order in
    // which the arguments of one call are evaluated. This way the width is converted first. The
    // sizes are passed on as given, negative ones included.
    const int32_t width = Arg_GetInt32(args, 0);
    const int32_t height = Arg_GetInt32(args, 1);
    result.SetReal(DsGrid_Create(width, height));
}

void F_DsGridDestroy(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) { DestroyOrReport(kDsTypeGrid, args); }

void F_DsGridCopy(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    CDS_Grid2D* dst = ArgGrid(args, 0);
    if (!dst) return;
    if (const CDS_Grid2D* src = ArgGrid(args, 1)) dst->Assign(src);
}

void F_DsGridResize(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    CDS_Grid2D* g = ArgGrid(args, 0);
    if (!g) return;
    const int32_t width = Arg_GetInt32(args, 1);
    const int32_t height = Arg_GetInt32(args, 2);
    // Resize receives the raw numbers; the clamping affects only the report. A refused request for
    // -3 by some height is reported with width 0. Resize returning false is the sole sign of
    // failure tested here.
    if (!g->Resize(width, height)) DsGrid_ReportTooLarge(width < 0 ? 0 : width, height < 0 ? 0 : height);
}

void F_DsGridWidth(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    // The 0 is stored before the lookup, so a bad handle yields a report and 0, where
    // ds_stack_size and its relatives leave the result alone.
    result.SetReal(0.0);
    if (CDS_Grid2D* g = ArgGrid(args, 0)) result.SetReal(g->Width());
}

void F_DsGridHeight(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    result.SetReal(0.0);
    if (CDS_Grid2D* g = ArgGrid(args, 0)) result.SetReal(g->Height());
}

void F_DsGridClear(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    // Unlike the other clear functions this one passes a value along, args[1], in its script form,
    // so it need not be a number.
    if (CDS_Grid2D* g = ArgGrid(args, 0)) g->Clear(args[1]);
}

void ReportWriteOutside(int32_t h, int32_t x, int32_t y, const CDS_Grid2D& g) {
    // The handle is a separate parameter because the message prints it and is given only the grid
    // otherwise. Writing to [9,1] in a 4 by 3 grid with handle 2 prints "Grid 2, index out of
    // bounds writing [9,1] - size is [4,3]".
    Console_Output()->Output("Grid %d, index out of bounds writing [%d,%d] - size is [%d,%d]\n", h, x, y, g.Width(),
                             g.Height());
}

// The cell that ds_grid_set and its variants write, or null after the
// report (bad handle) or the writing message (outside the grid).
ScriptValue* WritableCell(const ScriptValue* args) {
    const int32_t h = Arg_GetInt32(args, 0);
    // DsGrid_Find is used instead of ArgGrid because the handle number is still needed for the
    // message about a cell outside the grid. The report for a bad handle must then be made by
    // hand.
    CDS_Grid2D* g = DsGrid_Find(h);
    if (!g) {
        Ds_ReportBadHandle();
        return nullptr;
    }
    const int32_t x = Arg_GetInt32(args, 1);
    const int32_t y = Arg_GetInt32(args, 2);
    // A null from Cell is the bounds check; no range is tested here. The callers use the returned
    // pointer immediately and do not keep it.
    ScriptValue* c = g->Cell(x, y);
    if (!c) ReportWriteOutside(h, x, y, *g);
    return c;
}

// The two failures end differently: a bad handle is reported and leaves the result untouched,
// while a cell outside the grid prints the reading message and sets the result to undefined.
void F_DsGridGet(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    const int32_t h = Arg_GetInt32(args, 0);
    CDS_Grid2D* g = DsGrid_Find(h);
    if (!g) {
        Ds_ReportBadHandle();
        return;
    }
    const int32_t x = Arg_GetInt32(args, 1);
    const int32_t y = Arg_GetInt32(args, 2);
    if (const ScriptValue* c = g->Cell(x, y)) {
        result.Assign(*c);
        return;
    }
    Console_Output()->Output("Grid %d, index out of bounds reading [%d,%d] - size is [%d,%d]\n", h, x, y, g->Width(),
                             g->Height());
    result.SetUndefined();
}

void F_DsGridSet(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    // On null the message is already out, so the write is simply dropped. The value is stored in
    // its script form, whatever its kind.
    if (ScriptValue* c = WritableCell(args)) c->Assign(args[3]);
}

void F_DsGridSetPre(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    if (ScriptValue* c = WritableCell(args)) {
        // The write comes first and the result is read back from the cell. With 5 in the cell and
        // 7 as the new value, the cell and the result both end as 7. If there is no cell, the
        // result is not touched.
        c->Assign(args[3]);
        result.Assign(*c);
    }
}

void F_DsGridSetPost(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    if (ScriptValue* c = WritableCell(args)) {
        // The old value has to be copied out before the write. With 5 in the cell and 7 as the new
        // value, the result is 5 and the cell ends as 7; in the opposite order the 5 would be
        // lost.
        result.Assign(*c);
        c->Assign(args[3]);
    }
}

void CellOp(int32_t op, ScriptValue* args) {
    const int32_t h = Arg_GetInt32(args, 0);
    CDS_Grid2D* g = DsGrid_Find(h);
    if (!g) {
        Ds_ReportBadHandle();
        return;
    }
    // No bounds are tested here, unlike in WritableCell: OpCell receives the raw coordinates, with
    // the handle alongside, and has to deal with cells outside the grid itself. args[3] is the
    // operand, passed in script form.
    g->OpCell(h, op, Arg_GetInt32(args, 1), Arg_GetInt32(args, 2), args[3]);
}

void F_DsGridAdd(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) { CellOp(GridOp_Add, args); }
void F_DsGridMultiply(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) { CellOp(GridOp_Multiply, args); }

void F_DsGridShuffle(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    if (CDS_Grid2D* g = ArgGrid(args, 0)) g->Shuffle();
}

void F_DsGridSort(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    CDS_Grid2D* g = ArgGrid(args, 0);
    if (!g) return;
    // The column is passed on without a range test, so Sort must cope with one outside the grid.
    // The direction travels as a sign: 1 for ascending, -1 for descending.
    const int32_t column = Arg_GetInt32(args, 1);
    const bool ascending = Arg_GetBool(args, 2);
    g->Sort(column, ascending ? 1 : -1);
}

void F_DsGridWrite(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    if (CDS_Grid2D* g = ArgGrid(args, 0)) DsText_SetResult(result, g->WriteTo());
}

void F_DsGridRead(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    CDS_Grid2D* g = ArgGrid(args, 0);
    // Same sequence as the stack and queue readers: handle, then text, then the optional flag.
    if (!g) return;
    const char* text = Arg_GetString(args, 1);
    g->ReadFrom(text, LegacyFlag(argc, args));
}

// ===========================================================================
// Grids: rectangles, disks and other grids

void RegionOp(int32_t op, ScriptValue* args) {
    // Shared body of the set, add and multiply rectangle functions, which differ only in op. Four
    // integer coordinates come first, so the operand sits in args[5]. The corners are neither
    // sorted nor clipped here; OpRegion gets them exactly as the script wrote them.
    if (CDS_Grid2D* g = ArgGrid(args, 0))
        g->OpRegion(op, Arg_GetInt32(args, 1), Arg_GetInt32(args, 2), Arg_GetInt32(args, 3), Arg_GetInt32(args, 4),
                    args[5]);
}

void DiskOp(int32_t op, ScriptValue* args) {
    // A disk takes three numbers instead of four, so the operand moves up to args[4]. They are
    // read as reals, not integers, so a fractional one such as 2.5 reaches OpDisk unrounded.
    if (CDS_Grid2D* g = ArgGrid(args, 0))
        g->OpDisk(op, Arg_GetReal(args, 1), Arg_GetReal(args, 2), Arg_GetReal(args, 3), args[4]);
}

void GridRegionOp(int32_t op, ScriptValue* args) {
    // Both grids must resolve before any coordinate is converted, and a bad destination hides a
    // bad source. The same grid may be given twice, in which case OpGridRegion reads from the
    // object it is writing to.
    CDS_Grid2D* dst = ArgGrid(args, 0);
    if (!dst) return;
    const CDS_Grid2D* src = ArgGrid(args, 1);
    if (!src) return;
    dst->OpGridRegion(op, *src, Arg_GetInt32(args, 2), Arg_GetInt32(args, 3), Arg_GetInt32(args, 4),
                      Arg_GetInt32(args, 5), Arg_GetInt32(args, 6), Arg_GetInt32(args, 7));
}

// The wrappers from here to F_DsGridMultiplyGridRegion only fix the operation. A new one needs its
// GridOp code here and a line in Function_DsGrid_Register with the argument count its shared body
// reads.
void F_DsGridSetRegion(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) { RegionOp(GridOp_Set, args); }
void F_DsGridAddRegion(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) { RegionOp(GridOp_Add, args); }
void F_DsGridMultiplyRegion(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    RegionOp(GridOp_Multiply, args);
}
void F_DsGridSetDisk(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) { DiskOp(GridOp_Set, args); }
void F_DsGridAddDisk(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) { DiskOp(GridOp_Add, args); }
void F_DsGridMultiplyDisk(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) { DiskOp(GridOp_Multiply, args); }
void F_DsGridSetGridRegion(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    GridRegionOp(GridOp_Set, args);
}
void F_DsGridAddGridRegion(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    GridRegionOp(GridOp_Add, args);
}
void F_DsGridMultiplyGridRegion(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    GridRegionOp(GridOp_Multiply, args);
}

// Rectangle statistics and searches: (grid, x1, y1, x2, y2[, value]).
using RectStat = void (CDS_Grid2D::*)(ScriptValue&, int32_t, int32_t, int32_t, int32_t) const;
using RectSearch = void (CDS_Grid2D::*)(ScriptValue&, int32_t, int32_t, int32_t, int32_t, const ScriptValue&) const;
using DiskStat = void (CDS_Grid2D::*)(ScriptValue&, double, double, double) const;
using DiskSearch = void (CDS_Grid2D::*)(ScriptValue&, double, double, double, const ScriptValue&) const;

void RunRectStat(RectStat stat, ScriptValue& result, ScriptValue* args) {
    // The statistic is chosen by a pointer to a const member function, so a method that is not
    // const cannot be passed here by mistake. It writes the result itself; with a bad handle it is
    // not called and the result stays as it was.
    if (CDS_Grid2D* g = ArgGrid(args, 0))
        (g->*stat)(result, Arg_GetInt32(args, 1), Arg_GetInt32(args, 2), Arg_GetInt32(args, 3), Arg_GetInt32(args, 4));
}

void RunRectSearch(RectSearch search, ScriptValue& result, ScriptValue* args) {
    // Like RunRectStat, with the value to look for in args[5]. Exists, X and Y are three separate
    // calls that share nothing here, so a script that asks for all of them runs three searches,
    // and a change to the grid in between can make the answers disagree.
    if (CDS_Grid2D* g = ArgGrid(args, 0))
        (g->*search)(result, Arg_GetInt32(args, 1), Arg_GetInt32(args, 2), Arg_GetInt32(args, 3), Arg_GetInt32(args, 4),
                     args[5]);
}

void RunDiskStat(DiskStat stat, ScriptValue& result, ScriptValue* args) {
    // The three numbers stay reals, as in DiskOp, so statistics and edits read a disk's arguments
    // in the same way.
    if (CDS_Grid2D* g = ArgGrid(args, 0)) (g->*stat)(result, Arg_GetReal(args, 1), Arg_GetReal(args, 2), Arg_GetReal(args, 3));
}

void RunDiskSearch(DiskSearch search, ScriptValue& result, ScriptValue* args) {
    // The value sought is args[4], one place earlier than in RunRectSearch, because a disk has one
    // number fewer than a rectangle.
    if (CDS_Grid2D* g = ArgGrid(args, 0))
        (g->*search)(result, Arg_GetReal(args, 1), Arg_GetReal(args, 2), Arg_GetReal(args, 3), args[4]);
}

void F_DsGridGetSum(ScriptValue& r, CInstance*, CInstance*, int, ScriptValue* a) { RunRectStat(&CDS_Grid2D::GetSum, r, a); }
void F_DsGridGetMax(ScriptValue& r, CInstance*, CInstance*, int, ScriptValue* a) { RunRectStat(&CDS_Grid2D::GetMax, r, a); }
void F_DsGridGetMin(ScriptValue& r, CInstance*, CInstance*, int, ScriptValue* a) { RunRectStat(&CDS_Grid2D::GetMin, r, a); }
void F_DsGridGetMean(ScriptValue& r, CInstance*, CInstance*, int, ScriptValue* a) {
    RunRectStat(&CDS_Grid2D::GetMean, r, a);
}
void F_DsGridGetDiskSum(ScriptValue& r, CInstance*, CInstance*, int, ScriptValue* a) {
    RunDiskStat(&CDS_Grid2D::GetDiskSum, r, a);
}
void F_DsGridGetDiskMax(ScriptValue& r, CInstance*, CInstance*, int, ScriptValue* a) {
    RunDiskStat(&CDS_Grid2D::GetDiskMax, r, a);
}
void F_DsGridGetDiskMin(ScriptValue& r, CInstance*, CInstance*, int, ScriptValue* a) {
    RunDiskStat(&CDS_Grid2D::GetDiskMin, r, a);
}
void F_DsGridGetDiskMean(ScriptValue& r, CInstance*, CInstance*, int, ScriptValue* a) {
    RunDiskStat(&CDS_Grid2D::GetDiskMean, r, a);
}
// A bad handle does not produce a "not found" answer in the six searches: the search is skipped
// and the result keeps its earlier content.
void F_DsGridValueExists(ScriptValue& r, CInstance*, CInstance*, int, ScriptValue* a) {
    RunRectSearch(&CDS_Grid2D::ValueExists, r, a);
}
void F_DsGridValueX(ScriptValue& r, CInstance*, CInstance*, int, ScriptValue* a) { RunRectSearch(&CDS_Grid2D::ValueX, r, a); }
void F_DsGridValueY(ScriptValue& r, CInstance*, CInstance*, int, ScriptValue* a) { RunRectSearch(&CDS_Grid2D::ValueY, r, a); }
void F_DsGridValueDiskExists(ScriptValue& r, CInstance*, CInstance*, int, ScriptValue* a) {
    RunDiskSearch(&CDS_Grid2D::ValueDiskExists, r, a);
}
void F_DsGridValueDiskX(ScriptValue& r, CInstance*, CInstance*, int, ScriptValue* a) {
    RunDiskSearch(&CDS_Grid2D::ValueDiskX, r, a);
}
void F_DsGridValueDiskY(ScriptValue& r, CInstance*, CInstance*, int, ScriptValue* a) {
    RunDiskSearch(&CDS_Grid2D::ValueDiskY, r, a);
}

// Builds the script number that the direct routines pass to the built-ins in place of a script
// argument. A double holds each 32-bit integer exactly, so the handle converts back unchanged.
ScriptValue HandleValue(int32_t handle) {
    ScriptValue v;
    v.bits = 0;
    v.flags = 0;
    v.kind = kKindReal;
    v.real = handle;
    return v;
}

}  // namespace

// ===========================================================================
// Unchecked grid accessors (release mode): no messages, but never outside the grid

void DsGrid_SetUnchecked(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    // The lookup avoids ArgGrid, which would report a bad handle; here the write is dropped in
    // silence.
    CDS_Grid2D* g = DsGrid_Find(Arg_GetInt32(args, 0));
    if (!g) return;
    if (ScriptValue* c = g->Cell(Arg_GetInt32(args, 1), Arg_GetInt32(args, 2))) c->Assign(args[3]);
}

void DsGrid_GetUnchecked(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    CDS_Grid2D* g = DsGrid_Find(Arg_GetInt32(args, 0));
    // Missing grid and missing cell are folded into one null pointer, so both give undefined. This
    // differs from F_DsGridGet, which leaves the result alone for a bad handle. The coordinates
    // are converted only when the grid exists.
    const ScriptValue* c = g ? g->Cell(Arg_GetInt32(args, 1), Arg_GetInt32(args, 2)) : nullptr;
    ResultCopyOrUndefined(result, c);
}

// Changes the flag and both bindings together so that they do not disagree; a later call with true
// brings the checked versions back. Only these two names are switched: ds_grid_set_pre,
// ds_grid_set_post, ds_grid_add and ds_grid_multiply stay bound as registered. Since the registrar
// binds the checked pair, this belongs after Function_DsGrid_Register.
void DsGrid_SelectAccessors(bool checks) {
    g_DsGridRuntimeChecks = checks;
    Function_Replace("ds_grid_set", checks ? &F_DsGridSet : &DsGrid_SetUnchecked);
    Function_Replace("ds_grid_get", checks ? &F_DsGridGet : &DsGrid_GetUnchecked);
}

// ===========================================================================
// Direct queue routines

void DsQueue_DequeueDirect(int32_t handle, ScriptValue& destination) {
    // A negative handle stands for no queue and is skipped without a report. A handle of 0 or more
    // that names no queue is reported by the built-in. In both cases the destination keeps its
    // value, while an empty queue makes it undefined.
    if (handle < 0) return;
    ScriptValue args[1] = {HandleValue(handle)};
    // The instance pointers can be null because the built-in leaves those parameters unnamed and
    // so cannot use them.
    F_DsQueueDequeue(destination, nullptr, nullptr, 1, args);
}

int32_t DsQueue_SizeDirect(int32_t handle) {
    // Engine code may ask about a queue it never created: a negative handle counts as empty and
    // makes no report.
    if (handle < 0) return 0;
    ScriptValue args[1] = {HandleValue(handle)};
    ScriptValue result = HandleValue(0);  // stays 0 for a bad handle
    F_DsQueueSize(result, nullptr, nullptr, 1, args);
    // The number must be taken out before Free gives the value up. For a queue of three entries
    // the built-in stores the real 3, which becomes the integer 3 here.
    const int32_t size = ScriptValue_ToInt32(result);
    result.Free();
    return size;
}

// ===========================================================================
// Registrars

void Function_DsStack_Register() {
    // The last number is the argument count, the handle included. Functions here that index args
    // without testing argc rely on it, so raise it together with any new argument they read.
    Function_Add("ds_stack_create", &F_DsStackCreate, 0);
    Function_Add("ds_stack_destroy", &F_DsStackDestroy, 1);
    Function_Add("ds_stack_clear", &F_DsStackClear, 1);
    Function_Add("ds_stack_copy", &F_DsStackCopy, 2);
    Function_Add("ds_stack_size", &F_DsStackSize, 1);
    Function_Add("ds_stack_empty", &F_DsStackEmpty, 1);
    // -1 marks a variable number of arguments, which is why F_DsStackPush has to test argc itself.
    Function_Add("ds_stack_push", &F_DsStackPush, -1);
    Function_Add("ds_stack_pop", &F_DsStackPop, 1);
    Function_Add("ds_stack_top", &F_DsStackTop, 1);
    Function_Add("ds_stack_write", &F_DsStackWrite, 1);
    // The count covers only the handle and the text; F_DsStackRead finds the optional flag through
    // argc.
    Function_Add("ds_stack_read", &F_DsStackRead, 2);
}

void Function_DsQueue_Register() {
    Function_Add("ds_queue_create", &F_DsQueueCreate, 0);
    Function_Add("ds_queue_destroy", &F_DsQueueDestroy, 1);
    Function_Add("ds_queue_clear", &F_DsQueueClear, 1);
    Function_Add("ds_queue_copy", &F_DsQueueCopy, 2);
    Function_Add("ds_queue_size", &F_DsQueueSize, 1);
    Function_Add("ds_queue_empty", &F_DsQueueEmpty, 1);
    // Variable count as for ds_stack_push, with the minimum tested in F_DsQueueEnqueue.
    Function_Add("ds_queue_enqueue", &F_DsQueueEnqueue, -1);
    Function_Add("ds_queue_dequeue", &F_DsQueueDequeue, 1);
    Function_Add("ds_queue_head", &F_DsQueueHead, 1);
    Function_Add("ds_queue_tail", &F_DsQueueTail, 1);
    Function_Add("ds_queue_write", &F_DsQueueWrite, 1);
    Function_Add("ds_queue_read", &F_DsQueueRead, 2);
}

void Function_DsPriority_Register() {
    Function_Add("ds_priority_create", &F_DsPriorityCreate, 0);
    Function_Add("ds_priority_destroy", &F_DsPriorityDestroy, 1);
    Function_Add("ds_priority_clear", &F_DsPriorityClear, 1);
    Function_Add("ds_priority_copy", &F_DsPriorityCopy, 2);
    Function_Add("ds_priority_size", &F_DsPrioritySize, 1);
    Function_Add("ds_priority_empty", &F_DsPriorityEmpty, 1);
    // Three covers args[0] to args[2], the highest index that F_DsPriorityAdd reads;
    // F_DsPriorityChangePriority needs the same.
    Function_Add("ds_priority_add", &F_DsPriorityAdd, 3);
    Function_Add("ds_priority_change_priority", &F_DsPriorityChangePriority, 3);
    Function_Add("ds_priority_find_priority", &F_DsPriorityFindPriority, 2);
    Function_Add("ds_priority_delete_value", &F_DsPriorityDeleteValue, 2);
    Function_Add("ds_priority_delete_min", &F_DsPriorityDeleteMin, 1);
    Function_Add("ds_priority_find_min", &F_DsPriorityFindMin, 1);
    Function_Add("ds_priority_delete_max", &F_DsPriorityDeleteMax, 1);
    Function_Add("ds_priority_find_max", &F_DsPriorityFindMax, 1);
    Function_Add("ds_priority_write", &F_DsPriorityWrite, 1);
    Function_Add("ds_priority_read", &F_DsPriorityRead, 2);
}

void Function_DsGrid_Register() {
    Function_Add("ds_grid_create", &F_DsGridCreate, 2);
    Function_Add("ds_grid_destroy", &F_DsGridDestroy, 1);
    Function_Add("ds_grid_copy", &F_DsGridCopy, 2);
    Function_Add("ds_grid_resize", &F_DsGridResize, 3);
    Function_Add("ds_grid_width", &F_DsGridWidth, 1);
    Function_Add("ds_grid_height", &F_DsGridHeight, 1);
    Function_Add("ds_grid_clear", &F_DsGridClear, 2);
    // Registration binds the checked versions of ds_grid_set and ds_grid_get;
    // DsGrid_SelectAccessors finds them again by these exact names, so a renamed entry must be
    // renamed there too.
    Function_Add("ds_grid_set", &F_DsGridSet, 4);
    Function_Add("ds_grid_set_pre", &F_DsGridSetPre, 4);
    Function_Add("ds_grid_set_post", &F_DsGridSetPost, 4);
    Function_Add("ds_grid_add", &F_DsGridAdd, 4);
    Function_Add("ds_grid_multiply", &F_DsGridMultiply, 4);
    // Grid, four coordinates and a value make 6. The disk forms have one number fewer and take 5;
    // the grid-to-grid forms take two handles and six numbers, 8 in all.
    Function_Add("ds_grid_set_region", &F_DsGridSetRegion, 6);
    Function_Add("ds_grid_add_region", &F_DsGridAddRegion, 6);
    Function_Add("ds_grid_multiply_region", &F_DsGridMultiplyRegion, 6);
    Function_Add("ds_grid_set_disk", &F_DsGridSetDisk, 5);
    Function_Add("ds_grid_add_disk", &F_DsGridAddDisk, 5);
    Function_Add("ds_grid_multiply_disk", &F_DsGridMultiplyDisk, 5);
    Function_Add("ds_grid_set_grid_region", &F_DsGridSetGridRegion, 8);
    Function_Add("ds_grid_add_grid_region", &F_DsGridAddGridRegion, 8);
    Function_Add("ds_grid_multiply_grid_region", &F_DsGridMultiplyGridRegion, 8);
    Function_Add("ds_grid_get", &F_DsGridGet, 3);
    // Statistics have no value argument, so their counts are one below the searches: 5 against 6
    // for rectangles, 4 against 5 for disks.
    Function_Add("ds_grid_get_sum", &F_DsGridGetSum, 5);
    Function_Add("ds_grid_get_max", &F_DsGridGetMax, 5);
    Function_Add("ds_grid_get_min", &F_DsGridGetMin, 5);
    Function_Add("ds_grid_get_mean", &F_DsGridGetMean, 5);
    Function_Add("ds_grid_get_disk_sum", &F_DsGridGetDiskSum, 4);
    Function_Add("ds_grid_get_disk_max", &F_DsGridGetDiskMax, 4);
    Function_Add("ds_grid_get_disk_min", &F_DsGridGetDiskMin, 4);
    Function_Add("ds_grid_get_disk_mean", &F_DsGridGetDiskMean, 4);
    Function_Add("ds_grid_value_exists", &F_DsGridValueExists, 6);
    Function_Add("ds_grid_value_x", &F_DsGridValueX, 6);
    Function_Add("ds_grid_value_y", &F_DsGridValueY, 6);
    Function_Add("ds_grid_value_disk_exists", &F_DsGridValueDiskExists, 5);
    Function_Add("ds_grid_value_disk_x", &F_DsGridValueDiskX, 5);
    Function_Add("ds_grid_value_disk_y", &F_DsGridValueDiskY, 5);
    Function_Add("ds_grid_shuffle", &F_DsGridShuffle, 1);
    Function_Add("ds_grid_write", &F_DsGridWrite, 1);
    Function_Add("ds_grid_read", &F_DsGridRead, 2);
    Function_Add("ds_grid_sort", &F_DsGridSort, 3);
    // Adds no function name in this list, but runs with it, so whatever registers the grid
    // built-ins also installs this target.
    DsGrid_InstallCsvTarget();
}
