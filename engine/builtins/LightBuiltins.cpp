// The 3D module's built-ins: 3D mode, lights and frustum tests. The legacy
// d3d_* light names and the draw_light_* names share these routines.
#include <cstdint>

#include "engine/builtins/GraphicsArrays.h"
#include "engine/builtins/ThreeDBuiltins.h"
#include "engine/code/BuiltinArgs.h"
#include "engine/code/ErrorReport.h"
#include "engine/code/ScriptValue.h"
#include "engine/graphics/Frustum.h"
#include "engine/graphics/GPUState.h"
#include "engine/graphics/Lights.h"
#include "engine/graphics/Transform.h"

namespace {

constexpr const char* kLightIndexText = "Light index out of range - must be between 0 and 7 (inclusive)";

// A define or enable call on a light outside 0..7 changed nothing: say so.
void CheckLightIndex(bool done) {
    // The light routines return false when they refuse an index, and it is reported here, so the
    // callers need no range check of their own.
    if (!done) Error_Report(kLightIndexText, false);
}

// 0xAABBGGRR of a light's colour channels, each truncate(channel * 255).
uint32_t PackColour(const float c[4]) {
    // The first channel lands in the lowest byte: {1, 0.5, 0, 1} gives the bytes 255, 127, 0 and
    // 255, so 0xFF007FFF. The mask keeps a channel above 1 out of its neighbour: 2.0 gives 510, of
    // which only 0xFE stays.
    uint32_t word = 0;
    for (int32_t k = 0; k < 4; ++k)
        word |= (static_cast<uint32_t>(static_cast<int32_t>(c[k] * 255.0f)) & 0xFFu) << (8 * k);
    return word;
}

}  // namespace

namespace builtins3d {

// The result is a constant true and does not tell whether 3D mode was already on.
void F_D3dStart(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    GR_3D_Enable(true);
    result.SetBool(true);
}

void F_D3dEnd(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    GR_3D_Enable(false);
    result.SetBool(true);
}

void F_D3dSetPerspective(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    D3D_SetPerspective(Arg_GivenBool(argc, args, 0));
}

void F_D3dSetHidden(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    D3D_SetHidden(Arg_GivenBool(argc, args, 0));
}

void F_D3dSetDepth(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    GR_3D_SetDepth(Arg_GivenFloat(argc, args, 0));
}

void F_DrawLightDefineAmbient(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // There is one ambient colour and no light index, so nothing has to be checked. The cast keeps
    // the bits of a colour that was read as a negative number.
    GR_3D_SetAmbient(static_cast<uint32_t>(Arg_GivenInt32(argc, args, 0)));
}

void F_DrawLightDefineDirection(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    CheckLightIndex(GR_3D_SetLightDirection(Arg_GivenInt32(argc, args, 0), Arg_GivenFloat(argc, args, 1),
                                            Arg_GivenFloat(argc, args, 2), Arg_GivenFloat(argc, args, 3),
                                            static_cast<uint32_t>(Arg_GivenInt32(argc, args, 4))));
}

// The range takes argument 4, which moves the colour to 5; a directional light has its colour at
// 4.
void F_DrawLightDefinePoint(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    CheckLightIndex(GR_3D_SetLightPoint(Arg_GivenInt32(argc, args, 0), Arg_GivenFloat(argc, args, 1),
                                        Arg_GivenFloat(argc, args, 2), Arg_GivenFloat(argc, args, 3),
                                        Arg_GivenFloat(argc, args, 4),
                                        static_cast<uint32_t>(Arg_GivenInt32(argc, args, 5))));
}

void F_DrawLightEnable(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    CheckLightIndex(GR_3D_EnableLight(Arg_GivenInt32(argc, args, 0), Arg_GivenBool(argc, args, 1)));
}

void F_DrawSetLighting(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    GR_3D_SetLighting(Arg_GivenBool(argc, args, 0));
}

void F_DrawLightGetAmbient(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    // A double holds any 32-bit colour word exactly, so no bits are lost on the way to the script.
    result.SetReal(static_cast<double>(GR_3D_GetAmbient()));
}

void F_DrawGetLighting(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    result.SetReal(GR_3D_GetLighting() ? 1.0 : 0.0);
}

void F_DrawLightGet(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // The count must be exactly one, which also makes reading argument 0 valid below. On either
    // error the result is left untouched, so a script gets no array.
    if (argc != 1) {
        Error_Report("draw_light_get() - wrong number of arguments - should take light index", false);
        return;
    }
    const LightRecord* light = Lights_GetRecord(Arg_GetInt32(args, 0));
    if (light == nullptr) {
        Error_Report("draw_light_get() - light index out of range", false);
        return;
    }
    // A point light reports where it is and how far it reaches, a directional one its direction.
    const float* v = light->type == 1.0f ? light->positionRange : light->direction;
    // The script sees enabled, type, three coordinates, a fourth value and the colour. For a point
    // light the fourth value is its range; for a directional one it is the last element of its
    // direction.
    const double row[7] = {light->enabled, light->type, v[0], v[1], v[2], v[3],
                           static_cast<double>(PackColour(light->colour))};
    Graphics_ReturnArray(result, 7, row);
}

// The planes come from the matrices as they are now, so after a camera change a script must build
// again before its next test. The world matrix is left out, so tests take positions after any
// world transform.
void F_FrustumBuild(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    Matrix view, projection, viewProjection;
    GR_3D_GetMatrix(kMatrix_View, view);
    GR_3D_GetMatrix(kMatrix_Projection, projection);
    // View comes first because points are row vectors: they pass through the view and then the
    // projection.
    Matrix_Multiply(viewProjection, view, projection);
    Frustum_BuildPlanes(viewProjection);
    result.SetReal(0.0);
}

void F_FrustumTestSphere(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // Takes the centre and then the radius. The planes are not passed in, so the answer refers to
    // the last d3d frustum build and needs one to have been made.
    const bool inside = Frustum_TestSphere(Arg_GivenFloat(argc, args, 0), Arg_GivenFloat(argc, args, 1),
                                           Arg_GivenFloat(argc, args, 2), Arg_GivenFloat(argc, args, 3));
    result.SetReal(inside ? 1.0 : 0.0);
}

}  // namespace builtins3d
