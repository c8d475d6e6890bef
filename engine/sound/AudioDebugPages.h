// The audio pages of the debug overlay: the library's active sources with
// their buffer queues, and the sync group chosen by audio_sync_group_debug.
// They draw through services the runner installs (text with a one-pixel
// outline, filled rectangles, text widths); without them nothing is drawn.
// Main thread only.
#pragma once

#include <cstdint>

struct AudioDebugDraw {
    // Text at (x, y): four times offset by one pixel in the outline colour,
    // then in the colour (colours ARGB).
    void (*text)(float x, float y, uint32_t outline, uint32_t colour, const char* text) = nullptr;
    // Text at (x, y) in the colour alone, no outline; null: nothing drawn.
    void (*plainText)(float x, float y, uint32_t colour, const char* text) = nullptr;
    void (*rectangle)(float x, float y, float width, float height, uint32_t colour) = nullptr;
    // Width in pixels of up to `count` characters of the text.
    float (*textWidth)(const char* text, int32_t count) = nullptr;
    float lineHeight = 16.0f;
    // The window's size, for the timeline at its bottom edge.
    void (*windowSize)(int32_t* width, int32_t* height) = nullptr;
};
// Installs the services (copied; null removes them). The runner installs
// them every frame; the sync page's kept stream length goes only with their
// removal.
void AudioDebug_SetDraw(const AudioDebugDraw* draw);

// The sources page (debug flag 0x10): nothing without a current context.
void AudioDebug_Draw();
// The sync-group page (debug flag 0x20): nothing while the debug group is -1.
void COggAudio_DrawSyncDebug();

// A coloured span of time for the sync page's timeline (microseconds of
// Timing_Time); nothing in the engine adds one, the list stays empty.
struct SyncTimelineRecord {
    int64_t start;
    int64_t end;
    uint32_t colour;
};
int32_t SyncTimeline_Count();
