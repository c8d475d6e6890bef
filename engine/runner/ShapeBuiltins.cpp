// Shape, path, primitive and vector-sprite built-ins.
#include "engine/runner/DrawBuiltins.h"

namespace draw_builtins {

DRAW_BUILTIN(F_DrawPoint) {}
DRAW_BUILTIN(F_DrawLine) {}
DRAW_BUILTIN(F_DrawLineWidth) {}
DRAW_BUILTIN(F_DrawRectangle) {}
DRAW_BUILTIN(F_DrawRoundRect) {}
DRAW_BUILTIN(F_DrawRoundRectExt) {}
DRAW_BUILTIN(F_DrawTriangle) {}
DRAW_BUILTIN(F_DrawCircle) {}
DRAW_BUILTIN(F_DrawEllipse) {}
DRAW_BUILTIN(F_DrawArrow) {}
DRAW_BUILTIN(F_DrawButton) {}
DRAW_BUILTIN(F_DrawHealthbar) {}
DRAW_BUILTIN(F_DrawPath) {}
DRAW_BUILTIN(F_DrawPointColour) {}
DRAW_BUILTIN(F_DrawLineColour) {}
DRAW_BUILTIN(F_DrawLineWidthColour) {}
DRAW_BUILTIN(F_DrawRectangleColour) {}
DRAW_BUILTIN(F_DrawRoundRectColour) {}
DRAW_BUILTIN(F_DrawRoundRectColourExt) {}
DRAW_BUILTIN(F_DrawTriangleColour) {}
DRAW_BUILTIN(F_DrawCircleColour) {}
DRAW_BUILTIN(F_DrawEllipseColour) {}
DRAW_BUILTIN(F_DrawPrimitiveBegin) {}
DRAW_BUILTIN(F_DrawPrimitiveBeginTexture) {}
DRAW_BUILTIN(F_DrawPrimitiveEnd) {}
DRAW_BUILTIN(F_DrawVertex) {}
DRAW_BUILTIN(F_DrawVertexColour) {}
DRAW_BUILTIN(F_DrawVertexTexture) {}
DRAW_BUILTIN(F_DrawVertexTextureColour) {}
DRAW_BUILTIN(F_CollisionShape) {}
DRAW_BUILTIN(F_DrawShape) {}
DRAW_BUILTIN(F_DrawShapeString) {}

}  // namespace draw_builtins
