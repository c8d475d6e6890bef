// Drawing vector sprites: a frame's display list with its nested clip layers
// marked in the stencil buffer, single shapes for draw_shape runs, tiled
// frames, and the point test of collision_shape. Points are transformed into
// static tables reused by every shape, so a draw allocates nothing.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/code/CrMath.h"
#include "engine/graphics/Batch.h"
#include "engine/graphics/Display.h"
#include "engine/graphics/DrawState.h"
#include "engine/graphics/GPUState.h"
#include "engine/graphics/Shader.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/Transform.h"
#include "engine/platform/Fatal.h"
#include "engine/platform/MemoryManager.h"
#include "engine/sprite/Sprite.h"
#include "engine/sprite/VectorSprite.h"

namespace {

// Shape coordinates are in twentieths of a pixel, so at scale 1 a length of 200 units draws 10
// pixels long.
constexpr float kTwips = 0.05f;
// Together with the 0.5 offset added in SampleFill, this takes gradient coordinates of
// -16384..16384 to 0..1.
constexpr float kGradientScale = 1.0f / 32768.0f;
// More tiles than this along one axis (a scale near 0) are not drawn: the
// count would otherwise run into the billions.
constexpr int32_t kMaxTilesPerAxis = 16384;

// All three tables hold x, y (or u, v) pairs, with point k at 2k and 2k + 1. Their contents belong
// to the subshape being handled: the next one overwrites them, and ShapeContainsPoint writes
// g_points too, so nothing may be kept here between subshapes.
float g_points[kVectorMaxPoints * 2];
float g_uvs[kVectorMaxPoints * 2];
float g_fringe[kVectorMaxPoints * 2];

// The result applies first and then second, and the order matters. Scale(2, 2) then Translate(3,
// 0) takes x = 1 to 5; the other way round it gives 8.
VectorAffine Then(const VectorAffine& first, const VectorAffine& second) {
    VectorAffine r;
    r.a = second.a * first.a + second.b * first.c;
    r.b = second.a * first.b + second.b * first.d;
    r.tx = second.a * first.tx + second.b * first.ty + second.tx;
    r.c = second.c * first.a + second.d * first.c;
    r.d = second.c * first.b + second.d * first.d;
    r.ty = second.c * first.tx + second.d * first.ty + second.ty;
    return r;
}

// Only the offsets are written. The other terms keep VectorAffine's defaults, which must be the
// identity for this to be a pure move; Scale leans on the same defaults for its offsets.
VectorAffine Translate(float x, float y) {
    VectorAffine m;
    m.tx = x;
    m.ty = y;
    return m;
}

VectorAffine Scale(float x, float y) {
    VectorAffine m;
    m.a = x;
    m.d = y;
    return m;
}

// As the 4x4 z rotation (row vectors): x' = x cos + y sin, y' = -x sin + y cos.
// The engine's sine and cosine: collision_shape's hit test takes this
// rotation too, and a script reads its answer.
VectorAffine Rotate(float degrees) {
    // Degrees become radians here. An angle of 90 takes the point (1, 0) to (0, -1), which is
    // upwards where y grows downwards.
    const float r = degrees * 3.1415927f / 180.0f;
    float s = 0.0f, c = 1.0f;
    CrMath_SinCosF(r, &s, &c);
    VectorAffine m;
    m.a = c;
    m.b = s;
    m.c = -s;
    m.d = c;
    return m;
}

// scale(0.05 xs, 0.05 ys) x rotation x translate(x, y): shapes without an origin.
VectorAffine ShapeTransform(float x, float y, float xScale, float yScale, float angle) {
    // Scaling comes before rotation, so xScale and yScale stretch along the shape's own axes and
    // not the screen's. With xScale 2, angle 0 and x 100, a point at 200 units lands on 200 * 0.05
    // * 2 + 100 = 120.
    return Then(Then(Scale(kTwips * xScale, kTwips * yScale), Rotate(angle)), Translate(x, y));
}

// What colours a shape: the draw colour multiplied in, then the object's
// multiply (256 = unchanged) and add terms; the outer fringe fades with its
// own colour and add.
struct Tint {
    // The four-element arrays follow the bytes of a colour, lowest byte first, so index 3 goes
    // with the top byte, the alpha. The default fringe colour has alpha 0.
    uint32_t draw = 0xFFFFFFFFu;
    uint32_t fringe = 0x00FFFFFFu;
    int32_t mul[4] = {256, 256, 256, 256};
    int32_t add[4] = {0, 0, 0, 0};
    int32_t fringeAdd[4] = {0, 0, 0, 0};
};

// Works on one byte at a time in 64 bits, so large multipliers do not overflow before the clamp.
// The divisions by 256 round down: 255 by 255 gives 254 with the default terms. A multiplier of
// 512 would make that 508, clamped to 255. The add term comes last, so it can lift a channel that
// the product left at 0.
uint32_t Colour(uint32_t fill, uint32_t draw, const int32_t mul[4], const int32_t add[4]) {
    uint32_t out = 0;
    for (int32_t ch = 0; ch < 4; ++ch) {
        const int64_t f = (fill >> (8 * ch)) & 0xFFu, d = (draw >> (8 * ch)) & 0xFFu;
        const int64_t v = (f * d / 256) * mul[ch] / 256 + add[ch];
        out |= uint32_t(std::clamp<int64_t>(v, 0, 255)) << (8 * ch);
    }
    return out;
}

// The render states a vector draw changes, and the stage-0 addressing.
struct SavedStates {
    // The slots follow the order of kSavedRender, and the values are raw states to be handed back
    // unchanged.
    uint32_t render[6];
    uint32_t addressU, addressV;
};
// The order is fixed: EndStencilPass reads the colour write mask as element 4 and the depth write
// flag as element 5. A state added here also needs the array size and both loops changed.
constexpr int32_t kSavedRender[6] = {kRSStencilRef,  kRSStencilEnable,      kRSStencilFunc,
                                     kRSStencilPass, kRSColourWriteEnable, kRSZWriteEnable};

// Has to run before the first state change of a draw, since the stencil passes and SampleFill
// overwrite these values.
SavedStates SaveStates() {
    SavedStates s{};
    for (int32_t i = 0; i < 6; ++i) s.render[i] = GPUState_GetRenderState(kSavedRender[i]);
    s.addressU = GPUState_GetSamplerState(0, kSSAddressU);
    s.addressV = GPUState_GetSamplerState(0, kSSAddressV);
    return s;
}

void RestoreStates(const SavedStates& s) {
    for (int32_t i = 0; i < 6; ++i) GPUState_SetRenderState(kSavedRender[i], s.render[i]);
    GPUState_SetSamplerState(0, kSSAddressU, s.addressU);
    GPUState_SetSamplerState(0, kSSAddressV, s.addressV);
}

// Marking a clip shape into the stencil (op increment or decrement): only the
// stencil is written.
void BeginStencilPass(uint32_t op) {
    // Leaves the device unable to show colour until EndStencilPass or RestoreStates follows.
    // Several passes may run back to back before that.
    GPUState_SetRenderState(kRSStencilEnable, 1);
    // The comparison always passes, so a clip shape is counted over its whole area, even where it
    // lies outside the clips already open. The reference value plays no part in this pass.
    GPUState_SetRenderState(kRSStencilFunc, kCompare_Always);
    GPUState_SetRenderState(kRSStencilPass, op);
    GPUState_SetRenderState(kRSColourWriteEnable, 0);
    GPUState_SetRenderState(kRSZWriteEnable, 0);
}

// After a clip pass: draw where all `open` clips overlap.
void EndStencilPass(int32_t open, const SavedStates& saved) {
    // Open clips add 1 to the pixels they cover, so with two open the overlap holds 2 and the rest
    // 1 or 0; comparing for equality with 2 lets drawing through in the overlap alone. This counts
    // on the stencil being 0 there before the first mark.
    GPUState_SetRenderState(kRSStencilRef, uint32_t(open));
    GPUState_SetRenderState(kRSStencilFunc, kCompare_Equal);
    GPUState_SetRenderState(kRSStencilPass, kStencil_Keep);
    // The saved values go back and not plain "on", so a colour mask or depth write setting chosen
    // by the caller still holds inside a clip.
    GPUState_SetRenderState(kRSColourWriteEnable, saved.render[4]);
    GPUState_SetRenderState(kRSZWriteEnable, saved.render[5]);
}

// The setting stays until the next gradient or bitmap fill or until RestoreStates. Solid fills
// leave it alone because they sample a single coordinate.
void SetAddressing(bool wrap) {
    GPUState_SetSamplerState(0, kSSAddressU, wrap ? 0 : 1);
    GPUState_SetSamplerState(0, kSSAddressV, wrap ? 0 : 1);
}

// A frame entry of the sprite as (page texture, source rectangle in page units).
struct EntryMap {
    GPUTexture* texture = nullptr;
    float x = 0, y = 0, w = 1, h = 1;
    // Stays false unless the entry, its page and the page's texture were all found; the rectangle
    // and texture are to be used only when it is true.
    bool valid = false;
};

// An index out of range, an empty entry or a page not in use gives an invalid map, not an error,
// and the caller falls back to its plain texture.
EntryMap MapEntry(const CSprite& sprite, int32_t index) {
    EntryMap m;
    if (index < 0 || index >= sprite.frameEntryCount || !sprite.frameEntries || !sprite.frameEntries[index]) return m;
    TexturePageEntry e;
    // Copying the bytes into a local makes the reads below independent of how the stored entry is
    // aligned.
    std::memcpy(&e, sprite.frameEntries[index], sizeof e);
    const TextureSlot* page = Texture_GetSlot(e.texture);
    // The size test also keeps the divisions below from dividing by zero.
    if (!page || !page->inUse || page->width <= 0 || page->height <= 0) return m;
    m.texture = Texture_GetHandle(e.texture);
    // On a page 1024 wide, an entry at x 256 with width 128 gives x = 0.25 and w = 0.125; an image
    // coordinate of 0.5 then becomes 0.25 + 0.5 * 0.125 = 0.3125 on the page.
    m.x = float(e.x) / page->width;
    m.y = float(e.y) / page->height;
    m.w = float(e.width) / page->width;
    m.h = float(e.height) / page->height;
    m.valid = m.texture != nullptr;
    return m;
}

// How a fill is sampled: the texture and the map from shape units to texture coordinates.
struct Sampling {
    GPUTexture* texture = nullptr;
    VectorAffine uv;          // shape units to 0..1 of the image
    EntryMap entry;           // when the image is a frame entry
    bool constantUV = false;  // solid fills on a user shader: one coordinate for all
    float u = 0, v = 0;
};

// Starts from the white texture with one constant coordinate, and a case replaces that only once
// its own texture is found. Every early break therefore leaves a usable result: the shape is still
// drawn, in its plain tinted colour.
Sampling SampleFill(const CSprite& sprite, const VectorData& data, const VectorFill& fill) {
    Sampling s;
    s.texture = Texture_WhiteTexture();
    s.constantUV = true;
    switch (fill.kind) {
        case kVectorFillSolid:
            // With a user shader set, a solid fill samples the top left corner of the sprite's
            // first frame entry, so the shader gets the sprite's own texture page. If that entry
            // cannot be mapped, the white texture stays.
            if (Shader_Current()) {
                const EntryMap e = MapEntry(sprite, 0);
                if (e.valid) {
                    s.texture = e.texture;
                    s.u = e.x;
                    s.v = e.y;
                }
            }
            break;
        case kVectorFillGradient: {
            SetAddressing(false);
            // The fill's matrix takes shape units to gradient coordinates; the scale and the move
            // then bring them to 0..1. The centre 0 goes to 0.5, and 16384 goes to 16384 / 32768 +
            // 0.5 = 1.
            VectorAffine g = Then(fill.matrix, Scale(kGradientScale, kGradientScale));
            g = Then(g, Translate(0.5f, 0.5f));
            if (fill.entry >= 0) {
                s.entry = MapEntry(sprite, fill.entry);
                if (!s.entry.valid) break;
                s.texture = s.entry.texture;
            } else {
                GPUTexture* ramp = fill.rampSlot >= 0 ? Texture_GetHandle(fill.rampSlot) : nullptr;
                if (!ramp) break;  // no stops: no ramp
                s.texture = ramp;
            }
            s.uv = g;
            s.constantUV = false;
            break;
        }
        case kVectorFillBitmap: {
            // The index comes from the fill and may name no item, or one that is not a bitmap;
            // both end in the plain fallback. The size test guards the divisions further down.
            if (fill.bitmapIndex < 0 || fill.bitmapIndex >= data.itemCount) break;
            const VectorItem& bitmap = data.items[fill.bitmapIndex];
            if (bitmap.kind != kVectorItemBitmap || bitmap.width <= 0 || bitmap.height <= 0) break;
            // Repeat values 0 and 2 tile the image; any other value holds its edge pixels.
            SetAddressing(fill.repeat == 0 || fill.repeat == 2);
            if (bitmap.entry >= 0) {
                s.entry = MapEntry(sprite, bitmap.entry);
                if (!s.entry.valid) break;
                s.texture = s.entry.texture;
            } else {
                GPUTexture* t = bitmap.textureSlot >= 0 ? Texture_GetHandle(bitmap.textureSlot) : nullptr;
                if (!t) break;  // its image did not decode
                s.texture = t;
            }
            // The fill's matrix gives a position in image pixels, and dividing by the size makes
            // it 0..1: pixel 32 of a 64 pixel wide image is 0.5.
            s.uv = Then(fill.matrix, Scale(1.0f / float(bitmap.width), 1.0f / float(bitmap.height)));
            s.constantUV = false;
            break;
        }
        default: break;
    }
    return s;
}

// The fringe's width in shape units: the anti-aliasing level over half the
// longer on-screen length of the transform's unit vectors.
float FringeScale(const VectorAffine& full) {
    // The result depends on the current world, view and projection matrices and the viewport, so
    // it has to be worked out again for each draw. Where one world unit is one pixel, scale 1
    // makes the longest vector 0.05, its half 0.025, and level 1 gives 40 shape units, or 2
    // pixels.
    const float level = Vector_GetAntiAliasLevel();
    Matrix wvp;
    GR_3D_GetMatrix(kMatrix_WorldViewProjection, wvp);
    int32_t vx = 0, vy = 0, vw = 0, vh = 0;
    Graphics_GetViewport(&vx, &vy, &vw, &vh);
    float longest = 0.0f;
    // These are the images of the shape's x and y unit vectors; the offsets are left out because
    // only length counts.
    const float units[2][2] = {{full.a, full.c}, {full.b, full.d}};
    for (const auto& u : units) {
        // Projected coordinates run from -1 to 1 across the viewport, so half its width or height
        // turns them into pixels.
        const float px = (u[0] * wvp.m[0] + u[1] * wvp.m[4]) * float(vw) / 2.0f;
        const float py = (u[0] * wvp.m[1] + u[1] * wvp.m[5]) * float(vh) / 2.0f;
        longest = std::max(longest, std::sqrt(px * px + py * py));
    }
    const float half = longest / 2.0f;
    // A transform that collapses to nothing on screen has length 0; the bare level is returned to
    // avoid dividing by it.
    return half > 0.0f ? level / half : level;
}

// Reads positions and coordinates from g_points and g_uvs, which must already hold this subshape.
// The triangles are split into batches of whole triangles; if the batch gives no room, the rest of
// the subshape is dropped.
void EmitTriangles(const VectorSubshape& s, GPUTexture* texture, uint32_t colour, float z) {
    const int32_t perBatch = Batch_MaxVertices() / 3;
    for (int32_t first = 0; first < s.triangleCount; first += perBatch) {
        const int32_t n = std::min(perBatch, s.triangleCount - first);
        auto* v = static_cast<BatchVertex*>(Batch_AllocVertices(kPrim_TriangleList, texture, kVertexFormat_Batch, 3 * n));
        if (!v) return;
        const uint16_t* idx = s.triangles + 3 * size_t(first);
        for (int32_t i = 0; i < 3 * n; ++i) {
            const uint32_t k = idx[i];
            v[i] = BatchVertex{g_uvs[2 * k], g_uvs[2 * k + 1], colour, g_points[2 * k], g_points[2 * k + 1], z};
        }
    }
}

// Each edge becomes a quad of two triangles between the inner points in g_points and the outer
// ones in g_fringe. The colour runs from inner to outer across it, which gives the soft border.
// Outer corners reuse the texture coordinates of their inner points, so the fill carries on to the
// rim.
void EmitFringe(const VectorSubshape& s, GPUTexture* texture, uint32_t inner, uint32_t outer, float z) {
    const int32_t perBatch = Batch_MaxVertices() / 6;
    for (int32_t first = 0; first < s.fringeEdgeCount; first += perBatch) {
        const int32_t n = std::min(perBatch, s.fringeEdgeCount - first);
        auto* v = static_cast<BatchVertex*>(Batch_AllocVertices(kPrim_TriangleList, texture, kVertexFormat_Batch, 6 * n));
        if (!v) return;
        for (int32_t e = 0; e < n; ++e) {
            const uint32_t i0 = s.fringeEdges[2 * size_t(first + e)], i1 = s.fringeEdges[2 * size_t(first + e) + 1];
            const BatchVertex in0{g_uvs[2 * i0], g_uvs[2 * i0 + 1], inner, g_points[2 * i0], g_points[2 * i0 + 1], z};
            const BatchVertex in1{g_uvs[2 * i1], g_uvs[2 * i1 + 1], inner, g_points[2 * i1], g_points[2 * i1 + 1], z};
            const BatchVertex out0{g_uvs[2 * i0], g_uvs[2 * i0 + 1], outer, g_fringe[2 * i0], g_fringe[2 * i0 + 1], z};
            const BatchVertex out1{g_uvs[2 * i1], g_uvs[2 * i1 + 1], outer, g_fringe[2 * i1], g_fringe[2 * i1 + 1], z};
            BatchVertex* q = v + 6 * e;
            q[0] = in0;
            q[1] = in1;
            q[2] = out0;
            q[3] = out0;
            q[4] = in1;
            q[5] = out1;
        }
    }
}

// Draws every filled subshape of a shape item through `full` (shape units to
// the world).
void DrawVectorShape(const CSprite& sprite, const VectorItem& item, const VectorAffine& full, const Tint& tint,
                     bool fringe, float fringeScale) {
    const VectorData& data = *sprite.vectorData;
    const float z = GR_3D_GetDepth();
    for (int32_t g = 0; g < item.groupCount; ++g) {
        const VectorGroup& group = item.groups[g];
        for (int32_t si = 0; si < group.subshapeCount; ++si) {
            const VectorSubshape& s = group.subshapes[si];
            // A negative fill index marks a subshape with no fill, and it must be skipped before
            // the index is used on group.fills below.
            if (s.fill < 0 || s.triangleCount <= 0) continue;
            // The static tables end at kVectorMaxPoints, so a larger subshape is left out whole
            // and the others of the item are still drawn.
            if (s.pointCount > kVectorMaxPoints) {
                DebugConsole_Output("SWF subshape has too many verts!!\n");
                continue;
            }
            const bool withFringe = fringe && s.fringeEdgeCount > 0;
            // Too many fringe points drop the subshape's inside as well as its border. With
            // anti-aliasing off, the same subshape passes this test and is drawn.
            if (withFringe && s.fringePointCount > kVectorMaxPoints) {
                DebugConsole_Output("SWF subshape has too many aa verts!!\n");
                continue;
            }
            const VectorFill& fill = group.fills[s.fill];
            const Sampling sampling = SampleFill(sprite, data, fill);
            // Positions go through the full transform, while texture coordinates are taken from
            // the untransformed shape units; that keeps the fill fixed to the shape as it moves,
            // turns or scales.
            for (int32_t k = 0; k < s.pointCount; ++k) {
                const float x = s.points[2 * k], y = s.points[2 * k + 1];
                g_points[2 * k] = full.a * x + full.b * y + full.tx;
                g_points[2 * k + 1] = full.c * x + full.d * y + full.ty;
                float u = sampling.u, v = sampling.v;
                if (!sampling.constantUV) {
                    u = sampling.uv.a * x + sampling.uv.b * y + sampling.uv.tx;
                    v = sampling.uv.c * x + sampling.uv.d * y + sampling.uv.ty;
                    if (sampling.entry.valid) {
                        u = sampling.entry.x + u * sampling.entry.w;
                        v = sampling.entry.y + v * sampling.entry.h;
                    }
                }
                g_uvs[2 * k] = u;
                g_uvs[2 * k + 1] = v;
            }
            // Gradient and bitmap fills start from white, so the texture's own colours come
            // through and just the tint acts on them.
            const uint32_t base = fill.kind == kVectorFillSolid ? fill.colour : 0xFFFFFFFFu;
            const uint32_t inner = Colour(base, tint.draw, tint.mul, tint.add);
            EmitTriangles(s, sampling.texture, inner, z);
            if (!withFringe) continue;
            // A fringe point needs both an inner position and an offset, so the shorter list sets
            // the count.
            const int32_t n = std::min(s.pointCount, s.fringePointCount);
            for (int32_t k = 0; k < n; ++k) {
                const float ox = s.fringePoints[2 * k] * fringeScale, oy = s.fringePoints[2 * k + 1] * fringeScale;
                // The offset is a direction, so it takes the scale and rotation of the transform
                // but not its translation, which g_points already contains.
                g_fringe[2 * k] = g_points[2 * k] + full.a * ox + full.b * oy;
                g_fringe[2 * k + 1] = g_points[2 * k + 1] + full.c * ox + full.d * oy;
            }
            EmitFringe(s, sampling.texture, inner, Colour(base, tint.fringe, tint.mul, tint.fringeAdd), z);
        }
    }
}

// Draws nothing for an index out of range or an item that is not a shape. The fringe width is
// worked out only when a fringe is wanted, since it needs the current matrices and viewport. Clip
// passes ask for no fringe, so that marking and taking back cover the same pixels.
void DrawItem(const CSprite& sprite, int32_t itemIndex, const VectorAffine& full, const Tint& tint, bool fringe) {
    const VectorData* data = sprite.vectorData;
    if (!data || itemIndex < 0 || itemIndex >= data->itemCount) return;
    const VectorItem& item = data->items[itemIndex];
    if (item.kind != kVectorItemShape) return;
    DrawVectorShape(sprite, item, full, tint, fringe, fringe ? FringeScale(full) : 0.0f);
}

Tint ObjectTint(const VectorObject& o, uint32_t draw, uint32_t fringe) {
    Tint t;
    t.draw = draw;
    t.fringe = fringe;
    for (int32_t k = 0; k < 4; ++k) {
        t.mul[k] = o.mul[k];
        t.add[k] = o.add[k];
        t.fringeAdd[k] = o.add[k];
    }
    t.fringeAdd[0] = 0;
    return t;
}

// Open clip layers of a frame draw; grows to the largest frame seen and stays.
struct OpenClips {
    // Borrowed pointers into the objects of the frame being drawn; they mean nothing once that
    // draw has ended.
    const VectorObject** list = nullptr;
    int32_t capacity = 0;
    void Reserve(int32_t n) {
        if (n <= capacity) return;
        list = static_cast<const VectorObject**>(MM_REALLOC(list, sizeof(VectorObject*) * size_t(n)));
        capacity = n;
    }
};
OpenClips g_open;

// The draw_shape run: its saved states and the clip shapes it marked.
struct PendingClip {
    // The sprite is borrowed, not owned, which is why Vector_ForgetSprite has to run before its
    // vector data goes away. Item and transform are kept because taking a mark back means drawing
    // the very same shape again.
    const CSprite* sprite;
    int32_t item;
    int32_t clipDepth;
    VectorAffine full;
    Tint tint;
};
struct ShapeRun {
    // True between DrawShape's ids -1 and -2. Clips can also be pending outside a run, so code
    // that asks whether the saved states are in use tests both this and count.
    bool open = false;
    SavedStates saved{};
    int32_t count = 0;
    PendingClip clips[kVectorMaxPendingClips];
};
ShapeRun g_run;

// Leaves the stencil pass set up with colour writing off; the caller must follow with
// EndStencilPass or RestoreStates. The clip may belong to a different sprite from the one now
// drawing.
void UnmarkPending(const PendingClip& p) {
    BeginStencilPass(kStencil_DecrSat);
    DrawItem(*p.sprite, p.item, p.full, p.tint, false);
}

}  // namespace

void Vector_ResetState() {
    Vector_SetAntiAlias(false);
    Vector_SetAntiAliasLevel(1.0f);
    // The run is dropped without drawing or restoring any state; with the flag off and the count
    // at 0, the next DrawShape saves the states afresh.
    g_run.open = false;
    g_run.count = 0;
}

// A sprite's data going away takes its pending clips with it.
void Vector_ForgetSprite(const CSprite* sprite) {
    // Closes the gaps in place and keeps the remaining clips in order. In an open run the saved
    // states remain, so id -2 still puts them back.
    int32_t kept = 0;
    for (int32_t i = 0; i < g_run.count; ++i)
        if (g_run.clips[i].sprite != sprite) g_run.clips[kept++] = g_run.clips[i];
    g_run.count = kept;
}

void CSprite::DrawVectorFrame(int32_t frame, float xo, float yo, float x, float y, float xScale, float yScale,
                              float angle, uint32_t colour, float alpha) const {
    const VectorData* data = vectorData;
    if (!data || data->itemCount <= 0 || data->frameCount <= 0) return;
    // Any frame number is wrapped into range. The remainder keeps the sign of the frame, hence the
    // correction: with 10 frames, 12 gives 2 and -1 gives 9.
    int32_t f = frame % data->frameCount;
    if (f < 0) f += data->frameCount;
    const VectorFrame& fr = data->frames[f];
    const SavedStates saved = SaveStates();
    // The origin is in pixels and the shapes are in twentieths, so an origin of 16 moves the shape
    // by -320 units. Moving it first makes the origin land on (x, y) at any scale and angle.
    const VectorAffine m = Then(Then(Then(Translate(-xo / kTwips, -yo / kTwips), Scale(kTwips * xScale, kTwips * yScale)),
                                     Rotate(angle)),
                                Translate(x, y));
    // The fringe colour keeps the draw colour's lower three bytes with alpha 0, so the border
    // fades out.
    const uint32_t draw = Colour_WithAlpha(colour, alpha), fringeColour = colour & 0xFFFFFFu;
    const bool aa = Vector_GetAntiAlias();
    // An object opens at most one clip, so the object count is room enough and the list needs no
    // check when a clip is added.
    g_open.Reserve(fr.objectCount);
    int32_t open = 0;
    for (int32_t i = 0; i < fr.objectCount; ++i) {
        const VectorObject& o = fr.objects[i];
        // Clip layers that end below this depth take their marks back.
        bool closed = false;
        // Walks backwards so that removing an entry does not shift those still to be visited. A
        // clip depth of 5 still covers an object at depth 5 and is closed by one at depth 6.
        for (int32_t k = open - 1; k >= 0; --k) {
            const VectorObject* c = g_open.list[k];
            if (c->clipDepth >= o.depth) continue;
            BeginStencilPass(kStencil_DecrSat);
            // Draws the clip again with the same matrix and the same presence test as when it was
            // marked, so the decrement undoes exactly that increment.
            if (c->present) DrawItem(*this, c->item, Then(c->matrix, m), ObjectTint(*c, draw, fringeColour), false);
            // The source and target overlap, which memmove allows; for the last entry the length
            // is 0.
            std::memmove(&g_open.list[k], &g_open.list[k + 1], sizeof(VectorObject*) * size_t(open - k - 1));
            --open;
            closed = true;
        }
        // One call after all the closings is enough: it turns colour writing back on and sets the
        // reference to the number of clips left.
        if (closed) EndStencilPass(open, saved);
        if (o.clipDepth > 0) {
            BeginStencilPass(kStencil_IncrSat);
            if (o.present) DrawItem(*this, o.item, Then(o.matrix, m), ObjectTint(o, draw, fringeColour), false);
            // The clip is counted even if its object is not present. Nothing was marked for it
            // then, so the objects under it fail the stencil test and stay hidden.
            g_open.list[open++] = &o;
            EndStencilPass(open, saved);
            continue;
        }
        // With no clip open the stencil test is switched off; the next BeginStencilPass switches
        // it on again.
        if (open == 0) GPUState_SetRenderState(kRSStencilEnable, 0);
        if (o.present) DrawItem(*this, o.item, Then(o.matrix, m), ObjectTint(o, draw, fringeColour), aa);
    }
    // Clips still open at the end of the frame are taken back, so their marks do not reach later
    // draws. No EndStencilPass is needed because RestoreStates follows directly.
    for (int32_t k = open - 1; k >= 0; --k) {
        const VectorObject* c = g_open.list[k];
        BeginStencilPass(kStencil_DecrSat);
        if (c->present) DrawItem(*this, c->item, Then(c->matrix, m), ObjectTint(*c, draw, fringeColour), false);
    }
    RestoreStates(saved);
}

void CSprite::DrawVectorTiled(int32_t frame, float x, float y, float xScale, float yScale, bool tileX, bool tileY,
                              float areaLeft, float areaTop, float areaWidth, float areaHeight, uint32_t colour,
                              float alpha) const {
    if (xScale == 0.0f || yScale == 0.0f || !vectorData) return;
    const float tw = std::fabs(xScale) * float(width), th = std::fabs(yScale) * float(height);
    // Distance from a tile's left edge to its origin. A negative scale mirrors the tile, so the
    // edge changes sides: width 100, origin 20 and scale -1 give -20 + 100 = 80, and the tile
    // spans x - 80 to x + 20.
    const float ox = float(xOrigin) * xScale + (xScale < 0 ? tw : 0.0f);
    const float oy = float(yOrigin) * yScale + (yScale < 0 ? th : 0.0f);
    auto axis = [](bool tiled, float at, float areaStart, float areaSize, float tile, float offset, float* first,
                   int32_t* count) {
        if (!tiled) {
            *first = at;
            *count = 1;
            return true;
        }
        // Written as a negation so that a NaN size is refused along with 0 and negative ones.
        if (!(tile > 0.0f) || !std::isfinite(tile)) return false;
        // A positive start is moved back by one tile, so the first tile begins at or before the
        // area's edge and leaves no gap: with tiles of 100, a start of 30 becomes -70.
        const float start = Sprite_WrapFrame(at - areaStart - offset, tile);
        *first = areaStart + offset + (start > 0.0f ? start - tile : start);
        // The extra tile makes up for the first one starting early. An area of 640 with tiles of
        // 100 takes 7 + 1 = 8 tiles, which from -70 reach 730.
        const float n = std::ceil(areaSize / tile) + 1.0f;
        // Refuses NaN and areas so negative that no tile is left. The limit below is compared as a
        // float, before the conversion, because a huge value would not fit an int32_t.
        if (!(n >= 1.0f)) return false;
        *count = n > float(kMaxTilesPerAxis) ? kMaxTilesPerAxis : int32_t(n);
        return true;
    };
    float fx = 0, fy = 0;
    int32_t nx = 0, ny = 0;
    if (!axis(tileX, x, areaLeft, areaWidth, tw, ox, &fx, &nx) || !axis(tileY, y, areaTop, areaHeight, th, oy, &fy, &ny))
        return;
    for (int32_t j = 0; j < ny; ++j)
        for (int32_t i = 0; i < nx; ++i)
            DrawVectorFrame(frame, float(xOrigin), float(yOrigin), fx + float(i) * tw, fy + float(j) * th, xScale,
                            yScale, 0.0f, colour, alpha);
}

// Ids -1 and -2 open and close a run; any other id draws a shape, or marks it as a clip when
// clipDepth is at least 1. Clips stay pending across calls, even on different sprites, until a
// shape of greater depth or id -2 closes them.
void CSprite::DrawShape(int32_t id, int32_t depth, int32_t clipDepth, float x, float y, float xScale, float yScale,
                        float angle, int32_t colour, int32_t, float alpha) const {
    if (id == -1) {
        // Opening a run that is already open keeps the states saved first, since the current ones
        // may be those of a clip.
        if (!g_run.open) g_run.saved = SaveStates();
        g_run.open = true;
        g_run.count = 0;
        return;
    }
    if (id == -2) {
        // Clips marked outside a run count as well. With neither a run nor a clip nothing was
        // saved, so there is nothing to restore.
        const bool saved = g_run.open || g_run.count > 0;
        for (int32_t k = g_run.count - 1; k >= 0; --k) UnmarkPending(g_run.clips[k]);
        g_run.count = 0;
        if (saved) RestoreStates(g_run.saved);
        g_run.open = false;
        return;
    }
    const int32_t item = FindVectorItem(id);
    if (item < 0) return;
    // While a run is open or a clip is pending, the saved states are the ones from before the
    // first change and must not be overwritten.
    if (!g_run.open && g_run.count == 0) g_run.saved = SaveStates();
    Tint tint;
    tint.draw = Colour_WithAlpha(uint32_t(colour), alpha);
    tint.fringe = uint32_t(colour) & 0xFFFFFFu;
    const VectorAffine full = ShapeTransform(x, y, xScale, yScale, angle);
    bool closed = false;
    for (int32_t k = g_run.count - 1; k >= 0; --k) {
        // The same depth rule as in DrawVectorFrame: a clip holds up to and including its own clip
        // depth.
        if (g_run.clips[k].clipDepth >= depth) continue;
        UnmarkPending(g_run.clips[k]);
        std::memmove(&g_run.clips[k], &g_run.clips[k + 1], sizeof(PendingClip) * size_t(g_run.count - k - 1));
        --g_run.count;
        closed = true;
    }
    if (closed) EndStencilPass(g_run.count, g_run.saved);
    if (clipDepth >= 1) {
        // The list is full: this clip is neither kept nor marked, so no mark is left that nothing would take back.
        if (g_run.count >= kVectorMaxPendingClips) return;
        g_run.clips[g_run.count++] = PendingClip{this, item, clipDepth, full, tint};
        BeginStencilPass(kStencil_IncrSat);
        DrawItem(*this, item, full, tint, false);
        // The clip shape itself is not shown. The stencil test is left on for the shapes of later
        // calls.
        EndStencilPass(g_run.count, g_run.saved);
        return;
    }
    if (g_run.count == 0) GPUState_SetRenderState(kRSStencilEnable, 0);
    DrawItem(*this, item, full, tint, Vector_GetAntiAlias());
    // Outside a run, with no clip pending, nothing would put back the states
    // the shape changed: they go back now.
    if (!g_run.open && g_run.count == 0) RestoreStates(g_run.saved);
}

// Tests (px, py), in the same space as x and y, against the filled triangles under the transform
// that DrawShape uses, so the answer follows the drawn shape without its fringe. A hit in any
// filled subshape is enough.
bool CSprite::ShapeContainsPoint(int32_t id, float x, float y, float angle, float xScale, float yScale, float px,
                                 float py) const {
    const int32_t index = FindVectorItem(id);
    if (index < 0) return false;
    const VectorItem& item = vectorData->items[index];
    if (item.kind != kVectorItemShape || item.groupCount <= 0) return false;
    const VectorAffine full = ShapeTransform(x, y, xScale, yScale, angle);
    for (int32_t g = 0; g < item.groupCount; ++g) {
        const VectorGroup& group = item.groups[g];
        for (int32_t si = 0; si < group.subshapeCount; ++si) {
            const VectorSubshape& s = group.subshapes[si];
            if (s.fill < 0 || s.triangleCount <= 0) continue;
            // Where drawing skips a subshape that is too large, this test uses the points that fit
            // and passes over triangles that refer to others.
            const int32_t n = std::min(s.pointCount, kVectorMaxPoints);
            for (int32_t k = 0; k < n; ++k) {
                const float sx = s.points[2 * k], sy = s.points[2 * k + 1];
                g_points[2 * k] = full.a * sx + full.b * sy + full.tx;
                g_points[2 * k + 1] = full.c * sx + full.d * sy + full.ty;
            }
            for (int32_t t = 0; t < s.triangleCount; ++t) {
                const uint16_t* i = s.triangles + 3 * size_t(t);
                if (i[0] >= n || i[1] >= n || i[2] >= n) continue;
                const float ax = g_points[2 * i[0]], ay = g_points[2 * i[0] + 1];
                const float bx = g_points[2 * i[1]], by = g_points[2 * i[1] + 1];
                const float cx = g_points[2 * i[2]], cy = g_points[2 * i[2] + 1];
                // The three values tell by their sign on which side of each edge the point lies.
                // For the triangle (0,0), (10,0), (0,10), the point (2,2) gives 20, 60 and 20, so
                // it is inside; (20,2) gives 20 and -120 for the first two, so it is outside.
                const float d1 = (px - bx) * (ay - by) - (ax - bx) * (py - by);
                const float d2 = (px - cx) * (by - cy) - (bx - cx) * (py - cy);
                const float d3 = (px - ax) * (cy - ay) - (cx - ax) * (py - ay);
                const bool negative = d1 < 0 || d2 < 0 || d3 < 0, positive = d1 > 0 || d2 > 0 || d3 > 0;
                // Only mixed signs mean outside. Both winding directions are thus accepted, as a
                // mirrored scale reverses them, and a point exactly on an edge counts as a hit.
                if (!(negative && positive)) return true;
            }
        }
    }
    return false;
}
