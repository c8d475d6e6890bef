// Shape, path, primitive and vector-sprite built-ins.
#include <cstdint>

#include "engine/builtins/DrawBuiltins.h"
#include "engine/code/BuiltinArgs.h"
#include "engine/code/ErrorReport.h"
#include "engine/graphics/Colour.h"
#include "engine/graphics/Primitives.h"
#include "engine/path/PathTable.h"
#include "engine/sprite/SpriteTable.h"

namespace {

float F(const ScriptValue* args, int n) { return Arg_GetFloat(args, n); }
uint32_t C(const ScriptValue* args, int n) { return static_cast<uint32_t>(Arg_GetInt32(args, n)); }
bool B(const ScriptValue* args, int n) { return Arg_GetBool(args, n); }
// The outline switch of the two shapes that read it as a number above 0.
bool FloatOutline(const ScriptValue* args, int n) { return Arg_GetFloat(args, n) > 0.0f; }

// A texture argument: a slot, -1, or a texture value the engine handed out.
// Texture values lie above 2^32 and are exact as numbers, so a number is read
// whole (a 32-bit read would cut it to another value); pointer values keep
// their address.
int64_t ArgTexture(const ScriptValue* args, int n) {
    if (args[n].Kind() == kKindPtr) return static_cast<int64_t>(Arg_GetPtr(args, n));
    return Arg_GetInt64(args, n);
}

// The short round-rectangle forms' radius, whatever the rectangle's size.
constexpr float kRoundRectRadius = 10.0f;

// The vector sprite named by argument 0, or null after the report.
CSprite* VectorSprite(const ScriptValue* args) {
    const int32_t index = Arg_GetInt32(args, 0);
    if (!Sprite_IsValid(index)) {
        Error_Report("Trying to draw non-existing sprite.", false);
        return nullptr;
    }
    return Sprite_Get(index);
}

}  // namespace

namespace draw_builtins {

DRAW_BUILTIN(F_DrawPoint) { Draw_Point(F(args, 0), F(args, 1)); }

DRAW_BUILTIN(F_DrawLine) { Draw_Line(F(args, 0), F(args, 1), F(args, 2), F(args, 3)); }

DRAW_BUILTIN(F_DrawLineWidth) { Draw_LineWidth(F(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4)); }

DRAW_BUILTIN(F_DrawRectangle) { Draw_Rectangle(F(args, 0), F(args, 1), F(args, 2), F(args, 3), B(args, 4)); }

DRAW_BUILTIN(F_DrawRoundRect) {
    Draw_RoundRectExt(F(args, 0), F(args, 1), F(args, 2), F(args, 3), kRoundRectRadius, kRoundRectRadius,
                      B(args, 4));
}

DRAW_BUILTIN(F_DrawRoundRectExt) {
    Draw_RoundRectExt(F(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4), F(args, 5), FloatOutline(args, 6));
}

DRAW_BUILTIN(F_DrawTriangle) {
    Draw_Triangle(F(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4), F(args, 5), FloatOutline(args, 6));
}

DRAW_BUILTIN(F_DrawCircle) { Draw_Circle(F(args, 0), F(args, 1), F(args, 2), B(args, 3)); }

DRAW_BUILTIN(F_DrawEllipse) { Draw_Ellipse(F(args, 0), F(args, 1), F(args, 2), F(args, 3), B(args, 4)); }

DRAW_BUILTIN(F_DrawArrow) { Draw_Arrow(F(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4)); }

DRAW_BUILTIN(F_DrawButton) { Draw_Button(F(args, 0), F(args, 1), F(args, 2), F(args, 3), B(args, 4)); }

DRAW_BUILTIN(F_DrawHealthbar) {
    const uint32_t minColour = C(args, 6);
    const uint32_t maxColour = C(args, 7);
    // The colour at the 50 mark lies halfway between the two ends.
    const uint32_t middle = Colour_Merge(minColour, maxColour, 0.5f);
    Draw_Healthbar(F(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4), C(args, 5), minColour, middle,
                   maxColour, Arg_GetInt32(args, 8), B(args, 9), B(args, 10));
}

DRAW_BUILTIN(F_DrawPath) {
    PathResource* path = Path_Get(Arg_GetInt32(args, 0));
    if (!path) {
        Error_Report("Trying to drawn non-existing path.", false);
        return;
    }
    if (B(args, 3)) path->Draw(0.0f, 0.0f, true);
    else path->Draw(F(args, 1), F(args, 2), false);
}

DRAW_BUILTIN(F_DrawPointColour) { Draw_PointColour(F(args, 0), F(args, 1), C(args, 2)); }

DRAW_BUILTIN(F_DrawLineColour) {
    Draw_LineColour(F(args, 0), F(args, 1), F(args, 2), F(args, 3), C(args, 4), C(args, 5));
}

DRAW_BUILTIN(F_DrawLineWidthColour) {
    Draw_LineWidthColour(F(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4), C(args, 5), C(args, 6));
}

DRAW_BUILTIN(F_DrawRectangleColour) {
    Draw_RectangleColour(F(args, 0), F(args, 1), F(args, 2), F(args, 3), C(args, 4), C(args, 5), C(args, 6),
                         C(args, 7), B(args, 8));
}

DRAW_BUILTIN(F_DrawRoundRectColour) {
    Draw_RoundRectColourExt(F(args, 0), F(args, 1), F(args, 2), F(args, 3), kRoundRectRadius, kRoundRectRadius,
                            C(args, 4), C(args, 5), B(args, 6));
}

DRAW_BUILTIN(F_DrawRoundRectColourExt) {
    Draw_RoundRectColourExt(F(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4), F(args, 5), C(args, 6),
                            C(args, 7), B(args, 8));
}

DRAW_BUILTIN(F_DrawTriangleColour) {
    Draw_TriangleColour(F(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4), F(args, 5), C(args, 6),
                        C(args, 7), C(args, 8), B(args, 9));
}

DRAW_BUILTIN(F_DrawCircleColour) {
    Draw_CircleColour(F(args, 0), F(args, 1), F(args, 2), C(args, 3), C(args, 4), B(args, 5));
}

DRAW_BUILTIN(F_DrawEllipseColour) {
    Draw_EllipseColour(F(args, 0), F(args, 1), F(args, 2), F(args, 3), C(args, 4), C(args, 5), B(args, 6));
}

DRAW_BUILTIN(F_DrawPrimitiveBegin) { Primitive_Begin(Arg_GetInt32(args, 0), -1); }

DRAW_BUILTIN(F_DrawPrimitiveBeginTexture) {
    Primitive_Begin(Arg_GetInt32(args, 0), ArgTexture(args, 1));
}

DRAW_BUILTIN(F_DrawPrimitiveEnd) { Primitive_End(); }

DRAW_BUILTIN(F_DrawVertex) { Primitive_AddVertex(F(args, 0), F(args, 1)); }

DRAW_BUILTIN(F_DrawVertexColour) { Primitive_AddVertexColour(F(args, 0), F(args, 1), C(args, 2), F(args, 3)); }

DRAW_BUILTIN(F_DrawVertexTexture) { Primitive_AddVertexTexture(F(args, 0), F(args, 1), F(args, 2), F(args, 3)); }

DRAW_BUILTIN(F_DrawVertexTextureColour) {
    Primitive_AddVertexTextureColour(F(args, 0), F(args, 1), F(args, 2), F(args, 3), C(args, 4), F(args, 5));
}

DRAW_BUILTIN(F_CollisionShape) {
    CSprite* sprite = VectorSprite(args);
    if (!sprite) return;
    const bool hit = sprite->ShapeContainsPoint(Arg_GetInt32(args, 1), F(args, 2), F(args, 3), F(args, 4), F(args, 5),
                                            F(args, 6), F(args, 7), F(args, 8));
    result.SetBool(hit);
}

DRAW_BUILTIN(F_DrawShape) {
    CSprite* sprite = VectorSprite(args);
    if (!sprite) return;
    sprite->DrawShape(Arg_GetInt32(args, 1), Arg_GetInt32(args, 2), Arg_GetInt32(args, 3), F(args, 4), F(args, 5),
                      F(args, 6), F(args, 7), F(args, 8), Arg_GetInt32(args, 9), Arg_GetInt32(args, 10),
                      F(args, 11));
}

DRAW_BUILTIN(F_DrawShapeString) {
    CSprite* sprite = VectorSprite(args);
    if (!sprite) return;
    sprite->DrawShapeString(Arg_GetInt32(args, 1), Arg_GetString(args, 2), F(args, 3), F(args, 4), F(args, 5),
                            F(args, 6), F(args, 7), Arg_GetInt32(args, 8), Arg_GetInt32(args, 9), F(args, 10));
}

}  // namespace draw_builtins
