// Draw state, colour, pixel and screenshot built-ins.
#include "engine/runner/DrawBuiltins.h"

namespace draw_builtins {

// Defines the built-ins for draw state, colours, pixels and screenshots with empty bodies, so
// calling one neither draws nor changes any state, and its body writes no result.
DRAW_BUILTIN(F_DrawEnableDrawEvent) {}
DRAW_BUILTIN(F_ScreenSave) {}
DRAW_BUILTIN(F_ScreenSavePart) {}
DRAW_BUILTIN(F_DrawGetPixel) {}
DRAW_BUILTIN(F_DrawGetPixelExt) {}
DRAW_BUILTIN(F_DrawSetColour) {}
DRAW_BUILTIN(F_DrawSetAlpha) {}
// Getters and setters share no storage here: a colour passed to F_DrawSetColour is not kept, and
// this body does not report it back. A caller that reads a result after the call finds what was in
// it before the body ran.
DRAW_BUILTIN(F_DrawGetColour) {}
DRAW_BUILTIN(F_DrawGetAlpha) {}
DRAW_BUILTIN(F_MakeColour) {}
DRAW_BUILTIN(F_MakeColourHSV) {}
DRAW_BUILTIN(F_ColourGetRed) {}
DRAW_BUILTIN(F_ColourGetGreen) {}
DRAW_BUILTIN(F_ColourGetBlue) {}
DRAW_BUILTIN(F_ColourGetHue) {}
DRAW_BUILTIN(F_ColourGetSaturation) {}
DRAW_BUILTIN(F_ColourGetValue) {}
DRAW_BUILTIN(F_MergeColour) {}
DRAW_BUILTIN(F_DrawSetBlendMode) {}
DRAW_BUILTIN(F_DrawSetBlendModeExt) {}
DRAW_BUILTIN(F_DrawSetColourWriteEnable) {}
DRAW_BUILTIN(F_DrawSetAlphaTest) {}
DRAW_BUILTIN(F_DrawSetAlphaTestRefValue) {}
DRAW_BUILTIN(F_DrawGetAlphaTest) {}
DRAW_BUILTIN(F_DrawGetAlphaTestRefValue) {}
DRAW_BUILTIN(F_DrawClear) {}
DRAW_BUILTIN(F_DrawClearAlpha) {}
DRAW_BUILTIN(F_DrawGetCirclePrecision) {}
DRAW_BUILTIN(F_DrawSetCirclePrecision) {}
DRAW_BUILTIN(F_ShaderEnableCornerId) {}
DRAW_BUILTIN(F_DrawEnableSkeletonBlendModes) {}
DRAW_BUILTIN(F_DrawGetEnableSkeletonBlendModes) {}
DRAW_BUILTIN(F_DrawEnableSwfAA) {}
DRAW_BUILTIN(F_DrawSetSwfAALevel) {}
DRAW_BUILTIN(F_DrawGetSwfAALevel) {}

}  // namespace draw_builtins
