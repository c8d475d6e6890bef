// The legacy 3D built-ins that the 3D-model work fills: settings, primitives,
// shapes, projections, world transforms and models. Until it lands they are
// registered so the names and call numbers hold, and do nothing.
#include "engine/runner/ThreeDBuiltins.h"

namespace builtins3d {

// An empty body reads no argument and checks no count, so a call with any arguments is accepted
// without an error. The result is not written either: the script gets whatever value the caller
// had put there. The parameters stay in the list, though unnamed, because every built-in here
// shares this one signature.
void F_D3dSetShading(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_D3dSetFog(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_D3dSetCulling(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_D3dSetZwriteenable(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
// No primitive is opened and no kind or texture is remembered, so the begin, vertex and end calls
// depend on no order: an end without a begin passes as quietly as a matched pair.
void F_D3dPrimitiveBegin(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_D3dPrimitiveBeginTexture(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_D3dPrimitiveEnd(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
// The vertex forms differ in name only. Position, normal, texture and colour values would all
// arrive through the same argument array, so C++ overloading could not tell the forms apart and
// each needs its own function.
void F_D3dVertex(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_D3dVertexColour(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_D3dVertexTexture(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_D3dVertexTextureColour(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_D3dVertexNormal(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_D3dVertexNormalColour(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_D3dVertexNormalTexture(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_D3dVertexNormalTextureColour(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
// The shapes submit no geometry and leave the draw state as it was, so drawing before and after
// such a call is unaffected.
void F_D3dDrawBlock(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_D3dDrawCylinder(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_D3dDrawCone(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_D3dDrawEllipsoid(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_D3dDrawWall(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_D3dDrawFloor(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
// The current view and projection stay in force after these calls, whichever of the four a script
// uses.
void F_D3dSetProjection(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_D3dSetProjectionExt(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_D3dSetProjectionOrtho(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_D3dSetProjectionPerspective(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
// No matrix is kept here, so the set and add forms do not build on each other: a translation
// followed by a rotation leaves the same state as the reverse order, namely the state before both.
void F_D3dTransformSetIdentity(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_D3dTransformSetTranslation(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_D3dTransformSetScaling(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_D3dTransformSetRotationX(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_D3dTransformSetRotationY(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_D3dTransformSetRotationZ(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_D3dTransformSetRotationAxis(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_D3dTransformAddTranslation(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_D3dTransformAddScaling(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_D3dTransformAddRotationX(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_D3dTransformAddRotationY(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_D3dTransformAddRotationZ(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_D3dTransformAddRotationAxis(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
// Computes no point and leaves the result alone, so a script that uses the return value sees the
// caller's initial one.
void F_D3dTransformVertex(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
// No model is allocated and no index is handed back through the result. Destroy and clear
// therefore own nothing to free, and they accept any index, a repeated one included.
void F_D3dModelCreate(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_D3dModelDestroy(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_D3dModelClear(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
// Load and save open no file, so a missing or unwritable name raises no error and a save leaves
// the disk as it was.
void F_D3dModelLoad(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_D3dModelSave(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
// The buffer forms look up no buffer: its contents and position are the same afterwards.
void F_D3dModelLoadBuffer(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_D3dModelSaveBuffer(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_D3dModelDraw(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
// As with the immediate primitives, nothing is recorded between begin and end, and the model index
// is not checked.
void F_D3dModelPrimitiveBegin(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_D3dModelPrimitiveEnd(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_D3dModelVertex(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_D3dModelVertexColour(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_D3dModelVertexTexture(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_D3dModelVertexTextureColour(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_D3dModelVertexNormal(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_D3dModelVertexNormalColour(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_D3dModelVertexNormalTexture(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_D3dModelVertexNormalTextureColour(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
// The model shapes add no vertices to a model, so a later draw has nothing from them to show.
void F_D3dModelBlock(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_D3dModelCylinder(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_D3dModelCone(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_D3dModelEllipsoid(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_D3dModelWall(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_D3dModelFloor(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}

}  // namespace builtins3d
