// Run-wide services the frame and the built-ins share: the run defaults set at
// start and cleared after every pass (captions, score, lives, health, ...),
// the debug flags, the per-frame timing markers and the debug overlay's
// bookkeeping (frame rate statistics, its switch menu and the tap sequences
// that open it). The overlay's drawing is installed from above (the runner
// has the fonts and the device).
#pragma once

#include <cstdint>

// DebugFlags bits.
inline constexpr uint32_t kDebugFlagMenu = 0x1;       // overlay menu shown
inline constexpr uint32_t kDebugFlagTimings = 0x2;    // FPS readout and timing bars
inline constexpr uint32_t kDebugFlagSwitches = 0x8;   // menu switches active
inline constexpr uint32_t kDebugFlagAudio = 0x10;     // audio debug page
inline constexpr uint32_t kDebugFlagGraphics = 0x20;  // graphics debug page
inline uint32_t DebugFlags = 0;

inline constexpr int32_t kNoApplicationSurface = static_cast<int32_t>(0xfeeedeadu);

// The run defaults (Common_Init) that live in the runner; the score, lives,
// health, their captions and the cursor sprite are the game-state values of
// the built-in variables (GameStateVariables.h), set and freed with these.
struct RunCommon {
    bool debuggerPaused = false;
    bool quitRequested = false;
    int32_t currentView = 0;
    int32_t frameCounter = 0;
    bool automaticDrawing = true;
    int32_t gameId = 0;
    int32_t applicationSurface = kNoApplicationSurface;
    int32_t applicationSurfaceWidth = -1;
    int32_t applicationSurfaceHeight = -1;
    bool applicationSurfaceAutoDraw = true;
    bool applicationSurfaceResizePending = false;
    int32_t applicationSurfaceResizeWidth = 0;  // the size surface_resize asked for
    int32_t applicationSurfaceResizeHeight = 0;
    char* lastLoadFile = nullptr;  // file name of the last load request (owned)
};
RunCommon& Runner_Common();

// ---------------------------------------------------------------------------
// Timing markers

inline constexpr int32_t kTimingMarkerMax = 1024;

struct TimingMarker {
    uint64_t start;  // microseconds
    uint64_t end;
    uint32_t colour;  // ARGB
    const char* name;
};

// Opens a marker (after DebugOverlay_ResetTimings when no marker set is open
// for this frame); the 1025th marker of a frame is not recorded.
void TimingMarker_Begin(uint32_t colour, const char* name);
// Closes the innermost open marker; nothing when none is open.
void TimingMarker_End();
int32_t TimingMarker_Count();
const TimingMarker* TimingMarker_Get(int32_t index);
int32_t TimingMarker_OpenCount();
// Empties the markers and closes the frame's set (shut-down).
void TimingMarker_Reset();

// Empties the markers, notes the frame start, clears the graphics layer's
// per-frame counters and opens "Total" (0xff000080).
void DebugOverlay_ResetTimings();
uint64_t DebugOverlay_FrameStart();
// The start of the last frame DebugOverlay_EndFrame closed (0 before the first).
uint64_t DebugOverlay_PreviousFrameStart();
// True while the frame's marker set is open (from its first marker until
// DebugOverlay_EndFrame).
bool DebugOverlay_FrameOpen();

// ---------------------------------------------------------------------------
// Debug overlay

struct DebugOverlayStats {
    uint64_t frameTime = 0;   // microseconds of the last frame's "Total" marker (0 before the first)
    int32_t fps = 0;          // of the last frame
    int32_t previousFps = 0;  // of the frame before it, which the FPS line shows
    int32_t minFps = 0;       // after the first 100 frames
    int32_t maxFps = 0;
    double averageFps = 0.0;  // (fps + average) / 2 per frame
    int32_t frames = 0;
};
const DebugOverlayStats& DebugOverlay_Stats();
void DebugOverlay_ResetStats();

// After each drawn frame: closes "Total", updates the statistics, handles
// the overlay's mouse input, then draws the overlay through the drawer.
void DebugOverlay_EndFrame();
// The overlay's drawing (its pages by the debug flags); null: nothing drawn.
void DebugOverlay_SetDrawer(void (*drawer)());
// The overlay's coordinate space, for its input and its drawing: the room's
// size, or the first view's port size when the room's views are on; the
// window's client size without a room.
void DebugOverlay_Size(float* width, float* height);
// The overlay's answer to the frame's left click, if any (from the input layer).
void DebugOverlay_HandleInput();

// One left click at (x, y) in the overlay's coordinates over an overlay of
// width × height: the CLOSE box and the switches while the menu shows, else
// the tap sequences.
void DebugOverlay_Click(float x, float y, float width, float height);
// True when (x, y) lies strictly inside the rectangle.
bool DebugOverlay_PointInRect(float px, float py, float x, float y, float w, float h);

// A tap of a sequence: a cell of the 10 × 10 grid and how many cells off a tap may land.
struct DebugOverlayTap {
    int8_t column;
    int8_t row;
    int8_t tolerance;
};
inline constexpr int32_t kDebugOverlayShowSteps = 7;
inline constexpr int32_t kDebugOverlaySwitchSteps = 8;
extern const DebugOverlayTap kDebugOverlayShowSequence[kDebugOverlayShowSteps];
extern const DebugOverlayTap kDebugOverlaySwitchSequence[kDebugOverlaySwitchSteps];
