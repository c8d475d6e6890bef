// A pending batch that is one opaque, unturned quad: where it lies in its
// target's pixels, for the frame's waiting clear (ScreenClear.h), and the
// quad that lays a texture texel for texel over the whole of its target,
// which a copy of the texels replaces. Main thread only.
#pragma once

#include <cstdint>

struct GPUTexture;

// The quad in target pixels (edges), its texture rectangle and its corners'
// colour when they share one.
struct OpaqueQuad {
    float left, top, right, bottom;
    float u0, v0, u1, v1;
    uint32_t colour;
    bool oneColour;
};

// True when the batch (primitive type, vertices, their count, vertex format)
// is two triangles over one axis-aligned rectangle, as the quad writers lay
// them, drawn under the current transform and state so that it replaces
// every pixel it covers: no blending, alpha test, culling, wireframe, depth
// or stencil test, write mask or shader of the game's.
bool OpaqueQuad_FromBatch(int32_t type, const void* vertices, int64_t count, int32_t format, OpaqueQuad* out);

// Copies the texture onto the current target instead of drawing the batch,
// when the batch is an opaque quad that lays the texture, white, texel for
// texel over the whole target (of the texture's size); true when copied.
bool OpaqueQuad_CopyInstead(int32_t type, GPUTexture* texture, const void* vertices, int64_t count, int32_t format);
