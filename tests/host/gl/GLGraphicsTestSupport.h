// The engine's graphics started on the GL device for the GL tests: a shown
// window, the GL factory installed, a display host reporting the window's
// size, Graphics_Init, and everything put back after the test; frames in
// window pixels over a black screen read back as RGBA words.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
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

namespace gltest {

constexpr uint32_t kScreenBackground = 0xFF000000u;  // opaque black, as read back (RGBA bytes)

// The rectangle of a texture, rows top to bottom, as RGBA words; empty when
// it cannot be read.
inline std::vector<uint32_t> ReadTexture(GPUTexture* texture, int32_t w, int32_t h) {
    std::vector<uint32_t> out;
    uint8_t* px = Texture_ReadPixels(texture, 0, 0, w, h);
    EXPECT_NE(nullptr, px);
    if (!px) return out;
    out.resize(static_cast<size_t>(w) * h);
    std::memcpy(out.data(), px, out.size() * 4);
    MM_FREE(px);
    return out;
}

// A quad of one colour over the corners, uv from (0, 0) to (u1, v1).
inline void WriteQuad(GPUTexture* texture, float x0, float y0, float x1, float y1, uint32_t colour,
                      float u1 = 1.0f, float v1 = 1.0f) {
    const float corners[8] = {x0, y0, x1, y0, x1, y1, x0, y1};
    const float uv[4] = {0.0f, 0.0f, u1, v1};
    const uint32_t colours[4] = {colour, colour, colour, colour};
    ASSERT_TRUE(Graphics_WriteQuad4(texture, corners, uv, colours));
}

class GLGraphicsTest : public ::testing::Test {
protected:
    GLGraphicsTest(const char* title, int32_t w, int32_t h) : m_title(title), m_w(w), m_h(h) {}

    void SetUp() override {
        OpenGLWindow(m_title, m_w, m_h, m_sdl, m_window);
        if (HasFatalFailure() || IsSkipped()) return;
        m_savedState = std::make_unique<GPUState>(gpuState);
        m_oldFactory = GPUDevice_SetFactory(GLGPUDevice_Factory);
        Graphics_Display() = DisplayDevice{};
        ClientW() = m_w;
        ClientH() = m_h;
        DisplayHost host;
        host.desktopMode = DesktopMode;
        host.windowClientSize = ClientSize;
        Display_SetHost(&host);
        m_started = true;
        ASSERT_TRUE(Graphics_Init(m_window, m_w, m_h, 0));
        Draw_ResetState();
    }

    void TearDown() override {
        if (m_started) {
            Draw_ResetState();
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

    // True once the graphics start-up was tried: what the test installs
    // after it must be let go again.
    bool Started() const { return m_started; }

    // Starts a frame in window pixels over a black screen.
    void Begin() {
        ASSERT_TRUE(Graphics_StartFrame());
        SetPixelProjection(m_w, m_h);
        Draw_Clear(kScreenBackground);
    }
    // The screen, rows top to bottom, as RGBA words; ends the frame.
    std::vector<uint32_t> Finish() {
        Batch_Flush();
        std::vector<uint32_t> out = ReadTexture(Texture_ScreenTexture(), m_w, m_h);
        if (out.empty()) out.assign(static_cast<size_t>(m_w) * m_h, 0);
        Graphics_EndFrame(false);
        return out;
    }

    uint32_t At(const std::vector<uint32_t>& px, int32_t x, int32_t y) const {
        return px[static_cast<size_t>(y) * m_w + static_cast<size_t>(x)];
    }
    bool Lit(const std::vector<uint32_t>& px, int32_t x, int32_t y) const {
        return At(px, x, y) != kScreenBackground;
    }
    // The lit pixels of the first rows and columns as text, for failure messages.
    std::string Picture(const std::vector<uint32_t>& px, int32_t rows, int32_t cols) const {
        std::string s = "\n";
        for (int32_t y = 0; y < rows; ++y) {
            for (int32_t x = 0; x < cols; ++x) s += Lit(px, x, y) ? '#' : '.';
            s += '\n';
        }
        return s;
    }
    std::string Picture(const std::vector<uint32_t>& px) const { return Picture(px, m_h, m_w); }

    SDL_Window* m_window = nullptr;

private:
    static int32_t& ClientW() {
        static int32_t w = 0;
        return w;
    }
    static int32_t& ClientH() {
        static int32_t h = 0;
        return h;
    }
    static bool DesktopMode(int32_t* w, int32_t* h, int32_t* bytes, int32_t* hz) {
        SDL_DisplayMode mode;
        if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return false;
        *w = mode.w;
        *h = mode.h;
        *bytes = static_cast<int32_t>(SDL_BYTESPERPIXEL(mode.format));
        *hz = mode.refresh_rate;
        return true;
    }
    static bool ClientSize(int32_t* w, int32_t* h) {
        *w = ClientW();
        *h = ClientH();
        return true;
    }

    const char* m_title;
    int32_t m_w, m_h;
    bool m_sdl = false;
    bool m_started = false;
    std::unique_ptr<GPUState> m_savedState;
    GPUDeviceFactory m_oldFactory = nullptr;
};

}  // namespace gltest
