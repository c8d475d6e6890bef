// Text and font built-ins.
#include "engine/runner/DrawBuiltins.h"

namespace draw_builtins {

// Defines the built-ins for the font, text alignment, string measuring and text drawing through
// the DRAW_BUILTIN macro; their bodies are empty, so none of them reads arguments, sets a result
// or shares state with another.
DRAW_BUILTIN(F_DrawGetFont) {}
DRAW_BUILTIN(F_DrawSetFont) {}
DRAW_BUILTIN(F_DrawGetHAlign) {}
DRAW_BUILTIN(F_DrawSetHAlign) {}
DRAW_BUILTIN(F_DrawGetVAlign) {}
DRAW_BUILTIN(F_DrawSetVAlign) {}
DRAW_BUILTIN(F_StringWidth) {}
DRAW_BUILTIN(F_StringHeight) {}
DRAW_BUILTIN(F_StringWidthExt) {}
DRAW_BUILTIN(F_StringHeightExt) {}
DRAW_BUILTIN(F_DrawText) {}
DRAW_BUILTIN(F_DrawTextExt) {}
DRAW_BUILTIN(F_DrawTextTransformed) {}
DRAW_BUILTIN(F_DrawTextExtTransformed) {}
DRAW_BUILTIN(F_DrawTextColour) {}
DRAW_BUILTIN(F_DrawTextExtColour) {}
DRAW_BUILTIN(F_DrawTextTransformedColour) {}
DRAW_BUILTIN(F_DrawTextExtTransformedColour) {}

}  // namespace draw_builtins
