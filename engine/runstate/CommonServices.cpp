// Run defaults, timing markers and the debug overlay's bookkeeping.
#include "engine/runstate/CommonServices.h"

#include <cstdlib>

#include "engine/object/RoomInstances.h"
#include "engine/platform/MemoryManager.h"
#include "engine/platform/Timing.h"
#include "engine/room/Room.h"
#include "engine/runstate/RunnerHost.h"

namespace {

RunCommon g_common;

// ---------------------------------------------------------------------------
// Markers

TimingMarker g_markers[kTimingMarkerMax];
int32_t g_markerCount = 0;
int32_t g_openStack[kTimingMarkerMax];
int32_t g_openCount = 0;
bool g_markerSetOpen = false;
uint64_t g_frameStart = 0;
uint64_t g_previousFrameStart = 0;

// ---------------------------------------------------------------------------
// Overlay

DebugOverlayStats g_stats;
int32_t g_showStep = 0;    // taps of the show sequence matched so far
int32_t g_switchStep = 0;  // taps of the switch sequence matched so far
void (*g_drawer)() = nullptr;

// Advances a tap sequence by one click on a cell; a miss restarts it, and the
// missing tap may itself begin the sequence again.
bool TapSequence(const DebugOverlayTap* steps, int32_t count, int32_t* step, int32_t column, int32_t row) {
    auto matches = [&](int32_t i) {
        const DebugOverlayTap& t = steps[i];
        return std::abs(column - t.column) <= t.tolerance && std::abs(row - t.row) <= t.tolerance;
    };
    if (column < 0 || column > 9 || row < 0 || row > 9) {
        *step = 0;
        return false;
    }
    if (matches(*step)) {
        ++*step;
    } else {
        *step = matches(0) ? 1 : 0;
    }
    if (*step >= count) {
        *step = 0;
        return true;
    }
    return false;
}

}  // namespace

// Corners clockwise, then back through the centre: unlikely to happen by chance.
const DebugOverlayTap kDebugOverlayShowSequence[kDebugOverlayShowSteps] = {
    {0, 0, 1}, {9, 0, 1}, {9, 9, 1}, {0, 9, 1}, {0, 0, 1}, {4, 4, 2}, {9, 9, 1},
};
const DebugOverlayTap kDebugOverlaySwitchSequence[kDebugOverlaySwitchSteps] = {
    {0, 9, 1}, {9, 9, 1}, {0, 9, 1}, {9, 9, 1}, {4, 4, 2}, {0, 0, 1}, {9, 0, 1}, {4, 4, 2},
};

RunCommon& Runner_Common() { return g_common; }

// ---------------------------------------------------------------------------
// Timing markers

void TimingMarker_Begin(uint32_t colour, const char* name) {
    if (!g_markerSetOpen) DebugOverlay_ResetTimings();
    if (g_markerCount >= kTimingMarkerMax) return;
    TimingMarker& m = g_markers[g_markerCount];
    m.start = Timing_Time();
    m.end = m.start;
    m.colour = colour;
    m.name = name;
    g_openStack[g_openCount++] = g_markerCount++;
}

void TimingMarker_End() {
    if (g_openCount == 0) return;
    g_markers[g_openStack[--g_openCount]].end = Timing_Time();
}

int32_t TimingMarker_Count() { return g_markerCount; }
const TimingMarker* TimingMarker_Get(int32_t index) {
    return (index >= 0 && index < g_markerCount) ? &g_markers[index] : nullptr;
}
int32_t TimingMarker_OpenCount() { return g_openCount; }

void TimingMarker_Reset() {
    g_markerCount = 0;
    g_openCount = 0;
    g_markerSetOpen = false;
    g_previousFrameStart = 0;
}

void DebugOverlay_ResetTimings() {
    g_markerCount = 0;
    g_openCount = 0;
    g_frameStart = Timing_Time();
    RunnerHost_Graphics().ResetFrameCounters();
    g_markerSetOpen = true;
    TimingMarker_Begin(0xff000080u, "Total");
}

uint64_t DebugOverlay_FrameStart() { return g_frameStart; }
uint64_t DebugOverlay_PreviousFrameStart() { return g_previousFrameStart; }
bool DebugOverlay_FrameOpen() { return g_markerSetOpen; }

// ---------------------------------------------------------------------------
// Overlay

const DebugOverlayStats& DebugOverlay_Stats() { return g_stats; }
void DebugOverlay_ResetStats() {
    g_stats = DebugOverlayStats{};
    g_showStep = 0;
    g_switchStep = 0;
}

void DebugOverlay_EndFrame() {
    if (!g_markerSetOpen) DebugOverlay_ResetTimings();
    TimingMarker_End();
    const TimingMarker& total = g_markers[0];
    const uint64_t frameTime = total.end > total.start ? total.end - total.start : 1;
    const int32_t fps = static_cast<int32_t>(1000000 / frameTime);
    g_stats.frameTime = frameTime;
    g_stats.previousFps = g_stats.fps;
    g_stats.fps = fps;
    ++g_stats.frames;
    if (g_stats.frames > 100) {
        if (g_stats.frames == 101) {
            g_stats.minFps = fps;
            g_stats.maxFps = fps;
            g_stats.averageFps = fps;
        }
        if (fps < g_stats.minFps) g_stats.minFps = fps;
        if (fps > g_stats.maxFps) g_stats.maxFps = fps;
        g_stats.averageFps = (fps + g_stats.averageFps) / 2.0;
    }
    DebugOverlay_HandleInput();
    if (g_drawer) g_drawer();
    g_previousFrameStart = g_frameStart;
    g_markerSetOpen = false;
}

void DebugOverlay_SetDrawer(void (*drawer)()) { g_drawer = drawer; }

void DebugOverlay_Size(float* width, float* height) {
    if (const Room* room = CurrentRoom) {
        const bool views = room->viewsEnabled != 0;
        *width = static_cast<float>(views ? room->views[0].wport : room->width);
        *height = static_cast<float>(views ? room->views[0].hport : room->height);
        return;
    }
    int32_t windowWidth = 0, windowHeight = 0;
    RunnerHost_Window().ClientSize(&windowWidth, &windowHeight);
    *width = static_cast<float>(windowWidth);
    *height = static_cast<float>(windowHeight);
}

bool DebugOverlay_PointInRect(float px, float py, float x, float y, float w, float h) {
    return px > x && px < x + w && py > y && py < y + h;
}

void DebugOverlay_Click(float x, float y, float width, float height) {
    if (DebugFlags & kDebugFlagMenu) {
        if (x > width - 80 && x < width - 16 && y >= 81 && y <= 95) {
            DebugFlags &= ~(kDebugFlagMenu | kDebugFlagSwitches);
            return;
        }
        if (DebugFlags & kDebugFlagSwitches) {
            if (x >= 11 && x <= 73 && y >= 11 && y <= 25) {
                DebugFlags ^= kDebugFlagTimings;
            } else if (DebugOverlay_PointInRect(x, y, 10, 30, 64, 16)) {
                DebugFlags ^= kDebugFlagAudio;
            }
            return;
        }
    }
    if (width <= 0 || height <= 0) return;
    const int32_t column = x < 0 ? -1 : static_cast<int32_t>(x * 10.0f / width);
    const int32_t row = y < 0 ? -1 : static_cast<int32_t>(y * 10.0f / height);
    if (!(DebugFlags & kDebugFlagMenu)) {
        if (TapSequence(kDebugOverlayShowSequence, kDebugOverlayShowSteps, &g_showStep, column, row))
            DebugFlags |= kDebugFlagMenu;
    } else if (TapSequence(kDebugOverlaySwitchSequence, kDebugOverlaySwitchSteps, &g_switchStep, column, row)) {
        DebugFlags |= kDebugFlagSwitches;
    }
}

void DebugOverlay_HandleInput() {
    float wx = 0, wy = 0;
    if (!RunnerHost_Input().LeftClicked(&wx, &wy)) return;
    int32_t windowWidth = 0, windowHeight = 0;
    RunnerHost_Window().ClientSize(&windowWidth, &windowHeight);
    if (windowWidth <= 0 || windowHeight <= 0) return;
    float width = 0, height = 0;
    DebugOverlay_Size(&width, &height);
    DebugOverlay_Click(wx * width / static_cast<float>(windowWidth), wy * height / static_cast<float>(windowHeight),
                       width, height);
}
