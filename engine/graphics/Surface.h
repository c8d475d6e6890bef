// Surfaces: off-screen render targets that scripts create, draw into, draw
// with and free by an integer id. The table maps ids to records holding the
// texture slot of each surface's render target; the target stack saves and
// restores the render targets, viewport, view and camera matrices around
// drawing into a surface (surface_set_target / surface_reset_target). The
// application surface is an ordinary surface whose id the frame draw keeps.
// Main thread only.
#pragma once

#include <cstdint>

#include "engine/graphics/Matrix.h"

struct Camera;
class TBitmap;

struct Surface {
    int32_t id;
    int32_t texture;  // texture slot of the render target, -1 while it has none
    int32_t width;
    int32_t height;
};

inline constexpr int32_t kSurfaceStackSize = 17;
inline constexpr int32_t kSurfaceTargetSlots = 4;
inline constexpr int32_t kSurfaceNoApplication = static_cast<int32_t>(0xfeeedeadu);

// What one surface_set_target on slot 0 saved, restored by its reset.
struct SurfaceStackEntry {
    int32_t viewport[4];   // x, y, width, height
    float view[5];         // x, y, width, height, angle
    Matrix viewMatrix;     // of the active camera; valid when hasMatrices
    Matrix projection;
    uint8_t hasMatrices;   // a camera was active when the entry was saved
    uint8_t spriteCullingOff;
    int32_t targets[kSurfaceTargetSlots];
};

// What the target stack needs of the frame draw, installed by whoever owns
// the view set-up. Null members do nothing (reads give zeros / false).
struct SurfaceServices {
    // The five values last given to the legacy view set-up, and that set-up.
    void (*getView)(float out[5]) = nullptr;
    void (*setView)(float x, float y, float width, float height, float angle) = nullptr;
    // The default camera given this rectangle and made active.
    void (*setDefaultCamera)(float x, float y, float width, float height, float angle) = nullptr;
    // A camera given an orthographic view of this rectangle.
    void (*setupCamera)(float x, float y, float width, float height, float angle, Camera* camera) = nullptr;
    void (*invalidateViewBounds)() = nullptr;
    // True while the GUI events are drawn; the GUI's own viewport and projection.
    bool (*drawingGui)() = nullptr;
    void (*guiBeginDraw)() = nullptr;
    // The switch under which sprite draws skip culling; saved and restored with each entry.
    bool* spriteCullingOff = nullptr;
};
// Installs the services (copied); null puts the empty set back.
void Surface_SetServices(const SurfaceServices* services);
const SurfaceServices& Surface_Services();

// ---------------------------------------------------------------------------
// Table and sizes

// id < 0: a new surface; id >= 0: the existing surface gets a new render
// target (resize). The id, or -1 (a failed render target removes the surface).
int32_t Surface_Create(int32_t width, int32_t height, int32_t id);
// As Surface_Create with kind 1 or 2 picking the special formats, and the extra target flag.
int32_t Surface_CreateSpecial(int32_t width, int32_t height, int32_t id, int32_t kind);
bool Surface_Exists(int32_t id);
// Surfaces in the table (the application surface included).
int32_t Surface_Count();
Surface* Surface_Get(int32_t id);
// Calls visit for every surface in the table's order (the remote debugger's list).
void Surface_ForEach(void (*visit)(const Surface& surface, void* context), void* context);
int32_t Surface_GetTexture(int32_t id);  // texture slot, or -1
// The application surface id answers its remembered size; -1 when unknown.
int32_t Surface_GetWidth(int32_t id);
int32_t Surface_GetHeight(int32_t id);
// Refused (runtime error) while the surface is on the target stack.
bool Surface_Resize(int32_t id, int32_t width, int32_t height);
// Releases the render target, keeping the record (texture -1, size 0 x 0).
bool Surface_FreeTexture(int32_t id);
// Frees the surface; without force the application surface stays.
void Surface_Free(int32_t id, bool force);
// Every surface, the application surface included (device re-creation, display changes, shut-down).
void Surface_FreeAll();
// Shut-down after the texture table freed every texture: the table, the
// stack and the application surface back to their start, no texture touched.
void Surface_ForgetAll();
// A current target or saved in any stack entry.
bool Surface_IsOnStack(int32_t id);

// The application surface: its id (kSurfaceNoApplication for none) and the
// size remembered for it. By default kept here; the runner may point them at
// its own fields so that there is one copy (null pointers: back to these).
void Surface_SetApplicationStorage(int32_t* id, int32_t* width, int32_t* height);
int32_t Surface_GetApplicationSurface();
// Sets the id; when that surface exists its size is remembered.
void Surface_SetApplicationSurface(int32_t id);
int32_t Surface_GetApplicationWidth();
int32_t Surface_GetApplicationHeight();
// The remembered size alone (the window's size while there is no application surface).
void Surface_SetApplicationSize(int32_t width, int32_t height);

// ---------------------------------------------------------------------------
// Drawing a surface (false, nothing drawn, for a missing surface; angles in degrees)

bool Surface_Draw(int32_t id, float x, float y);
bool Surface_DrawExt(int32_t id, float x, float y, float xScale, float yScale, float angle, uint32_t colour,
                     float alpha);
bool Surface_DrawStretched(int32_t id, float x, float y, float width, float height, uint32_t colour, float alpha);
// Reports a missing surface ("Trying to use non-existing surface.", not fatal).
bool Surface_DrawPart(int32_t id, float left, float top, float width, float height, float x, float y,
                      float xScale, float yScale, uint32_t colour, float alpha);
bool Surface_DrawGeneral(int32_t id, float left, float top, float width, float height, float x, float y,
                         float xScale, float yScale, float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                         float alpha);
bool Surface_DrawTiled(int32_t id, float x, float y, float xScale, float yScale, bool tileX, bool tileY,
                       float areaLeft, float areaTop, float areaWidth, float areaHeight, uint32_t colour,
                       float alpha);

// ---------------------------------------------------------------------------
// Targets

// Slot 0 pushes the stack (also when the surface already is the target).
bool Surface_SetTarget(int32_t slot, int32_t id);
bool Surface_SetTargetFromCode(int32_t id);
bool Surface_ResetTarget();
int32_t Surface_GetTarget();
int32_t Surface_GetTargetExt(int32_t slot);  // -1 outside 0..3
// Entries on the stack (the frame draw wants none left at its end).
int32_t Surface_StackCount();

// ---------------------------------------------------------------------------
// Pixels

// A new 32-bit bitmap of that rectangle of the surface; the part outside the
// surface is transparent black. Null without a device, surface or texture,
// and for a width or height below 1 or above the largest texture side.
TBitmap* Surface_GrabBitmap(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
