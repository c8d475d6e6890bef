// Draw colour, alpha and the corner colours of quads.
#include "engine/graphics/DrawState.h"

#include "engine/graphics/Colour.h"

namespace {

uint32_t g_colour = 0xFF000000u;
uint8_t g_alphaByte = 255;
bool g_cornerId = false;

// White quads are the most common by far: their corners are kept for the
// last alpha byte and switch setting. Keyed on the byte, not the float, so
// two alphas that truncate differently never share an entry.
struct WhiteCorners {
    uint8_t alphaByte;
    bool cornerId;
    bool valid;
    uint32_t words[4];
};
WhiteCorners g_white = {};

void FillCorners(uint32_t word, uint32_t out[4]) {
    for (int32_t i = 0; i < 4; ++i) out[i] = Colour_CornerWord(word, i);
}

}  // namespace

void Draw_SetColour(uint32_t colour) { g_colour = (colour & 0xFFFFFFu) | (uint32_t(g_alphaByte) << 24); }

uint32_t Draw_GetColour() { return g_colour; }

void Draw_SetAlpha(float alpha) {
    g_alphaByte = Alpha_ToByte(alpha);
    g_colour = (g_colour & 0xFFFFFFu) | (uint32_t(g_alphaByte) << 24);
}

float Draw_GetAlpha() { return float(g_alphaByte) / 255.0f; }

void Draw_ResetState() {
    g_colour = 0xFF000000u;
    g_alphaByte = 255;
    g_cornerId = false;
    g_white.valid = false;
}

void Draw_SetCornerId(bool on) { g_cornerId = on; }

bool Draw_GetCornerId() { return g_cornerId; }

uint32_t Colour_CornerWord(uint32_t word, int32_t corner) {
    if (!g_cornerId) return word;
    word &= ~0x00010001u;
    if (corner & 1) word |= 0x1u;
    if (corner & 2) word |= 0x10000u;
    return word;
}

void Colour_QuadCorners(uint32_t colour, float alpha, uint32_t out[4]) {
    const uint8_t alphaByte = Alpha_ToByte(alpha);
    const uint32_t word = (colour & 0xFFFFFFu) | (uint32_t(alphaByte) << 24);
    if ((colour & 0xFFFFFFu) != 0xFFFFFFu) {
        FillCorners(word, out);
        return;
    }
    if (!g_white.valid || g_white.alphaByte != alphaByte || g_white.cornerId != g_cornerId) {
        FillCorners(word, g_white.words);
        g_white.alphaByte = alphaByte;
        g_white.cornerId = g_cornerId;
        g_white.valid = true;
    }
    for (int32_t i = 0; i < 4; ++i) out[i] = g_white.words[i];
}
