// The drawing built-ins of the graphics module: draw state, colours, pixels
// and screenshots; shapes, paths and scripted primitives; text and fonts.
// Function_Graphics_Init registers them.
#pragma once

#include "engine/code/BuiltinTable.h"
#include "engine/sprite/SkeletonSprite.h"

// The skeleton blend-mode switch the drawing built-ins keep (off at start);
// vector anti-aliasing lives with the vector sprites (VectorSprite.h).
// The skeleton draw reads this switch.
inline bool& g_DrawSkeletonBlendModes = Skeleton_BlendModesEnabled;

namespace draw_builtins {

#define DRAW_BUILTIN(name) void name(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args)

// Draw state, colour, pixel and screenshot built-ins (DrawStateBuiltins.cpp)
DRAW_BUILTIN(F_DrawEnableDrawEvent);
DRAW_BUILTIN(F_ScreenSave);
DRAW_BUILTIN(F_ScreenSavePart);
DRAW_BUILTIN(F_DrawGetPixel);
DRAW_BUILTIN(F_DrawGetPixelExt);
DRAW_BUILTIN(F_DrawSetColour);
DRAW_BUILTIN(F_DrawSetAlpha);
DRAW_BUILTIN(F_DrawGetColour);
DRAW_BUILTIN(F_DrawGetAlpha);
DRAW_BUILTIN(F_MakeColour);
DRAW_BUILTIN(F_MakeColourHSV);
DRAW_BUILTIN(F_ColourGetRed);
DRAW_BUILTIN(F_ColourGetGreen);
DRAW_BUILTIN(F_ColourGetBlue);
DRAW_BUILTIN(F_ColourGetHue);
DRAW_BUILTIN(F_ColourGetSaturation);
DRAW_BUILTIN(F_ColourGetValue);
DRAW_BUILTIN(F_MergeColour);
DRAW_BUILTIN(F_DrawSetBlendMode);
DRAW_BUILTIN(F_DrawSetBlendModeExt);
DRAW_BUILTIN(F_DrawSetColourWriteEnable);
DRAW_BUILTIN(F_DrawSetAlphaTest);
DRAW_BUILTIN(F_DrawSetAlphaTestRefValue);
DRAW_BUILTIN(F_DrawGetAlphaTest);
DRAW_BUILTIN(F_DrawGetAlphaTestRefValue);
DRAW_BUILTIN(F_DrawClear);
DRAW_BUILTIN(F_DrawClearAlpha);
DRAW_BUILTIN(F_DrawGetCirclePrecision);
DRAW_BUILTIN(F_DrawSetCirclePrecision);
DRAW_BUILTIN(F_ShaderEnableCornerId);
DRAW_BUILTIN(F_DrawEnableSkeletonBlendModes);
DRAW_BUILTIN(F_DrawGetEnableSkeletonBlendModes);
DRAW_BUILTIN(F_DrawEnableSwfAA);
DRAW_BUILTIN(F_DrawSetSwfAALevel);
DRAW_BUILTIN(F_DrawGetSwfAALevel);

// Shape, path, primitive and vector-sprite built-ins (ShapeBuiltins.cpp)
DRAW_BUILTIN(F_DrawPoint);
DRAW_BUILTIN(F_DrawLine);
DRAW_BUILTIN(F_DrawLineWidth);
DRAW_BUILTIN(F_DrawRectangle);
DRAW_BUILTIN(F_DrawRoundRect);
DRAW_BUILTIN(F_DrawRoundRectExt);
DRAW_BUILTIN(F_DrawTriangle);
DRAW_BUILTIN(F_DrawCircle);
DRAW_BUILTIN(F_DrawEllipse);
DRAW_BUILTIN(F_DrawArrow);
DRAW_BUILTIN(F_DrawButton);
DRAW_BUILTIN(F_DrawHealthbar);
DRAW_BUILTIN(F_DrawPath);
DRAW_BUILTIN(F_DrawPointColour);
DRAW_BUILTIN(F_DrawLineColour);
DRAW_BUILTIN(F_DrawLineWidthColour);
DRAW_BUILTIN(F_DrawRectangleColour);
DRAW_BUILTIN(F_DrawRoundRectColour);
DRAW_BUILTIN(F_DrawRoundRectColourExt);
DRAW_BUILTIN(F_DrawTriangleColour);
DRAW_BUILTIN(F_DrawCircleColour);
DRAW_BUILTIN(F_DrawEllipseColour);
DRAW_BUILTIN(F_DrawPrimitiveBegin);
DRAW_BUILTIN(F_DrawPrimitiveBeginTexture);
DRAW_BUILTIN(F_DrawPrimitiveEnd);
DRAW_BUILTIN(F_DrawVertex);
DRAW_BUILTIN(F_DrawVertexColour);
DRAW_BUILTIN(F_DrawVertexTexture);
DRAW_BUILTIN(F_DrawVertexTextureColour);
DRAW_BUILTIN(F_CollisionShape);
DRAW_BUILTIN(F_DrawShape);
DRAW_BUILTIN(F_DrawShapeString);

// Text and font built-ins (TextBuiltins.cpp)
DRAW_BUILTIN(F_DrawGetFont);
DRAW_BUILTIN(F_DrawSetFont);
DRAW_BUILTIN(F_DrawGetHAlign);
DRAW_BUILTIN(F_DrawSetHAlign);
DRAW_BUILTIN(F_DrawGetVAlign);
DRAW_BUILTIN(F_DrawSetVAlign);
DRAW_BUILTIN(F_StringWidth);
DRAW_BUILTIN(F_StringHeight);
DRAW_BUILTIN(F_StringWidthExt);
DRAW_BUILTIN(F_StringHeightExt);
DRAW_BUILTIN(F_DrawText);
DRAW_BUILTIN(F_DrawTextExt);
DRAW_BUILTIN(F_DrawTextTransformed);
DRAW_BUILTIN(F_DrawTextExtTransformed);
DRAW_BUILTIN(F_DrawTextColour);
DRAW_BUILTIN(F_DrawTextExtColour);
DRAW_BUILTIN(F_DrawTextTransformedColour);
DRAW_BUILTIN(F_DrawTextExtTransformedColour);

}  // namespace draw_builtins
