// The ports the frame shows its views in, refilled by the frame draw every
// frame, and the conversions between window, room and port positions through
// them: the window rectangle the application surface is shown in (bars at the
// sides when the aspect ratio is kept), window to room for one view or for
// the view under the mouse, and room to port. Main thread only.
#pragma once

#include <cstdint>

struct Room;

inline constexpr int32_t kViewPortCount = 32;

struct ViewPortRecord {
    bool shown = false;
    float viewX = 0.0f, viewY = 0.0f, viewWidth = 0.0f, viewHeight = 0.0f;
    float portX = 0.0f, portY = 0.0f, portWidth = 0.0f, portHeight = 0.0f;
    float angle = 0.0f;       // degrees
    int32_t surfaceId = -1;   // -1: drawn to the screen
    int32_t cameraId = -1;
};

struct ViewPortTable {
    ViewPortRecord records[kViewPortCount];
    int32_t shownCount = 0;
    // The application surface's size over the extent of the shown ports.
    float portScaleX = 1.0f, portScaleY = 1.0f;
    bool appSurfaceEnabled = true;
    bool appSurfaceInUse = true;  // the enabled flag as the frame saw it at its start
};

const ViewPortTable& ViewPorts();
// Start-up: no port shown, scale 1, the application surface enabled and in use.
void ViewPorts_Reset();
// Index 0..31; others are ignored. Set marks the record shown.
void ViewPort_Set(int32_t index, float portX, float portY, float portWidth, float portHeight, float viewX,
                  float viewY, float viewWidth, float viewHeight, float angle, int32_t surfaceId, int32_t cameraId);
void ViewPort_Clear(int32_t index);
void ViewPorts_SetPortScale(float scaleX, float scaleY);
void ViewPorts_SetAppSurface(bool enabled, bool inUse);

// What the conversions read besides the port table.
struct ViewSpace {
    int32_t clientWidth = 0, clientHeight = 0;    // the window's client area as last set up
    int32_t surfaceWidth = 0, surfaceHeight = 0;  // the application surface
    bool keepAspect = false;
    bool cameras = false;        // views transform through cameras (layered games)
    const Room* room = nullptr;  // the running room; null between rooms
};

struct WindowDrawRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// The window rectangle the application surface fills: the whole client area
// unless the aspect ratio is kept for a surface in use, then centred with bars
// above and below or at the sides. A surface without a size fills the client
// area (there is no aspect to keep).
WindowDrawRect View_DrawRect(const ViewSpace& space);

// Window position to room position through view port 0..31. False, and
// nothing written, for an index out of range, a port not shown or of zero
// size, and with cameras for a port without a camera.
bool View_WindowToRoom(const ViewSpace& space, int32_t view, int32_t windowX, int32_t windowY, int32_t* roomX,
                       int32_t* roomY);
// The room position under a window position: through the topmost screen view
// that contains it (the last one converted when none does), else scaled from
// the draw rectangle to the room.
void View_MouseToRoom(const ViewSpace& space, int32_t windowX, int32_t windowY, int32_t* roomX, int32_t* roomY);
// The index of that view, -1 when no view contains the position.
int32_t View_UnderMouse(const ViewSpace& space, int32_t windowX, int32_t windowY);
// Room position to port position through view port 0..31; a record whose view
// has no size (or an index out of range) gives the position rounded.
void View_RoomToPort(const ViewSpace& space, int32_t view, float x, float y, int32_t* portX, int32_t* portY);
