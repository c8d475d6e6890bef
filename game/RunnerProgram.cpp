// Installs the platform back-ends, then runs the runner on the program's
// function table.
#include "game/RunnerProgram.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/input/GamepadSystem.h"
#include "engine/runner/GraphicsDevice.h"
#include "engine/runner/RunnerMain.h"
#include "engine/sound/SoundHardware.h"
#include "engine/system/DllCalls.h"
#include "engine/system/HttpClient.h"
#include "host/audio/SDLAudioDevice.h"
#include "host/audio/SDLCaptureDevice.h"
#include "host/dl/PosixLibraries.h"
#include "host/gamepad/SDLGamepadSystem.h"
#include "host/gl/GLGPUDevice.h"
#include "host/gl/SDLDialogForms.h"
#include "host/gl/SDLErrorDialog.h"
#include "host/gl/SDLPlatformQueries.h"
#include "host/gl/SDLRunnerWindow.h"
#include "host/http/CurlHttpTransport.h"

int RunnerProgram_Main(int argc, char** argv, const char* program, const char* version, CodeLinkFillFn fill) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0 || std::strcmp(argv[i], "-version") == 0) {
            std::printf("%s %s\n", program, version);
            return 0;
        }
    }
    // Runs that are not headless draw with OpenGL into an SDL window, when
    // there is a display to open one on; without one they stay windowless.
    // Never destroyed: the run destroys its window itself, and when the
    // display server goes away Xlib ends the process with exit(), where a
    // destructor closing the window would wait for that server for ever.
    static SDLRunnerWindow& window = *new SDLRunnerWindow;
    static SDLErrorDialog errorDialog(&window);
    static SDLDialogForms dialogForms(&window);
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((x11 && *x11) || (wayland && *wayland)) {
        RunnerDisplayPlatform platform;
        platform.window = &window;
        platform.factory = GLGPUDevice_FactoryWithAdapter;
        platform.desktopMode = SDLDesktop_Mode;
        platform.errorDialog = &errorDialog;
        platform.dialogForms = &dialogForms;
        Runner_SetDisplayPlatform(&platform);
        SDLPlatform_InstallQueries(true);
    }
    // Gamepads and joysticks come through SDL, with or without a window.
    static SDLGamepadSystem gamepads;
    Gamepad_SetSystem(&gamepads);
    // Native libraries of extension packages and external_define, from the game's folder only.
    static PosixLibraries libraries;
    DLL_SetLibraries(&libraries);
    // HTTP requests go over libcurl; without it they would all end as failed.
    static CurlHttpTransport http;
    HTTP_SetTransport(&http);
    // Sound goes out through SDL; headless runs mix into the null device.
    Sound_SetHostDevice(SDLAudioDevice_Create);
    // Recording reads SDL's capture devices.
    ZNOpenAL_SetCaptureBackend(SDLCapture_Backend());
    const int result = Runner_Main(argc, argv, fill);
    SDLCapture_Release();
    return result;
}
