// The least-form SDL main window: hidden until shown, its client size, the
// quit message through the pump, the registration for the GL device, the
// window's GL buffer without a depth or stencil buffer, and the desktop mode
// in bytes per pixel.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "host/gl/GLGPUDevice.h"
#include "host/gl/SDLRunnerWindow.h"
#include "tests/host/DisplayTestSupport.h"

namespace test_sdl_window {


class SDLWindowTest : public displaytest::WindowSystemTest {
protected:
    void SetUp() override {
        WindowSystemTest::SetUp();
        if (!HasWindowSystem()) return;
    }
    void TearDown() override {
        window.Destroy();
        WindowSystemTest::TearDown();
    }
    SDLRunnerWindow window;
};

TEST_F(SDLWindowTest, CreatedHiddenAtTheAskedSizeAndRegisteredForTheDevice) {
    ASSERT_TRUE(window.Create(320, 200));
    ASSERT_NE(nullptr, window.Handle());
    EXPECT_EQ(window.Handle(), GLGPUDevice_Window());
    EXPECT_NE(0u, SDL_GetWindowFlags(window.Handle()) & SDL_WINDOW_HIDDEN);
    EXPECT_NE(0u, SDL_GetWindowFlags(window.Handle()) & SDL_WINDOW_OPENGL);
    int32_t w = 0, h = 0;
    window.ClientSize(&w, &h);
    EXPECT_EQ(320, w);
    EXPECT_EQ(200, h);
    window.Show();
    EXPECT_EQ(0u, SDL_GetWindowFlags(window.Handle()) & SDL_WINDOW_HIDDEN);
    window.Destroy();
    EXPECT_EQ(nullptr, GLGPUDevice_Window());
    window.ClientSize(&w, &h);
    EXPECT_EQ(0, w);
}

// The device draws its depth and stencil into textures of its own: the
// window has none (a software rasterizer draws into a framebuffer with one
// on its general paths alone).
TEST_F(SDLWindowTest, TheDevicesContextOnItHasNoDepthOrStencilBuffer) {
    ASSERT_TRUE(window.Create(64, 64));
    IGPUDevice* device = nullptr;
    uint32_t level = 0;
    if (GPU_Failed(GLGPUDevice_Factory(kDriver_Warp, nullptr, 0, &device, &level)) &&
        GPU_Failed(GLGPUDevice_Factory(kDriver_Hardware, nullptr, 0, &device, &level))) {
        if (displaytest::RequireGL()) FAIL() << "no GL 3.3 core device";
        GTEST_SKIP() << "no GL 3.3 core context";
    }
    // The window's own framebuffer, asked behind the device's back just before it goes.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    GLint depth = -1, stencil = -1;
    glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &depth);
    glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, GL_STENCIL, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE,
                                          &stencil);
    EXPECT_EQ(GL_NONE, depth);
    EXPECT_EQ(GL_NONE, stencil);
    delete device;
}

TEST_F(SDLWindowTest, RefusesAnEmptySize) {
    EXPECT_FALSE(window.Create(0, 200));
    EXPECT_EQ(nullptr, window.Handle());
}

TEST_F(SDLWindowTest, PumpReportsTheQuitMessageOnce) {
    ASSERT_TRUE(window.Create(64, 64));
    EXPECT_TRUE(window.PumpMessages());
    window.PostQuit();
    EXPECT_FALSE(window.PumpMessages());
    EXPECT_TRUE(window.PumpMessages());
}

TEST_F(SDLWindowTest, DesktopModeCountsBytesPerPixel) {
    int32_t w = 0, h = 0, bytes = 0, hz = -1;
    ASSERT_TRUE(SDLDesktop_Mode(&w, &h, &bytes, &hz));
    EXPECT_GT(w, 0);
    EXPECT_GT(h, 0);
    // A 24-bit visual keeps four bytes a pixel.
    EXPECT_TRUE(bytes == 2 || bytes == 4) << bytes;
}

}  // namespace test_sdl_window
