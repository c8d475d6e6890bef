// Textured quad writers: every sprite frame, background, surface, glyph and
// tile drawn as a rectangle ends here. Each computes the four corners on
// screen (origin, scale and rotation, or given), the texture rectangle and the
// vertex colours, and writes BatchVertex records into the pending batch at the
// current draw depth. Callers cull; the writers draw what they are given.
//
// Angles are radians; a corner offset (dx, dy) from the pivot (x, y) turns to
// (x + cos a dx + sin a dy, y - sin a dx + cos a dy). Alphas are 0..1.
// Every writer returns false for an invalid or unused slot or a null entry,
// true otherwise (also when the clipped or tiled area leaves nothing to draw).
// A slot of width or height 0 is made an 8 x 8 slot of texel size 0.125; an
// entry's target width or height of 0 becomes 1.
#pragma once

#include <cstdint>

struct TexturePageEntry;

// The whole slot image, (-origin x scale) to (size x scale - origin x scale) around (x, y); one colour.
bool Graphics_DrawTexture(int32_t slot, float xOrigin, float yOrigin, float x, float y, float xScale, float yScale,
                          float angle, uint32_t colour, float alpha);
// The entry's page rectangle at (offset - origin) x scale with the target size x scale; corner colours.
bool Graphics_DrawTPE(TexturePageEntry* entry, float xOrigin, float yOrigin, float x, float y, float xScale,
                      float yScale, float angle, uint32_t colour, float alpha);
// A source rectangle in texels with its top-left at (x, y); one colour.
bool Graphics_DrawTexturePart(int32_t slot, float left, float top, float width, float height, float x, float y,
                              float xScale, float yScale, float angle, uint32_t colour, float alpha);
// A source rectangle in full-image units, clipped to the entry's trimmed area; corner colours.
bool Graphics_DrawTPEPart(TexturePageEntry* entry, float left, float top, float width, float height, float x, float y,
                          float xScale, float yScale, float angle, uint32_t colour, float alpha);
// A source rectangle with four corner colours (top-left, top-right, bottom-right, bottom-left).
bool Graphics_DrawTextureGeneral(int32_t slot, float left, float top, float width, float height, float x, float y,
                                 float xScale, float yScale, float angle, uint32_t c1, uint32_t c2, uint32_t c3,
                                 uint32_t c4, float alpha);
// As Graphics_DrawTPEPart with four colours; corner ids in corner-id mode.
bool Graphics_DrawTPEGeneral(TexturePageEntry* entry, float left, float top, float width, float height, float x,
                             float y, float xScale, float yScale, float angle, uint32_t c1, uint32_t c2, uint32_t c3,
                             uint32_t c4, float alpha);
// Free corners (top-left, top-right, bottom-right, bottom-left), the whole page rectangle; corner colours.
bool Graphics_DrawTPEPos(TexturePageEntry* entry, float x1, float y1, float x2, float y2, float x3, float y3,
                         float x4, float y4, uint32_t colour, float alpha);
// Unscaled and unturned at (x, y), white with the current draw alpha.
bool Graphics_DrawTextureSimple(int32_t slot, float x, float y);
// Unscaled at (x + offset x, y + offset y) with the target size, white with the current draw alpha.
bool Graphics_DrawTPESimple(TexturePageEntry* entry, float x, float y);
// Repeats the slot image over the area (left, top, width, height), one fan per tile.
bool Graphics_DrawTextureTiled(int32_t slot, float xOrigin, float yOrigin, float x, float y, float xScale,
                               float yScale, bool tileX, bool tileY, float areaLeft, float areaTop, float areaWidth,
                               float areaHeight, uint32_t colour, float alpha);
// Repeats the entry over the current view bounds.
bool Graphics_DrawTPETiled(TexturePageEntry* entry, float xOrigin, float yOrigin, float x, float y, float xScale,
                           float yScale, bool tileX, bool tileY, uint32_t colour, float alpha);
