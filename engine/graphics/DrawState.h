// The current draw colour and alpha, the corner-id switch, and the corner
// colours of a textured quad that sprite, background and text drawers share.
// Main thread only.
#pragma once

#include <cstdint>

#include "engine/graphics/Colour.h"

// Current colour: the engine colour in the low 24 bits, the alpha byte on top
// (opaque black at start).
void Draw_SetColour(uint32_t colour);
uint32_t Draw_GetColour();
// Clamped to 0..1; the byte is the truncation of alpha x 255.
void Draw_SetAlpha(float alpha);
float Draw_GetAlpha();
// Back to opaque black with the corner-id switch off (start of a run, tests).
void Draw_ResetState();

// shader_enable_corner_id: quads carry their corner number in bit 0 (red) and
// bit 16 (blue) of their colours.
void Draw_SetCornerId(bool on);
bool Draw_GetCornerId();

// The colour's low 24 bits with the alpha byte of alpha (clamped, truncated) on top.
inline uint32_t Colour_WithAlpha(uint32_t colour, float alpha) {
    return (colour & 0xFFFFFFu) | (uint32_t(Alpha_ToByte(alpha)) << 24);
}
// The four corner colours (top-left, top-right, bottom-right, bottom-left)
// of a quad drawn in colour with alpha; with the corner-id switch on, corner n
// carries n in bit 0 (1) and bit 16 (2).
void Colour_QuadCorners(uint32_t colour, float alpha, uint32_t out[4]);
// Corner n's colour word from a base colour word, by the corner-id switch.
uint32_t Colour_CornerWord(uint32_t word, int32_t corner);
