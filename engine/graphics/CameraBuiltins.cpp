// The camera_* and view_* built-ins.
#include <cstdio>

#include "engine/code/BuiltinArgs.h"
#include "engine/code/BuiltinTable.h"
#include "engine/code/BuiltinVariables.h"
#include "engine/code/ErrorReport.h"
#include "engine/code/ScriptValue.h"
#include "engine/code/ValueConvert.h"
#include "engine/graphics/Camera.h"

namespace {

using Args = ScriptValue*;

// A wrong count is shown without ending the run; the built-in then does nothing.
bool CountIs(int argc, int wanted, const char* message) {
    // The count must match exactly, so surplus arguments are refused as well as missing ones.
    // Callers test this before they touch args, because the argument readers are given no count of
    // their own.
    if (argc == wanted) return true;
    Error_ShowMessage(message, false);
    return false;
}

// Reads args[n] without knowing argc, so the caller must have checked the count first. An id that
// names no camera gives null, which callers treat as a quiet no-op with no message.
Camera* ArgCamera(const ScriptValue* args, int n) { return CameraManager_GetCamera(Arg_GetInt32(args, n)); }

// A matrix argument: an array whose first row holds 16 numbers. Reported
// (not fatal) with the built-in's own texts when it is anything else.
bool ArgMatrix(const ScriptValue& value, Matrix& out, const char* invalidText, const char* sizeText) {
    // The kind is tested before arr is touched, and arr before rowCount, so each test relies on
    // the one to its left. On a false return out has not been written, and callers must not use
    // it.
    if (value.Kind() != kKindArray || !value.arr || value.arr->rowCount < 1) {
        Error_Report(invalidText, false);
        return false;
    }
    // Only row 0 is looked at. Further rows are ignored, so a matrix given as four rows of four
    // fails the length test below with length 4, even though it holds 16 numbers in total.
    const ScriptArrayRow& row = value.arr->rows[0];
    // The length must be exactly 16; 15 and 17 are both refused. Testing it before the loop means
    // out is filled completely or not at all.
    if (row.length != 16 || !row.values) {
        Error_Report(sizeText, false);
        return false;
    }
    // Elements are copied in index order, the same order ResultMatrix writes them, and each is
    // narrowed to float.
    for (int32_t i = 0; i < 16; ++i) out.m[i] = static_cast<float>(ScriptValue_ToReal(row.values[i]));
    return true;
}

// A new array of the 16 elements, row by row.
void ResultMatrix(ScriptValue& result, const Matrix& m) {
    // Callers arrive with -1 already in the result, and this drops it before the array is built.
    // From here on a failure no longer reads as -1.
    result.SetUndefined();
    // Asking for the last index first makes room for elements 0 to 15. Null means the room could
    // not be had, and nothing is written.
    if (!result.ArrayElementForWrite(15)) return;  // one growth to the full row
    for (int32_t i = 0; i < 16; ++i)
        if (ScriptValue* cell = result.ArrayElementForWrite(i)) cell->SetReal(m.m[i]);
}

// The result is set to -1 before any check, so every early return already carries the failure
// value. Most camera functions below follow this pattern, and a success overwrites it only where
// there is something to return.
void F_CameraCreate(ScriptValue& result, CInstance*, CInstance*, int argc, Args) {
    result.SetReal(-1.0);
    if (!CountIs(argc, 0, "camera_create() - doesn't take any arguments")) return;
    if (Camera* c = CameraManager_CreateCamera()) result.SetReal(c->id);
}

// Arguments past the fourth are optional, each tested by its own index, so a script can stop after
// any of them. A call with 100, 50, 640, 480 gives angle 0, no target (-1), unlimited speeds (-1)
// and borders of 0. The highest index read is 9, so an eleventh argument would be ignored.
void F_CameraCreateView(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    result.SetReal(-1.0);
    if (argc < 4) {
        Error_ShowMessage("camera_create_view() - must have at least 4 arguments", false);
        return;
    }
    // Created only after the count check, so a refused call leaves no unused camera in the
    // manager. Null means memory ran out, and the result stays -1.
    Camera* c = CameraManager_CreateCamera();
    if (!c) return;
    c->viewX = Arg_GetFloat(args, 0);
    c->viewY = Arg_GetFloat(args, 1);
    c->viewWidth = Arg_GetFloat(args, 2);
    c->viewHeight = Arg_GetFloat(args, 3);
    c->angle = argc > 4 ? Arg_GetFloat(args, 4) : 0.0f;
    c->target = argc > 5 ? Arg_GetInt32(args, 5) : -1;
    c->speedX = argc > 6 ? Arg_GetFloat(args, 6) : -1.0f;
    c->speedY = argc > 7 ? Arg_GetFloat(args, 7) : -1.0f;
    c->borderX = argc > 8 ? Arg_GetFloat(args, 8) : 0.0f;
    c->borderY = argc > 9 ? Arg_GetFloat(args, 9) : 0.0f;
    // Must follow the field writes, since the matrices are computed from the view area and angle.
    // With x 100 and width 640 the view is centred at x 420.
    Camera_RebuildMatrices(c);
    result.SetReal(c->id);
}

// The result is -1 whether or not a camera was destroyed, so a script cannot tell the two apart by
// it.
void F_CameraDestroy(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    result.SetReal(-1.0);
    if (!CountIs(argc, 1, "camera_destroy() - wrong number of arguments")) return;
    CameraManager_DestroyCamera(Arg_GetInt32(args, 0));
}

void F_CameraApply(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    result.SetReal(-1.0);
    if (!CountIs(argc, 1, "camera_apply() - wrong number of arguments")) return;
    if (Camera* c = ArgCamera(args, 0)) Camera_Apply(c);
}

// The active camera is taken from the manager and may be absent, in which case the script gets -1.
// The argument count is not looked at.
void F_CameraGetActive(ScriptValue& result, CInstance*, CInstance*, int, Args) {
    const Camera* c = CameraManager_GetActive();
    result.SetReal(c ? c->id : -1);
}

void F_CameraGetDefault(ScriptValue& result, CInstance*, CInstance*, int, Args) {
    // Looked up through the manager instead of returning defaultCameraId directly, so an id whose
    // camera has since been destroyed is reported as -1.
    const Camera* c = CameraManager_GetCamera(defaultCameraId);
    result.SetReal(c ? c->id : -1);
}

void F_CameraSetDefault(ScriptValue&, CInstance*, CInstance*, int argc, Args args) {
    if (argc < 1) return;  // nothing to read
    const int32_t id = Arg_GetInt32(args, 0);
    // The default changes only when the id names an existing camera. Any other id, -1 included,
    // leaves the previous default in place. The result is not written here.
    if (CameraManager_GetCamera(id)) defaultCameraId = id;
}

void F_CameraSetViewMat(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    result.SetReal(-1.0);
    if (!CountIs(argc, 2, "camera_set_view_mat() - wrong number of arguments")) return;
    // The camera is looked up before the array is examined, so an unknown id returns quietly even
    // when the matrix argument is also bad.
    Camera* c = ArgCamera(args, 0);
    if (!c) return;
    Matrix m;
    if (!ArgMatrix(args[1], m, "camera_set_view_mat() - array invalid (has it been created properly?)",
                   "camera_set_view_mat() - must be 16 entries in array"))
        return;
    // Pending position, size or angle changes are settled before the matrix is stored. The rebuild
    // clears dirty; were it left set, the next Camera_Apply or matrix getter would rebuild and
    // overwrite the view stored here. It also brings the projection up to date before
    // Camera_SetView multiplies the two.
    if (c->dirty) Camera_RebuildMatrices(c);
    Camera_SetView(c, m);
}

void F_CameraSetProjMat(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    result.SetReal(-1.0);
    if (!CountIs(argc, 2, "camera_set_proj_mat() - wrong number of arguments")) return;
    Camera* c = ArgCamera(args, 0);
    if (!c) return;
    Matrix m;
    if (!ArgMatrix(args[1], m, "camera_set_proj_mat() - array invalid (has it been created properly?)",
                   "camera_set_proj_mat() - must be 16 entries in array"))
        return;
    // As with the view matrix, the rebuild has to come first or it would later replace the
    // projection given here. The stored projection also steers later rebuilds: if it has a
    // perspective term, a following camera_set_view_pos leads to a 3D rebuild, otherwise to a 2D
    // one.
    if (c->dirty) Camera_RebuildMatrices(c);
    Camera_SetProjection(c, m);
}

void F_CameraGetViewMat(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    result.SetReal(-1.0);
    if (!CountIs(argc, 1, "camera_get_view_mat() - wrong number of arguments")) return;
    Camera* c = ArgCamera(args, 0);
    if (!c) return;
    // Setters only mark the camera dirty, so the stored view may lag behind its fields until this
    // point. Reading therefore can change the camera: the rebuild refreshes the matrices and
    // clears the flag, and a second read finds nothing to do.
    if (c->dirty) Camera_RebuildMatrices(c);
    ResultMatrix(result, c->view);
}

void F_CameraGetProjMat(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    result.SetReal(-1.0);
    if (!CountIs(argc, 1, "camera_get_proj_mat() - wrong number of arguments")) return;
    Camera* c = ArgCamera(args, 0);
    if (!c) return;
    if (c->dirty) Camera_RebuildMatrices(c);
    // The script receives the projection as the device uses it, Y flip included where one applies,
    // and not the stored field. It is computed into a local, so c->projection keeps its unflipped
    // form.
    Matrix m;
    Camera_DeviceProjection(c, m);
    ResultMatrix(result, m);
}

// Setters of two floats, the first marking the camera dirty.
#define CAMERA_SET_PAIR(fn, name, a, b, marksDirty)                                  \
    void fn(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {      \
        result.SetReal(-1.0);                                                        \
        if (!CountIs(argc, 3, name "() - wrong number of arguments")) return;         \
        Camera* c = ArgCamera(args, 0);                                              \
        if (!c) return;                                                              \
        c->a = Arg_GetFloat(args, 1);                                                \
        c->b = Arg_GetFloat(args, 2);                                                \
        if (marksDirty) c->dirty = 1;                                                \
    }
// Position and size shape the matrices, so they mark the camera dirty and the rebuild waits for
// the next apply or matrix access; several setters in a row then cost one rebuild. Speed and
// border matter only to the target follow, so they leave the flag alone. The field getters see the
// new values at once, before any rebuild.
CAMERA_SET_PAIR(F_CameraSetViewPos, "camera_set_view_pos", viewX, viewY, true)
CAMERA_SET_PAIR(F_CameraSetViewSize, "camera_set_view_size", viewWidth, viewHeight, true)
CAMERA_SET_PAIR(F_CameraSetViewSpeed, "camera_set_view_speed", speedX, speedY, false)
CAMERA_SET_PAIR(F_CameraSetViewBorder, "camera_set_view_border", borderX, borderY, false)
#undef CAMERA_SET_PAIR

void F_CameraSetViewAngle(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {
    result.SetReal(-1.0);
    if (!CountIs(argc, 2, "camera_set_view_angle() - wrong number of arguments")) return;
    Camera* c = ArgCamera(args, 0);
    if (!c) return;
    c->angle = Arg_GetFloat(args, 1);
    // Needed because the matrices still hold the old angle; without it Camera_Apply would pass
    // them on unchanged.
    c->dirty = 1;
}

// Setters of one integer field.
#define CAMERA_SET_INT(fn, name, field)                                         \
    void fn(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) { \
        result.SetReal(-1.0);                                                   \
        if (!CountIs(argc, 2, name "() - wrong number of arguments")) return;    \
        if (Camera* c = ArgCamera(args, 0)) c->field = Arg_GetInt32(args, 1);   \
    }
// These fields are stored as given, without checking that the object, instance or script exists;
// -1 means none. None of them enters the matrices, so dirty is not touched.
CAMERA_SET_INT(F_CameraSetViewTarget, "camera_set_view_target", target)
CAMERA_SET_INT(F_CameraSetBeginScript, "camera_set_begin_script", beginScript)
CAMERA_SET_INT(F_CameraSetEndScript, "camera_set_end_script", endScript)
CAMERA_SET_INT(F_CameraSetUpdateScript, "camera_set_update_script", updateScript)
#undef CAMERA_SET_INT

// Getters of one field, as a real.
#define CAMERA_GET(fn, name, field)                                              \
    void fn(ScriptValue& result, CInstance*, CInstance*, int argc, Args args) {  \
        result.SetReal(-1.0);                                                    \
        if (!CountIs(argc, 1, name "() - wrong number of arguments")) return;     \
        if (const Camera* c = ArgCamera(args, 0)) result.SetReal(c->field);      \
    }
CAMERA_GET(F_CameraGetViewX, "camera_get_view_x", viewX)
CAMERA_GET(F_CameraGetViewY, "camera_get_view_y", viewY)
CAMERA_GET(F_CameraGetViewWidth, "camera_get_view_width", viewWidth)
CAMERA_GET(F_CameraGetViewHeight, "camera_get_view_height", viewHeight)
CAMERA_GET(F_CameraGetViewSpeedX, "camera_get_view_speed_x", speedX)
CAMERA_GET(F_CameraGetViewSpeedY, "camera_get_view_speed_y", speedY)
CAMERA_GET(F_CameraGetViewBorderX, "camera_get_view_border_x", borderX)
CAMERA_GET(F_CameraGetViewBorderY, "camera_get_view_border_y", borderY)
CAMERA_GET(F_CameraGetViewAngle, "camera_get_view_angle", angle)
CAMERA_GET(F_CameraGetViewTarget, "camera_get_view_target", target)
CAMERA_GET(F_CameraGetBeginScript, "camera_get_begin_script", beginScript)
CAMERA_GET(F_CameraGetEndScript, "camera_get_end_script", endScript)
CAMERA_GET(F_CameraGetUpdateScript, "camera_get_update_script", updateScript)
#undef CAMERA_GET

// The view built-ins read and write through the room view variables
// (view_camera and its siblings), so both roads share one rule for the index.
bool ViewGet(const char* variable, CInstance* self, int argc, const ScriptValue* args, ScriptValue& result) {
    // False covers a missing index, an unknown variable, a variable with no getter, and a getter
    // that itself fails. The caller turns each of these into undefined.
    if (argc < 1) return false;  // a view index must be given
    const int32_t id = Variable_BuiltIn_Find(variable);
    if (id < 0 || !g_BuiltinVariables[id].getter) return false;
    const int32_t view = Arg_GetInt32(args, 0);
    // Whatever the result held is released and the slot made unset before the getter fills it.
    // This comes after the checks, so the early returns leave the result as it was.
    result.Free();
    result.InitUnset();
    return g_BuiltinVariables[id].getter(self, view, result);
}

void ViewSet(const char* variable, CInstance* self, int argc, const ScriptValue* args) {
    if (argc < 2) return;  // a view and a value must be given
    const int32_t id = Variable_BuiltIn_Find(variable);
    if (id < 0 || !g_BuiltinVariables[id].setter) return;
    // The view index is converted here, while the value is handed on as a ScriptValue, leaving its
    // interpretation to the variable's setter. The setter's outcome is not passed back to the
    // script.
    g_BuiltinVariables[id].setter(self, Arg_GetInt32(args, 0), args[1]);
}

// Makes a getter and a setter from one variable name, so the two cannot drift to different
// variables. For example view_get_camera(2) finds "view_camera" and calls its getter with index 2.
// Unlike the camera getters, failure here gives undefined, not -1.
#define VIEW_PAIR(getFn, setFn, variable)                                                  \
    void getFn(ScriptValue& result, CInstance* self, CInstance*, int argc, Args args) {    \
        if (!ViewGet(variable, self, argc, args, result)) result.SetUndefined();           \
    }                                                                                      \
    void setFn(ScriptValue&, CInstance* self, CInstance*, int argc, Args args) {           \
        ViewSet(variable, self, argc, args);                                               \
    }
VIEW_PAIR(F_ViewGetCamera, F_ViewSetCamera, "view_camera")
VIEW_PAIR(F_ViewGetVisible, F_ViewSetVisible, "view_visible")
VIEW_PAIR(F_ViewGetXport, F_ViewSetXport, "view_xport")
VIEW_PAIR(F_ViewGetYport, F_ViewSetYport, "view_yport")
VIEW_PAIR(F_ViewGetWport, F_ViewSetWport, "view_wport")
VIEW_PAIR(F_ViewGetHport, F_ViewSetHport, "view_hport")
VIEW_PAIR(F_ViewGetSurfaceId, F_ViewSetSurfaceId, "view_surface_id")
#undef VIEW_PAIR

constexpr BuiltinRow kBuiltins[] = {
    {"camera_create", F_CameraCreate, 0},
    {"camera_create_view", F_CameraCreateView, -1},
    {"camera_destroy", F_CameraDestroy, 1},
    {"camera_apply", F_CameraApply, 1},
    {"camera_get_active", F_CameraGetActive, 0},
    {"camera_get_default", F_CameraGetDefault, 0},
    {"camera_set_default", F_CameraSetDefault, 1},
    {"camera_set_view_mat", F_CameraSetViewMat, 2},
    {"camera_set_proj_mat", F_CameraSetProjMat, 2},
    {"camera_get_view_mat", F_CameraGetViewMat, 1},
    {"camera_get_proj_mat", F_CameraGetProjMat, 1},
    {"camera_set_view_pos", F_CameraSetViewPos, 3},
    {"camera_set_view_size", F_CameraSetViewSize, 3},
    {"camera_set_view_angle", F_CameraSetViewAngle, 2},
    {"camera_set_view_speed", F_CameraSetViewSpeed, 3},
    {"camera_set_view_border", F_CameraSetViewBorder, 3},
    {"camera_set_view_target", F_CameraSetViewTarget, 2},
    {"camera_set_begin_script", F_CameraSetBeginScript, 2},
    {"camera_set_end_script", F_CameraSetEndScript, 2},
    {"camera_set_update_script", F_CameraSetUpdateScript, 2},
    {"camera_get_view_x", F_CameraGetViewX, 1},
    {"camera_get_view_y", F_CameraGetViewY, 1},
    {"camera_get_view_width", F_CameraGetViewWidth, 1},
    {"camera_get_view_height", F_CameraGetViewHeight, 1},
    {"camera_get_view_speed_x", F_CameraGetViewSpeedX, 1},
    {"camera_get_view_speed_y", F_CameraGetViewSpeedY, 1},
    {"camera_get_view_border_x", F_CameraGetViewBorderX, 1},
    {"camera_get_view_border_y", F_CameraGetViewBorderY, 1},
    {"camera_get_view_angle", F_CameraGetViewAngle, 1},
    {"camera_get_view_target", F_CameraGetViewTarget, 1},
    {"camera_get_begin_script", F_CameraGetBeginScript, 1},
    {"camera_get_end_script", F_CameraGetEndScript, 1},
    {"camera_get_update_script", F_CameraGetUpdateScript, 1},
    {"view_get_camera", F_ViewGetCamera, 1},
    {"view_get_visible", F_ViewGetVisible, 1},
    {"view_get_xport", F_ViewGetXport, 1},
    {"view_get_yport", F_ViewGetYport, 1},
    {"view_get_wport", F_ViewGetWport, 1},
    {"view_get_hport", F_ViewGetHport, 1},
    {"view_get_surface_id", F_ViewGetSurfaceId, 1},
    {"view_set_camera", F_ViewSetCamera, 2},
    {"view_set_visible", F_ViewSetVisible, 2},
    {"view_set_xport", F_ViewSetXport, 2},
    {"view_set_yport", F_ViewSetYport, 2},
    {"view_set_wport", F_ViewSetWport, 2},
    {"view_set_hport", F_ViewSetHport, 2},
    {"view_set_surface_id", F_ViewSetSurfaceId, 2},
};
// Adding or removing a row stops the build until this number is changed too, which catches a row
// lost or added by accident.
static_assert(sizeof kBuiltins / sizeof kBuiltins[0] == 47, "the camera and view module has 47 built-ins");

}  // namespace

// Must run before scripts can find these functions by name. The table has static storage, so its
// rows and name strings stay valid after this returns. The last column is the argument count, with
// -1 for camera_create_view, whose count varies.
void Graphics_Support_Init() {
    Function_AddRows(kBuiltins);
}
