// The graphics device behind the runner's IRunnerGraphics: start-up makes the
// device (the null device for -headless, unless a device factory is already
// installed), the texture pages become texture slots, frames are opened,
// closed and presented through the display layer, and shut-down releases it
// all.
#pragma once

#include <cstdint>

#include "engine/graphics/GPUDevice.h"

class IRunnerWindow;
class IErrorDialog;
class IDialogForms;

// Installs the device layer as the runner's graphics (true) or puts the null
// graphics back (false). Runner_Main installs it for the whole process.
void Runner_InstallGraphics(bool on);

// The window, device and desktop a run with a display uses, given by the
// program that has them (none: such runs stay on the null device without a
// window). Runner_ApplyDisplayPlatform, at the start of each pass once the
// command line is read, installs the window unless the run is headless; the
// device start-up then makes its device with the factory.
struct RunnerDisplayPlatform {
    IRunnerWindow* window = nullptr;
    GPUDeviceFactory factory = nullptr;
    // The desktop mode, its depth in bytes per pixel; false when unreadable.
    bool (*desktopMode)(int32_t* width, int32_t* height, int32_t* bytesPerPixel, int32_t* refreshHz) = nullptr;
    // The error dialog of runs with the window (none: errors are only logged).
    IErrorDialog* errorDialog = nullptr;
    // The message, question, input and file forms of runs with the window
    // (none: every dialog is answered as cancelled). The file dialogs are
    // routed to them too.
    IDialogForms* dialogForms = nullptr;
};
// Copied; null forgets it.
void Runner_SetDisplayPlatform(const RunnerDisplayPlatform* platform);
void Runner_ApplyDisplayPlatform(bool headless);

// The value IRunnerGraphics uses for the screen texture in texture arguments
// (FrameTexture); 0 and above are texture slots.
inline constexpr int32_t kRunnerScreenTexture = -2;
