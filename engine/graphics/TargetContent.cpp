// The tiles of a render target that its draws since its last whole clear touched.
#include "engine/graphics/TargetContent.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/graphics/Batch.h"
#include "engine/graphics/Display.h"
#include "engine/graphics/GPUState.h"
#include "engine/graphics/Shader.h"
#include "engine/graphics/StateManager.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/Transform.h"
#include "engine/platform/MemoryManager.h"

struct TargetContent {
    int32_t cols, rows;
    int32_t touched;  // tiles touched; -1: the texels are unknown
    uint32_t colour;  // of the last whole clear
    uint8_t tiles[1];  // cols x rows, row by row: 1 where touched
};

namespace {

// Past this share of its tiles a target is taken as drawn over: following it
// further costs more than it could save.
constexpr int32_t kMostTouchedShare = 2;  // one in two
// Parts drawn at most; more go as the whole image.
constexpr int32_t kMostParts = 256;

// The pixel a room position lands on in the current target: x and y each
// along their own axis or not (a turn), with the viewport's placing.
struct PixelMap {
    float ax, bx, cx, dx;  // pixel x = ax x + bx y + cx z + dx
    float ay, by, cy, dy;
};

// False for a projection that is not flat (its pixels do not follow x, y and z linearly).
bool CurrentPixelMap(PixelMap* p) {
    Matrix m;
    GR_3D_GetMatrix(kMatrix_WorldViewProjection, m);
    const float* k = m.m;
    if (k[3] != 0.0f || k[7] != 0.0f || k[11] != 0.0f || k[15] != 1.0f) return false;
    int32_t vx = 0, vy = 0, vw = 0, vh = 0;
    Graphics_GetViewport(&vx, &vy, &vw, &vh);
    const float hw = 0.5f * float(vw), hh = 0.5f * float(vh);
    *p = PixelMap{k[0] * hw, k[4] * hw, k[8] * hw, float(vx) + (k[12] + 1.0f) * hw,
                  -k[1] * hh, -k[5] * hh, -k[9] * hh, float(vy) + (1.0f - k[13]) * hh};
    return true;
}

// Where a vertex format keeps its position (x, y and z floats), or -1.
int32_t PositionOffset(int32_t format) {
    if (format == kVertexFormat_Colour || format == kVertexFormat_Lit) return 0;
    if (format == kVertexFormat_Batch) return 12;
    if (!(format & kVertexFormatUserBit)) return -1;
    const VertexFormat* f = VertexFormat_Find(format);
    if (!f) return -1;
    for (int32_t i = 0; i < f->count; ++i) {
        const VertexElement& e = f->elements[i];
        if (e.usage == kVertexUsage_Position) return e.type == kVertexType_Float3 ? e.offset : -1;
    }
    return -1;
}

bool Known(const GPUTexture* t) { return t && t->content && t->content->touched >= 0; }

// The current targets whose texels are followed; their count.
int32_t FollowedTargets(GPUTexture* out[kRenderTargetSlots]) {
    int32_t n = 0;
    for (int32_t slot = 0; slot < kRenderTargetSlots; ++slot) {
        GPUTexture* t = RenderTarget_Get(slot);
        if (Known(t)) out[n++] = t;
    }
    return n;
}

// Marks the tiles a pixel box (left, top, right, bottom; a pixel's margin
// added) touches in every followed target; false once none is followed.
bool Touch(GPUTexture* const* targets, int32_t count, float left, float top, float right, float bottom) {
    bool following = false;
    for (int32_t i = 0; i < count; ++i) {
        GPUTexture* t = targets[i];
        TargetContent* c = t->content;
        if (c->touched < 0) continue;
        // A box that is no number (a vertex at infinity) could lie anywhere.
        if (!(left <= right) || !(top <= bottom)) {
            c->touched = -1;
            continue;
        }
        following = true;
        const float l = std::max(left - 1.0f, 0.0f), r = std::min(right + 1.0f, float(t->width) - 1.0f);
        const float tp = std::max(top - 1.0f, 0.0f), b = std::min(bottom + 1.0f, float(t->height) - 1.0f);
        if (l > r || tp > b) continue;
        const int32_t c0 = int32_t(l) / kTargetContentTile, c1 = int32_t(r) / kTargetContentTile;
        const int32_t r0 = int32_t(tp) / kTargetContentTile, r1 = int32_t(b) / kTargetContentTile;
        for (int32_t row = r0; row <= r1 && row < c->rows; ++row) {
            uint8_t* tile = c->tiles + static_cast<size_t>(row) * c->cols;
            for (int32_t col = c0; col <= c1 && col < c->cols; ++col) {
                c->touched += tile[col] ? 0 : 1;
                tile[col] = 1;
            }
        }
        if (c->touched * kMostTouchedShare > c->cols * c->rows) c->touched = -1;
    }
    return following;
}

}  // namespace

void TargetContent_Cleared(GPUTexture* t, uint32_t colour) {
    if (!t || t->width <= 0 || t->height <= 0) return;
    const int32_t cols = (t->width + kTargetContentTile - 1) / kTargetContentTile;
    const int32_t rows = (t->height + kTargetContentTile - 1) / kTargetContentTile;
    TargetContent* c = t->content;
    if (!c || c->cols != cols || c->rows != rows) {
        if (c) MM_FREE(c);
        c = static_cast<TargetContent*>(
            MM_ALLOC(sizeof(TargetContent) + static_cast<size_t>(cols) * static_cast<size_t>(rows), false));
        t->content = c;
        if (!c) return;
        c->cols = cols;
        c->rows = rows;
    }
    c->touched = 0;
    c->colour = colour;
    std::memset(c->tiles, 0, static_cast<size_t>(cols) * static_cast<size_t>(rows));
}

void TargetContent_Unknown(GPUTexture* t) {
    if (t && t->content) t->content->touched = -1;
}

void TargetContent_UnknownTargets() {
    for (int32_t slot = 0; slot < kRenderTargetSlots; ++slot) TargetContent_Unknown(RenderTarget_Get(slot));
}

void TargetContent_Free(GPUTexture* t) {
    if (!t || !t->content) return;
    MM_FREE(t->content);
    t->content = nullptr;
}

void TargetContent_NoteBatch(int32_t type, const void* vertices, int64_t count, int32_t format, bool gameShader) {
    GPUTexture* targets[kRenderTargetSlots];
    const int32_t n = FollowedTargets(targets);
    if (n == 0 || count <= 0) return;
    PixelMap p;
    const int32_t offset = PositionOffset(format);
    const int32_t stride = format & kVertexFormatUserBit
                               ? (VertexFormat_Find(format) ? VertexFormat_Find(format)->byteSize : 0)
                               : format;
    if (gameShader || !vertices || offset < 0 || stride <= 0 || !CurrentPixelMap(&p)) {
        TargetContent_UnknownTargets();
        return;
    }
    const uint8_t* base = static_cast<const uint8_t*>(vertices) + offset;
    auto at = [&](int64_t i, float* x, float* y) {
        float v[3];
        std::memcpy(v, base + static_cast<size_t>(i) * static_cast<size_t>(stride), sizeof v);
        *x = p.ax * v[0] + p.bx * v[1] + p.cx * v[2] + p.dx;
        *y = p.ay * v[0] + p.by * v[1] + p.cy * v[2] + p.dy;
    };
    // Each primitive's box: its vertices, by the primitive type's grouping.
    // Stops once no target is followed any more (one drawn over).
    auto primitive = [&](int64_t a, int64_t b, int64_t c) {
        float x0, y0, x1, y1, x2, y2;
        at(a, &x0, &y0);
        at(b, &x1, &y1);
        at(c, &x2, &y2);
        return Touch(targets, n, std::min({x0, x1, x2}), std::min({y0, y1, y2}), std::max({x0, x1, x2}),
                     std::max({y0, y1, y2}));
    };
    bool on = true;
    switch (type) {
    case kPrim_TriangleList:
        for (int64_t i = 0; on && i + 2 < count; i += 3) on = primitive(i, i + 1, i + 2);
        break;
    case kPrim_TriangleStrip:
        for (int64_t i = 0; on && i + 2 < count; ++i) on = primitive(i, i + 1, i + 2);
        break;
    case kPrim_TriangleFan:
        for (int64_t i = 1; on && i + 1 < count; ++i) on = primitive(0, i, i + 1);
        break;
    case kPrim_LineList:
        for (int64_t i = 0; on && i + 1 < count; i += 2) on = primitive(i, i + 1, i + 1);
        break;
    case kPrim_LineStrip:
        for (int64_t i = 0; on && i + 1 < count; ++i) on = primitive(i, i + 1, i + 1);
        break;
    default:
        for (int64_t i = 0; on && i < count; ++i) on = primitive(i, i, i);
        break;
    }
}

namespace {

// Whether texels of alpha 0 leave the target as it is under the state the
// next draw takes: blending on, the source's colour weighed by its alpha and
// the target's by 1 or 1 - that alpha (its alpha too), and nothing written
// but colour.
bool TransparentChangesNothing() {
    const StateManagerCache& c = StateManager_Get().cache;
    auto zeroAtNoAlpha = [](uint32_t f) { return f == kBlend_Zero || f == kBlend_SrcAlpha || f == kBlend_SrcAlphaSat; };
    auto oneAtNoAlpha = [](uint32_t f) { return f == kBlend_One || f == kBlend_InvSrcAlpha; };
    if (!c.blendEnable || !zeroAtNoAlpha(c.srcBlend) || !oneAtNoAlpha(c.destBlend) || !oneAtNoAlpha(c.destBlendAlpha))
        return false;
    if (c.fogEnable || c.stencilEnable || (c.depthEnable && c.depthWrite)) return false;
    // Nearest texels only: a filter would bring the touched texels a little
    // way into their neighbours.
    const StateManagerStage& s = c.stages[0];
    return s.magFilter == 0 && s.minFilter == 0 && !Shader_CurrentDevice();
}

// The touched tiles of the image (texels 0..w x 0..h) as rectangles of
// texels: each row's runs of tiles, a run grown down from the row above where
// one there spans the same columns; -1 when there are too many.
int32_t TouchedParts(const TargetContent& c, int32_t w, int32_t h, int32_t out[][4]) {
    int32_t n = 0;
    for (int32_t row = 0; row < c.rows; ++row) {
        const int32_t top = row * kTargetContentTile;
        if (top >= h) break;
        const int32_t bottom = std::min(top + kTargetContentTile, h);
        const uint8_t* tile = c.tiles + static_cast<size_t>(row) * c.cols;
        for (int32_t col = 0; col < c.cols;) {
            if (!tile[col]) {
                ++col;
                continue;
            }
            int32_t end = col;
            while (end < c.cols && tile[end]) ++end;
            const int32_t left = col * kTargetContentTile, right = std::min(end * kTargetContentTile, w);
            col = end;
            if (left >= right) continue;
            bool grown = false;
            for (int32_t k = 0; k < n && !grown; ++k) {
                if (out[k][3] == top && out[k][0] == left && out[k][2] == right) {
                    out[k][3] = bottom;
                    grown = true;
                }
            }
            if (grown) continue;
            if (n == kMostParts) return -1;
            out[n][0] = left;
            out[n][1] = top;
            out[n][2] = right;
            out[n][3] = bottom;
            ++n;
        }
    }
    return n;
}

}  // namespace

bool TargetContent_DrawTouchedParts(GPUTexture* t, float x, float y, float w, float h, float u1, float v1,
                                    uint32_t colour) {
    if (!Known(t) || (t->content->colour >> 24) != 0 || t->width <= 0 || t->height <= 0) return false;
    for (int32_t slot = 0; slot < kRenderTargetSlots; ++slot)
        if (RenderTarget_Get(slot) == t) return false;
    // The state the quads are drawn with is the one applied at the next flush.
    if (GPUState_AnyDirty()) Batch_Flush();
    if (!TransparentChangesNothing()) return false;
    PixelMap p;
    if (!CurrentPixelMap(&p) || p.bx != 0.0f || p.ay != 0.0f) return false;
    // Whole pixels a texel, and no pixel centre on a texel's edge: each pixel
    // then takes the texel it takes under the whole image, and a part's
    // edges pass no pixel centre.
    const float imageW = u1 * float(t->width), imageH = v1 * float(t->height);
    const int32_t iw = int32_t(std::lround(imageW)), ih = int32_t(std::lround(imageH));
    if (iw <= 0 || ih <= 0 || std::fabs(imageW - float(iw)) > 1e-3f || std::fabs(imageH - float(ih)) > 1e-3f)
        return false;
    const float roomPerTexelX = w / imageW, roomPerTexelY = h / imageH;
    const float sx = roomPerTexelX * p.ax, sy = roomPerTexelY * p.by;
    if (!(sx >= 0.999f) || !(sy >= 0.999f) || std::fabs(sx - std::round(sx)) > 1e-4f ||
        std::fabs(sy - std::round(sy)) > 1e-4f)
        return false;
    const float z = GR_3D_GetDepth();
    const float x0 = p.ax * x + p.cx * z + p.dx, y0 = p.by * y + p.cy * z + p.dy;
    auto offCentre = [](float edge) {
        const float c = edge - 0.5f;
        return std::isfinite(c) && std::fabs(c - std::round(c)) > 1e-3f;
    };
    if (!offCentre(x0) || !offCentre(y0)) return false;

    static int32_t parts[kMostParts][4];
    const int32_t n = TouchedParts(*t->content, std::min(iw, t->width), std::min(ih, t->height), parts);
    if (n < 0) return false;
    const uint32_t colours[4] = {colour, colour, colour, colour};
    const float tw = 1.0f / float(t->width), th = 1.0f / float(t->height);
    for (int32_t i = 0; i < n; ++i) {
        const float l = float(parts[i][0]), tp = float(parts[i][1]), r = float(parts[i][2]), b = float(parts[i][3]);
        const float left = x + l * roomPerTexelX, right = x + r * roomPerTexelX;
        const float top = y + tp * roomPerTexelY, bottom = y + b * roomPerTexelY;
        const float corners[8] = {left, top, right, top, right, bottom, left, bottom};
        const float uv[4] = {l * tw, tp * th, r * tw, b * th};
        if (!Graphics_WriteQuad4(t, corners, uv, colours)) return false;
    }
    return true;
}

int32_t TargetContent_TouchedTiles(const GPUTexture* t) {
    return t && t->content ? t->content->touched : -1;
}
