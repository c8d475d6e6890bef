// GR_D3D_Clear: clears the colour targets of the render-target stack's top
// level (or the back buffer) and that level's depth view.
#include <cstdint>

#include <algorithm>
#include <cmath>

#include "engine/graphics/Batch.h"
#include "engine/graphics/Display.h"
#include "engine/graphics/DisplayDevice.h"
#include "engine/graphics/GPUState.h"
#include "engine/graphics/OpaqueQuad.h"
#include "engine/graphics/ScreenClear.h"
#include "engine/graphics/Shader.h"
#include "engine/graphics/StateManager.h"
#include "engine/graphics/TargetContent.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/Transform.h"

namespace {

uint32_t g_lastClearColour = 0;
int64_t g_clearCount = 0;

// The screen's clear that waits (ScreenClear.h).
bool g_screenClear = false;
uint32_t g_screenClearColour = 0;

struct ClearTargets {
    DevTargetView* colour[kRenderTargetSlots];
    GPUTexture* textures[kRenderTargetSlots];  // null for the back buffer
    int32_t count;
    DevDepthView* depth;
    int32_t width;  // of the first target
    int32_t height;
};

void FindTargets(ClearTargets& t) {
    t = ClearTargets{};
    for (int32_t slot = 0; slot < kRenderTargetSlots; ++slot) {
        GPUTexture* texture = RenderTarget_Get(slot);
        if (!texture) continue;
        Texture_Prepare(texture, false, -1);  // resident before its view is read
        DevTargetView* view = Texture_GetTargetView(texture);
        if (!view) continue;
        if (t.count == 0) {
            t.width = texture->width;
            t.height = texture->height;
        }
        t.textures[t.count] = texture;
        t.colour[t.count++] = view;
    }
    if (t.count > 0) {
        if (GPUTexture* owner = RenderTarget_DepthOwner()) t.depth = Texture_GetDepthView(owner);
        return;
    }
    // No colour target: the back buffer, which has no depth view here.
    const DisplayDevice& d = Graphics_Display();
    if (d.backBufferView) {
        t.colour[0] = d.backBufferView;
        t.count = 1;
    }
    t.width = d.swapWidth;
    t.height = d.swapHeight;
}

float Channel(uint32_t colour, int32_t byte) { return static_cast<float>((colour >> (8 * byte)) & 0xFF) / 255.0f; }

// Whether draws go into the screen now: it is target 0, or no target is set
// and the screen is the back buffer they then go to.
bool DrawsIntoScreen(bool* alone) {
    GPUTexture* screen = Texture_ScreenTexture();
    bool any = false, into = false;
    for (int32_t slot = 0; slot < kRenderTargetSlots; ++slot) {
        GPUTexture* t = RenderTarget_Get(slot);
        any = any || t;
        into = into || (t && t == screen);
    }
    if (!any) into = Texture_ScreenIsBackBuffer();
    *alone = !any || (RenderTarget_Get(0) == screen && RenderTarget_Get(1) == nullptr &&
                      RenderTarget_Get(2) == nullptr && RenderTarget_Get(3) == nullptr);
    return into;
}

// The pixels an opaque batch of one axis-aligned quad surely covers in its
// target (those whose centres lie inside it; an edge through pixel centres
// may take them or not, so they are left out); false when the batch is
// anything else, or its draw could leave a pixel of the quad as it was.
bool OpaqueQuadInterior(int32_t type, const void* vertices, int64_t count, int32_t format, GPURect* out) {
    OpaqueQuad q;
    if (!OpaqueQuad_FromBatch(type, vertices, count, format, &q)) return false;
    if (q.left > q.right) std::swap(q.left, q.right);
    if (q.top > q.bottom) std::swap(q.top, q.bottom);
    // The draw is cut to the viewport (the scissor is the viewport's).
    int32_t vx = 0, vy = 0, vw = 0, vh = 0;
    Graphics_GetViewport(&vx, &vy, &vw, &vh);
    const float left = std::max(q.left, float(vx)), right = std::min(q.right, float(vx + vw));
    const float top = std::max(q.top, float(vy)), bottom = std::min(q.bottom, float(vy + vh));
    // The first pixel whose centre lies at or past an edge, and whether the
    // edge runs through centres.
    auto first = [](float edge, bool* tie) {
        const float c = edge - 0.5f;
        *tie = std::fabs(c - std::round(c)) < 1e-3f;
        return int32_t(std::ceil(c));
    };
    bool tie = false;
    out->left = first(left, &tie) + (tie ? 1 : 0);
    out->right = first(right, &tie) - (tie ? 1 : 0);
    out->top = first(top, &tie) + (tie ? 1 : 0);
    out->bottom = first(bottom, &tie) - (tie ? 1 : 0);
    return out->left < out->right && out->top < out->bottom;
}

void ClearScreenView(const float rgba[4], const GPURect* rects, int32_t count) {
    IGPUDevice* device = Graphics_Device();
    GPUTexture* screen = Texture_ScreenTexture();
    if (!device || !screen || !Texture_Prepare(screen, false, -1)) return;
    DevTargetView* view = Texture_GetTargetView(screen);
    if (!view) return;
    if (rects)
        device->ClearRenderTargetRects(view, rgba, rects, count);
    else
        device->ClearRenderTargetView(view, rgba);
}

void ScreenClearColour(float rgba[4]) {
    for (int32_t i = 0; i < 4; ++i) rgba[i] = Channel(g_screenClearColour, i);
}

void ClearWholeTargets(IGPUDevice* device, const ClearTargets& t, uint32_t colour, uint32_t flags) {
    StateManager_Backup();
    StateManager_SetState(kRSColourWriteEnable, 15);
    if (flags & 1) {
        g_lastClearColour = colour;
        const float rgba[4] = {Channel(colour, 0), Channel(colour, 1), Channel(colour, 2), Channel(colour, 3)};
        for (int32_t i = 0; i < t.count; ++i) {
            device->ClearRenderTargetView(t.colour[i], rgba);
            TargetContent_Cleared(t.textures[i], colour);
        }
    }
    // Every caller clears to the far plane with an empty stencil.
    if ((flags & 2) && t.depth) device->ClearDepthStencilView(t.depth, kClear_Depth | kClear_Stencil, 1.0f, 0);
    StateManager_Restore();
}

// The quads of a partial clear, one per colour target, under identity
// matrices and the clear's own states.
void ClearWithDefaultShaders(const ClearTargets& t, uint32_t colour, float depth, uint32_t flags) {
    const IdentityMatrixScope identity;
    StateManager_Backup();
    StateManager_SetState(kRSCullMode, 0);
    StateManager_SetState(kRSAlphaTestEnable, 0);
    StateManager_SetState(kRSAlphaBlendEnable, 0);
    StateManager_SetState(kRSColourWriteEnable, (flags & 1) ? 15 : 0);
    if (flags & 2) {
        StateManager_SetState(kRSZTestEnable, 1);
        StateManager_SetState(kRSZFunc, kCompare_Always);
        StateManager_SetState(kRSZWriteEnable, 1);
    } else {
        StateManager_SetState(kRSZTestEnable, 0);
    }
    if (flags & 1) g_lastClearColour = colour;

    // Several targets are cleared one at a time, each alone at slot 0: the
    // default pixel shader writes one colour, so any other bound target would
    // receive undefined values.
    const bool several = t.count > 1 && t.textures[0] != nullptr;
    if (several) {
        RenderTarget_Push();
        for (int32_t slot = 1; slot < kRenderTargetSlots; ++slot) RenderTarget_Set(slot, nullptr);
    }
    for (int32_t i = 0; i < t.count; ++i) {
        if (several) RenderTarget_Set(0, t.textures[i]);
        Graphics_AddClipSpaceQuad(depth, colour);
        Batch_Flush();
    }
    if (several) RenderTarget_Pop();
    StateManager_Restore();
}

// A viewport smaller than the target: one quad over the viewport per colour
// target, drawn with the default shaders, the states a clear needs and every
// matrix at identity.
void ClearViewportArea(const ClearTargets& t, uint32_t colour, float depth, uint32_t flags) {
    // A shader that failed to build draws with the default shaders already;
    // binding it again afterwards would only report its error once more.
    ShaderDef* const pending = Shader_Pending();
    ShaderDef* const current = Shader_Current();
    const bool swapShader = current != nullptr && current->errorText == nullptr;
    if (swapShader) {
        Shader_SetPending(nullptr);
        Shader_Apply();
    }
    ClearWithDefaultShaders(t, colour, depth, flags);
    if (swapShader) {
        Shader_SetPending(current);
        Shader_Apply();
    }
    Shader_SetPending(pending);
}

}  // namespace

IdentityMatrixScope::IdentityMatrixScope() {
    Batch_Flush();
    GR_3D_GetMatrix(kMatrix_World, m_saved[0]);
    GR_3D_GetMatrix(kMatrix_View, m_saved[1]);
    GR_3D_GetMatrix(kMatrix_Projection, m_saved[2]);
    Matrix identity;
    Matrix_Identity(identity);
    GR_3D_SetMatrices(&identity, &identity, &identity);
}

IdentityMatrixScope::~IdentityMatrixScope() { GR_3D_SetMatrices(&m_saved[0], &m_saved[1], &m_saved[2]); }

void Graphics_AddClipSpaceQuad(float depth, uint32_t colour) {
    auto* v = static_cast<ColourVertex*>(Batch_AllocVertices(kPrim_TriangleStrip, nullptr, kVertexFormat_Colour, 4));
    if (!v) return;
    static constexpr float kCorners[4][2] = {{-1.0f, -1.0f}, {-1.0f, 1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}};
    for (int32_t k = 0; k < 4; ++k) v[k] = ColourVertex{kCorners[k][0], kCorners[k][1], depth, colour};
}

void GR_D3D_Clear(uint32_t colour, float depth, uint32_t stencil, uint32_t flags) {
    IGPUDevice* device = Graphics_Device();
    if (!device || flags == 0) return;
    ClearTargets targets;
    FindTargets(targets);
    int32_t x = 0, y = 0, width = 0, height = 0;
    Graphics_GetViewport(&x, &y, &width, &height);
    const bool whole = x == 0 && y == 0 && width == targets.width && height == targets.height;
    bool alone = false;
    if (DrawsIntoScreen(&alone)) {
        // Inside a frame, the whole screen's colour alone (it has no depth of
        // its own) waits for the next draw; any other clear there comes after
        // the waiting one.
        if (whole && alone && (flags & 1) && !targets.depth && Graphics_Display().sceneDepth > 0) {
            g_lastClearColour = colour;
            ScreenClear_Defer(colour);
            ++g_clearCount;
            return;
        }
        ScreenClear_Resolve();
    }
    if (whole) {
        ClearWholeTargets(device, targets, colour, flags);
    } else {
        ClearViewportArea(targets, colour, depth, flags);
    }
    ++g_clearCount;
}

uint32_t GR_D3D_LastClearColour() { return g_lastClearColour; }
int64_t GR_D3D_ClearCount() { return g_clearCount; }

// ---------------------------------------------------------------------------
// The screen's waiting clear

bool ScreenClear_Pending() { return g_screenClear; }

void ScreenClear_Defer(uint32_t colour) {
    g_screenClear = true;
    g_screenClearColour = colour;
}

void ScreenClear_Drop() { g_screenClear = false; }

void ScreenClear_Resolve() {
    if (!g_screenClear) return;
    g_screenClear = false;
    float rgba[4];
    ScreenClearColour(rgba);
    ClearScreenView(rgba, nullptr, 0);
}

void ScreenClear_BeforeDraw() {
    bool alone = false;
    if (g_screenClear && DrawsIntoScreen(&alone)) ScreenClear_Resolve();
}

void ScreenClear_BeforeBatch(int32_t type, const void* vertices, int64_t count, int32_t format) {
    bool alone = false;
    if (!g_screenClear || !DrawsIntoScreen(&alone)) return;
    GPUTexture* screen = Texture_ScreenTexture();
    GPURect inner;
    if (!alone || !screen || !OpaqueQuadInterior(type, vertices, count, format, &inner)) {
        ScreenClear_Resolve();
        return;
    }
    g_screenClear = false;
    // The screen less the quad's interior: the bands above and below it, and
    // at its sides between them.
    const int32_t w = screen->width, h = screen->height;
    inner.left = std::max(inner.left, 0);
    inner.top = std::max(inner.top, 0);
    inner.right = std::min(inner.right, w);
    inner.bottom = std::min(inner.bottom, h);
    GPURect bars[4];
    int32_t n = 0;
    auto add = [&](int32_t l, int32_t t, int32_t r, int32_t b) {
        if (l < r && t < b) bars[n++] = GPURect{l, t, r, b};
    };
    add(0, 0, w, inner.top);
    add(0, inner.bottom, w, h);
    add(0, inner.top, inner.left, inner.bottom);
    add(inner.right, inner.top, w, inner.bottom);
    if (n == 0) return;
    float rgba[4];
    ScreenClearColour(rgba);
    ClearScreenView(rgba, bars, n);
}
