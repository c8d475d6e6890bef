// Textured quad writers.
#include "engine/graphics/QuadWriters.h"

#include <cmath>

#include "engine/code/RunState.h"
#include "engine/graphics/Batch.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/DrawState.h"
#include "engine/graphics/TargetContent.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/Transform.h"
#include "engine/graphics/ViewBounds.h"

namespace {

// Decimals compared in double, as every threshold of the drawing code.
constexpr double kTurnThreshold = 0.001;
// In radians like kTurnThreshold but ten times finer: an angle of 0.0005 is drawn straight by
// Graphics_DrawTexturePart and turned by Graphics_DrawTextureGeneral.
constexpr double kGeneralTurnThreshold = 1e-4;

// Corners in the order top-left, top-right, bottom-right, bottom-left.
struct Corners {
    float x[4];
    float y[4];
};

// The rectangle (left, top) - (right, bottom) relative to the pivot (x, y), turned about it.
Corners Place(float x, float y, float left, float top, float right, float bottom, float angle, double threshold) {
    // Index i names the same corner here, in Corners and in the colour arrays; WriteQuad relies on
    // that pairing.
    const float dx[4] = {left, right, right, left};
    const float dy[4] = {top, top, bottom, bottom};
    Corners c;
    // Below the threshold the corners are plain sums, so an unturned quad takes no rounding from
    // sine and cosine. A NaN angle fails the comparison and is drawn straight too.
    if (std::fabs(angle) >= threshold) {
        const float cs = std::cos(angle), sn = std::sin(angle);
        for (int32_t i = 0; i < 4; ++i) {
            // With an angle of pi / 2 the offset (10, 0) lands at about (x, y - 10), so a positive
            // angle turns counter-clockwise where y grows downwards.
            c.x[i] = x + cs * dx[i] + sn * dy[i];
            c.y[i] = y - sn * dx[i] + cs * dy[i];
        }
    } else {
        for (int32_t i = 0; i < 4; ++i) {
            c.x[i] = x + dx[i];
            c.y[i] = y + dy[i];
        }
    }
    return c;
}

// The vertical texture coordinate is called tv because v is already the vertex.
inline void Put(BatchVertex& v, float x, float y, float z, float u, float tv, uint32_t colour) {
    v.u = u;
    v.v = tv;
    v.colour = colour;
    v.x = x;
    v.y = y;
    v.z = z;
}

// Two triangles: top-left, top-right, bottom-right, then bottom-right, bottom-left, top-left.
void WriteQuad(BatchVertex* v, const Corners& c, const float uv[4], const uint32_t colours[4], float z) {
    // uv holds left, top, right, bottom. Corners 2 and 0 are written twice because a triangle list
    // shares no vertices; the split therefore runs from top-left to bottom-right, and differing
    // corner colours blend within each half separately.
    Put(v[0], c.x[0], c.y[0], z, uv[0], uv[1], colours[0]);
    Put(v[1], c.x[1], c.y[1], z, uv[2], uv[1], colours[1]);
    Put(v[2], c.x[2], c.y[2], z, uv[2], uv[3], colours[2]);
    Put(v[3], c.x[2], c.y[2], z, uv[2], uv[3], colours[2]);
    Put(v[4], c.x[3], c.y[3], z, uv[0], uv[3], colours[3]);
    Put(v[5], c.x[0], c.y[0], z, uv[0], uv[1], colours[0]);
}

// Common last step of the single-quad writers. The vertices are written straight into the memory
// the batch hands out, so the count asked for must match the six that WriteQuad fills. It returns
// false when no memory is handed out, which the writers pass on to their caller.
bool Submit(GPUTexture* texture, const Corners& c, const float uv[4], const uint32_t colours[4]) {
    auto* v = static_cast<BatchVertex*>(Batch_AllocVertices(kPrim_TriangleList, texture, kVertexFormat_Batch, 6));
    if (!v) return false;
    WriteQuad(v, c, uv, colours, GR_3D_GetDepth());
    return true;
}

// The slot record when the slot is in use, with the 8 x 8 stand-in for a sizeless one.
TextureSlot* UsableSlot(int32_t slot) {
    TextureSlot* s = Texture_GetSlot(slot);
    if (!s || !s->inUse) return nullptr;
    // One zero dimension replaces both, so 0 x 64 also becomes 8 x 8. The change is stored in the
    // slot itself and later calls see it. As 8 x 0.125 is 1, the whole image then spans texture
    // coordinates 0 to 1.
    if (s->width == 0 || s->height == 0) {
        s->width = 8;
        s->height = 8;
        s->texelWidth = 0.125f;
        s->texelHeight = 0.125f;
    }
    return s;
}

// Resolves an entry to its slot and makes its target size nonzero, in the entry itself. PartUV
// divides by the target size, so the entry writers must come through here first.
TextureSlot* EntrySlot(TexturePageEntry* entry) {
    if (!entry) return nullptr;
    TextureSlot* s = UsableSlot(entry->texture);
    if (!s) return nullptr;
    if (entry->targetWidth == 0) entry->targetWidth = 1;
    if (entry->targetHeight == 0) entry->targetHeight = 1;
    return s;
}

void Fill4(uint32_t word, uint32_t out[4]) { out[0] = out[1] = out[2] = out[3] = word; }

// The page rectangle of an entry as texture coordinates.
void PageUV(const TexturePageEntry* e, const TextureSlot* s, float uv[4]) {
    // This uses the size on the page, not the target size; the callers stretch this rectangle over
    // the target size. For x = 64, width = 32 and a texel width of 1/256, u runs from 0.25 to
    // 0.375.
    uv[0] = float(e->x) * s->texelWidth;
    uv[1] = float(e->y) * s->texelHeight;
    uv[2] = float(e->x + e->width) * s->texelWidth;
    uv[3] = float(e->y + e->height) * s->texelHeight;
}

// A part in full-image units clipped to an entry's trimmed area: what is left
// in trimmed units, and how far the drawing position moves for what was cut.
struct ClippedPart {
    // Measured from the top-left of the trimmed area and not yet scaled.
    float left, top, width, height;
    // Already scaled and turned, so callers add these to x and y as they are.
    float moveX, moveY;
};

// Returns false, leaving out unwritten, when no part of the rectangle lies inside the trimmed
// area. The callers treat that as a successful draw of nothing.
bool ClipPart(const TexturePageEntry* e, float left, float top, float width, float height, float xScale,
              float yScale, float angle, ClippedPart* out) {
    // Example: xOffset 4, left 0 and width 10 give l = -4; the cut is then 4, the width 6 and l
    // becomes 0. With a target width of 5 the width ends as 5.
    float l = left - float(e->xOffset), t = top - float(e->yOffset);
    float cutX = 0.0f, cutY = 0.0f;
    if (l < 0.0f) {
        cutX = -l;
        width += l;
        l = 0.0f;
    }
    if (t < 0.0f) {
        cutY = -t;
        height += t;
        t = 0.0f;
    }
    // Cutting the right or bottom needs no move, as the quad hangs from its top-left corner. A
    // part starting beyond the target size gets a negative width or height here and is rejected by
    // the next test.
    if (l + width > float(e->targetWidth)) width = float(e->targetWidth) - l;
    if (t + height > float(e->targetHeight)) height = float(e->targetHeight) - t;
    // Written as a negated comparison so that a NaN size is rejected along with zero and negative
    // ones.
    if (!(width > 0.0f) || !(height > 0.0f)) return false;
    // The cut moves the drawing position along the turned axes, in whole units.
    const float sx = cutX * xScale, sy = cutY * yScale;
    // The same turn as in Place, applied to the scaled cut. Truncation is towards zero: a cut of 4
    // at scale 0.6 without a turn is 2.4 and moves the position by 2.
    const float cs = std::cos(angle), sn = std::sin(angle);
    *out = {l, t, width, height, std::trunc(cs * sx + sn * sy), std::trunc(-sn * sx + cs * sy)};
    return true;
}

// Texture coordinates of a clipped part: trimmed units scale by page size / target size.
void PartUV(const TexturePageEntry* e, const TextureSlot* s, const ClippedPart& p, float uv[4]) {
    // Page texels per trimmed unit. With a page width of 16 and a target width of 32, fx is 0.5,
    // so a part starting at 8 begins 4 texels into the page rectangle.
    const float fx = float(e->width) / float(e->targetWidth), fy = float(e->height) / float(e->targetHeight);
    uv[0] = (float(e->x) + p.left * fx) * s->texelWidth;
    uv[1] = (float(e->y) + p.top * fy) * s->texelHeight;
    uv[2] = (float(e->x) + (p.left + p.width) * fx) * s->texelWidth;
    uv[3] = (float(e->y) + (p.top + p.height) * fy) * s->texelHeight;
}

// The draw colour's word carries the alpha byte as set: no float round trip.
uint32_t WhiteWithDrawAlpha() { return (Draw_GetColour() & 0xFF000000u) | 0xFFFFFFu; }

// Tiles along one axis of Graphics_DrawTextureTiled: the first tile start and
// how many tiles start before the far edge.
void TextureTileRun(float pos, int32_t tile, bool tiled, float areaStart, float areaSize, double* first,
                    int64_t* count) {
    // An axis that isn't tiled gets its one tile at pos, whether or not that touches the area.
    if (!tiled) {
        *first = pos;
        *count = 1;
        return;
    }
    // fmod keeps the sign of pos, so after the correction start lies above -tile and at most at 0.
    // For pos 70 and tile 32, fmod gives 6 and start becomes -26.
    double start = std::fmod(double(pos), double(tile));
    if (start > 0.0) start -= tile;
    // Advance whole tiles while the following tile still starts before the area's edge.
    if (start + tile < areaStart) {
        // Jumps in one step so that a distant area needs no long loop; the loop after it finishes
        // the rest. Going on from -26 with an area starting at 100: floor(94 / 32) is 2, which
        // gives 38, and one loop step gives 70, whose tile reaches 102.
        start += std::floor((double(areaStart) - start - tile) / tile) * tile;
        while (start + tile < areaStart) start += tile;
    }
    const double end = double(areaStart) + areaSize;
    // With start 70 and end 200, 130 / 32 rounds up to 5 tiles, at 70, 102, 134, 166 and 198. A
    // count of 1e9 or more becomes 0, so nothing is drawn instead of looping for very long. The
    // closing loop drops a last tile that rounding placed at or beyond the edge.
    const double n = start < end ? std::ceil((end - start) / tile) : 0.0;
    *first = start;
    *count = (n > 0.0 && n < 1e9) ? int64_t(n) : 0;
    while (*count > 0 && start + double(*count - 1) * tile >= end) --*count;
}

}  // namespace

bool Graphics_DrawTexture(int32_t slot, float xOrigin, float yOrigin, float x, float y, float xScale, float yScale,
                          float angle, uint32_t colour, float alpha) {
    TextureSlot* s = UsableSlot(slot);
    if (!s) return false;
    const float w = float(s->width), h = float(s->height);
    // Offsets from the pivot, so the origin point of the image stays at (x, y) at any angle. An
    // origin of 16 at scale 2 puts the left edge at -32.
    const float left = -xOrigin * xScale, top = -yOrigin * yScale;
    const float uv[4] = {0.0f, 0.0f, w * s->texelWidth, h * s->texelHeight};
    // A surface drawn into here and there since its clear: its touched parts alone.
    if (s->texture && s->texture->content && std::fabs(angle) < kTurnThreshold &&
        TargetContent_DrawTouchedParts(s->texture, x + left, y + top, w * xScale, h * yScale, uv[2], uv[3],
                                       Colour_WithAlpha(colour, alpha)))
        return true;
    // Reached for turned images, for textures without a content record, and when
    // TargetContent_DrawTouchedParts returns false; the whole image is then one quad.
    const Corners c = Place(x, y, left, top, w * xScale + left, h * yScale + top, angle, kTurnThreshold);
    uint32_t colours[4];
    Fill4(Colour_WithAlpha(colour, alpha), colours);
    return Submit(s->texture, c, uv, colours);
}

bool Graphics_DrawTPE(TexturePageEntry* entry, float xOrigin, float yOrigin, float x, float y, float xScale,
                      float yScale, float angle, uint32_t colour, float alpha) {
    TextureSlot* s = EntrySlot(entry);
    if (!s) return false;
    // The entry's offset puts the trimmed picture back where it sat in the full image, so it turns
    // about the same origin as the untrimmed one would. Offset 4, origin 10 and scale 2 give -12.
    const float left = (float(entry->xOffset) - xOrigin) * xScale;
    const float top = (float(entry->yOffset) - yOrigin) * yScale;
    const Corners c = Place(x, y, left, top, left + float(entry->targetWidth) * xScale,
                            top + float(entry->targetHeight) * yScale, angle, kTurnThreshold);
    float uv[4];
    PageUV(entry, s, uv);
    uint32_t colours[4];
    Colour_QuadCorners(colour, alpha, colours);
    return Submit(s->texture, c, uv, colours);
}

bool Graphics_DrawTexturePart(int32_t slot, float left, float top, float width, float height, float x, float y,
                              float xScale, float yScale, float angle, uint32_t colour, float alpha) {
    TextureSlot* s = UsableSlot(slot);
    if (!s) return false;
    // There is no origin here: the part turns about its own top-left corner, which stays at (x,
    // y).
    const Corners c = Place(x, y, 0.0f, 0.0f, width * xScale, height * yScale, angle, kTurnThreshold);
    // The rectangle isn't clipped to the slot, so a part reaching outside the image gets texture
    // coordinates beyond the image's edges.
    const float uv[4] = {left * s->texelWidth, top * s->texelHeight, (left + width) * s->texelWidth,
                         (top + height) * s->texelHeight};
    uint32_t colours[4];
    Fill4(Colour_WithAlpha(colour, alpha), colours);
    return Submit(s->texture, c, uv, colours);
}

bool Graphics_DrawTPEPart(TexturePageEntry* entry, float left, float top, float width, float height, float x, float y,
                          float xScale, float yScale, float angle, uint32_t colour, float alpha) {
    TextureSlot* s = EntrySlot(entry);
    if (!s) return false;
    ClippedPart p;
    // Nothing left to draw is a success; false is kept for an unusable entry or a failed write.
    if (!ClipPart(entry, left, top, width, height, xScale, yScale, angle, &p)) return true;
    const Corners c = Place(x + p.moveX, y + p.moveY, 0.0f, 0.0f, p.width * xScale, p.height * yScale, angle,
                            kTurnThreshold);
    float uv[4];
    PartUV(entry, s, p, uv);
    uint32_t colours[4];
    Colour_QuadCorners(colour, alpha, colours);
    return Submit(s->texture, c, uv, colours);
}

bool Graphics_DrawTextureGeneral(int32_t slot, float left, float top, float width, float height, float x, float y,
                                 float xScale, float yScale, float angle, uint32_t c1, uint32_t c2, uint32_t c3,
                                 uint32_t c4, float alpha) {
    TextureSlot* s = UsableSlot(slot);
    if (!s) return false;
    const Corners c = Place(x, y, 0.0f, 0.0f, width * xScale, height * yScale, angle, kGeneralTurnThreshold);
    const float uv[4] = {left * s->texelWidth, top * s->texelHeight, (left + width) * s->texelWidth,
                         (top + height) * s->texelHeight};
    // The one alpha goes with all four colours, which must come in the corner order of Corners.
    const uint32_t colours[4] = {Colour_WithAlpha(c1, alpha), Colour_WithAlpha(c2, alpha), Colour_WithAlpha(c3, alpha),
                                 Colour_WithAlpha(c4, alpha)};
    return Submit(s->texture, c, uv, colours);
}

bool Graphics_DrawTPEGeneral(TexturePageEntry* entry, float left, float top, float width, float height, float x,
                             float y, float xScale, float yScale, float angle, uint32_t c1, uint32_t c2, uint32_t c3,
                             uint32_t c4, float alpha) {
    TextureSlot* s = EntrySlot(entry);
    if (!s) return false;
    ClippedPart p;
    if (!ClipPart(entry, left, top, width, height, xScale, yScale, angle, &p)) return true;
    const Corners c = Place(x + p.moveX, y + p.moveY, 0.0f, 0.0f, p.width * xScale, p.height * yScale, angle,
                            kGeneralTurnThreshold);
    float uv[4];
    PartUV(entry, s, p, uv);
    const uint32_t given[4] = {c1, c2, c3, c4};
    uint32_t colours[4];
    // The corner index goes along with the colour, so this order must match the corners flattened
    // below as x, y pairs.
    for (int32_t i = 0; i < 4; ++i) colours[i] = Colour_CornerWord(Colour_WithAlpha(given[i], alpha), i);
    const float corners[8] = {c.x[0], c.y[0], c.x[1], c.y[1], c.x[2], c.y[2], c.x[3], c.y[3]};
    // Unlike the other single-quad writers this one doesn't go through Submit; the result is
    // whatever Graphics_WriteQuad4 reports.
    return Graphics_WriteQuad4(s->texture, corners, uv, colours);
}

bool Graphics_DrawTPEPos(TexturePageEntry* entry, float x1, float y1, float x2, float y2, float x3, float y3,
                         float x4, float y4, uint32_t colour, float alpha) {
    TextureSlot* s = EntrySlot(entry);
    if (!s) return false;
    // The corners are taken as given: no origin, scale, angle or entry offset is applied. The
    // texture is mapped per triangle, so a shape that isn't a parallelogram shows a bend along the
    // diagonal from the first to the third corner.
    const Corners c = {{x1, x2, x3, x4}, {y1, y2, y3, y4}};
    float uv[4];
    PageUV(entry, s, uv);
    uint32_t colours[4];
    Colour_QuadCorners(colour, alpha, colours);
    return Submit(s->texture, c, uv, colours);
}

bool Graphics_DrawTextureSimple(int32_t slot, float x, float y) {
    TextureSlot* s = UsableSlot(slot);
    if (!s) return false;
    const float w = float(s->width), h = float(s->height);
    const float uv[4] = {0.0f, 0.0f, w * s->texelWidth, h * s->texelHeight};
    if (s->texture && s->texture->content &&
        TargetContent_DrawTouchedParts(s->texture, x, y, w, h, uv[2], uv[3], WhiteWithDrawAlpha()))
        return true;
    // Angle 0 takes the plain branch of Place, so the corners are exact sums.
    const Corners c = Place(x, y, 0.0f, 0.0f, w, h, 0.0f, kTurnThreshold);
    uint32_t colours[4];
    Fill4(WhiteWithDrawAlpha(), colours);
    return Submit(s->texture, c, uv, colours);
}

bool Graphics_DrawTPESimple(TexturePageEntry* entry, float x, float y) {
    TextureSlot* s = EntrySlot(entry);
    if (!s) return false;
    const float left = float(entry->xOffset), top = float(entry->yOffset);
    // Only the entry's offset is applied, so (x, y) is the top-left of the full image, not of the
    // trimmed picture.
    const Corners c = Place(x, y, left, top, left + float(entry->targetWidth), top + float(entry->targetHeight), 0.0f,
                            kTurnThreshold);
    float uv[4];
    PageUV(entry, s, uv);
    uint32_t colours[4];
    Fill4(WhiteWithDrawAlpha(), colours);
    return Submit(s->texture, c, uv, colours);
}

bool Graphics_DrawTextureTiled(int32_t slot, float xOrigin, float yOrigin, float x, float y, float xScale,
                               float yScale, bool tileX, bool tileY, float areaLeft, float areaTop, float areaWidth,
                               float areaHeight, uint32_t colour, float alpha) {
    TextureSlot* s = UsableSlot(slot);
    if (!s) return false;
    const float w = float(s->width), h = float(s->height);
    // Tiles are cut down to whole units so that neighbours meet at whole steps: a width of 10 at
    // scale 1.25 gives 12, not 12.5, and the full image is squeezed into it.
    const double tw = std::trunc(double(w) * xScale), th = std::trunc(double(h) * yScale);
    // Ends successfully for tiles smaller than one unit, negative scales and NaN, and keeps the
    // casts to int32_t below in range. TextureTileRun divides by the tile size, so it must not be
    // zero.
    if (!(tw > 0.0) || !(th > 0.0) || tw > 2147483647.0 || th > 2147483647.0) return true;
    const uint32_t word = Colour_WithAlpha(colour, alpha);
    const float u1 = w * s->texelWidth, v1 = h * s->texelHeight;
    double firstX, firstY;
    int64_t countX, countY;
    // The runs choose whole tiles and nothing is clipped to the area, so the first and last tile
    // can stick out over its edges.
    TextureTileRun(x, int32_t(tw), tileX, areaLeft, areaWidth, &firstX, &countX);
    TextureTileRun(y, int32_t(th), tileY, areaTop, areaHeight, &firstY, &countY);
    const float offX = xOrigin * xScale, offY = yOrigin * yScale;
    const float z = GR_3D_GetDepth();
    for (int64_t j = 0; j < countY; ++j) {
        // Each position is computed from its index in double and narrowed last, so rounding
        // doesn't build up along a long run.
        const float top = float(firstY + double(j) * th) - offY, bottom = top + float(th);
        for (int64_t i = 0; i < countX; ++i) {
            const float left = float(firstX + double(i) * tw) - offX, right = left + float(tw);
            auto* v = static_cast<BatchVertex*>(Batch_AllocVertices(kPrim_TriangleFan, s->texture, kVertexFormat_Batch, 4));
            // Tiles already written stay in the batch when a later allocation fails.
            if (!v) return false;
            Put(v[0], left, top, z, 0.0f, 0.0f, word);
            Put(v[1], right, top, z, u1, 0.0f, word);
            Put(v[2], right, bottom, z, u1, v1, word);
            Put(v[3], left, bottom, z, 0.0f, v1, word);
        }
    }
    return true;
}

bool Graphics_DrawTPETiled(TexturePageEntry* entry, float xOrigin, float yOrigin, float x, float y, float xScale,
                           float yScale, bool tileX, bool tileY, uint32_t colour, float alpha) {
    TextureSlot* s = EntrySlot(entry);
    if (!s) return false;
    // Also drops negative scales, and does so before the single-copy case below, so that case
    // never sees them.
    if (xScale < 1e-4 || yScale < 1e-4) return true;
    const Camera* camera = Version2Mode ? CameraManager_GetActive() : nullptr;
    // Without tiling, or under an active camera that isn't orthographic, one unturned copy is
    // drawn instead of a grid. The camera is looked up only in Version2Mode; with no camera the
    // grid is drawn.
    if ((!tileX && !tileY) || (camera && !Camera_IsOrthographic(camera)))
        return Graphics_DrawTPE(entry, xOrigin, yOrigin, x, y, xScale, yScale, 0.0f, colour, alpha);

    const ViewBounds& view = Graphics_GetViewBounds();
    // The step is the full image size while each quad has the target size, so the trimmed margins
    // remain as gaps between tiles.
    const double pitchX = double(entry->fullWidth) * xScale, pitchY = double(entry->fullHeight) * yScale;
    // The tiles of one axis: a tiled one covers the view with a pitch to spare on each side.
    auto run = [](bool tiled, float pos, double pitch, int32_t viewStart, int32_t viewEnd, double* first,
                  int64_t* count) {
        if (!tiled) {
            *first = pos;
            *count = 1;
            return;
        }
        // A sizeless image has no pitch to step by.
        if (!(pitch > 0.0)) {
            *count = 0;
            return;
        }
        *first = std::fmod(double(pos) - viewStart, pitch) + viewStart - pitch;
        // For pos 10, pitch 32 and a view from 0 to 100, first is 10 - 32 = -22 and n is trunc(131
        // / 32) + 2 = 6: tiles start at -22, 10, 42, 74, 106 and 138.
        const double n = std::trunc((double(viewEnd) - viewStart + pitch - 1.0) / pitch) + 2.0;
        *count = (n > 0.0 && n < 1e9) ? int64_t(n) : 0;
    };
    double firstX = 0.0, firstY = 0.0;
    int64_t countX = 0, countY = 0;
    run(tileX, x, pitchX, view.left, view.right, &firstX, &countX);
    run(tileY, y, pitchY, view.top, view.bottom, &firstY, &countY);
    if (countX == 0 || countY == 0) return true;

    float uv[4];
    PageUV(entry, s, uv);
    uint32_t colours[4];
    Colour_QuadCorners(colour, alpha, colours);
    const float left = (float(entry->xOffset) - xOrigin) * xScale, top = (float(entry->yOffset) - yOrigin) * yScale;
    const float width = float(entry->targetWidth) * xScale, height = float(entry->targetHeight) * yScale;
    const float z = GR_3D_GetDepth();

    // A grid may need more vertices than one batch holds, so it is sent in runs of whole quads.
    // The loop advances only if this is at least 1, so the batch must hold six or more vertices.
    const int64_t perRun = Batch_MaxVertices() / 6;
    // Both counts are below 1e9, so the product fits in 64 bits.
    int64_t remaining = countX * countY, tile = 0;
    while (remaining > 0) {
        const int64_t quads = remaining < perRun ? remaining : perRun;
        auto* v = static_cast<BatchVertex*>(
            Batch_AllocVertices(kPrim_TriangleList, s->texture, kVertexFormat_Batch, int32_t(quads * 6)));
        if (!v) return false;
        // tile runs on across allocations while v starts afresh with each, so the next run
        // continues the grid where the last one stopped.
        for (int64_t q = 0; q < quads; ++q, ++tile, v += 6) {
            // Tiles go row by row: with countX 6, tile 8 is column 2 of row 1.
            const float l = float(firstX + double(tile % countX) * pitchX) + left;
            const float t = float(firstY + double(tile / countX) * pitchY) + top;
            const float r = l + width, b = t + height;
            // bottom-left, top-left, top-right, then top-right, bottom-right, bottom-left
            Put(v[0], l, b, z, uv[0], uv[3], colours[3]);
            Put(v[1], l, t, z, uv[0], uv[1], colours[0]);
            Put(v[2], r, t, z, uv[2], uv[1], colours[1]);
            Put(v[3], r, t, z, uv[2], uv[1], colours[1]);
            Put(v[4], r, b, z, uv[2], uv[3], colours[2]);
            Put(v[5], l, b, z, uv[0], uv[3], colours[3]);
        }
        remaining -= quads;
    }
    return true;
}
