// The 3D module's built-ins: matrices, the script matrix stack and the legacy transform stack.
#include <cstdint>

#include "engine/builtins/GraphicsArrays.h"
#include "engine/builtins/ThreeDBuiltins.h"
#include "engine/code/BuiltinArgs.h"
#include "engine/code/ErrorReport.h"
#include "engine/code/RuntimeError.h"
#include "engine/code/ScriptValue.h"
#include "engine/code/ValueConvert.h"
#include "engine/graphics/Matrix.h"
#include "engine/graphics/Transform.h"
#include "engine/graphics/ViewBounds.h"

namespace {

// Degrees to radians in single precision, as every angle built-in converts.
constexpr float kDegreesToRadians = 0.017453292f;

// The last valid index, not a count: both arrays are sized kStackLast + 1, so 51 matrices each.
// The script stack therefore takes 50 pushes above its base, while the legacy stack, which has no
// base, can save 51.
constexpr int32_t kStackLast = 50;  // entries 0..50

// The script matrix stack: entry 0 is the base.
struct ScriptStack {
    // The entry at top is the current matrix. Entries above it may hold old values, because a push
    // writes its slot before raising top.
    Matrix entries[kStackLast + 1];
    // Stays within 0 to kStackLast. Since it never drops below 0, there is a current matrix to
    // read at any time.
    int32_t top;
};

// The saved world matrices of the legacy stack; index -1 when empty.
struct LegacyStack {
    // Slots 0 to index are in use, and the newest save sits at index.
    Matrix entries[kStackLast + 1];
    int32_t index;
};

ScriptStack MakeScriptStack() {
    ScriptStack s;
    for (Matrix& m : s.entries) Matrix_Identity(m);
    s.top = 0;
    return s;
}

LegacyStack MakeLegacyStack() {
    LegacyStack s;
    for (Matrix& m : s.entries) Matrix_Identity(m);
    s.index = -1;
    return s;
}

// Both stacks are built during static initialisation, so Matrix_Identity must not depend on
// another source file's dynamically initialised data.
ScriptStack g_stack = MakeScriptStack();
LegacyStack g_legacy = MakeLegacyStack();

// The first row of an array value when it holds at least `length` elements.
const ScriptArrayRow* ArrayRow(const ScriptValue& value, int32_t length) {
    // Kind is tested before arr is touched, and rowCount before rows[0]. A null return covers a
    // value of another kind, an array without rows and a row that is too short.
    if (value.Kind() != kKindArray || !value.arr || value.arr->rowCount < 1 || !value.arr->rows) return nullptr;
    const ScriptArrayRow& row = value.arr->rows[0];
    if (row.length < length || !row.values) return nullptr;
    return &row;
}

// Lets callers report "not an array" separately from "an array of the wrong size", which IsMatrix
// alone cannot tell apart.
bool IsArray(const ScriptValue& value) { return value.Kind() == kKindArray && value.arr != nullptr; }

// A script matrix: the first row of an array holding exactly 16 elements.
bool IsMatrix(const ScriptValue& value) {
    const ScriptArrayRow* row = ArrayRow(value, 16);
    return row && row->length == 16;
}

// The first 16 elements of the first row, each narrowed to float.
Matrix ReadMatrix(const ScriptValue& value) {
    // Dereferences ArrayRow without a test, so callers must first have checked the value with
    // IsMatrix or ArrayRow(value, 16). Elements past the sixteenth are ignored.
    const ScriptArrayRow& row = *ArrayRow(value, 16);
    Matrix m;
    for (int32_t i = 0; i < 16; ++i) m.m[i] = static_cast<float>(ScriptValue_ToReal(row.values[i]));
    return m;
}

// Widens each float to double, which is exact, and hands back a flat array of 16 in the same order
// that ReadMatrix reads. A matrix returned here can be passed straight back in.
void ReturnMatrix(ScriptValue& result, const Matrix& m) {
    double numbers[16];
    for (int32_t i = 0; i < 16; ++i) numbers[i] = m.m[i];
    Graphics_ReturnArray(result, 16, numbers);
}

// The matrix type argument: view, projection or world.
bool MatrixType(const ScriptValue* args, int32_t* type) {
    *type = Arg_GetInt32(args, 0);
    // A range test, which relies on the view, projection and world constants being consecutive
    // with view lowest and world highest. On false the error has been reported and *type holds the
    // refused number, so callers just return.
    if (*type >= kMatrix_View && *type <= kMatrix_World) return true;
    Error_Report("Illegal matrix type", true);
    return false;
}

// The view bounds are invalidated with every change of the world matrix made here. F_MatrixSet
// follows the same rule for its world case.
void SetWorld(const Matrix& m) {
    GR_3D_SetMatrix(kMatrix_World, m);
    Graphics_InvalidateViewBounds();
}

}  // namespace

namespace builtins3d {

// Lowering the index is enough: a later push overwrites a slot before anything reads it. The
// current world matrix is left as it is.
void F_D3dTransformStackClear(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) { g_legacy.index = -1; }

void F_D3dTransformStackEmpty(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    result.SetBool(g_legacy.index < 0);
}

void F_D3dTransformStackPush(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    // At index 50 the last slot is taken. The push is refused with false and nothing is saved.
    if (g_legacy.index >= kStackLast) {
        result.SetBool(false);
        return;
    }
    // The index moves first so that it names the slot being filled; the first push goes from -1 to
    // 0. The world matrix is copied, not changed.
    ++g_legacy.index;
    GR_3D_GetMatrix(kMatrix_World, g_legacy.entries[g_legacy.index]);
    result.SetBool(true);
}

void F_D3dTransformStackPop(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    if (g_legacy.index < 0) {
        result.SetBool(false);
        return;
    }
    // The saved matrix is restored before the index drops. On an empty stack the world matrix
    // stays untouched and the result is false.
    SetWorld(g_legacy.entries[g_legacy.index]);
    --g_legacy.index;
    result.SetBool(true);
}

void F_D3dTransformStackTop(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    if (g_legacy.index < 0) {
        result.SetBool(false);
        return;
    }
    // Restores like a pop but keeps the entry, so the same matrix can be restored again.
    SetWorld(g_legacy.entries[g_legacy.index]);
    result.SetBool(true);
}

void F_D3dTransformStackDiscard(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    if (g_legacy.index < 0) {
        result.SetBool(false);
        return;
    }
    // Drops the newest save without restoring it; the world matrix keeps its present value.
    --g_legacy.index;
    result.SetBool(true);
}

void F_MatrixGet(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    int32_t type = 0;
    if (!MatrixType(args, &type)) return;
    Matrix m;
    GR_3D_GetMatrix(type, m);
    ReturnMatrix(result, m);
}

void F_MatrixSet(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    int32_t type = 0;
    if (!MatrixType(args, &type)) return;
    // argc is tested first, so args[1] is read only when it was passed.
    if (argc < 2 || !IsMatrix(args[1])) {
        Error_Report("Illegal matrix", true);
        return;
    }
    GR_3D_SetMatrix(type, ReadMatrix(args[1]));
    // The bounds are dropped only for the world matrix; setting view or projection does not touch
    // them here.
    if (type == kMatrix_World) Graphics_InvalidateViewBounds();
}

void F_MatrixBuildIdentity(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    Matrix m;
    Matrix_Identity(m);
    ReturnMatrix(result, m);
}

void F_MatrixBuild(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc != 9) {
        Error_Report("Illegal argument count or type", true);
        return;
    }
    float v[9];
    // Elements 0 to 2 and 6 to 8 go through unchanged, while 3 to 5 are angles in degrees. Each
    // angle is converted and negated, so 90 reaches Matrix_BuildTransform as about -1.5708.
    for (int32_t i = 0; i < 9; ++i) v[i] = Arg_GetFloat(args, i);
    Matrix m;
    Matrix_BuildTransform(m, v[0], v[1], v[2], -(v[3] * kDegreesToRadians), -(v[4] * kDegreesToRadians),
                          -(v[5] * kDegreesToRadians), v[6], v[7], v[8]);
    ReturnMatrix(result, m);
}

void F_MatrixBuildLookat(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    float v[9];
    for (int32_t i = 0; i < 9; ++i) v[i] = Arg_GivenFloat(argc, args, i);
    Matrix m;
    // The nine numbers are passed as three consecutive triples, starting at arguments 0, 3 and 6.
    Matrix_BuildLookAt(m, v, v + 3, v + 6);
    ReturnMatrix(result, m);
}

void F_MatrixBuildProjectionOrtho(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    Matrix m;
    Matrix_BuildOrtho(m, Arg_GivenFloat(argc, args, 0), Arg_GivenFloat(argc, args, 1), Arg_GivenFloat(argc, args, 2),
                      Arg_GivenFloat(argc, args, 3));
    ReturnMatrix(result, m);
}

void F_MatrixBuildProjectionPerspective(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    const float width = Arg_GivenFloat(argc, args, 0);
    const float height = Arg_GivenFloat(argc, args, 1);
    // Refused before the build, leaving the result unset. Only exact zero is caught; negative
    // sizes go through.
    if (width == 0.0f || height == 0.0f) {
        Error_Report("matrix_build_projection_perspective() - can't have width or height of zero", true);
        return;
    }
    Matrix m;
    Matrix_BuildPerspective(m, width, height, Arg_GivenFloat(argc, args, 2), Arg_GivenFloat(argc, args, 3));
    ReturnMatrix(result, m);
}

void F_MatrixBuildProjectionPerspectiveFov(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    const float fov = Arg_GivenFloat(argc, args, 0);
    const float aspect = Arg_GivenFloat(argc, args, 1);
    if (fov == 0.0f || aspect == 0.0f) {
        Error_Report("matrix_build_projection_perspective_fov() - can't have fov or aspect of zero", true);
        return;
    }
    Matrix m;
    // The angle arrives in degrees and is converted without a change of sign: 60 becomes about
    // 1.0472.
    Matrix_BuildPerspectiveFov(m, fov * kDegreesToRadians, aspect, Arg_GivenFloat(argc, args, 2),
                               Arg_GivenFloat(argc, args, 3));
    ReturnMatrix(result, m);
}

void F_MatrixMultiply(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // The checks run from count to type to size. Each relies on the one before, and args[1] is not
    // read until two arguments are known to exist.
    if (argc != 2) {
        Error_Runtime("Illegal argument count expected 2 got %d", argc);
        return;
    }
    if (!IsArray(args[0]) || !IsArray(args[1])) {
        Error_Runtime("Illegal argument type expected array");
        return;
    }
    if (!IsMatrix(args[0]) || !IsMatrix(args[1])) {
        Error_Runtime("Illegal matrix expected array with 16 elements");
        return;
    }
    // Both read whole before the product: the result may replace either.
    const Matrix a = ReadMatrix(args[0]);
    const Matrix b = ReadMatrix(args[1]);
    Matrix out;
    Matrix_Multiply(out, a, b);
    ReturnMatrix(result, out);
}

void F_MatrixTransformVertex(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // An array too short for a matrix is refused like a value that is none.
    if (argc < 1 || !ArrayRow(args[0], 16)) {
        Error_Report("Illegal argument type", true);
        return;
    }
    const Matrix m = ReadMatrix(args[0]);
    // The fourth component is 1, so the matrix's translation takes part. out[3] is dropped without
    // dividing by it, so a projection matrix gives undivided coordinates.
    const float in[4] = {Arg_GivenFloat(argc, args, 1), Arg_GivenFloat(argc, args, 2), Arg_GivenFloat(argc, args, 3),
                         1.0f};
    float out[4];
    Matrix_TransformPoint(m, in, out);
    const double numbers[3] = {out[0], out[1], out[2]};
    Graphics_ReturnArray(result, 3, numbers);
}

void F_MatrixStackPush(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (g_stack.top >= kStackLast) {
        Error_Report("matrix_stack_push() - stack is full", true);
        return;
    }
    // A reference into the stack, which stays valid because the push writes only to the next slot.
    const Matrix& below = g_stack.entries[g_stack.top];
    if (argc < 1) {
        // Without an argument the current matrix is duplicated, so the next pop returns to the
        // same matrix.
        g_stack.entries[g_stack.top + 1] = below;
        ++g_stack.top;
        return;
    }
    // A refused matrix leaves the top where it was.
    if (!IsArray(args[0])) {
        Error_Report("matrix_stack_push() - argument must be matrix", false);
        return;
    }
    if (!IsMatrix(args[0])) {
        Error_Report("matrix_stack_multiply() - matrix not valid", true);
        return;
    }
    // The argument is the left operand and the current top the right one, so the new entry
    // combines with everything already pushed. top rises only after the product is stored.
    Matrix_Multiply(g_stack.entries[g_stack.top + 1], ReadMatrix(args[0]), below);
    ++g_stack.top;
}

void F_MatrixStackPop(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {
    if (g_stack.top > 0) {
        --g_stack.top;
        return;
    }
    // Popping at the base is not an error: the base stays in place and becomes identity,
    // discarding any matrix set there.
    Matrix_Identity(g_stack.entries[0]);
}

void F_MatrixStackSet(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 1 || !IsArray(args[0])) {
        Error_Report("matrix_stack_set() - expects matrix", false);
        return;
    }
    if (!IsMatrix(args[0])) {
        Error_Report("matrix_stack_set() - Illegal matrix", true);
        return;
    }
    // Replaces the current entry outright, with no multiplication by the one below and no change
    // of depth.
    g_stack.entries[g_stack.top] = ReadMatrix(args[0]);
}

void F_MatrixStackClear(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {
    g_stack.top = 0;
    Matrix_Identity(g_stack.entries[0]);
}

void F_MatrixStackTop(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    ReturnMatrix(result, g_stack.entries[g_stack.top]);
}

void F_MatrixStackIsEmpty(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    // Tests depth only: a base changed by F_MatrixStackSet still counts as empty.
    result.SetBool(g_stack.top == 0);
}

}  // namespace builtins3d

// Leaves top and the pushed entries alone, so at a depth above 0 the current matrix does not
// change.
void MatrixStack_ResetBase() { Matrix_Identity(g_stack.entries[0]); }
