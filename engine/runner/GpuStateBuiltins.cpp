// The 3D module's built-ins: the GPU state, flushes and the legacy blend switch.
#include "engine/runner/ThreeDBuiltins.h"

namespace builtins3d {

// The functions in this namespace share one signature and have empty bodies: a call reads no
// argument, changes no state and leaves the result reference at the value its caller put there.
void F_DrawEnableAlphablend(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_DrawTextureFlush(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_DrawFlush(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
// The setters from here on keep no record of what they are given, so a getter further down has no
// stored value to report.
void F_GpuSetBlendenable(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_GpuSetZtestenable(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_GpuSetZfunc(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_GpuSetZwriteenable(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_GpuSetFog(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_GpuSetCullmode(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_GpuSetBlendmode(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_GpuSetBlendmodeExt(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_GpuSetBlendmodeExtSepalpha(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_GpuSetColourwriteenable(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_GpuSetAlphatestenable(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_GpuSetAlphatestref(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_GpuSetAlphatestfunc(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_GpuSetTexFilter(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_GpuSetTexFilterExt(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_GpuSetTexRepeat(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_GpuSetTexRepeatExt(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_GpuSetTexMipFilter(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_GpuSetTexMipFilterExt(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_GpuSetTexMipBias(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_GpuSetTexMipBiasExt(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_GpuSetTexMinMip(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_GpuSetTexMinMipExt(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_GpuSetTexMaxMip(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_GpuSetTexMaxMipExt(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_GpuSetTexMaxAniso(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_GpuSetTexMaxAnisoExt(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_GpuSetTexMipEnable(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_GpuSetTexMipEnableExt(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
// The getters do not write the result either. What a script reads back is whatever the caller
// placed in it before the call.
void F_GpuGetBlendenable(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_GpuGetZtestenable(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_GpuGetZfunc(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_GpuGetZwriteenable(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_GpuGetFog(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_GpuGetCullmode(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_GpuGetBlendmode(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_GpuGetBlendmodeExt(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_GpuGetBlendmodeExtSepalpha(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_GpuGetBlendmodeSrc(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_GpuGetBlendmodeDest(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_GpuGetBlendmodeSrcalpha(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_GpuGetBlendmodeDestalpha(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_GpuGetColourwriteenable(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_GpuGetAlphatestenable(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_GpuGetAlphatestref(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_GpuGetAlphatestfunc(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_GpuGetTexFilter(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_GpuGetTexFilterExt(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_GpuGetTexRepeat(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_GpuGetTexRepeatExt(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_GpuGetTexMipFilter(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_GpuGetTexMipFilterExt(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_GpuGetTexMipBias(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_GpuGetTexMipBiasExt(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_GpuGetTexMinMip(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_GpuGetTexMinMipExt(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_GpuGetTexMaxMip(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_GpuGetTexMaxMipExt(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_GpuGetTexMaxAniso(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_GpuGetTexMaxAnisoExt(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_GpuGetTexMipEnable(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_GpuGetTexMipEnableExt(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
// Push and pop keep no stack and no depth count, so unequal numbers of the two calls have no
// effect here.
void F_GpuPushState(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_GpuPopState(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
// Creates nothing and returns no handle through the result; the function below likewise does not
// look at its arguments.
void F_GpuGetState(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_GpuSetState(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}

}  // namespace builtins3d
