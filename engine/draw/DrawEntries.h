// Sprite draws that compiled game code calls directly instead of going through
// the built-in table. Main thread only.
#pragma once

#include <cstdint>

class CInstance;

// The instance's sprite_index at (x, y) with its image fields; a missing
// sprite reports "Trying to draw non-existing sprite." (not fatal).
void Draw_Self(CInstance* instance);
// subimage < 0: the instance's wrapped image_index, truncated. A missing
// sprite raises the runtime error "Unable to render sprite %d\n".
void Draw_Sprite(CInstance* instance, int32_t sprite, int32_t subimage, float x, float y);
void Draw_SpriteExt(CInstance* instance, int32_t sprite, int32_t subimage, float x, float y, float xScale,
                    float yScale, float angle, uint32_t colour, float alpha);

// The instance being drawn by Draw_Self (skeleton sprites read it), null outside.
CInstance* Draw_CurrentInstance();
