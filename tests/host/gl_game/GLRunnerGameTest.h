// The fixture of the real runner on GL: an SDL window with the GL device
// installed as the runner's display for the game the test writes, and
// everything let go again after it (skipped without a display unless
// ENGINE_REQUIRE_GL is set).
#pragma once

#include <SDL.h>

#include "engine/draw/FrameDraw.h"
#include "engine/runner/GraphicsDevice.h"
#include "engine/runner/WindowState.h"
#include "host/gl/GLGPUDevice.h"
#include "host/gl/SDLRunnerWindow.h"
#include "tests/game/RunnerGame.h"
#include "tests/host/gl/GLTestSupport.h"

namespace gltest {

class GLRunnerGameTest : public rungame::RunnerGameTest {
protected:
    void SetUp() override {
        rungame::RunnerGameTest::SetUp();
        HoldVideo(sdl_);
        if (!sdl_) return;
        RunnerDisplayPlatform platform;
        platform.window = &window_;
        platform.factory = GLGPUDevice_Factory;
        platform.desktopMode = SDLDesktop_Mode;
        Runner_SetDisplayPlatform(&platform);
        installed_ = true;
    }
    void TearDown() override {
        if (installed_) Runner_SetDisplayPlatform(nullptr);
        window_.Destroy();
        // The run's window and frame state must not reach the next test.
        Window_FreeState();
        Frame_ResetState();
        if (sdl_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        rungame::RunnerGameTest::TearDown();
    }

    SDLRunnerWindow window_;

private:
    bool sdl_ = false;
    bool installed_ = false;
};

}  // namespace gltest
