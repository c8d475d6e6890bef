// The immediate-mode 3D layer of the legacy built-ins: primitives assembled
// vertex by vertex into 36-byte lit vertices, the ready-made shapes (block,
// cylinder, cone, ellipsoid, wall, floor) and the projection record. What a
// primitive submits goes to the batcher, or to the capturing recorder of a 3D
// model while one records (Model3D.h). Main thread only.
#pragma once

#include <cstdint>

#include "engine/graphics/Batch.h"

// Vertices one primitive buffer holds before it is submitted and restarted.
// A triangle list keeps whole triangles (999).
int32_t GR_3D_PrimitiveCapacity(int32_t kind);

// Starts a primitive of kind pr_pointlist (1) .. pr_trianglefan (6). The
// texture is -1 (none), a texture slot in use, or a live texture value the
// engine handed out (its page entry: texture coordinates are mapped into the
// entry's rectangle). Any other value is drawn untextured; it is never read
// as a pointer. A kind outside 1..6 collects vertices but submits nothing.
void GR_3D_PrimitiveBegin(int32_t kind, int64_t texture);
// Submits the collected vertices (without clearing them): to the capturing
// recorder, else to the batch.
void GR_3D_PrimitiveEnd();

// Vertices. The forms without a colour take the draw colour with bit 0
// cleared; the forms with one take (alpha byte << 24) | ((colour | 1) &
// 0xFFFFFF), so bit 0 marks an explicit colour. The forms without texture
// coordinates store (0, 0) unmapped.
void GR_3D_Vertex(float x, float y, float z);
void GR_3D_VertexColour(float x, float y, float z, uint32_t colour, float alpha);
void GR_3D_VertexTexture(float x, float y, float z, float u, float v);
void GR_3D_VertexTextureColour(float x, float y, float z, float u, float v, uint32_t colour, float alpha);
void GR_3D_VertexNormal(float x, float y, float z, float nx, float ny, float nz);
void GR_3D_VertexNormalColour(float x, float y, float z, float nx, float ny, float nz, uint32_t colour, float alpha);
void GR_3D_VertexNormalTexture(float x, float y, float z, float nx, float ny, float nz, float u, float v);
void GR_3D_VertexNormalTextureColour(float x, float y, float z, float nx, float ny, float nz, float u, float v,
                                     uint32_t colour, float alpha);

// Shapes: each draws what is pending, turns texture repeat on, emits its
// primitives with the texture (as GR_3D_PrimitiveBegin reads it), draws them
// and puts repeat back. h and v repeat the texture across the faces. Steps
// are clamped to 3..128.
void GR_3D_DrawBlock(float x1, float y1, float z1, float x2, float y2, float z2, int64_t texture, float h, float v);
void GR_3D_DrawCylinder(float x1, float y1, float z1, float x2, float y2, float z2, int64_t texture, float h, float v,
                        bool closed, int32_t steps);
void GR_3D_DrawCone(float x1, float y1, float z1, float x2, float y2, float z2, int64_t texture, float h, float v,
                    bool closed, int32_t steps);
void GR_3D_DrawEllipsoid(float x1, float y1, float z1, float x2, float y2, float z2, int64_t texture, float h, float v,
                         int32_t steps);
// A wall or floor of zero horizontal length draws nothing.
void GR_3D_DrawWall(float x1, float y1, float z1, float x2, float y2, float z2, int64_t texture, float h, float v);
void GR_3D_DrawFloor(float x1, float y1, float z1, float x2, float y2, float z2, int64_t texture, float h, float v);

// Where submitted primitives go while a model records: (kind, count,
// vertices). Null sends them to the batch.
using Primitive3DCapture = void (*)(void* context, int32_t kind, int32_t count, const LitVertex* vertices);
void GR_3D_SetCapture(Primitive3DCapture capture, void* context);

// The primitive buffer as it stands (tests): kind, vertex count, texture slot
// (-1 none) and the vertices.
struct Primitive3DView {
    int32_t kind;
    int32_t count;
    int32_t textureSlot;
    const LitVertex* vertices;
};
Primitive3DView GR_3D_PrimitiveState();

// The projection record the legacy projection setters leave: whether the
// projection is orthographic, and its near and far planes.
struct Projection3DRecord {
    bool orthographic = false;
    float zNear = 1.0f;
    float zFar = 32000.0f;
};
Projection3DRecord& GR_3D_Projection();
