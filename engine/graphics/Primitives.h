// 2D primitives: the draw_* shapes (points, lines, thick lines, rectangles,
// triangles, ellipses, round rectangles, arrows, buttons, health bars),
// clears, the circle precision and its unit-circle tables, and the scripted
// primitive builder, all turned into batcher vertices at the current draw
// depth with the white texture. Colours: red in the low byte; colours given
// as arguments take the current alpha byte. Main thread only.
#pragma once

#include <cstdint>

struct TexturePageEntry;

// r + g x 256 + b x 65536 in 32-bit arithmetic, no clamping.
uint32_t Colour_MakeRGB(int32_t r, int32_t g, int32_t b);
// Low bytes of a, b, c as bytes 0, 1, 2.
uint32_t Colour_Pack3(int32_t a, int32_t b, int32_t c);

// ---- circle precision ----
void Draw_InitCirclePrecision();  // 24
// Clamped to 4..64, rounded down to a multiple of 4; the tables are rebuilt.
void Draw_SetCirclePrecision(int32_t steps);
int32_t Draw_GetCirclePrecision();

// ---- clears (flush, then colour, depth 1 and stencil 0 of the bound targets) ----
void Draw_Clear(uint32_t colour);
void Draw_ClearAlpha(uint32_t colour, float alpha);

// ---- shapes ----
void Draw_Point(float x, float y);
void Draw_PointColour(float x, float y, uint32_t colour);
void Draw_Line(float x1, float y1, float x2, float y2);
void Draw_LineColour(float x1, float y1, float x2, float y2, uint32_t c1, uint32_t c2);
void Draw_LineWidth(float x1, float y1, float x2, float y2, float width);
void Draw_LineWidthColour(float x1, float y1, float x2, float y2, float width, uint32_t c1, uint32_t c2);
void Draw_Rectangle(float x1, float y1, float x2, float y2, bool outline);
void Draw_RectangleColour(float x1, float y1, float x2, float y2, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                          bool outline);
void Draw_Triangle(float x1, float y1, float x2, float y2, float x3, float y3, bool outline);
void Draw_TriangleColour(float x1, float y1, float x2, float y2, float x3, float y3, uint32_t c1, uint32_t c2,
                         uint32_t c3, bool outline);
void Draw_Circle(float x, float y, float radius, bool outline);
void Draw_CircleColour(float x, float y, float radius, uint32_t centre, uint32_t edge, bool outline);
void Draw_Ellipse(float x1, float y1, float x2, float y2, bool outline);
void Draw_EllipseColour(float x1, float y1, float x2, float y2, uint32_t centre, uint32_t edge, bool outline);
void Draw_RoundRectExt(float x1, float y1, float x2, float y2, float xRadius, float yRadius, bool outline);
void Draw_RoundRectColourExt(float x1, float y1, float x2, float y2, float xRadius, float yRadius, uint32_t centre,
                             uint32_t edge, bool outline);
void Draw_Arrow(float x1, float y1, float x2, float y2, float size);
void Draw_Button(float x1, float y1, float x2, float y2, bool up);
// direction: 1 from the right, 2 from the top, 3 from the bottom, else from the left.
void Draw_Healthbar(float x1, float y1, float x2, float y2, float amount, uint32_t backColour, uint32_t colour0,
                    uint32_t colour50, uint32_t colour100, int32_t direction, bool showBack, bool showBorder);

// ---- scripted primitives ----
inline constexpr int32_t kPrimitiveMaxVertices = 1001;
// texture: a valid texture slot, -1 for none, or a texture value handed out
// by the engine (TextureValue_Entry); any other value from 0 to 16384 raises
// the fatal "Illegal texture supplied.", anything else binds no texture.
void Primitive_Begin(int32_t type, int64_t texture);
void Primitive_AddVertex(float x, float y);
void Primitive_AddVertexColour(float x, float y, uint32_t colour, float alpha);
void Primitive_AddVertexTexture(float x, float y, float u, float v);
void Primitive_AddVertexTextureColour(float x, float y, float u, float v, uint32_t colour, float alpha);
// Sends the whole primitives collected (a list type sends only complete ones).
void Primitive_End();
// The builder's vertex count (tests, diagnostics).
int32_t Primitive_VertexCount();

// The 3D vertex builder (1000 lit vertices) whose overflow step lives here.
inline constexpr int32_t kPrimitive3DMaxVertices = 1000;
struct Primitive3DBuilder {
    int32_t type = 0;
    int32_t count = 0;
    int32_t texture = -1;  // slot, -1 none
    struct LitVertex* vertices = nullptr;  // kPrimitive3DMaxVertices entries
    // Submits count vertices of the builder.
    void (*submit)(Primitive3DBuilder& builder) = nullptr;
};
// Submits the stored vertices and keeps what the shape needs to go on: line
// strip the last vertex; triangle strip the last two (the second-to-last
// repeated in front after an odd count); fan the first and the last.
void Primitive3D_CarryOver(Primitive3DBuilder& builder);

// ---- texture values ----
// Texture values given to scripts are page entries the engine handed out and
// still holds; anything else is no texture and is never dereferenced.
int64_t TextureValue_Of(TexturePageEntry* entry);
TexturePageEntry* TextureValue_Entry(int64_t value);
// Owners forget entries they free (a run of count entries from first).
void TextureValue_Forget(const TexturePageEntry* first, int32_t count);
void TextureValue_ForgetAll();
