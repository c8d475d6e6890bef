// What a render target's texels hold, as far as its clears and draws tell:
// after a clear of the whole target, which 16 x 16 tiles the draws since have
// touched (every texel of the other tiles still holds the clear's colour).
// A surface cleared to a colour with alpha 0 and drawn into here and there
// (a layer of motes, a panel with one sprite) is then drawn into another
// target over the tiles that hold something only: its other texels would
// leave that target as it is, pixel for pixel. Any write the draws and
// clears here do not see (an upload, a copy, a draw from a vertex buffer or
// with a shader of the game's) makes the target's texels unknown until its
// next whole clear. Main thread only.
#pragma once

#include <cstdint>

struct GPUTexture;

inline constexpr int32_t kTargetContentTile = 16;

// A whole clear of a render target to the colour (0xAABBGGRR).
void TargetContent_Cleared(GPUTexture* texture, uint32_t colour);
// The texels changed in a way not followed here.
void TargetContent_Unknown(GPUTexture* texture);
// The current targets' texels changed in a way not followed here.
void TargetContent_UnknownTargets();
// The pending batch, before it is drawn into the current targets: primitive
// type, vertices, their count and vertex format (and whether a game shader
// draws it: its vertices may end up anywhere).
void TargetContent_NoteBatch(int32_t type, const void* vertices, int64_t count, int32_t format, bool gameShader);
// The texture's record goes with it.
void TargetContent_Free(GPUTexture* texture);

// Draws the image of a texture placed unturned with its top-left corner at
// (x, y), w x h in the room, texture coordinates (0, 0) to (u1, v1) and the
// colour word at every corner, over the texels its draws since its last clear
// touched only; nothing when they touched none. True when done so; false when
// the other texels would change the target (another clear colour than a
// transparent one, the blend, a game shader, filtering, a scale that is not
// whole texels to whole pixels): the caller then draws the whole image.
bool TargetContent_DrawTouchedParts(GPUTexture* texture, float x, float y, float w, float h, float u1, float v1,
                                    uint32_t colour);

// Tiles touched since the last whole clear, -1 when the texels are unknown
// (for tests and the frame probes).
int32_t TargetContent_TouchedTiles(const GPUTexture* texture);
