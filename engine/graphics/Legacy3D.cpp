// The legacy immediate-mode 3D layer: one engine-wide primitive buffer that
// restarts itself when full (strips and fans carry their last vertices over),
// and the shapes built from it.
#include "engine/graphics/Legacy3D.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/graphics/Colour.h"
#include "engine/graphics/DrawState.h"
#include "engine/graphics/GPUState.h"
#include "engine/graphics/Primitives.h"
#include "engine/graphics/Texture.h"

namespace {

// Vertices travel from the GR_3D vertex calls through Emit into one shared buffer and leave it
// through this function, when GR_3D_PrimitiveEnd runs or when the builder submits a full buffer.
// It is declared ahead of its body because the PrimitiveState constructor stores its address.
void Submit(Primitive3DBuilder& b);

// The builder points at the buffer from the start, so a vertex sent before any
// primitive has begun (a model whose first record is a vertex) has a place.
struct PrimitiveState {
    // The builder keeps a pointer into this same object's array, so a copy of a PrimitiveState
    // would still write to the first one's vertices.
    PrimitiveState() {
        builder.vertices = vertices;
        builder.submit = Submit;
    }
    Primitive3DBuilder builder;
    LitVertex vertices[kPrimitive3DMaxVertices];
    // Full size until GR_3D_PrimitiveBegin learns the kind and sets the limit for it.
    int32_t capacity = kPrimitive3DMaxVertices;
    // The page entry's rectangle and page size while texture coordinates are mapped.
    bool mapped = false;
    float entryX = 0.0f, entryY = 0.0f, entryW = 0.0f, entryH = 0.0f;
    float pageW = 1.0f, pageH = 1.0f;
};

PrimitiveState g_prim;
// While set, Submit hands finished vertices to this callback and draws nothing.
Primitive3DCapture g_capture = nullptr;
void* g_captureContext = nullptr;
Projection3DRecord g_projection;

// Relies on the kinds being numbered without gaps from point list to triangle fan; a kind outside
// that range is dropped by Submit without a message.
bool KnownKind(int32_t kind) { return kind >= kPrim_PointList && kind <= kPrim_TriangleFan; }

// Leaves the builder's count and vertices as they were, so GR_3D_PrimitiveState still shows them
// after an end.
void Submit(Primitive3DBuilder& b) {
    if (!KnownKind(b.type) || b.count <= 0) return;
    if (g_capture) {
        // The callback gets a pointer into the shared buffer, which the next primitive overwrites,
        // so it must copy what it wants to keep. Texture coordinates have already been mapped to
        // the page; the texture is not passed, but GR_3D_PrimitiveState gives it.
        g_capture(g_captureContext, b.type, b.count, b.vertices);
        return;
    }
    GPUTexture* texture = b.texture >= 0 ? Texture_GetHandle(b.texture) : nullptr;
    void* out = Batch_AllocVertices(b.type, texture, kVertexFormat_Lit, b.count);
    // The bytes are copied as they stand, so LitVertex must match the layout of kVertexFormat_Lit.
    // With no room from the batch the vertices are dropped.
    if (out) std::memcpy(out, b.vertices, sizeof(LitVertex) * static_cast<size_t>(b.count));
}

// Puts alpha in the top byte and sets the lowest colour bit, where DrawColour clears it, so the
// two sources stay distinguishable in the vertex. Black with an alpha byte of 255 becomes
// 0xFF000001.
uint32_t ExplicitColour(uint32_t colour, float alpha) {
    return (uint32_t(Alpha_ToByte(alpha)) << 24) | ((colour | 1u) & 0xFFFFFFu);
}

// Read anew for each vertex, so a change of the draw colour in the middle of a primitive takes
// effect from the next vertex on.
uint32_t DrawColour() { return Draw_GetColour() & ~1u; }

void Emit(float x, float y, float z, float nx, float ny, float nz, uint32_t colour, float u, float v, bool mapUV) {
    Primitive3DBuilder& b = g_prim.builder;
    // Checked before the write, so a primitive that exactly fills the buffer is not split until
    // one more vertex arrives. The carry-over has to bring the count below the capacity, or the
    // store below would run past it.
    if (b.count >= g_prim.capacity) Primitive3D_CarryOver(b);
    if (mapUV && g_prim.mapped) {
        // Turns a 0 to 1 coordinate within the entry into one within the whole page. With an entry
        // 32 wide at x 64 on a page 256 wide, u = 0.5 gives (16 + 64) / 256 = 0.3125.
        u = (u * g_prim.entryW + g_prim.entryX) / g_prim.pageW;
        v = (v * g_prim.entryH + g_prim.entryY) / g_prim.pageH;
    }
    b.vertices[b.count++] = LitVertex{x, y, z, nx, ny, nz, colour, u, v};
}

// Shapes run with repeat on and their own batches.
class ShapeScope {
public:
    ShapeScope() : m_repeat(Texture_GetRepeat()) {
        // Flushed before repeat changes, so vertices batched earlier are drawn with the setting
        // they were sent under.
        Batch_Flush();
        Texture_SetRepeat(true);
    }
    ~ShapeScope() {
        // The shape's own vertices must go out while repeat is still on; restoring first would
        // draw them with the caller's setting.
        Batch_Flush();
        Texture_SetRepeat(m_repeat);
    }
    // A copy would flush and restore the setting a second time.
    ShapeScope(const ShapeScope&) = delete;
    ShapeScope& operator=(const ShapeScope&) = delete;

private:
    bool m_repeat;
};

// cos and sin of k x 2 pi / steps for k = 0..steps, the last equal to the first.
struct Ring {
    int32_t steps;
    float c[129];
    float s[129];
    // The upper bound keeps the closing entry, at index steps, inside the 129-element arrays;
    // below 3 steps there would be no area.
    explicit Ring(int32_t wanted) : steps(std::clamp(wanted, 3, 128)) {
        for (int32_t k = 0; k < steps; ++k) {
            const float a = float(k) * 2.0f * 3.14159265f / float(steps);
            c[k] = std::cos(a);
            s[k] = std::sin(a);
        }
        // Copied rather than computed, since the cosine and sine of a rounded full turn could
        // differ slightly from the first point and leave a seam. With 4 steps, entries 0 to 3 are
        // at 0, 90, 180 and 270 degrees and entry 4 repeats entry 0.
        c[steps] = c[0];
        s[steps] = s[0];
    }
};

// The closing fan of a cylinder or cone at z1: centre, then the ring backwards.
void BottomFan(const Ring& r, float cx, float cy, float rx, float ry, float z1, int64_t texture) {
    GR_3D_PrimitiveBegin(kPrim_TriangleFan, texture);
    GR_3D_VertexNormalTexture(cx, cy, z1, 0, 0, -1, 0, 0);
    // Walking the ring backwards turns the winding round to agree with the downward normal.
    for (int32_t k = r.steps; k >= 0; --k)
        GR_3D_VertexNormalTexture(cx + rx * r.c[k], cy + ry * r.s[k], z1, 0, 0, -1, 0, 0);
    GR_3D_PrimitiveEnd();
}

}  // namespace

// Emit splits a primitive at this count. A triangle list carries no vertices over, so its limit
// has to be a multiple of three for the split to fall between triangles.
int32_t GR_3D_PrimitiveCapacity(int32_t kind) {
    return kind == kPrim_TriangleList ? kPrimitive3DMaxVertices - 1 : kPrimitive3DMaxVertices;
}

// Accepts either a texture index or a texture page value; anything that resolves to neither leaves
// texture at -1, which Submit draws without a texture. Vertices still buffered from a primitive
// that was not ended are discarded. The kind is not checked until Submit.
void GR_3D_PrimitiveBegin(int32_t kind, int64_t texture) {
    Primitive3DBuilder& b = g_prim.builder;
    b.vertices = g_prim.vertices;
    b.submit = Submit;
    b.count = 0;
    b.type = kind;
    b.texture = -1;
    // Cleared first, or a whole texture would inherit the previous primitive's page rectangle.
    g_prim.mapped = false;
    // The range is tested before the cast, so a large 64-bit value cannot be cut down to the index
    // of some unrelated texture.
    if (texture >= 0 && texture <= INT32_MAX && Texture_Exists(int32_t(texture))) {
        b.texture = int32_t(texture);
    } else if (const TexturePageEntry* live = TextureValue_Entry(texture)) {
        // Entries may lie at any byte of the data file: copied, not read in place.
        TexturePageEntry e;
        std::memcpy(&e, live, sizeof e);
        const TextureSlot* page = Texture_GetSlot(e.texture);
        // Emit divides by the page size, so a page without a positive width and height is refused
        // and the primitive stays untextured and unmapped.
        if (page && page->inUse && page->width > 0 && page->height > 0) {
            b.texture = e.texture;
            g_prim.mapped = true;
            g_prim.entryX = e.x;
            g_prim.entryY = e.y;
            g_prim.entryW = e.targetWidth;
            g_prim.entryH = e.targetHeight;
            g_prim.pageW = page->width;
            g_prim.pageH = page->height;
        }
    }
    g_prim.capacity = GR_3D_PrimitiveCapacity(kind);
}

// The count is not reset here but in GR_3D_PrimitiveBegin, so a second end without a new begin
// submits the same vertices again.
void GR_3D_PrimitiveEnd() { Submit(g_prim.builder); }

void GR_3D_Vertex(float x, float y, float z) { Emit(x, y, z, 0, 0, 0, DrawColour(), 0, 0, false); }

void GR_3D_VertexColour(float x, float y, float z, uint32_t colour, float alpha) {
    Emit(x, y, z, 0, 0, 0, ExplicitColour(colour, alpha), 0, 0, false);
}

void GR_3D_VertexTexture(float x, float y, float z, float u, float v) {
    Emit(x, y, z, 0, 0, 0, DrawColour(), u, v, true);
}

void GR_3D_VertexTextureColour(float x, float y, float z, float u, float v, uint32_t colour, float alpha) {
    Emit(x, y, z, 0, 0, 0, ExplicitColour(colour, alpha), u, v, true);
}

void GR_3D_VertexNormal(float x, float y, float z, float nx, float ny, float nz) {
    Emit(x, y, z, nx, ny, nz, DrawColour(), 0, 0, false);
}

void GR_3D_VertexNormalColour(float x, float y, float z, float nx, float ny, float nz, uint32_t colour, float alpha) {
    Emit(x, y, z, nx, ny, nz, ExplicitColour(colour, alpha), 0, 0, false);
}

void GR_3D_VertexNormalTexture(float x, float y, float z, float nx, float ny, float nz, float u, float v) {
    Emit(x, y, z, nx, ny, nz, DrawColour(), u, v, true);
}

void GR_3D_VertexNormalTextureColour(float x, float y, float z, float nx, float ny, float nz, float u, float v,
                                     uint32_t colour, float alpha) {
    Emit(x, y, z, nx, ny, nz, ExplicitColour(colour, alpha), u, v, true);
}

void GR_3D_SetCapture(Primitive3DCapture capture, void* context) {
    g_capture = capture;
    // Removing the capture also drops its context, so no stale pointer is kept.
    g_captureContext = capture ? context : nullptr;
}

// The view points at the live buffer and holds only what has been stored since the last restart,
// so read it before sending more vertices.
Primitive3DView GR_3D_PrimitiveState() {
    const Primitive3DBuilder& b = g_prim.builder;
    return Primitive3DView{b.type, b.count, b.texture, g_prim.vertices};
}

Projection3DRecord& GR_3D_Projection() { return g_projection; }

// ---------------------------------------------------------------------------
// Shapes

void GR_3D_DrawBlock(float x1, float y1, float z1, float x2, float y2, float z2, int64_t texture, float h, float v) {
    const ShapeScope scope;
    GR_3D_PrimitiveBegin(kPrim_TriangleList, texture);
    // Per face: the normal, the four corners and their texture coordinates,
    // emitted as P0, P1, P2, P2, P3, P0.
    struct Face {
        float n[3];
        float p[4][3];
        float t[4][2];
    };
    // Corner coordinates for faces that list their second corner along y or z; b serves the z2
    // face, which goes along x first. Corner 1 is (x1, y2) on the z1 face and takes (0, v), but
    // (x2, y1) on the z2 face and takes (h, 0), so x follows h and y follows v on both.
    const float a[4][2] = {{0, 0}, {0, v}, {h, v}, {h, 0}};
    const float b[4][2] = {{0, 0}, {h, 0}, {h, v}, {0, v}};
    // Corners run counter-clockwise about the outward normal as long as x1 < x2, y1 < y2 and z1 <
    // z2. Swapping one pair reverses the winding while the normals stay fixed.
    const Face faces[6] = {
        {{0, 0, -1}, {{x1, y1, z1}, {x1, y2, z1}, {x2, y2, z1}, {x2, y1, z1}}, {}},
        {{0, 0, 1}, {{x1, y1, z2}, {x2, y1, z2}, {x2, y2, z2}, {x1, y2, z2}}, {}},
        {{0, 1, 0}, {{x1, y2, z1}, {x1, y2, z2}, {x2, y2, z2}, {x2, y2, z1}}, {}},
        {{1, 0, 0}, {{x2, y2, z1}, {x2, y2, z2}, {x2, y1, z2}, {x2, y1, z1}}, {}},
        {{0, -1, 0}, {{x2, y1, z1}, {x2, y1, z2}, {x1, y1, z2}, {x1, y1, z1}}, {}},
        {{-1, 0, 0}, {{x1, y1, z1}, {x1, y1, z2}, {x1, y2, z2}, {x1, y2, z1}}, {}},
    };
    static const int32_t kOrder[6] = {0, 1, 2, 2, 3, 0};
    for (int32_t f = 0; f < 6; ++f) {
        const Face& face = faces[f];
        const float(*uv)[2] = f == 1 ? b : a;
        for (int32_t corner : kOrder)
            GR_3D_VertexNormalTexture(face.p[corner][0], face.p[corner][1], face.p[corner][2], face.n[0], face.n[1],
                                      face.n[2], uv[corner][0], uv[corner][1]);
    }
    GR_3D_PrimitiveEnd();
}

void GR_3D_DrawCylinder(float x1, float y1, float z1, float x2, float y2, float z2, int64_t texture, float h, float v,
                        bool closed, int32_t steps) {
    const ShapeScope scope;
    const Ring r(steps);
    const float cx = (x1 + x2) / 2, cy = (y1 + y2) / 2, rx = (x2 - x1) / 2, ry = (y2 - y1) / 2;
    if (closed) {
        GR_3D_PrimitiveBegin(kPrim_TriangleFan, texture);
        // The whole cap uses the single texture point (0, v), so it shows one colour of the
        // texture rather than a picture.
        GR_3D_VertexNormalTexture(cx, cy, z2, 0, 0, 1, 0, v);
        for (int32_t k = 0; k <= r.steps; ++k)
            GR_3D_VertexNormalTexture(cx + rx * r.c[k], cy + ry * r.s[k], z2, 0, 0, 1, 0, v);
        GR_3D_PrimitiveEnd();
    }
    GR_3D_PrimitiveBegin(kPrim_TriangleStrip, texture);
    for (int32_t k = 0; k <= r.steps; ++k) {
        // The last column lies on the first but has u = h rather than 0, which is why the ring
        // needs its closing entry: the texture then repeats h times around without running
        // backwards in the last step.
        const float px = cx + rx * r.c[k], py = cy + ry * r.s[k], u = float(k) * h / float(r.steps);
        GR_3D_VertexNormalTexture(px, py, z2, r.c[k], r.s[k], 0, u, v);
        GR_3D_VertexNormalTexture(px, py, z1, r.c[k], r.s[k], 0, u, 0);
    }
    GR_3D_PrimitiveEnd();
    if (closed) BottomFan(r, cx, cy, rx, ry, z1, texture);
}

void GR_3D_DrawCone(float x1, float y1, float z1, float x2, float y2, float z2, int64_t texture, float h, float v,
                    bool closed, int32_t steps) {
    const ShapeScope scope;
    const Ring r(steps);
    const float cx = (x1 + x2) / 2, cy = (y1 + y2) / 2, rx = (x2 - x1) / 2, ry = (y2 - y1) / 2;
    GR_3D_PrimitiveBegin(kPrim_TriangleStrip, texture);
    for (int32_t k = 0; k <= r.steps; ++k) {
        const float u = float(k) * h / float(r.steps);
        // The apex is sent once per step so that each copy can carry its own u. Every other
        // triangle of the strip has two apex corners and therefore no area.
        GR_3D_VertexNormalTexture(cx, cy, z2, 0, 0, 1, u, v);
        GR_3D_VertexNormalTexture(cx + rx * r.c[k], cy + ry * r.s[k], z1, r.c[k], r.s[k], 0, u, 0);
    }
    GR_3D_PrimitiveEnd();
    if (closed) BottomFan(r, cx, cy, rx, ry, z1, texture);
}

void GR_3D_DrawEllipsoid(float x1, float y1, float z1, float x2, float y2, float z2, int64_t texture, float h, float v,
                         int32_t steps) {
    const ShapeScope scope;
    const Ring r(steps);
    const float cx = (x1 + x2) / 2, cy = (y1 + y2) / 2, cz = (z1 + z2) / 2;
    const float rx = (x2 - x1) / 2, ry = (y2 - y1) / 2, rz = (z2 - z1) / 2;
    // Half as many bands as steps, rounded up, as the bands span half a turn: 24 steps give 12
    // bands and 5 give 3. It uses the clamped count, so there are at least 2.
    const int32_t bands = (r.steps + 1) / 2;
    for (int32_t j = 0; j < bands; ++j) {
        // Angles run from the z2 pole at 0 to the z1 pole at pi. A band's lower angle comes from
        // the same expression as the next band's upper one, so their shared edges meet exactly.
        const float a0 = float(j) * 3.14159265f / float(bands), a1 = float(j + 1) * 3.14159265f / float(bands);
        const float s0 = std::sin(a0), c0 = std::cos(a0), s1 = std::sin(a1), c1 = std::cos(a1);
        const float v0 = float(j) * v / float(bands), v1 = float(j + 1) * v / float(bands);
        GR_3D_PrimitiveBegin(kPrim_TriangleStrip, texture);
        for (int32_t k = 0; k <= r.steps; ++k) {
            const float u = float(k) * h / float(r.steps);
            GR_3D_VertexNormalTexture(cx + rx * s0 * r.c[k], cy + ry * s0 * r.s[k], cz + rz * c0, r.c[k] * s0,
                                      r.s[k] * s0, c0, u, v0);
            GR_3D_VertexNormalTexture(cx + rx * s1 * r.c[k], cy + ry * s1 * r.s[k], cz + rz * c1, r.c[k] * s1,
                                      r.s[k] * s1, c1, u, v1);
        }
        GR_3D_PrimitiveEnd();
    }
}

void GR_3D_DrawWall(float x1, float y1, float z1, float x2, float y2, float z2, int64_t texture, float h, float v) {
    const float length = std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
    // Only the x and y extent counts, as the normal is horizontal. Returning here avoids a
    // division by zero and comes before the scope, so nothing is flushed for an empty wall.
    if (length == 0.0f) return;
    const ShapeScope scope;
    // The wall's direction turned a quarter, scaled to unit length: from (0, 0) to (10, 0) the
    // normal is (0, -1).
    const float nx = (y2 - y1) / length, ny = -(x2 - x1) / length;
    GR_3D_PrimitiveBegin(kPrim_TriangleFan, texture);
    GR_3D_VertexNormalTexture(x1, y1, z1, nx, ny, 0, 0, 0);
    GR_3D_VertexNormalTexture(x2, y2, z1, nx, ny, 0, h, 0);
    GR_3D_VertexNormalTexture(x2, y2, z2, nx, ny, 0, h, v);
    GR_3D_VertexNormalTexture(x1, y1, z2, nx, ny, 0, 0, v);
    GR_3D_PrimitiveEnd();
}

void GR_3D_DrawFloor(float x1, float y1, float z1, float x2, float y2, float z2, int64_t texture, float h, float v) {
    // The floor slopes along x only, from z1 at x1 to z2 at x2, so y plays no part in the length
    // or the normal.
    const float length = std::sqrt((x2 - x1) * (x2 - x1) + (z2 - z1) * (z2 - z1));
    if (length == 0.0f) return;
    const ShapeScope scope;
    // Perpendicular to the slope: a rise of 3 over a run of 4 has length 5 and normal (-0.6, 0,
    // 0.8), and a level floor with x1 < x2 gets (0, 0, 1).
    const float nx = -(z2 - z1) / length, nz = (x2 - x1) / length;
    GR_3D_PrimitiveBegin(kPrim_TriangleFan, texture);
    GR_3D_VertexNormalTexture(x1, y1, z1, nx, 0, nz, 0, 0);
    GR_3D_VertexNormalTexture(x1, y2, z1, nx, 0, nz, 0, v);
    GR_3D_VertexNormalTexture(x2, y2, z2, nx, 0, nz, h, v);
    GR_3D_VertexNormalTexture(x2, y1, z2, nx, 0, nz, h, 0);
    GR_3D_PrimitiveEnd();
}
