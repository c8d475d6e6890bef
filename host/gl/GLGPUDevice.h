// The OpenGL 3.3 core back-end of the GPU device interface, on an SDL window.
//
// The device keeps Direct3D's conventions for everything above it:
// - All drawing goes into framebuffer objects: render-target views are colour
//   attachments, depth views D24S8 textures. Row 0 of every texture and of
//   every read-back is the top row, and texture coordinate v = 0 is the top.
// - Vertex shaders are written for Direct3D's clip space (y up, z from 0 to w).
//   The device injects the rest when it compiles one: it renames the source's
//   `main` (a #define after the `#version` line, which must be line 1) and
//   appends its own `main`, which calls it and then negates y and maps z to
//   GL's -w..w. Negating y draws row 0 at the top of the target, so the
//   viewport and scissor take Direct3D's top-left rectangles unchanged and
//   the front-face winding is inverted to match. The contract for
//   shader authors: inputs in_<SEMANTIC><index>, uniform blocks named in the
//   binding list (vertex slot n is binding n, pixel slot n binding 8 + n),
//   samplers named in the list bound to texture unit = stage; a vertex and a
//   pixel shader are linked into one program, so their block names differ.
// - On software rasterizers the 8-bit colour textures keep the window's byte
//   order (blue first), so that copies between them and into the window are
//   plain copies rather than passes; what callers upload and read is as ever.
// - Blend, depth-stencil and rasterizer state objects are descriptions,
//   applied to the context at the next draw.
// - Which commands are carried out at once, held, left out or drawn into the
//   window instead of their target is the device's pass plan's to decide
//   (host/gl/GLPassPlan.h): on software rasterizers the back buffer is the
//   window's own buffer while the window has its size, clears wait for their
//   texture's next use, repeated passes are left out, a pass between two runs
//   of draws into one texture is carried out first, and the application
//   surface is drawn where it is shown. Every picture is the one the general
//   paths give.
// - Staging textures live in CPU memory; copies into them read back with
//   glReadPixels.
//
// One device at a time owns the GL context. Objects released after their
// device is gone free their memory only.
#pragma once

#include <cstdint>

#include "engine/graphics/GPUDevice.h"

struct SDL_Window;

// The SDL attributes of the windows and contexts the devices are made for,
// set before such a window is made (its pixel format is chosen with it).
void GLGPUDevice_AskWindowFormat();

// The OpenGL core version the windows and contexts ask for from now on: 3.3,
// the device's own, unless a test asks the window system for a version it
// may lack. A context the window system refuses makes no device, and what
// it said goes to the report of the failed creation (GPUDevice_NoteFailure).
void GLGPUDevice_AskContextVersion(int major, int minor);

// The window the next device is made for (the runner's main window). With
// none the device makes a hidden window of its own. `refused` names what the
// X server refused while the window was made (the GL library's trial
// context, say), null where nothing was: a context that then fails is
// reported with that cause.
void GLGPUDevice_SetWindow(SDL_Window* window, const char* refused = nullptr);
SDL_Window* GLGPUDevice_Window();

// The device factory (GPUDeviceFactory shape). Hardware succeeds only on a
// hardware renderer and WARP only on a software rasterizer (Mesa's llvmpipe
// or softpipe), so device creation reports which it got. The feature level is
// the first of the list not above what the maximum texture size allows
// (16384 texels: 11_0); 11_1 is never offered.
GPUResult GLGPUDevice_Factory(uint32_t driverType, const uint32_t* levels, int32_t levelCount,
                              IGPUDevice** device, uint32_t* levelOut);

// The window's back buffer as the last Present left it: the rectangle
// (x, y, w, h) with (0, 0) the window's top-left corner, 4 bytes a pixel
// (red, green, blue, alpha), rows top to bottom, into out. Drivers that copy
// on swap (Mesa's software rasterizers) keep the presented frame there; the
// front buffer of a window just mapped may not hold it yet. False when the
// device is not a GL device or the rectangle is outside the window.
bool GLGPUDevice_ReadWindow(IGPUDevice* device, int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* out);

// Whether the devices made from now on take the paths kept for software
// rasterizers there (true, the default); false gives them the general
// paths every renderer takes, as on hardware.
void GLGPUDevice_UseSoftwarePaths(bool on);

// Whether the devices made from now on ask the window system what the
// window's buffer holds after a present (true, the default: its buffer age,
// or a present that copies the frame into the window); false takes it as
// not known, as where buffers are swapped and no age is told, and no frame
// is then taken from it.
void GLGPUDevice_KnowWindowBuffer(bool on);

// What a GL device did so far: the passes into a surface it left out (each
// the same as the last pass into that surface, which still holds what it
// drew) and the draws it left out (each changing no pixel), the changes of
// the framebuffer it drew into (clears and copies into a texture not bound
// for drawing, and the window at a present, count),
// the passes (runs of draws, clears and copies into one target: a change of
// target with nothing done in it is none, and a present ends one), the
// clears and draws it handed to GL with the vertices of the draws (and of
// those into the back buffer, less a texture's drawn there in its place),
// the pixels its clears and copies wrote (the present's copy into the window
// too, and those of that copy apart), the fragments its draws wrote while
// they were counted, and the buffers it mapped.
struct GLDeviceCounts {
    int64_t passesLeftOut = 0;
    int64_t drawsLeftOut = 0;
    int64_t targetChanges = 0;
    int64_t passes = 0;
    int64_t clears = 0;
    int64_t draws = 0;
    int64_t vertices = 0;
    int64_t backBufferVertices = 0;
    int64_t clearPixels = 0;
    int64_t copyPixels = 0;
    int64_t presentPixels = 0;
    int64_t fragments = 0;
    int64_t maps = 0;
};
// False for a device that is not a GL device.
bool GLGPUDevice_ReadCounts(IGPUDevice* device, GLDeviceCounts* out);
// Starts (on) or ends counting the fragments the draws write; counting costs
// the rasterizer time of its own, so it is not done while time is measured.
// False for a device that is not a GL device, or when the count is already
// in that state.
bool GLGPUDevice_CountFragments(IGPUDevice* device, bool on);
// Whether the back buffer is the window's own buffer now (false for a device
// that is not a GL device).
bool GLGPUDevice_BackBufferInWindow(IGPUDevice* device);

// The GL_RENDERER text of the device ("" for another device).
const char* GLGPUDevice_Renderer(IGPUDevice* device);
