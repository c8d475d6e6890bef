// The 3D module's built-ins: matrices and the transform stacks, 3D mode,
// lights and frustum tests, the GPU state, and the legacy primitive, shape
// and model names. Function_3D_Init registers them.
#pragma once

#include "engine/code/BuiltinTable.h"

// Adds the module's names: the legacy block without version-2 mode, the
// common block, and the version-2 block with it.
void Function_3D_Init();

// Entry 0 of the script matrix stack back to identity (the version-2 block
// ends with it).
void MatrixStack_ResetBase();

namespace builtins3d {

// Each use expands to an ordinary declaration with the same five parameters: the result by
// reference, the two instances, the argument count and the argument array. A definition in one of
// the .cpp files has to match these types exactly. With other types it would be a separate
// overload, and the name declared here would stay undefined at link time. The macro body has no
// semicolon, so every use supplies its own, and the #undef at the end keeps the macro out of files
// that include this header.
#define BUILTIN_3D(name) void name(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args)

// 3D mode, lights and frustum tests (LightBuiltins.cpp)
BUILTIN_3D(F_D3dStart);
BUILTIN_3D(F_D3dEnd);
BUILTIN_3D(F_D3dSetPerspective);
BUILTIN_3D(F_D3dSetHidden);
BUILTIN_3D(F_D3dSetDepth);
BUILTIN_3D(F_DrawLightDefineAmbient);
BUILTIN_3D(F_DrawLightDefineDirection);
BUILTIN_3D(F_DrawLightDefinePoint);
BUILTIN_3D(F_DrawLightEnable);
BUILTIN_3D(F_DrawSetLighting);
BUILTIN_3D(F_FrustumBuild);
BUILTIN_3D(F_FrustumTestSphere);
// The readers are fewer than the definers: directional and point lights have a define function
// each, but F_DrawLightGet is the one reader for a single light.
BUILTIN_3D(F_DrawLightGetAmbient);
BUILTIN_3D(F_DrawLightGet);
BUILTIN_3D(F_DrawGetLighting);

// Legacy settings, primitives, shapes, projections, transforms and models (Legacy3DBuiltins.cpp)
BUILTIN_3D(F_D3dSetShading);
// Fog, culling and depth writing are also declared in the GPU state group below, as F_GpuSetFog,
// F_GpuSetCullmode and F_GpuSetZwriteenable. They are separate functions in separate source files,
// so a change to one has to be compared with its counterpart.
BUILTIN_3D(F_D3dSetFog);
BUILTIN_3D(F_D3dSetCulling);
BUILTIN_3D(F_D3dSetZwriteenable);
BUILTIN_3D(F_D3dPrimitiveBegin);
BUILTIN_3D(F_D3dPrimitiveBeginTexture);
BUILTIN_3D(F_D3dPrimitiveEnd);
// The eight vertex names cover every mix of three optional parts, always in the order normal,
// texture, colour: 2 x 2 x 2 = 8. The model group repeats the same eight from F_D3dModelVertex on,
// so a change to one family usually concerns the other.
BUILTIN_3D(F_D3dVertex);
BUILTIN_3D(F_D3dVertexColour);
BUILTIN_3D(F_D3dVertexTexture);
BUILTIN_3D(F_D3dVertexTextureColour);
BUILTIN_3D(F_D3dVertexNormal);
BUILTIN_3D(F_D3dVertexNormalColour);
BUILTIN_3D(F_D3dVertexNormalTexture);
BUILTIN_3D(F_D3dVertexNormalTextureColour);
// These six shapes return in the model group in the same order, from F_D3dModelBlock to
// F_D3dModelFloor.
BUILTIN_3D(F_D3dDrawBlock);
BUILTIN_3D(F_D3dDrawCylinder);
BUILTIN_3D(F_D3dDrawCone);
BUILTIN_3D(F_D3dDrawEllipsoid);
BUILTIN_3D(F_D3dDrawWall);
BUILTIN_3D(F_D3dDrawFloor);
BUILTIN_3D(F_D3dSetProjection);
BUILTIN_3D(F_D3dSetProjectionExt);
BUILTIN_3D(F_D3dSetProjectionOrtho);
BUILTIN_3D(F_D3dSetProjectionPerspective);
// There are seven Set names but six Add names. Identity has no Add form, since combining a
// transform with the identity leaves it unchanged.
BUILTIN_3D(F_D3dTransformSetIdentity);
BUILTIN_3D(F_D3dTransformSetTranslation);
BUILTIN_3D(F_D3dTransformSetScaling);
BUILTIN_3D(F_D3dTransformSetRotationX);
BUILTIN_3D(F_D3dTransformSetRotationY);
BUILTIN_3D(F_D3dTransformSetRotationZ);
BUILTIN_3D(F_D3dTransformSetRotationAxis);
BUILTIN_3D(F_D3dTransformAddTranslation);
BUILTIN_3D(F_D3dTransformAddScaling);
BUILTIN_3D(F_D3dTransformAddRotationX);
BUILTIN_3D(F_D3dTransformAddRotationY);
BUILTIN_3D(F_D3dTransformAddRotationZ);
BUILTIN_3D(F_D3dTransformAddRotationAxis);
BUILTIN_3D(F_D3dTransformVertex);
BUILTIN_3D(F_D3dModelCreate);
BUILTIN_3D(F_D3dModelDestroy);
BUILTIN_3D(F_D3dModelClear);
BUILTIN_3D(F_D3dModelLoad);
BUILTIN_3D(F_D3dModelSave);
BUILTIN_3D(F_D3dModelLoadBuffer);
BUILTIN_3D(F_D3dModelSaveBuffer);
BUILTIN_3D(F_D3dModelDraw);
BUILTIN_3D(F_D3dModelPrimitiveBegin);
BUILTIN_3D(F_D3dModelPrimitiveEnd);
BUILTIN_3D(F_D3dModelVertex);
BUILTIN_3D(F_D3dModelVertexColour);
BUILTIN_3D(F_D3dModelVertexTexture);
BUILTIN_3D(F_D3dModelVertexTextureColour);
BUILTIN_3D(F_D3dModelVertexNormal);
BUILTIN_3D(F_D3dModelVertexNormalColour);
BUILTIN_3D(F_D3dModelVertexNormalTexture);
BUILTIN_3D(F_D3dModelVertexNormalTextureColour);
BUILTIN_3D(F_D3dModelBlock);
BUILTIN_3D(F_D3dModelCylinder);
BUILTIN_3D(F_D3dModelCone);
BUILTIN_3D(F_D3dModelEllipsoid);
BUILTIN_3D(F_D3dModelWall);
BUILTIN_3D(F_D3dModelFloor);

// Matrices, the script matrix stack and the legacy transform stack (MatrixBuiltins.cpp)
BUILTIN_3D(F_D3dTransformStackClear);
BUILTIN_3D(F_D3dTransformStackEmpty);
BUILTIN_3D(F_D3dTransformStackPush);
BUILTIN_3D(F_D3dTransformStackPop);
BUILTIN_3D(F_D3dTransformStackTop);
BUILTIN_3D(F_D3dTransformStackDiscard);
BUILTIN_3D(F_MatrixGet);
BUILTIN_3D(F_MatrixSet);
BUILTIN_3D(F_MatrixBuildIdentity);
BUILTIN_3D(F_MatrixBuild);
BUILTIN_3D(F_MatrixBuildLookat);
BUILTIN_3D(F_MatrixBuildProjectionOrtho);
BUILTIN_3D(F_MatrixBuildProjectionPerspective);
BUILTIN_3D(F_MatrixBuildProjectionPerspectiveFov);
BUILTIN_3D(F_MatrixMultiply);
BUILTIN_3D(F_MatrixTransformVertex);
// This is the script matrix stack whose entry 0 MatrixStack_ResetBase returns to identity. It has
// its own push, pop, top and empty names, distinct from the F_D3dTransformStack ones above.
BUILTIN_3D(F_MatrixStackPush);
BUILTIN_3D(F_MatrixStackPop);
BUILTIN_3D(F_MatrixStackSet);
BUILTIN_3D(F_MatrixStackClear);
BUILTIN_3D(F_MatrixStackTop);
BUILTIN_3D(F_MatrixStackIsEmpty);

// The GPU state, flushes and the legacy blend switch (GpuStateBuiltins.cpp)
BUILTIN_3D(F_DrawEnableAlphablend);
BUILTIN_3D(F_DrawTextureFlush);
BUILTIN_3D(F_DrawFlush);
BUILTIN_3D(F_GpuSetBlendenable);
BUILTIN_3D(F_GpuSetZtestenable);
BUILTIN_3D(F_GpuSetZfunc);
BUILTIN_3D(F_GpuSetZwriteenable);
BUILTIN_3D(F_GpuSetFog);
BUILTIN_3D(F_GpuSetCullmode);
BUILTIN_3D(F_GpuSetBlendmode);
BUILTIN_3D(F_GpuSetBlendmodeExt);
BUILTIN_3D(F_GpuSetBlendmodeExtSepalpha);
BUILTIN_3D(F_GpuSetColourwriteenable);
BUILTIN_3D(F_GpuSetAlphatestenable);
BUILTIN_3D(F_GpuSetAlphatestref);
BUILTIN_3D(F_GpuSetAlphatestfunc);
// Eight texture settings follow, each as a plain and an Ext function, which makes 16 setters. The
// getters from F_GpuGetTexFilter on mirror them one for one, so a new setting needs four
// declarations.
BUILTIN_3D(F_GpuSetTexFilter);
BUILTIN_3D(F_GpuSetTexFilterExt);
BUILTIN_3D(F_GpuSetTexRepeat);
BUILTIN_3D(F_GpuSetTexRepeatExt);
BUILTIN_3D(F_GpuSetTexMipFilter);
BUILTIN_3D(F_GpuSetTexMipFilterExt);
BUILTIN_3D(F_GpuSetTexMipBias);
BUILTIN_3D(F_GpuSetTexMipBiasExt);
BUILTIN_3D(F_GpuSetTexMinMip);
BUILTIN_3D(F_GpuSetTexMinMipExt);
BUILTIN_3D(F_GpuSetTexMaxMip);
BUILTIN_3D(F_GpuSetTexMaxMipExt);
BUILTIN_3D(F_GpuSetTexMaxAniso);
BUILTIN_3D(F_GpuSetTexMaxAnisoExt);
BUILTIN_3D(F_GpuSetTexMipEnable);
BUILTIN_3D(F_GpuSetTexMipEnableExt);
BUILTIN_3D(F_GpuGetBlendenable);
BUILTIN_3D(F_GpuGetZtestenable);
BUILTIN_3D(F_GpuGetZfunc);
BUILTIN_3D(F_GpuGetZwriteenable);
BUILTIN_3D(F_GpuGetFog);
BUILTIN_3D(F_GpuGetCullmode);
BUILTIN_3D(F_GpuGetBlendmode);
BUILTIN_3D(F_GpuGetBlendmodeExt);
BUILTIN_3D(F_GpuGetBlendmodeExtSepalpha);
// The blend mode has three setters but seven getters: these four read a single factor each and
// have no setter of their own.
BUILTIN_3D(F_GpuGetBlendmodeSrc);
BUILTIN_3D(F_GpuGetBlendmodeDest);
BUILTIN_3D(F_GpuGetBlendmodeSrcalpha);
BUILTIN_3D(F_GpuGetBlendmodeDestalpha);
BUILTIN_3D(F_GpuGetColourwriteenable);
BUILTIN_3D(F_GpuGetAlphatestenable);
BUILTIN_3D(F_GpuGetAlphatestref);
BUILTIN_3D(F_GpuGetAlphatestfunc);
BUILTIN_3D(F_GpuGetTexFilter);
BUILTIN_3D(F_GpuGetTexFilterExt);
BUILTIN_3D(F_GpuGetTexRepeat);
BUILTIN_3D(F_GpuGetTexRepeatExt);
BUILTIN_3D(F_GpuGetTexMipFilter);
BUILTIN_3D(F_GpuGetTexMipFilterExt);
BUILTIN_3D(F_GpuGetTexMipBias);
BUILTIN_3D(F_GpuGetTexMipBiasExt);
BUILTIN_3D(F_GpuGetTexMinMip);
BUILTIN_3D(F_GpuGetTexMinMipExt);
BUILTIN_3D(F_GpuGetTexMaxMip);
BUILTIN_3D(F_GpuGetTexMaxMipExt);
BUILTIN_3D(F_GpuGetTexMaxAniso);
BUILTIN_3D(F_GpuGetTexMaxAnisoExt);
BUILTIN_3D(F_GpuGetTexMipEnable);
BUILTIN_3D(F_GpuGetTexMipEnableExt);
// Push and pop take no part in the setter and getter pairing above; neither do F_GpuGetState and
// F_GpuSetState, which deal with the state as a whole.
BUILTIN_3D(F_GpuPushState);
BUILTIN_3D(F_GpuPopState);
BUILTIN_3D(F_GpuGetState);
BUILTIN_3D(F_GpuSetState);

#undef BUILTIN_3D

}  // namespace builtins3d
