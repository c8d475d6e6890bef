// The 3D module's built-ins: matrices, the script matrix stack and the legacy transform stack.
#include "engine/runner/ThreeDBuiltins.h"

namespace builtins3d {

// Gives the matrix, matrix-stack and transform-stack built-ins their entry points, with bodies
// that do nothing when called. They share one signature: the result slot comes first, then two
// instances, the argument count and the argument array. No parameter is named or touched, so a
// call leaves the result as the caller prepared it. No state is kept between calls, so the order
// of pushes, pops and sets has no effect here.
void F_D3dTransformStackClear(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_D3dTransformStackEmpty(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_D3dTransformStackPush(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_D3dTransformStackPop(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_D3dTransformStackTop(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_D3dTransformStackDiscard(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_MatrixGet(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_MatrixSet(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_MatrixBuildIdentity(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_MatrixBuild(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_MatrixBuildLookat(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_MatrixBuildProjectionOrtho(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_MatrixBuildProjectionPerspective(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_MatrixBuildProjectionPerspectiveFov(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_MatrixMultiply(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_MatrixTransformVertex(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_MatrixStackPush(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_MatrixStackPop(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_MatrixStackSet(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_MatrixStackClear(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_MatrixStackTop(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_MatrixStackIsEmpty(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}

}  // namespace builtins3d

// Sits outside builtins3d and lacks the script signature, so C++ code can call it directly with no
// result slot or arguments to supply. It returns at once.
void MatrixStack_ResetBase() {}
