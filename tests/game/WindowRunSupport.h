// A harness run of the generated game in a real window: SDL's window with
// the GL device as the runner's display, opened for the run (in the child,
// for a child run) and let go after it. The harness keeps the clock, the
// keys, the mouse position, the pads and the focus; the frames are drawn and
// presented as in a real run, so what the window shows can be read back.
#pragma once

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/runner/GraphicsDevice.h"
#include "host/gl/GLGPUDevice.h"
#include "host/gl/SDLPlatformQueries.h"
#include "host/gl/SDLRunnerWindow.h"
#include "tests/game/common/GameHarness.h"
#include "tests/host/DisplayTestSupport.h"

namespace windowrun {

class GLWindowHost : public gameharness::GameHarness::WindowHost {
public:
    IRunnerWindow* Open(IRunnerWindow* front) override {
        if (!displaytest::InitWindowSystem()) {
            failure = std::string("no window system: ") + SDL_GetError();
            return nullptr;
        }
        sdl_ = true;
        RunnerDisplayPlatform platform;
        platform.window = front;
        platform.factory = GLGPUDevice_FactoryWithAdapter;
        platform.desktopMode = SDLDesktop_Mode;
        // No error dialog: a runtime error is logged and ends the run as
        // it does headless, and no box waits for a click.
        Runner_SetDisplayPlatform(&platform);
        SDLPlatform_InstallQueries(true);
        return &window_;
    }
    void Close() override {
        Runner_SetDisplayPlatform(nullptr);
        SDLPlatform_InstallQueries(false);
        window_.Destroy();
        if (sdl_) SDLServer_EndVideo();
        sdl_ = false;
    }
    std::string failure;

private:
    SDLRunnerWindow window_;
    bool sdl_ = false;
};

// Whether a window can be tried at all: a display is named. Without one a
// test skips, unless the GL tests must run (ENGINE_REQUIRE_GL).
inline bool DisplayNamed() {
    const char* x11 = std::getenv("DISPLAY");
    return x11 && *x11;
}

}  // namespace windowrun
