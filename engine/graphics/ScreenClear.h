// A clear of the whole screen texture waits for what the frame does next
// with the screen: when the first thing drawn there is one opaque quad, the
// quad's pixels are not cleared first, only the rest of the screen is (a
// window that shows the scaled application surface over all of it then gets
// no clear at all, and a letterboxed one only its bars). Anything else that
// draws into, reads, copies or shows the screen carries the whole clear out
// first; a copy over the whole screen makes it unneeded. Main thread only.
#pragma once

#include <cstdint>

// Whether a clear of the screen waits.
bool ScreenClear_Pending();
// The clear waits (GR_D3D_Clear of the whole screen, colour 0xAABBGGRR).
void ScreenClear_Defer(uint32_t colour);
// Before the pending batch is drawn: primitive type, vertices, their count
// and vertex format. Draws into the screen carry the clear out, all of it or
// the part the batch leaves uncovered.
void ScreenClear_BeforeBatch(int32_t type, const void* vertices, int64_t count, int32_t format);
// Carries the whole clear out when the draws go into the screen now.
void ScreenClear_BeforeDraw();
// Carries the whole clear out.
void ScreenClear_Resolve();
// Forgets the clear: the screen is replaced whole, or goes.
void ScreenClear_Drop();
