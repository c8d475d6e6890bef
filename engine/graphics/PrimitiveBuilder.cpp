// The scripted primitive builder and the 3D builder's overflow step.
#include <cstdint>
#include <cstring>

#include "engine/code/ErrorReport.h"
#include "engine/graphics/Batch.h"
#include "engine/graphics/DrawState.h"
#include "engine/graphics/Primitives.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/Transform.h"

namespace {

// Values 0..16384 are slot numbers by their range; one that names no slot is a mistake.
constexpr int64_t kLastSlotValue = 16384;

struct Builder {
    int32_t type = 0;
    int32_t slot = -1;
    bool mapUV = false;  // a page entry was given: u, v are mapped into its rectangle
    float uScale = 1.0f, uBase = 0.0f, vScale = 1.0f, vBase = 0.0f;
    int32_t count = 0;
    BatchVertex vertices[kPrimitiveMaxVertices];
};
Builder g_builder;

void Add(float x, float y, float u, float v, uint32_t colour, bool textured) {
    Builder& b = g_builder;
    if (b.count >= kPrimitiveMaxVertices) return;
    BatchVertex& out = b.vertices[b.count++];
    if (textured && b.mapUV) {
        u = u * b.uScale + b.uBase;
        v = v * b.vScale + b.vBase;
    }
    out.u = u;
    out.v = v;
    out.colour = colour;
    out.x = x;
    out.y = y;
    out.z = GR_3D_GetDepth();
}

// Vertices of whole primitives of the type among count: list types leave out a
// tail that makes no whole primitive, since the batcher joins list draws and a
// partial one would take vertices of the next shape.
int32_t WholeVertices(int32_t type, int32_t count) {
    switch (type) {
        case kPrim_PointList: return count;
        case kPrim_LineList: return count / 2 * 2;
        case kPrim_LineStrip: return count >= 2 ? count : 0;
        case kPrim_TriangleList: return count / 3 * 3;
        case kPrim_TriangleStrip:
        case kPrim_TriangleFan: return count >= 3 ? count : 0;
        default: return 0;
    }
}

}  // namespace

void Primitive_Begin(int32_t type, int64_t texture) {
    Builder& b = g_builder;
    b.count = 0;
    b.type = type;
    b.slot = -1;
    b.mapUV = false;
    if (texture == -1) return;
    if (texture >= 0 && texture <= INT32_MAX && Texture_Exists(int32_t(texture))) {
        b.slot = int32_t(texture);
        return;
    }
    if (texture >= 0 && texture <= kLastSlotValue) {
        Error_Report("Illegal texture supplied.", true);
        return;
    }
    // Anything else is a page entry only when the engine handed it out.
    const TexturePageEntry* entry = TextureValue_Entry(texture);
    if (!entry) return;
    b.slot = entry->texture;
    const TextureSlot* s = Texture_GetSlot(entry->texture);
    if (!s || !s->inUse) return;
    b.mapUV = true;
    b.uScale = float(entry->width) * s->texelWidth;
    b.uBase = float(entry->x) * s->texelWidth;
    b.vScale = float(entry->height) * s->texelHeight;
    b.vBase = float(entry->y) * s->texelHeight;
}

void Primitive_AddVertex(float x, float y) {
    Add(x, y, 0.0f, 0.0f, Draw_GetColour(), false);
}

void Primitive_AddVertexColour(float x, float y, uint32_t colour, float alpha) {
    Add(x, y, 0.0f, 0.0f, Colour_WithAlpha(colour, alpha), false);
}

void Primitive_AddVertexTexture(float x, float y, float u, float v) { Add(x, y, u, v, Draw_GetColour(), true); }

void Primitive_AddVertexTextureColour(float x, float y, float u, float v, uint32_t colour, float alpha) {
    Add(x, y, u, v, Colour_WithAlpha(colour, alpha), true);
}

void Primitive_End() {
    Builder& b = g_builder;
    const int32_t count = WholeVertices(b.type, b.count);
    if (count <= 0) return;
    GPUTexture* texture = Texture_Exists(b.slot) ? Texture_GetHandle(b.slot) : nullptr;
    void* out = Batch_AllocVertices(b.type, texture, kVertexFormat_Batch, count);
    if (!out) return;
    std::memcpy(out, b.vertices, sizeof(BatchVertex) * size_t(count));
}

int32_t Primitive_VertexCount() { return g_builder.count; }

void Primitive3D_CarryOver(Primitive3DBuilder& builder) {
    const int32_t submitted = builder.count;
    if (builder.submit) builder.submit(builder);
    LitVertex* v = builder.vertices;
    if (!v || submitted <= 0) {
        builder.count = 0;
        return;
    }
    const LitVertex first = v[0];
    const LitVertex last = v[submitted - 1];
    switch (builder.type) {
        case kPrim_LineStrip:
            v[0] = last;
            builder.count = 1;
            break;
        case kPrim_TriangleStrip:
            if (submitted < 2) {
                v[0] = last;
                builder.count = 1;
                break;
            }
            {
                const LitVertex secondLast = v[submitted - 2];
                int32_t k = 0;
                // After an odd count the repeat keeps the winding of what follows.
                if (submitted % 2 == 1) v[k++] = secondLast;
                v[k++] = secondLast;
                v[k++] = last;
                builder.count = k;
            }
            break;
        case kPrim_TriangleFan:
            v[0] = first;
            builder.count = 1;
            if (submitted >= 2) {
                v[1] = last;
                builder.count = 2;
            }
            break;
        default: builder.count = 0; break;
    }
}
