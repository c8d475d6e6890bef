// Frame begin, frame end and present, with the two timing methods: sleep
// timing presents with the swap chain's own vertical sync; vertical-blank
// counting sleeps until shortly before the frame is due and waits for the
// blank itself, watching the wait times, and falls back to sleep timing for
// good when they misbehave or when no output can be waited on (always the
// case on this platform, so the counting method announces its fallback once
// and sleep timing follows). Main thread only.
#pragma once

#include <cstdint>

struct DisplayDevice;

// D3D_BeginScene: white texture on every stage, the screen texture as colour
// target 0, scene depth 1. Nothing without a device or while a frame is open.
bool Graphics_StartFrame();
bool D3D_BeginScene();
// D3D_EndScene (debug overlay, batch flush, batch frame end) when a frame is
// open; then the present, or with present false only the counting wait.
bool Graphics_EndFrame(bool present);
void D3D_EndScene();
bool Display_PresentFrame();
void Display_Present();
// True when the wait was skipped.
bool Display_WaitForVsync();
void Display_SetVsync(bool on);
// display_set_timing_method: 0 sleep timing, 1 vertical-blank counting.
void Display_SetTimingMethod(int32_t method);
int32_t Display_GetTimingMethod();
// Set each frame by the frame pacer.
void Display_SetFramePacing(int32_t gameFrameRate, int32_t vsyncsPerFrame);
// Presents made so far (every call that reached the swap chain).
int64_t Display_PresentCount();

// The pieces of the counting wait, on the record given.
// Stores one wait duration in the ring of the last 60; true when ten of them
// were longer than 1.1 refresh periods.
bool VsyncRing_Add(DisplayDevice& display, int64_t duration);
void VsyncRing_Clear(DisplayDevice& display);
// The end of a timed call at now: drift += game period - (now - previous end),
// clamped to one refresh period either way.
void VsyncDrift_Update(DisplayDevice& display, int64_t previousEnd, int64_t now);
