// The debug overlay's drawing: the FPS line and the timing bars (debug flag
// 0x2), the menu page with its switches (0x1, 0x8) and the audio pages (0x10,
// 0x20), in the built-in debug font over the overlay's coordinate space
// (DebugOverlay_Size), on top of the frame just before its scene closes.
// Colours are ARGB. Nothing is allocated per frame: the font's texture is
// made once, on the first text drawn. Main thread only.
#pragma once

#include <cstdint>

// The drawer DebugOverlay_EndFrame calls: Begin, the pages the debug flags
// ask for, End. Nothing outside an open scene or without a device.
void DebugOverlay_DrawPages();

// Draws over the whole frame in the overlay's space: the pending batch out,
// the matrices and states saved, blending on, no depth test or culling.
void DebugOverlay_Begin();
// Draws what is pending and puts back what Begin changed.
void DebugOverlay_End();

// The text's first `count` characters (all when below 0) at (x, y), each
// glyph one quad in the colour at depth 0.7; a tab moves on to the next
// multiple of 64 from the text's start, a blank and codes outside the font
// advance without a quad. Returns the width.
float DebugOverlay_DrawText(float x, float y, float xScale, float yScale, uint32_t colour, const char* text,
                            int32_t count);
void DebugOverlay_Text(float x, float y, uint32_t colour, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
// Centred over the width at y.
void DebugOverlay_TextCentred(float y, float width, uint32_t colour, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
// Four times offset by one pixel in the outline colour, then in the colour;
// the width + 2.
float DebugDraw_Text(float x, float y, uint32_t colour, uint32_t outline, const char* format, ...)
    __attribute__((format(printf, 5, 6)));
// Width of up to `count` characters (all when below 0) in the debug font.
float DebugOverlay_TextWidth(const char* text, int32_t count);
float DebugOverlay_LineHeight();
// A filled rectangle (two triangles) at depth 0.5.
void DebugDraw_Rectangle(float x, float y, float width, float height, uint32_t colour);
// One bar from (x0, y0) to (x1, y1) at the depth: six vertices.
void DebugOverlay_Quad(float x0, float y0, float x1, float y1, float depth, uint32_t colour);

// The frame bar, one bar per timing marker and the quarter ticks.
void DebugOverlay_DrawTimings();
// The band, the runner's and the game's lines, CLOSE and, with the switches
// active, the FPS and AUDIO switches.
void DebugOverlay_DrawMenu();

// The font texture goes with the device (the device's shut-down).
void DebugOverlay_ReleaseFont();
