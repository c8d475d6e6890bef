// Resource built-ins: paths. Queries, edits, creation and deletion of path
// resources; the path record does the geometry.
#include "engine/builtins/ResourceBuiltins.h"
#include "engine/code/BuiltinArgs.h"
#include "engine/code/BuiltinTable.h"
#include "engine/code/ErrorReport.h"
#include "engine/code/ScriptValue.h"
#include "engine/path/PathTable.h"

namespace {

// In the path built-ins that work on a record, argument 0 is the path. The result is null for an
// index without a path, and each caller tests it before use.
PathResource* ArgPath(const ScriptValue* args) { return Path_Get(Arg_GetInt32(args, 0)); }

// ---- readers ----

void F_PathExists(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    result.SetReal(Path_IsValid(Arg_GetInt32(args, 0)) ? 1.0 : 0.0);
}

void F_PathGetName(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    result.SetString(Path_GetName(Arg_GetInt32(args, 0)));
}

// A missing path gives -1, which keeps it apart from an existing path without points, whose count
// is 0.
void F_PathGetNumber(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    const PathResource* p = ArgPath(args);
    result.SetReal(p ? p->GetNumber() : -1.0);
}

void F_PathGetKind(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    const PathResource* p = ArgPath(args);
    result.SetReal(p ? p->GetKind() : -1.0);
}

// Unlike the number and length readers, this one gives 0 for a missing path, so it looks the same
// as an open path.
void F_PathGetClosed(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    const PathResource* p = ArgPath(args);
    result.SetReal(p && p->GetClosed() ? 1.0 : 0.0);
}

void F_PathGetPrecision(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    const PathResource* p = ArgPath(args);
    result.SetReal(p ? p->GetPrecision() : -1.0);
}

void F_PathGetLength(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    const PathResource* p = ArgPath(args);
    result.SetReal(p ? p->GetLength() : -1.0);
}

// The pointer to member picks the field at compile time, so one body serves x, y and speed. With 3
// points, indices 0 to 2 read a point, while -1 and 3 give 0; a missing path gives -1.
template <float PathPoint::*Field>
void F_PathGetPointField(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    const PathResource* p = ArgPath(args);
    if (!p) {
        result.SetReal(-1.0);
        return;
    }
    // Outside the points the answer is 0 for each field, the speed included
    // (the path's own outside point has speed 1).
    const int32_t n = Arg_GetInt32(args, 1);
    // The range test stands before GetPoint in the condition, so GetPoint is called only with an
    // index inside the points.
    result.SetReal(n >= 0 && n < p->GetNumber() ? p->GetPoint(n).*Field : 0.0);
}

// Samples the path at a position instead of reading a stored point. The position goes to
// GetPosition without limits here, and it is not read at all when the path is missing.
template <float PathSample::*Field>
void F_PathGetAt(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    const PathResource* p = ArgPath(args);
    result.SetReal(p ? p->GetPosition(Arg_GetFloat(args, 1)).*Field : -1.0);
}

// Scales the path's time by the argument: with a GetTime of 200, an argument of 0.25 gives 50. The
// product is cut to float precision before it is stored as a real.
void F_PathGetTime(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    const PathResource* p = ArgPath(args);
    result.SetReal(p ? static_cast<float>(Arg_GetFloat(args, 1) * p->GetTime()) : -1.0);
}

// ---- settings ----

void F_PathSetKind(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    // The new value is read only when the path exists; for a missing path the call does nothing
    // and reports nothing. The other setters and the point edits below follow the same pattern.
    if (PathResource* p = ArgPath(args)) p->SetKind(Arg_GetInt32(args, 1));
}

void F_PathSetClosed(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    if (PathResource* p = ArgPath(args)) p->SetClosed(Arg_GetBool(args, 1));
}

void F_PathSetPrecision(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    if (PathResource* p = ArgPath(args)) p->SetPrecision(Arg_GetInt32(args, 1));
}

// ---- the table ----

void F_PathAdd(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) { result.SetReal(Path_New()); }

// The index is tested before the copy so that a missing path is reported by name. That case gives
// 0, not the -1 of the readers.
void F_PathDuplicate(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    const int32_t index = Arg_GetInt32(args, 0);
    if (!Path_IsValid(index)) {
        Error_Report("Trying to duplicate non-existing path.", false);
        result.SetReal(0.0);
        return;
    }
    result.SetReal(Path_Duplicate(index));
}

void F_PathAssign(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    if (!Path_Assign(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1))) Error_Report("Error assigning a path.", false);
}

// The target is tested first, so when both paths are missing only the first message appears. The
// two indices are not compared, so Append can be handed the target itself.
void F_PathAppend(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    PathResource* target = ArgPath(args);
    if (!target) {
        Error_Report("Appending to non-existing path.", false);
        return;
    }
    const PathResource* added = Path_Get(Arg_GetInt32(args, 1));
    if (!added) {
        Error_Report("Appending a non-existing path.", false);
        return;
    }
    target->Append(added);
}

// The shared helper does the work: it tests the index with Path_IsValid, then either reports the
// message and gives 0, or calls Path_Delete and gives 1.
void F_PathDelete(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    Resource_DeleteOrReport(result, Arg_GetInt32(args, 0), Path_IsValid, Path_Delete,
                            "Trying to delete non-existing path.");
}

// ---- points ----

void F_PathAddPoint(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    if (PathResource* p = ArgPath(args)) p->AddPoint(Arg_GetFloat(args, 1), Arg_GetFloat(args, 2), Arg_GetFloat(args, 3));
}

void F_PathInsertPoint(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    // Argument 1 is the point's index and the coordinates start at argument 2, one place later
    // than in F_PathAddPoint. The index is not checked here but left to the path record, as it is
    // in the change and delete built-ins.
    if (PathResource* p = ArgPath(args))
        p->InsertPoint(Arg_GetInt32(args, 1), Arg_GetFloat(args, 2), Arg_GetFloat(args, 3), Arg_GetFloat(args, 4));
}

void F_PathChangePoint(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    if (PathResource* p = ArgPath(args))
        p->ChangePoint(Arg_GetInt32(args, 1), Arg_GetFloat(args, 2), Arg_GetFloat(args, 3), Arg_GetFloat(args, 4));
}

void F_PathDeletePoint(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    if (PathResource* p = ArgPath(args)) p->DeletePoint(Arg_GetInt32(args, 1));
}

void F_PathClearPoints(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    if (PathResource* p = ArgPath(args)) p->Clear();
}

void F_PathReverse(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    if (PathResource* p = ArgPath(args)) p->Reverse();
}

void F_PathMirror(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    if (PathResource* p = ArgPath(args)) p->Mirror();
}

void F_PathFlip(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    if (PathResource* p = ArgPath(args)) p->Flip();
}

void F_PathRotate(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    if (PathResource* p = ArgPath(args)) p->Rotate(Arg_GetFloat(args, 1));
}

// Takes two separate factors, so the axes can be scaled differently.
void F_PathRescale(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    if (PathResource* p = ArgPath(args)) p->Rescale(Arg_GetFloat(args, 1), Arg_GetFloat(args, 2));
}

void F_PathShift(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    if (PathResource* p = ArgPath(args)) p->Shift(Arg_GetFloat(args, 1), Arg_GetFloat(args, 2));
}

}  // namespace

// The parameter has no name because no path built-in depends on the header values: the rows are
// the same for both forms.
void Resource_RegisterPaths(const ResourceRegistration&) {
    // The row order sets the numbering, so a row added in the middle shifts those after it. Each
    // count includes the path index: F_PathInsertPoint reads arguments 0 to 4 and is listed with
    // 5. One routine may stand under two names, as F_PathGetName does.
    static const BuiltinRow kRows[] = {
        {"path_name", F_PathGetName, 1},
        {"path_exists", F_PathExists, 1},
        {"path_get_name", F_PathGetName, 1},
        {"path_get_length", F_PathGetLength, 1},
        {"path_get_time", F_PathGetTime, 2},
        {"path_get_kind", F_PathGetKind, 1},
        {"path_get_closed", F_PathGetClosed, 1},
        {"path_get_precision", F_PathGetPrecision, 1},
        {"path_get_number", F_PathGetNumber, 1},
        {"path_get_point_x", F_PathGetPointField<&PathPoint::x>, 2},
        {"path_get_point_y", F_PathGetPointField<&PathPoint::y>, 2},
        {"path_get_point_speed", F_PathGetPointField<&PathPoint::speed>, 2},
        {"path_get_x", F_PathGetAt<&PathSample::x>, 2},
        {"path_get_y", F_PathGetAt<&PathSample::y>, 2},
        {"path_get_speed", F_PathGetAt<&PathSample::speed>, 2},
        {"path_set_kind", F_PathSetKind, 2},
        {"path_set_closed", F_PathSetClosed, 2},
        {"path_set_precision", F_PathSetPrecision, 2},
        {"path_add", F_PathAdd, 0},
        {"path_duplicate", F_PathDuplicate, 1},
        {"path_assign", F_PathAssign, 2},
        {"path_append", F_PathAppend, 2},
        {"path_delete", F_PathDelete, 1},
        {"path_add_point", F_PathAddPoint, 4},
        {"path_insert_point", F_PathInsertPoint, 5},
        {"path_change_point", F_PathChangePoint, 5},
        {"path_delete_point", F_PathDeletePoint, 2},
        {"path_clear_points", F_PathClearPoints, 1},
        {"path_reverse", F_PathReverse, 1},
        {"path_mirror", F_PathMirror, 1},
        {"path_flip", F_PathFlip, 1},
        {"path_rotate", F_PathRotate, 2},
        {"path_rescale", F_PathRescale, 3},
        {"path_shift", F_PathShift, 3},
    };
    Function_AddRows(kRows);
}
