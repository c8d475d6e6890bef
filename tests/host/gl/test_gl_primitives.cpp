// Shapes on the GL device, read back from the screen texture: which pixels a
// filled rectangle, a rectangle outline and circles light.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/Batch.h"
#include "engine/graphics/Display.h"
#include "engine/graphics/DrawState.h"
#include "engine/graphics/GPUState.h"
#include "engine/graphics/Present.h"
#include "engine/graphics/Primitives.h"
#include "engine/graphics/Texture.h"
#include "engine/platform/MemoryManager.h"
#include "host/gl/GLGPUDevice.h"
#include "tests/host/gl/GLTestSupport.h"
#include "tests/host/gl/PixelProjection.h"

namespace test_gl_primitives {

constexpr int32_t kW = 64;
constexpr int32_t kH = 48;
constexpr uint32_t kBackground = 0xFF000000u;  // opaque black, as read back (RGBA bytes)
constexpr uint32_t kWhite = 0xFFFFFFFFu;

bool DesktopMode(int32_t* w, int32_t* h, int32_t* bytes, int32_t* hz) {
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return false;
    *w = mode.w;
    *h = mode.h;
    *bytes = static_cast<int32_t>(SDL_BYTESPERPIXEL(mode.format));
    *hz = mode.refresh_rate;
    return true;
}

bool ClientSize(int32_t* w, int32_t* h) {
    *w = kW;
    *h = kH;
    return true;
}

class GLPrimitivesTest : public ::testing::Test {
protected:
    void SetUp() override {
        gltest::OpenGLWindow("gl primitives test", kW, kH, m_sdl, m_window);
        if (HasFatalFailure() || IsSkipped()) return;
        m_savedState = std::make_unique<GPUState>(gpuState);
        m_oldFactory = GPUDevice_SetFactory(GLGPUDevice_Factory);
        Graphics_Display() = DisplayDevice{};
        DisplayHost host;
        host.desktopMode = DesktopMode;
        host.windowClientSize = ClientSize;
        Display_SetHost(&host);
        m_started = true;
        ASSERT_TRUE(Graphics_Init(m_window, kW, kH, 0));
        Draw_ResetState();
        Draw_SetCirclePrecision(24);
    }

    void TearDown() override {
        if (m_started) {
            Draw_ResetState();
            Draw_SetCirclePrecision(24);
            Graphics_Shutdown();
            Display_SetHost(nullptr);
            Graphics_Display() = DisplayDevice{};
            GPUDevice_SetFactory(m_oldFactory);
            gpuState = *m_savedState;
        }
        GLGPUDevice_SetWindow(nullptr);
        if (m_window) SDL_DestroyWindow(m_window);
        if (m_sdl) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // Starts a frame in window pixels over a black screen, white drawing colour.
    void Begin() {
        ASSERT_TRUE(Graphics_StartFrame());
        gltest::SetPixelProjection(kW, kH);
        Draw_Clear(kBackground);
        Draw_SetColour(0xFFFFFF);
    }
    // The screen, rows top to bottom, as RGBA words; ends the frame.
    std::vector<uint32_t> Finish() {
        Batch_Flush();
        std::vector<uint32_t> out(size_t(kW) * kH, 0);
        uint8_t* px = Texture_ReadPixels(Texture_ScreenTexture(), 0, 0, kW, kH);
        EXPECT_NE(nullptr, px);
        if (px) {
            std::memcpy(out.data(), px, out.size() * 4);
            MM_FREE(px);
        }
        Graphics_EndFrame(false);
        return out;
    }
    static bool Lit(const std::vector<uint32_t>& px, int32_t x, int32_t y) {
        return px[size_t(y) * kW + size_t(x)] != kBackground;
    }
    // The lit pixels of rows y0..y1 as text, for failure messages.
    static std::string Picture(const std::vector<uint32_t>& px, int32_t rows, int32_t cols) {
        std::string s = "\n";
        for (int32_t y = 0; y < rows; ++y) {
            for (int32_t x = 0; x < cols; ++x) s += Lit(px, x, y) ? '#' : '.';
            s += '\n';
        }
        return s;
    }

private:
    SDL_Window* m_window = nullptr;
    bool m_sdl = false;
    bool m_started = false;
    std::unique_ptr<GPUState> m_savedState;
    GPUDeviceFactory m_oldFactory = nullptr;
};

// Filled (0, 0, 10, 10): the larger corner is offset, so the pixels 0..10
// both ways are covered and 11 is not.
TEST_F(GLPrimitivesTest, AFilledRectangleCoversItsCornersPixels) {
    Begin();
    Draw_Rectangle(0, 0, 10, 10, false);
    const std::vector<uint32_t> px = Finish();
    for (int32_t y = 0; y <= 12; ++y)
        for (int32_t x = 0; x <= 12; ++x) {
            const bool inside = x <= 10 && y <= 10;
            ASSERT_EQ(Lit(px, x, y), inside) << x << "," << y << Picture(px, 14, 14);
            if (inside) {
                ASSERT_EQ(px[size_t(y) * kW + size_t(x)], kWhite) << x << "," << y;
            }
        }
}

// The outline runs 1..11 in coordinates, which lights the edge pixels 0..10,
// corners included (the strip leaves its last pixel to the corner points).
TEST_F(GLPrimitivesTest, ARectangleOutlineLightsTheEdgePixelsAndCorners) {
    Begin();
    Draw_Rectangle(10, 10, 0, 0, true);
    const std::vector<uint32_t> px = Finish();
    for (int32_t y = 0; y <= 12; ++y)
        for (int32_t x = 0; x <= 12; ++x) {
            const bool edge = x <= 10 && y <= 10 && (x == 0 || x == 10 || y == 0 || y == 10);
            ASSERT_EQ(Lit(px, x, y), edge) << x << "," << y << Picture(px, 14, 14);
        }
}

// Circles around (32, 24) (the centre lands on (33, 25)) of radius 10.
TEST_F(GLPrimitivesTest, CirclesFilledAndOutlined) {
    const float cx = 33.0f, cy = 25.0f, r = 10.0f;
    Begin();
    Draw_Circle(32, 24, r, false);
    std::vector<uint32_t> px = Finish();
    for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 0; x < kW; ++x) {
            const float d = std::hypot(float(x) + 0.5f - cx, float(y) + 0.5f - cy);
            if (d < r - 1.0f) {
                ASSERT_TRUE(Lit(px, x, y)) << x << "," << y << Picture(px, kH, kW);
            }
            if (d > r + 1.0f) {
                ASSERT_FALSE(Lit(px, x, y)) << x << "," << y << Picture(px, kH, kW);
            }
        }

    Begin();
    Draw_Circle(32, 24, r, true);
    px = Finish();
    bool direction[16] = {};
    for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 0; x < kW; ++x) {
            if (!Lit(px, x, y)) continue;
            const float dx = float(x) + 0.5f - cx, dy = float(y) + 0.5f - cy;
            ASSERT_NEAR(std::hypot(dx, dy), r, 1.5f) << x << "," << y << Picture(px, kH, kW);
            const float turn = std::atan2(dy, dx) / (2.0f * 3.14159265f) * 16.0f;
            direction[(int32_t(std::lround(turn)) + 16) % 16] = true;
        }
    for (int32_t i = 0; i < 16; ++i) EXPECT_TRUE(direction[i]) << "no edge toward sixteenth " << i << Picture(px, kH, kW);
}

}  // namespace test_gl_primitives
