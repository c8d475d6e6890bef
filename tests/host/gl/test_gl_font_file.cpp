// A font file's glyph cache on the GL device, read back from the screen
// texture: text from a two-cell cache looks the same as from a cache with room
// for every glyph, both when cells are reused in a later frame (new texels go
// up into a texture already on the GPU) and when they are reused within the
// frame that drew their old glyphs (the batch must be drawn first).
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/font/Font.h"
#include "engine/font/GlyphCache.h"
#include "engine/graphics/Batch.h"
#include "engine/graphics/Display.h"
#include "engine/graphics/DrawState.h"
#include "engine/graphics/GPUState.h"
#include "engine/graphics/Present.h"
#include "engine/graphics/Primitives.h"
#include "engine/graphics/Texture.h"
#include "engine/io/ByteStream.h"
#include "engine/platform/MemoryManager.h"
#include "host/gl/GLGPUDevice.h"
#include "tests/host/gl/GLTestSupport.h"
#include "tests/host/gl/PixelProjection.h"

namespace test_gl_font_file {

constexpr int32_t kW = 64;
constexpr int32_t kH = 48;
constexpr uint32_t kBackground = 0xFF000000u;  // opaque black, as read back (RGBA bytes)
constexpr const char* kDejaVuPath = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

// The game folder is the fonts folder: the file is read where it lies.
bool FontExists(const char* name) { return std::strcmp(name, "DejaVuSansMono.ttf") == 0; }
uint8_t* ReadFont(const char*, int64_t* length) {
    std::FILE* f = std::fopen(kDejaVuPath, "rb");
    if (!f) return nullptr;
    std::vector<uint8_t> bytes;
    uint8_t block[65536];
    size_t n;
    while ((n = std::fread(block, 1, sizeof block, f)) > 0) bytes.insert(bytes.end(), block, block + n);
    std::fclose(f);
    auto* out = static_cast<uint8_t*>(MM_ALLOC(bytes.size() + 1, false));
    std::memcpy(out, bytes.data(), bytes.size());
    *length = int64_t(bytes.size());
    return out;
}
const ByteStreamFileSource kSource = {nullptr, nullptr, FontExists, ReadFont};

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

class GLFontFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        gltest::OpenGLWindow("gl font file test", kW, kH, m_sdl, m_window);
        if (HasFatalFailure() || IsSkipped()) return;
        m_savedState = std::make_unique<GPUState>(gpuState);
        m_oldFactory = GPUDevice_SetFactory(GLGPUDevice_Factory);
        m_oldSide = Font_GetDynamicTextureSize();
        Graphics_Display() = DisplayDevice{};
        DisplayHost host;
        host.desktopMode = DesktopMode;
        host.windowClientSize = ClientSize;
        Display_SetHost(&host);
        ByteStream_SetFileSource(&kSource);
        m_started = true;
        ASSERT_TRUE(Graphics_Init(m_window, kW, kH, 0));
        Draw_ResetState();

        // Two cells of 10 x 19 in a 32-texel texture, and room for every glyph.
        Font_SetDynamicTextureSize(32);
        small = new CFontTK();
        small->CreateFromFile("DejaVuSansMono.ttf", 12, false, false, 32, 127);
        ASSERT_NE(small->cache, nullptr) << "the font file was not read";
        ASSERT_EQ(small->cache->CellCount(), 2);
        Font_SetDynamicTextureSize(1024);
        roomy = new CFontTK();
        roomy->CreateFromFile("DejaVuSansMono.ttf", 12, false, false, 32, 127);
        ASSERT_NE(roomy->cache, nullptr);
        ASSERT_GE(roomy->cache->CellCount(), 8);
    }

    void TearDown() override {
        delete small;
        delete roomy;
        if (m_started) {
            Font_SetDynamicTextureSize(m_oldSide);
            ByteStream_SetFileSource(nullptr);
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

    // Starts a frame in window pixels over a black screen.
    void Begin() {
        ASSERT_TRUE(Graphics_StartFrame());
        gltest::SetPixelProjection(kW, kH);
        Draw_Clear(kBackground);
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
    static void Text(CFontTK* font, float x, float y, const char* text) {
        int32_t codes[16] = {};
        Font_DecodeUTF8(text, codes);
        font->DrawString(x, y, codes, 0xFFFFFF, 1.0f);
    }
    static int32_t LitCount(const std::vector<uint32_t>& px) {
        int32_t n = 0;
        for (uint32_t p : px) n += p != kBackground;
        return n;
    }
    static std::string Picture(const std::vector<uint32_t>& px) {
        std::string s = "\n";
        for (int32_t y = 0; y < kH; ++y) {
            for (int32_t x = 0; x < kW; ++x) {
                const uint32_t red = px[size_t(y) * kW + size_t(x)] & 0xFFu;
                s += red == 0 ? '.' : red < 128 ? '+' : '#';
            }
            s += '\n';
        }
        return s;
    }

    CFontTK* small = nullptr;
    CFontTK* roomy = nullptr;

private:
    SDL_Window* m_window = nullptr;
    bool m_sdl = false;
    bool m_started = false;
    int32_t m_oldSide = 1024;
    std::unique_ptr<GPUState> m_savedState;
    GPUDeviceFactory m_oldFactory = nullptr;
};

TEST_F(GLFontFileTest, GlyphsPutIntoReusedCellsInALaterFrameShowAsFromAFreshCache) {
    Begin();
    Text(small, 2, 2, "AB");
    const std::vector<uint32_t> first = Finish();
    // Glyphs, not boxes: ink and gaps inside the two 10 x 19 boxes.
    EXPECT_GT(LitCount(first), 20) << Picture(first);
    EXPECT_LT(LitCount(first), 2 * 10 * 19 - 40) << Picture(first);

    // "CD" takes both cells over; the texture is already on the GPU.
    Begin();
    Text(small, 2, 2, "CD");
    const std::vector<uint32_t> reused = Finish();

    Begin();
    Text(roomy, 2, 2, "CD");
    const std::vector<uint32_t> fresh = Finish();
    EXPECT_GT(LitCount(fresh), 20);
    EXPECT_EQ(reused, fresh) << "two-cell cache:" << Picture(reused) << "fresh cache:" << Picture(fresh);
    EXPECT_NE(reused, first);
}

TEST_F(GLFontFileTest, CellsReusedWithinAFrameKeepTheGlyphsAlreadyDrawn) {
    // "AB" fills both cells; "CD" in the same frame overwrites them, so the
    // quads of "AB" must reach the screen before their texels change.
    Begin();
    Text(small, 2, 2, "AB");
    Text(small, 2, 24, "CD");
    const std::vector<uint32_t> shared = Finish();

    Begin();
    Text(roomy, 2, 2, "AB");
    Text(roomy, 2, 24, "CD");
    const std::vector<uint32_t> fresh = Finish();
    EXPECT_GT(LitCount(fresh), 40);
    EXPECT_EQ(shared, fresh) << "two-cell cache:" << Picture(shared) << "fresh cache:" << Picture(fresh);
}

}  // namespace test_gl_font_file
