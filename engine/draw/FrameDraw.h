// The frame's draw: the application surface, Pre-Draw, every view of the room
// (its viewport, camera or legacy view transform and target surface), the
// room content of each view, Post-Draw, the application surface into the
// window with its aspect kept, the GUI events under the GUI projection and
// the cursor sprite; with the view transforms, the 16-camera cache, the GUI
// projection and the sizing of the drawable area at room start. Main thread
// only.
#pragma once

#include <cstdint>

#include "engine/graphics/ViewBounds.h"

struct Camera;

// What the frame reads of the runner; null members read as zero / false.
struct FrameServices {
    // The window colour the frame clears with (0xAABBGGRR).
    uint32_t (*windowColour)() = nullptr;
    // Pointer device 0 in window coordinates.
    void (*mousePosition)(int32_t* x, int32_t* y) = nullptr;
    // Advanced once per frame by the frame step.
    int32_t (*frameCounter)() = nullptr;
    // application_surface_draw_enable.
    bool (*drawAppSurface)() = nullptr;
    // A pending surface_resize of the application surface: true once, with its size.
    bool (*takeAppSurfaceResize)(int32_t* width, int32_t* height) = nullptr;
    // The remote debugger's pick switch turned on (true once) with the mouse
    // in room coordinates, and where the picked id goes.
    bool (*debugPickRequested)(int32_t* roomX, int32_t* roomY) = nullptr;
    void (*debugPickResult)(int32_t instanceId) = nullptr;
};
void Frame_SetServices(const FrameServices* services);
const FrameServices& Frame_Services();

// The profiler's markers around the frame draw and each room view, and the
// clock the reset-target time is taken with; installed by the runner (the
// profiler lives above this module). Markers open only while *recording reads
// true, which is tested again before the pop; without a clock nothing is timed.
struct FrameDrawProfiler {
    const bool* recording = nullptr;
    void (*push)(int32_t section) = nullptr;
    void (*pop)() = nullptr;
    uint64_t (*now)() = nullptr;  // microseconds
};
// The sections the markers name (the profiler's section group).
inline constexpr int32_t kFrameProfileDrawFrame = 12;
inline constexpr int32_t kFrameProfileDrawRoomView = 13;
// Null removes the markers and the clock.
void Frame_SetDrawProfiler(const FrameDrawProfiler* profiler);

inline constexpr char kUnbalancedSurfaceStackText[] =
    "Unbalanced surface stack. You MUST use surface_reset_target() for each set.";
inline constexpr int32_t kCameraCacheSize = 16;
// The GUI offset that display_set_gui_maximise was not given.
inline constexpr float kGuiOffsetUnset = 2147483648.0f;

// Frame state the built-ins read.
struct FrameState {
    bool appSurfaceEnabled = true;  // application_surface_enable
    bool appSurfaceInUse = true;    // as the frame saw it at its start
    float portScaleX = 1.0f, portScaleY = 1.0f;
    int32_t currentView = 0;
    bool inGui = false;
    float legacyView[5] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f};  // x, y, width, height, angle
    // display_set_gui_size (negative: the application surface's size) and
    // display_set_gui_maximise (offsets as given, fractions kept; unset at 2^31).
    float guiWidth = -1.0f, guiHeight = -1.0f;
    bool guiMaximise = false;
    float guiMaxScaleX = 1.0f, guiMaxScaleY = 1.0f;
    float guiOffsetX = kGuiOffsetUnset, guiOffsetY = kGuiOffsetUnset;
    float guiInverse[16] = {};  // the GUI view matrix's inverse, for mouse conversion
    bool spriteCullingOff = false;
    // Microseconds spent resetting the application surface target and
    // clearing views, for the profiler.
    uint64_t resetTargetTime = 0;
};
FrameState& Frame_State();
// Back to the start state, the camera cache emptied (game start, tests).
void Frame_ResetState();
// The display defaults each load of a game starts from, so a game started by
// game_change or returned to keeps nothing of the last one's: the GUI follows
// the window again (size -1, maximise off, scales 1, offsets unset) and the
// window-to-room scale is 1.
void Frame_ResetDisplayDefaults();

void Graphics_DrawFrame();
// The current target cleared to the window colour (draw_clear's core).
void Frame_ClearToWindowColour();
void Graphics_DrawRoomView(const ViewBounds& view);
// Follows targets or updates cameras and computes the port scale.
void Views_Update();
void Graphics_SetView(float x, float y, float width, float height, float angle);
void View_SetupCamera(float x, float y, float width, float height, float angle, Camera* camera);
void View_SetDefaultCamera(float x, float y, float width, float height, float angle);
// The default camera, made when missing; its id.
int32_t Graphics_CreateDefaultCamera();
void GUI_SetupProjection();
void GUI_BeginDraw();
void AppSurface_DrawToWindow(int32_t surface, int32_t x, int32_t y, int32_t width, int32_t height, bool keepAspect,
                             bool interpolation, bool plainState);
void Graphics_ResizeForRoom();
void Debug_PickInstanceUnderMouse();

// Camera view areas and matrices reach the transform set, and the surface
// target stack gets the view set-up; false takes them away.
void Frame_InstallViewHooks(bool on);
