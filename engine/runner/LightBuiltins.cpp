// The 3D module's built-ins: 3D mode, lights and frustum tests.
#include "engine/runner/ThreeDBuiltins.h"

namespace builtins3d {

// The mode calls keep no flag, so start and end need not be paired and leave later drawing
// unchanged.
void F_D3dStart(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_D3dEnd(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_D3dSetPerspective(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_D3dSetHidden(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_D3dSetDepth(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
// No light is stored: an index outside a valid range is neither noticed nor reported, and enabling
// a light that was never defined is accepted.
void F_DrawLightDefineAmbient(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_DrawLightDefineDirection(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_DrawLightDefinePoint(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_DrawLightEnable(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_DrawSetLighting(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
// Builds no planes, so the sphere test has nothing to depend on and gives no verdict through its
// result.
void F_FrustumBuild(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_FrustumTestSphere(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
// The getters do not write their result, so they do not return what the define calls were given.
void F_DrawLightGetAmbient(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_DrawLightGet(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_DrawGetLighting(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}

}  // namespace builtins3d
