// Shapes, clears, the circle tables and the colour packers.
#include "engine/graphics/Primitives.h"

#include <algorithm>
#include <cmath>

#include "engine/graphics/Batch.h"
#include "engine/graphics/Colour.h"
#include "engine/graphics/DrawState.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/Transform.h"

namespace {

// Shapes sit one unit right and down of their coordinates so that a shape's
// edge lands on the pixel the coordinate names under the device's rules.
constexpr float kOffset = 1.0f;

// Upper limit for the steps and the size of the tables, which have one more entry for the closing
// angle.
constexpr int32_t kMaxPrecision = 64;
constexpr int32_t kDefaultPrecision = 24;
constexpr uint32_t kGrey = 0x808080u;
constexpr uint32_t kWhite = 0xFFFFFFu;
constexpr uint32_t kBlack = 0x000000u;

int32_t g_precision = 0;  // 0 until the tables are first built
float g_cos[kMaxPrecision + 1];
float g_sin[kMaxPrecision + 1];

// Fills entries 0 to n, where entry n is the full turn and matches entry 0 up to rounding. Code
// that draws segment i can so read i + 1 without wrapping. Entries above n may hold values of an
// earlier, finer table and must not be read.
void BuildTables(int32_t n) {
    g_precision = n;
    for (int32_t i = 0; i <= n; ++i) {
        const double a = double(i) * 2.0 * 3.14159265358979323846 / double(n);
        g_cos[i] = float(std::cos(a));
        g_sin[i] = float(std::sin(a));
    }
}

// Shapes take their step count from here before they read g_cos or g_sin, since this call builds
// the tables on first use.
int32_t Precision() {
    if (g_precision == 0) BuildTables(kDefaultPrecision);
    return g_precision;
}

// A colour argument takes the current alpha byte.
uint32_t WithDrawAlpha(uint32_t colour) { return (colour & 0xFFFFFFu) | (Draw_GetColour() & 0xFF000000u); }

inline void PutColour(ColourVertex& v, float x, float y, float z, uint32_t colour) {
    v.x = x;
    v.y = y;
    v.z = z;
    v.colour = colour;
}

// Texture coordinates are zero because these shapes are drawn with the white texture, leaving the
// vertex colour to decide the result.
inline void PutBatch(BatchVertex& v, float x, float y, float z, uint32_t colour) {
    v.u = 0.0f;
    v.v = 0.0f;
    v.colour = colour;
    v.x = x;
    v.y = y;
    v.z = z;
}

// Gives null when the batch has no room to offer, and the shape is then left out. The caller must
// fill all count vertices.
ColourVertex* AllocColour(int32_t type, int32_t count) {
    return static_cast<ColourVertex*>(Batch_AllocVertices(type, Texture_WhiteTexture(), kVertexFormat_Colour, count));
}

BatchVertex* AllocBatch(int32_t type, int32_t count) {
    return static_cast<BatchVertex*>(Batch_AllocVertices(type, Texture_WhiteTexture(), kVertexFormat_Batch, count));
}

void Order(float& a, float& b) {
    if (a > b) std::swap(a, b);
}

// A larger coordinate on a whole number moves off it, so that the edge
// rasterises on the same side whichever way the corners were given.
float NudgeWhole(float v) { return v == std::floor(v) ? v + 0.01f : v; }

// Takes the corners in either order, since the centre is their midpoint and the radii are absolute
// values. A circle at 100, 100 with radius 50 arrives as corners 50 and 150 and is centred on 101,
// 101 after the offset.
void EllipseCore(float x1, float y1, float x2, float y2, uint32_t centre, uint32_t edge, bool outline) {
    const int32_t n = Precision();
    const float cx = (x1 + kOffset + x2 + kOffset) * 0.5f;
    const float cy = (y1 + kOffset + y2 + kOffset) * 0.5f;
    const float rx = std::fabs(x2 - x1) * 0.5f;
    const float ry = std::fabs(y2 - y1) * 0.5f;
    const float z = GR_3D_GetDepth();
    if (outline) {
        // n + 1 points, because the last one repeats the first and closes the strip. The centre
        // colour plays no part in an outline.
        BatchVertex* v = AllocBatch(kPrim_LineStrip, n + 1);
        if (!v) return;
        for (int32_t i = 0; i <= n; ++i) PutBatch(v[i], cx + g_cos[i] * rx, cy + g_sin[i] * ry, z, edge);
        return;
    }
    // Each step is a triangle of its own from the centre to two neighbouring edge points, 72
    // vertices at the default 24 steps.
    BatchVertex* v = AllocBatch(kPrim_TriangleList, 3 * n);
    if (!v) return;
    for (int32_t i = 0; i < n; ++i) {
        PutBatch(v[3 * i], cx, cy, z, centre);
        PutBatch(v[3 * i + 1], cx + g_cos[i] * rx, cy + g_sin[i] * ry, z, edge);
        PutBatch(v[3 * i + 2], cx + g_cos[i + 1] * rx, cy + g_sin[i + 1] * ry, z, edge);
    }
}

// Corners already ordered (x1 <= x2, y1 <= y2) and nudged by the callers.
void RoundRectCore(float x1, float y1, float x2, float y2, float rx, float ry, uint32_t centre, uint32_t edge,
                   bool outline) {
    const int32_t n = Precision();
    const float left = x1 + kOffset, top = y1 + kOffset, right = x2 + kOffset, bottom = y2 + kOffset;
    const float w = right - left, h = bottom - top;
    // rx and ry are the full width and height of the rounded corners, so an arc's radius is half
    // of them. The limit to w and h keeps opposite arcs from overlapping: once rx reaches w, dx is
    // 0 and the left and right arcs share a centre.
    const float ax = std::min(w, rx) * 0.5f, ay = std::min(h, ry) * 0.5f;
    const float dx = w * 0.5f - ax, dy = h * 0.5f - ay;
    const float cx = (left + right) * 0.5f, cy = (top + bottom) * 0.5f;
    const float z = GR_3D_GetDepth();
    // One centre, four arcs of n / 4 + 1 points and one closing point. For n = 24 that is 1 + 28 +
    // 1 = 30. The sum holds only while n is a multiple of 4, which Draw_SetCirclePrecision
    // ensures; any other n would leave vertices at the end unwritten.
    const int32_t count = n + 6;
    BatchVertex* v = AllocBatch(outline ? kPrim_LineStrip : kPrim_TriangleFan, count);
    if (!v) return;
    PutBatch(v[0], cx, cy, z, centre);
    // Quarter arcs: bottom-right, bottom-left, top-left, top-right (y grows down).
    const float arcX[4] = {cx + dx, cx - dx, cx - dx, cx + dx};
    const float arcY[4] = {cy + dy, cy + dy, cy - dy, cy - dy};
    const int32_t q = n / 4;
    int32_t k = 1;
    for (int32_t a = 0; a < 4; ++a) {
        // Both ends of the quarter are included, so neighbouring arcs use the same table entry at
        // different centres. The step from one arc to the next draws the straight side.
        for (int32_t i = a * q; i <= (a + 1) * q; ++i)
            PutBatch(v[k++], arcX[a] + g_cos[i] * ax, arcY[a] + g_sin[i] * ay, z, edge);
    }
    // k is now n + 5, the last vertex. Repeating the first edge point closes the shape.
    v[k] = v[1];
    // An outline has no use for the centre. Putting the first edge point there makes a segment of
    // no length, and fan and strip can share one layout.
    if (outline) v[0] = v[1];
}

void RectangleColour(float x1, float y1, float x2, float y2, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                     bool outline) {
    x2 += kOffset;
    y2 += kOffset;
    Order(x1, x2);
    Order(y1, y2);
    x2 = NudgeWhole(x2);
    y2 = NudgeWhole(y2);
    BatchVertex* v = AllocBatch(outline ? kPrim_LineStrip : kPrim_TriangleFan, 5);
    if (!v) return;
    const float z = GR_3D_GetDepth();
    // Colours are bound after the corners are ordered: c1 is top-left, then clockwise, whichever
    // corners the caller gave first.
    PutBatch(v[0], x1, y1, z, c1);
    PutBatch(v[1], x2, y1, z, c2);
    PutBatch(v[2], x2, y2, z, c3);
    PutBatch(v[3], x1, y2, z, c4);
    // Closes the outline. In the fan it adds a triangle without area.
    PutBatch(v[4], x1, y1, z, c1);
}

void Triangle(float x1, float y1, float x2, float y2, float x3, float y3, uint32_t c1, uint32_t c2, uint32_t c3,
              bool outline) {
    const float z = GR_3D_GetDepth();
    // An outline needs a fourth vertex to return to the first corner, while a filled triangle goes
    // out as a list of three.
    BatchVertex* v = AllocBatch(outline ? kPrim_LineStrip : kPrim_TriangleList, outline ? 4 : 3);
    if (!v) return;
    PutBatch(v[0], x1 + kOffset, y1 + kOffset, z, c1);
    PutBatch(v[1], x2 + kOffset, y2 + kOffset, z, c2);
    PutBatch(v[2], x3 + kOffset, y3 + kOffset, z, c3);
    if (outline) v[3] = v[0];
}

void LineWidth(float x1, float y1, float x2, float y2, float width, uint32_t c1, uint32_t c2) {
    x1 += kOffset;
    y1 += kOffset;
    x2 += kOffset;
    y2 += kOffset;
    const float length = std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
    // A line without length has no direction to widen along, and the divisions below would be by
    // zero.
    if (length == 0.0f) return;
    const float half = width * 0.5f;
    // px and py are the line's direction turned a quarter and scaled to half the width. From 0, 0
    // to 10, 0 with width 4 they are 0 and 2, so the quad spans x 1 to 11 and y -1 to 3 after the
    // offset.
    const float px = (y2 - y1) * half / length;
    const float py = (x2 - x1) * half / length;
    ColourVertex* v = AllocColour(kPrim_TriangleFan, 4);
    if (!v) return;
    const float z = GR_3D_GetDepth();
    PutColour(v[0], x1 - px, y1 + py, z, c1);
    PutColour(v[1], x2 - px, y2 + py, z, c2);
    PutColour(v[2], x2 + px, y2 - py, z, c2);
    PutColour(v[3], x1 + px, y1 - py, z, c1);
}

void Line(float x1, float y1, float x2, float y2, uint32_t c1, uint32_t c2) {
    ColourVertex* v = AllocColour(kPrim_LineList, 2);
    if (!v) return;
    const float z = GR_3D_GetDepth();
    PutColour(v[0], x1 + kOffset, y1 + kOffset, z, c1);
    PutColour(v[1], x2 + kOffset, y2 + kOffset, z, c2);
}

void Point(float x, float y, uint32_t colour) {
    ColourVertex* v = AllocColour(kPrim_PointList, 1);
    if (v) PutColour(v[0], x + kOffset, y + kOffset, GR_3D_GetDepth(), colour);
}

}  // namespace

// Red is the low byte: 255, 128, 0 gives 0x0080FF. The parts are added without being cut to a
// byte, so a red of 256 gives 0x000100, one step of green.
uint32_t Colour_MakeRGB(int32_t r, int32_t g, int32_t b) {
    return uint32_t(r) + ((uint32_t(g) & 0xFFFFFFu) << 8) + (uint32_t(b) << 16);
}

// Here each part is cut to its low byte, so 300 becomes 44 and -1 becomes 255, and no part can
// disturb its neighbour.
uint32_t Colour_Pack3(int32_t a, int32_t b, int32_t c) {
    return (uint32_t(a) & 0xFFu) | (uint32_t(b) & 0xFFu) << 8 | (uint32_t(c) & 0xFFu) << 16;
}

// ---- circle precision ----

void Draw_InitCirclePrecision() { BuildTables(kDefaultPrecision); }

void Draw_SetCirclePrecision(int32_t steps) {
    // The clamp comes first, so that rounding down to a multiple of 4 cannot fall below 4. 30
    // becomes 28, and 3 becomes 4. RoundRectCore relies on the multiple of 4 to split the table
    // into quarters.
    steps = std::clamp(steps, 4, kMaxPrecision);
    BuildTables(steps & ~3);
}

// Gives the steps in use after clamping and rounding, and builds the default tables if none exist
// yet.
int32_t Draw_GetCirclePrecision() { return Precision(); }

// ---- clears ----

void Draw_Clear(uint32_t colour) {
    // Shapes still in the batch were drawn before the clear. Sent after it, they would show on top
    // of the cleared target.
    Batch_Flush();
    GR_D3D_Clear(colour, 1.0f, 0, 7);
}

void Draw_ClearAlpha(uint32_t colour, float alpha) {
    Batch_Flush();
    // The alpha argument sets the clear's alpha here, whereas Draw_Clear passes its colour on as
    // given.
    GR_D3D_Clear(Colour_WithAlpha(colour, alpha), 1.0f, 0, 7);
}

// ---- shapes ----

void Draw_Point(float x, float y) { Point(x, y, Draw_GetColour()); }

// As in the other colour variants below, the top byte of the argument is ignored and the current
// draw alpha is used.
void Draw_PointColour(float x, float y, uint32_t colour) { Point(x, y, WithDrawAlpha(colour)); }

void Draw_Line(float x1, float y1, float x2, float y2) {
    const uint32_t c = Draw_GetColour();
    Line(x1, y1, x2, y2, c, c);
}

void Draw_LineColour(float x1, float y1, float x2, float y2, uint32_t c1, uint32_t c2) {
    Line(x1, y1, x2, y2, WithDrawAlpha(c1), WithDrawAlpha(c2));
}

void Draw_LineWidth(float x1, float y1, float x2, float y2, float width) {
    const uint32_t c = Draw_GetColour();
    LineWidth(x1, y1, x2, y2, width, c, c);
}

void Draw_LineWidthColour(float x1, float y1, float x2, float y2, float width, uint32_t c1, uint32_t c2) {
    LineWidth(x1, y1, x2, y2, width, WithDrawAlpha(c1), WithDrawAlpha(c2));
}

void Draw_Rectangle(float x1, float y1, float x2, float y2, bool outline) {
    Order(x1, x2);
    Order(y1, y2);
    const uint32_t c = Draw_GetColour();
    const float z = GR_3D_GetDepth();
    if (outline) {
        // The outline moves all four edges by the offset, unlike the filled form below.
        const float l = x1 + kOffset, t = y1 + kOffset, r = x2 + kOffset, b = y2 + kOffset;
        BatchVertex* s = AllocBatch(kPrim_LineStrip, 5);
        if (!s) return;
        PutBatch(s[0], l, t, z, c);
        PutBatch(s[1], r, t, z, c);
        PutBatch(s[2], r, b, z, c);
        PutBatch(s[3], l, b, z, c);
        PutBatch(s[4], l, t, z, c);
        // A strip leaves out its last pixel: the corners are drawn on their own.
        BatchVertex* p = AllocBatch(kPrim_PointList, 4);
        // If this second allocation fails, the border already batched stays, without its corner
        // points.
        if (!p) return;
        PutBatch(p[0], l, t, z, c);
        PutBatch(p[1], r, t, z, c);
        PutBatch(p[2], r, b, z, c);
        PutBatch(p[3], l, b, z, c);
        return;
    }
    // Only the larger corner moves, so that (0, 0, 10, 10) covers 0..10 inclusive.
    const float r = x2 + kOffset, b = y2 + kOffset;
    // Two triangles sharing the diagonal from top-left to bottom-right. As a list they can be
    // joined with neighbouring list draws, which a fan or strip could not.
    BatchVertex* v = AllocBatch(kPrim_TriangleList, 6);
    if (!v) return;
    PutBatch(v[0], x1, y1, z, c);
    PutBatch(v[1], r, y1, z, c);
    PutBatch(v[2], r, b, z, c);
    PutBatch(v[3], r, b, z, c);
    PutBatch(v[4], x1, b, z, c);
    PutBatch(v[5], x1, y1, z, c);
}

void Draw_RectangleColour(float x1, float y1, float x2, float y2, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                          bool outline) {
    RectangleColour(x1, y1, x2, y2, WithDrawAlpha(c1), WithDrawAlpha(c2), WithDrawAlpha(c3), WithDrawAlpha(c4),
                    outline);
}

void Draw_Triangle(float x1, float y1, float x2, float y2, float x3, float y3, bool outline) {
    const uint32_t c = Draw_GetColour();
    Triangle(x1, y1, x2, y2, x3, y3, c, c, c, outline);
}

void Draw_TriangleColour(float x1, float y1, float x2, float y2, float x3, float y3, uint32_t c1, uint32_t c2,
                         uint32_t c3, bool outline) {
    Triangle(x1, y1, x2, y2, x3, y3, WithDrawAlpha(c1), WithDrawAlpha(c2), WithDrawAlpha(c3), outline);
}

void Draw_Circle(float x, float y, float radius, bool outline) {
    const uint32_t c = Draw_GetColour();
    // EllipseCore takes absolute radii, so a negative radius draws the same circle as a positive
    // one.
    EllipseCore(x - radius, y - radius, x + radius, y + radius, c, c, outline);
}

void Draw_CircleColour(float x, float y, float radius, uint32_t centre, uint32_t edge, bool outline) {
    EllipseCore(x - radius, y - radius, x + radius, y + radius, WithDrawAlpha(centre), WithDrawAlpha(edge), outline);
}

void Draw_Ellipse(float x1, float y1, float x2, float y2, bool outline) {
    const uint32_t c = Draw_GetColour();
    EllipseCore(x1, y1, x2, y2, c, c, outline);
}

void Draw_EllipseColour(float x1, float y1, float x2, float y2, uint32_t centre, uint32_t edge, bool outline) {
    EllipseCore(x1, y1, x2, y2, WithDrawAlpha(centre), WithDrawAlpha(edge), outline);
}

namespace {
void RoundRect(float x1, float y1, float x2, float y2, float rx, float ry, uint32_t centre, uint32_t edge,
               bool outline) {
    Order(x1, x2);
    Order(y1, y2);
    // Ordering has to come first, since only the larger coordinates are nudged and RoundRectCore
    // expects ordered corners. 0 to 10 becomes 0 to 10.01, and the core's offset then makes it 1
    // to 11.01.
    RoundRectCore(x1, y1, NudgeWhole(x2), NudgeWhole(y2), rx, ry, centre, edge, outline);
}
}  // namespace

void Draw_RoundRectExt(float x1, float y1, float x2, float y2, float xRadius, float yRadius, bool outline) {
    const uint32_t c = Draw_GetColour();
    RoundRect(x1, y1, x2, y2, xRadius, yRadius, c, c, outline);
}

void Draw_RoundRectColourExt(float x1, float y1, float x2, float y2, float xRadius, float yRadius, uint32_t centre,
                             uint32_t edge, bool outline) {
    RoundRect(x1, y1, x2, y2, xRadius, yRadius, WithDrawAlpha(centre), WithDrawAlpha(edge), outline);
}

void Draw_Arrow(float x1, float y1, float x2, float y2, float size) {
    const float length = std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
    // Without length there is no direction for the head, and neither line nor head is drawn.
    if (length == 0.0f) return;
    // The head is never longer than the line itself.
    const float s = std::min(size, length);
    // g and h are the step from the head's base to the tip. From 0, 0 to 10, 0 with size 6 they
    // are 6 and 0: the base lies at x 4 and reaches 2 to either side, a third of the head's
    // length. The offset then puts the corners at 5, 3 and 11, 1 and 5, -1.
    const float g = (x2 - x1) * s / length;
    const float h = (y2 - y1) * s / length;
    const uint32_t c = Draw_GetColour();
    Line(x1, y1, x2, y2, c, c);
    BatchVertex* v = AllocBatch(kPrim_TriangleList, 3);
    if (!v) return;
    const float z = GR_3D_GetDepth();
    PutBatch(v[0], x2 - g - h / 3.0f + kOffset, y2 - h + g / 3.0f + kOffset, z, c);
    PutBatch(v[1], x2 + kOffset, y2 + kOffset, z, c);
    PutBatch(v[2], x2 - g + h / 3.0f + kOffset, y2 - h - g / 3.0f + kOffset, z, c);
}

void Draw_Button(float x1, float y1, float x2, float y2, bool up) {
    // A raised button is light at the top and left and grey at the bottom and right. A pressed one
    // swaps the two.
    const uint32_t lit = WithDrawAlpha(up ? kWhite : kGrey);
    const uint32_t shade = WithDrawAlpha(up ? kGrey : kWhite);
    // The two triangles cover the whole button and meet on the diagonal from top-right to
    // bottom-left. The face must come after them: it is drawn in the current colour 2 units in,
    // leaving just a rim of each triangle visible.
    Triangle(x1, y1, x2, y1, x1, y2, lit, lit, lit, false);
    Triangle(x1, y2, x2, y1, x2, y2, shade, shade, shade, false);
    Draw_Rectangle(x1 + 2.0f, y1 + 2.0f, x2 - 2.0f, y2 - 2.0f, false);
}

void Draw_Healthbar(float x1, float y1, float x2, float y2, float amount, uint32_t backColour, uint32_t colour0,
                    uint32_t colour50, uint32_t colour100, int32_t direction, bool showBack, bool showBorder) {
    // Drawn before the amount is tested, so an empty bar still shows its background and border.
    if (showBack) {
        Draw_RectangleColour(x1, y1, x2, y2, backColour, backColour, backColour, backColour, false);
        if (showBorder) Draw_RectangleColour(x1, y1, x2, y2, kBlack, kBlack, kBlack, kBlack, true);
    }
    amount = std::clamp(amount, 0.0f, 100.0f);  // NaN stays and fails the test below
    if (!(amount > 0.0f)) return;
    const float share = amount / 100.0f;
    // The bar shrinks towards the side it is anchored to. For x from 0 to 200 at amount 25, the
    // default keeps the left and ends at 50, while 1 keeps the right and starts at 150. 2 is
    // anchored at the top and 3 at the bottom.
    switch (direction) {
        case 1: x1 = x2 - share * (x2 - x1); break;
        case 2: y2 = y1 + share * (y2 - y1); break;
        case 3: y1 = y2 - share * (y2 - y1); break;
        default: x2 = x1 + share * (x2 - x1); break;
    }
    // Two blends meet at 50: an amount of 75 is 0.5 of the way from colour50 to colour100, and 25
    // is 0.5 from colour0 to colour50. Exactly 50 takes the lower blend with weight 1.
    const uint32_t colour = amount > 50.0f ? Colour_Merge(colour50, colour100, (amount - 50.0f) / 50.0f)
                                           : Colour_Merge(colour0, colour50, amount / 50.0f);
    Draw_RectangleColour(x1, y1, x2, y2, colour, colour, colour, colour, false);
    // This border surrounds only the filled part. The one around the whole bar is drawn with the
    // background.
    if (showBorder) Draw_RectangleColour(x1, y1, x2, y2, kBlack, kBlack, kBlack, kBlack, true);
}
