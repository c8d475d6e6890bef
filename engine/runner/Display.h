// The end of every drawn frame: the main window, created hidden, is shown
// once a frame at its final size is ready, and the frame texture is copied
// onto the whole back buffer before the swap (through RunnerHost.h's interfaces).
#pragma once

#include <cstdint>

#include "engine/system/WindowState.h"


// Header info flag bit 14: the window is shown once instead of ten times.
inline constexpr uint32_t kInfoQuickReveal = 1u << 14;

// Shows the window when it is still hidden (ten times, or once with the
// quick-reveal flag: show, repaint, pump messages). True when it revealed the
// window now, false when it was already shown.
bool Display_RevealWindow(uint32_t infoFlags);
bool Display_RevealWindow();  // with the header's info flags

// A window whose mode or size change waits for coming frames (a display
// reset counting down) would first show at its old size: it stays hidden
// through so many presents at most, so that a change that never settles
// still lets it show.
inline constexpr int32_t kRevealHoldPresents = 60;

// The present's reveal: while a reset counts down (resetCountdown > 0) the
// window stays hidden, up to kRevealHoldPresents presents; then it is shown
// as Display_RevealWindow does. True when the window is shown (now or before).
bool Display_RevealWhenSettled(uint32_t infoFlags, int32_t resetCountdown);

// One vertex of the blit in the batcher's 24-byte layout: texture
// coordinates, colour, then position.
struct BlitVertex {
    float u, v;
    uint32_t colour;
    float x, y, z;
};
static_assert(sizeof(BlitVertex) == 24, "the blit's vertex stride is 24 bytes");

inline constexpr int32_t kPrimitiveTriangleStrip = 5;

// Copies the frame texture onto the whole back buffer, then puts back the
// matrices, render states, viewport and render target it changed.
void Display_BlitFrame();
