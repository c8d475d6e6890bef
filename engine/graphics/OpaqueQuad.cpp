// Opaque quads of the pending batch.
#include "engine/graphics/OpaqueQuad.h"

#include <algorithm>
#include <cmath>

#include "engine/graphics/Batch.h"
#include "engine/graphics/Display.h"
#include "engine/graphics/ScreenClear.h"
#include "engine/graphics/Shader.h"
#include "engine/graphics/StateManager.h"
#include "engine/graphics/TargetContent.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/Transform.h"

bool OpaqueQuad_FromBatch(int32_t type, const void* vertices, int64_t count, int32_t format, OpaqueQuad* out) {
    if (type != kPrim_TriangleList || count != 6 || format != kVertexFormat_Batch || !vertices) return false;
    const StateManagerCache& c = StateManager_Get().cache;
    if (Shader_CurrentDevice() || c.blendEnable || c.alphaTestEnable || c.colourWriteMask != 15 || c.cullMode != 0 ||
        c.fillMode == 1 || c.fillMode == 2 || c.depthEnable || c.stencilEnable)
        return false;
    const auto* v = static_cast<const BatchVertex*>(vertices);
    // Two triangles over the corners top-left, top-right, bottom-right and
    // bottom-left, as the quad writers lay them.
    auto same = [](const BatchVertex& a, const BatchVertex& b) { return a.x == b.x && a.y == b.y && a.z == b.z; };
    if (!same(v[0], v[5]) || !same(v[2], v[3]) || v[0].y != v[1].y || v[4].y != v[2].y || v[0].x != v[4].x ||
        v[1].x != v[2].x || v[0].z != v[1].z || v[0].z != v[2].z || v[0].z != v[4].z)
        return false;
    Matrix m;
    GR_3D_GetMatrix(kMatrix_WorldViewProjection, m);
    const float* k = m.m;
    // Flat and unturned: x and y each move along their own axis only.
    if (k[3] != 0.0f || k[7] != 0.0f || k[11] != 0.0f || k[15] != 1.0f || k[1] != 0.0f || k[4] != 0.0f) return false;
    int32_t vx = 0, vy = 0, vw = 0, vh = 0;
    Graphics_GetViewport(&vx, &vy, &vw, &vh);
    const float z = v[0].z;
    auto px = [&](float x) { return float(vx) + (x * k[0] + z * k[8] + k[12] + 1.0f) * 0.5f * float(vw); };
    auto py = [&](float y) { return float(vy) + (1.0f - (y * k[5] + z * k[9] + k[13])) * 0.5f * float(vh); };
    out->left = px(v[0].x);
    out->right = px(v[1].x);
    out->top = py(v[0].y);
    out->bottom = py(v[4].y);
    out->u0 = v[0].u;
    out->v0 = v[0].v;
    out->u1 = v[2].u;
    out->v1 = v[2].v;
    out->colour = v[0].colour;
    out->oneColour = v[1].colour == v[0].colour && v[2].colour == v[0].colour && v[4].colour == v[0].colour;
    return std::isfinite(out->left) && std::isfinite(out->right) && std::isfinite(out->top) &&
           std::isfinite(out->bottom);
}

bool OpaqueQuad_CopyInstead(int32_t type, GPUTexture* texture, const void* vertices, int64_t count, int32_t format) {
    IGPUDevice* device = Graphics_Device();
    if (!device || !texture) return false;
    GPUTexture* target = RenderTarget_Get(0);
    for (int32_t slot = 1; slot < kRenderTargetSlots; ++slot)
        if (RenderTarget_Get(slot)) return false;
    // No target set: the back buffer, which the screen may be.
    if (!target && Texture_ScreenIsBackBuffer()) target = Texture_ScreenTexture();
    // Surfaces only: their texels are all on the device (an image's may wait for a read).
    if (!target || target == texture || !(texture->flags & kTexFlag_RenderTarget) ||
        target->width != texture->width || target->height != texture->height)
        return false;
    int32_t vx = 0, vy = 0, vw = 0, vh = 0;
    Graphics_GetViewport(&vx, &vy, &vw, &vh);
    if (vx != 0 || vy != 0 || vw != target->width || vh != target->height) return false;
    // Fog would change the texels on their way.
    OpaqueQuad q;
    if (StateManager_Get().cache.fogEnable || !OpaqueQuad_FromBatch(type, vertices, count, format, &q) ||
        !q.oneColour || q.colour != 0xFFFFFFFFu)
        return false;
    // The whole target, top row at the top, and the whole texture on it.
    const float w = float(target->width), h = float(target->height);
    auto near = [](float a, float b, float within) { return std::fabs(a - b) <= within; };
    if (!near(q.left, 0.0f, 1e-3f) || !near(q.top, 0.0f, 1e-3f) || !near(q.right, w, 1e-3f) ||
        !near(q.bottom, h, 1e-3f) || !near(q.u0, 0.0f, 1e-6f) || !near(q.v0, 0.0f, 1e-6f) ||
        !near(q.u1, 1.0f, 1e-6f) || !near(q.v1, 1.0f, 1e-6f))
        return false;
    if (!Texture_Prepare(texture, true, -1) || !Texture_Prepare(target, false, -1)) return false;
    const GPUTextureD3D* from = texture->d3d;
    const GPUTextureD3D* to = target->d3d;
    if (!from->texture || !to->texture || from->msTexture || to->msTexture) return false;
    if (!device->CopyTexels(to->texture, from->texture)) return false;
    if (target == Texture_ScreenTexture()) ScreenClear_Drop();  // every pixel is replaced
    TargetContent_Unknown(target);
    return true;
}
