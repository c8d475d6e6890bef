// The display: device creation with its driver and feature-level fallback,
// the window's swap chain, start-up and shut-down of the whole device layer,
// fullscreen and windowed switching, the drawable size and viewport, display
// resets, device re-creation after a loss, the desktop-mode cores of the
// display built-ins and read-back of the screen texture. The state lives in
// the display record (DisplayDevice.h). Main thread only.
#pragma once

#include <cstdint>

#include "engine/graphics/DisplayDevice.h"

class CBitmap32;

// What the display needs of the window and the desktop, installed by the
// runner (null members: the service is not there, as in a headless run).
struct DisplayHost {
    // The desktop mode of the window's display, with the depth as the window
    // system gives it: bytes per pixel. False when it cannot be read.
    bool (*desktopMode)(int32_t* width, int32_t* height, int32_t* bytesPerPixel, int32_t* refreshHz) = nullptr;
    // Changes (or with test only, tries) the desktop mode; values of 0 or less stay as they are.
    bool (*setDesktopMode)(int32_t width, int32_t height, int32_t refreshHz, int32_t bitsPerPixel,
                           bool testOnly) = nullptr;
    // The window's client size; false when there is no window.
    bool (*windowClientSize)(int32_t* width, int32_t* height) = nullptr;
    // Gives the window's client area this size; centred on the screen when asked.
    void (*setWindowClientSize)(int32_t width, int32_t height, bool centre, bool fullscreen) = nullptr;
    bool (*windowActive)() = nullptr;
    bool (*mousePosition)(int32_t* x, int32_t* y) = nullptr;  // on the desktop
    bool (*setMousePosition)(int32_t x, int32_t y) = nullptr;
    // The first present shows the window (true once it is shown; false keeps
    // it hidden until a later present); every present copies the screen
    // texture onto the back buffer (one 4-vertex strip, state saved around it).
    bool (*revealWindow)() = nullptr;
    void (*blitFrame)() = nullptr;
    // Drawn into the frame just before it closes.
    void (*debugOverlay)() = nullptr;
    // Waits for the vertical blank of the output holding the swap chain;
    // null: there is no such output.
    void (*waitForVBlank)() = nullptr;
    // The frame timer (microseconds) and its sleep; null: the platform's.
    int64_t (*now)() = nullptr;
    void (*sleepMicroseconds)(int64_t microseconds) = nullptr;
};
// Installs the services (copied); null clears them all.
void Display_SetHost(const DisplayHost* host);
const DisplayHost& Display_Host();

// Start-up: drawable size, colour-depth check, device, swap chain, built-in
// textures, shaders, states, first clear, viewport and the white pixel slot.
bool Graphics_Init(void* window, int32_t width, int32_t height, uint32_t flags);
bool D3D_InitDevice(void* window, int32_t width, int32_t height, uint32_t flags);
// Hardware, then WARP; each with 11_1 .. 9_1, and without 11_1 when the
// runtime does not know it. False when no driver gave a device.
bool D3D_CreateDevice();
void D3D_CreateSwapChain(void* window, int32_t width, int32_t height, uint32_t flags);
// Releases everything made on the device and makes it all again; textures
// come back on their next use from the sources they keep.
bool D3D_RecreateDevice();
void D3D_ShutdownDevice();
void Graphics_Shutdown();
inline bool D3D_ShadersSupported() { return true; }

// The render state after device creation and display resets: the state
// manager's cache reset, blending on, depth test as 3D mode and the hidden
// flag ask, fog again, stage 0 unbound, interpolation from the start-up
// default, repeat as stored, then every state applied. Nothing without a device.
void Graphics_ResetStates();

// The white pixel slot (1 x 1, 0xFFFFFFFF) untextured drawing uses; -1 none.
int32_t Graphics_WhitePixelSlot();

// Display changes
bool Display_Reset();
bool Display_ApplyWindowMode();
void Display_RestoreWindowRect();
// The frame loop's step before each frame: while the countdown is above 1 the
// window keeps its pending size and the countdown drops; at 1 the reset is
// applied and the countdown ends.
void Display_PendingChangeStep();
// display_reset and the window's size or mode changes.
void Display_SetResetCountdown(int32_t frames);
void Display_SetFullscreen(bool on);
void Display_SetPendingWindowSize(int32_t width, int32_t height);

// Sizes and viewport
// A change of the drawable size (clamped to the window) sets the viewport and
// the default view to the new size.
void Graphics_SetDrawableSize(int32_t width, int32_t height);
// The default view of (0, 0, width, height, angle 0): the default camera,
// made active, for data of major version 2, else the legacy view (through
// the frame draw's view services; nothing until those are installed).
void Graphics_SetDefaultView(int32_t width, int32_t height);
void Graphics_GetDrawableSize(int32_t* width, int32_t* height);
void Graphics_SetViewport(int32_t x, int32_t y, int32_t width, int32_t height);
void D3D_SetViewportRect(int32_t x, int32_t y, int32_t width, int32_t height);
void Graphics_GetViewport(int32_t* x, int32_t* y, int32_t* width, int32_t* height);

// Anti-aliasing: 0, or a count whose bit is in the supported set; else 0.
void Display_SetAntialias(int32_t level);
int32_t Display_GetAntialias();

// Desktop-mode cores of the display built-ins
// The window system's bytes per pixel as bits: a 24-bit visual keeps its
// pixels in 4 bytes and counts as 32.
int32_t Display_BitsFromBytes(int32_t bytesPerPixel);
int32_t Display_GetColourDepth();  // -1 when it cannot be read
int32_t Display_GetFrequency();    // -1 when it cannot be read
int32_t Display_GetWidth();
int32_t Display_GetHeight();
int32_t Display_GetMouseX();
int32_t Display_GetMouseY();
bool Display_SetMousePos(int32_t x, int32_t y);  // only while the window is active
bool Display_SetAll(int32_t width, int32_t height, int32_t frequency, int32_t bits);
bool Display_SetSize(int32_t width, int32_t height);
bool Display_SetColourDepth(int32_t bits);
bool Display_SetFrequency(int32_t frequency);
bool Display_TestAll(int32_t width, int32_t height, int32_t frequency, int32_t bits);

// Hooks with nothing to do on this platform.
inline void Display_DialogHook() {}
inline void Display_PreInitHook() {}
inline void Display_ShutdownHook() {}

// Screen read-back. x and y below 0 become 0; width and height are cut to
// the current view bounds' size minus x and y, and never past the drawable
// area (the smaller of the two); null when nothing is left.
CBitmap32* Screen_GrabBitmap(int32_t x, int32_t y, int32_t width, int32_t height);
// width x height x 4 bytes (MM_FREE them), rows from the top; null when nothing can be read.
// `alpha` false: the colours alone are read, and the alpha bytes may be any.
uint8_t* Screen_ReadPixels(int32_t x, int32_t y, int32_t width, int32_t height, bool alpha = true);
// One pixel of the screen texture, its four bytes (red first) as a
// little-endian word; 0 outside.
uint32_t Screen_GetPixel(int32_t x, int32_t y);
