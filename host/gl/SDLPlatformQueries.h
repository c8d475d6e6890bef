// What the platform layer asks of the display on SDL and GL: the DPI of the
// display the main window is on, and the graphics adapter read from the GL
// context when the device is made. The real start-up installs both.
#pragma once

#include <cstdint>

#include "engine/graphics/GPUDevice.h"

struct OSAdapterInfo;

// The horizontal or vertical DPI of the display the GL device's window is on
// (display 0 without a window); 0 when SDL cannot tell (the layer then says 96).
double SDLPlatform_Dpi(bool vertical);

// The adapter as the current GL context describes it: the renderer text, and
// where the driver reports them the vendor and device ids and the memory sizes
// (zeros otherwise). False without a current context.
bool GLPlatform_ReadAdapter(OSAdapterInfo* out);

// GLGPUDevice_Factory that, once a device is made, hands the adapter to the
// platform layer (OS_SetAdapterInfo).
GPUResult GLGPUDevice_FactoryWithAdapter(uint32_t driverType, const uint32_t* levels, int32_t levelCount,
                                         IGPUDevice** device, uint32_t* levelOut);

// Installs the DPI query into the platform layer; false puts the default back.
void SDLPlatform_InstallQueries(bool on);
