// Text on the GL device, read back from the screen texture: a page font whose
// glyphs are solid boxes as wide as their advance, so every line shows as one
// solid bar. Wrapped lines go under each other at the separation, centred and
// right-aligned lines end where the alignment puts them, and a gradient runs
// from its left colours to its right ones along a line.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/font/Font.h"
#include "engine/font/Text.h"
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

namespace test_gl_text {

constexpr int32_t kW = 96;
constexpr int32_t kH = 64;
constexpr uint32_t kBackground = 0xFF000000u;  // opaque black, as read back (RGBA bytes)
constexpr int32_t kAdvance = 6;                // every glyph: a 6 x 8 white box, advance 6
constexpr int32_t kGlyphH = 8;
constexpr int32_t kSpaceAdvance = 4;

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

CFontTK*& CurrentFont() {
    static CFontTK* font = nullptr;
    return font;
}
bool FontValid(int32_t index) { return index == 0 && CurrentFont(); }
CFontTK* FontGet(int32_t index) { return FontValid(index) ? CurrentFont() : nullptr; }

class GLTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        gltest::OpenGLWindow("gl text test", kW, kH, m_sdl, m_window);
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

        // A white 16 x 16 texture: every glyph samples the white box at its
        // corner (an advance-wide box for letters, a 4-wide one for the space).
        const std::vector<uint32_t> white(16 * 16, 0xFFFFFFFFu);
        m_slot = Texture_CreateFromPixels(16, 16, white.data(), white.size() * 4);
        ASSERT_GE(m_slot, 0);
        const int32_t codes[] = {' ', 'a', 'b', 'c'};
        auto* glyphs = static_cast<FontGlyph*>(MM_ALLOC(sizeof(FontGlyph) * 4, true));
        for (int32_t i = 0; i < 4; ++i) {
            glyphs[i].character = uint16_t(codes[i]);
            glyphs[i].x = 2;
            glyphs[i].y = 2;
            glyphs[i].width = int16_t(codes[i] == ' ' ? kSpaceAdvance : kAdvance);
            glyphs[i].height = kGlyphH;
            glyphs[i].shift = glyphs[i].width;
        }
        font = new CFontTK();
        font->pageStore = {0, 0, 16, 16, 0, 0, 16, 16, 16, 16, int16_t(m_slot)};
        font->page = &font->pageStore;
        font->textureWidth = font->textureHeight = 16;
        font->AdoptGlyphs(glyphs, 4, nullptr);
        CurrentFont() = font;
        const TextFontTable table{FontValid, FontGet};
        Text_SetFontTable(&table);
        Text_ResetState();
        Text_SetFont(0);
        Draw_SetColour(0xFFFFFFu);
    }

    void TearDown() override {
        if (m_started) {
            Text_SetFontTable(nullptr);
            Text_Shutdown();
            CurrentFont() = nullptr;
            delete font;
            if (m_slot >= 0) Texture_Free(m_slot);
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
    static uint32_t At(const std::vector<uint32_t>& px, int32_t x, int32_t y) { return px[size_t(y) * kW + size_t(x)]; }
    static bool Lit(const std::vector<uint32_t>& px, int32_t x, int32_t y) { return At(px, x, y) != kBackground; }
    static std::string Picture(const std::vector<uint32_t>& px) {
        std::string s = "\n";
        for (int32_t y = 0; y < kH; ++y) {
            for (int32_t x = 0; x < kW; ++x) s += Lit(px, x, y) ? '#' : '.';
            s += '\n';
        }
        return s;
    }
    // The lit pixels of a row between x0 and x1 (excluded).
    static int32_t LitInRow(const std::vector<uint32_t>& px, int32_t y, int32_t x0, int32_t x1) {
        int32_t n = 0;
        for (int32_t x = x0; x < x1; ++x) n += Lit(px, x, y);
        return n;
    }

    CFontTK* font = nullptr;

private:
    SDL_Window* m_window = nullptr;
    bool m_sdl = false;
    bool m_started = false;
    int32_t m_slot = -1;
    std::unique_ptr<GPUState> m_savedState;
    GPUDeviceFactory m_oldFactory = nullptr;
};

TEST_F(GLTextTest, WrappedAndAlignedLinesLandWhereTheLayoutPutsThem) {
    // "aaa bb" is 18 + 4 + 12 = 34 wide: a 30 limit puts "bb" under "aaa".
    const struct {
        const char* what;
        int32_t halign;
        float x;
        int32_t line1Left, line2Left;  // first lit column of each line
    } cases[] = {
        {"left", 0, 10, 10, 10},
        {"centre: half of 18 and of 12", 1, 48, 39, 42},
        {"right: the whole widths", 2, 80, 62, 68},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        Begin();
        Text_SetHAlign(k.halign);
        Graphics_DrawText(k.x, 10, "aaa bb", 20, 30);
        const std::vector<uint32_t> px = Finish();
        const int32_t row1 = 14, row2 = 34;  // inside each line's 8-high bar
        EXPECT_EQ(LitInRow(px, row1, 0, kW), 18) << Picture(px);
        EXPECT_EQ(LitInRow(px, row2, 0, kW), 12) << Picture(px);
        EXPECT_EQ(LitInRow(px, row1, k.line1Left, k.line1Left + 18), 18) << Picture(px);
        EXPECT_EQ(LitInRow(px, row2, k.line2Left, k.line2Left + 12), 12) << Picture(px);
        // Nothing between the lines: the bars are 8 high, 20 apart.
        EXPECT_EQ(LitInRow(px, 24, 0, kW), 0) << Picture(px);
        EXPECT_FALSE(Lit(px, k.line1Left, 9)) << "above the first line";
        EXPECT_TRUE(Lit(px, k.line1Left, 10));
        EXPECT_TRUE(Lit(px, k.line1Left, 17));
        EXPECT_FALSE(Lit(px, k.line1Left, 18)) << "below the first line's bar";
    }
}

TEST_F(GLTextTest, MiddleAndBottomAlignmentMoveTheBlockUp) {
    const struct {
        int32_t valign;
        int32_t firstTop;
    } cases[] = {{0, 40}, {1, 25}, {2, 10}};  // two lines 15 apart: up by 15, by 30
    for (const auto& k : cases) {
        SCOPED_TRACE(k.valign);
        Begin();
        Text_SetVAlign(k.valign);
        Graphics_DrawText(20, 40, "ab\nc", 15, -1);
        const std::vector<uint32_t> px = Finish();
        EXPECT_FALSE(Lit(px, 22, k.firstTop - 1)) << Picture(px);
        EXPECT_TRUE(Lit(px, 22, k.firstTop)) << Picture(px);
        EXPECT_TRUE(Lit(px, 22, k.firstTop + 15)) << "the second line" << Picture(px);
        EXPECT_FALSE(Lit(px, 22, k.firstTop + 15 + kGlyphH)) << Picture(px);
    }
}

TEST_F(GLTextTest, AGradientRunsAlongEachLine) {
    // Red at the left corners, blue at the right: the leftmost column is
    // nearly red, the rightmost nearly blue, the middle a mix; both lines alike.
    Begin();
    Graphics_DrawTextColour(10, 10, "aaaaaaaaaa\naaaaaaaaaa", 20, -1, 0x0000FFu, 0xFF0000u, 0xFF0000u, 0x0000FFu, 1.0f);
    const std::vector<uint32_t> px = Finish();
    for (int32_t y : {14, 34}) {
        SCOPED_TRACE(y);
        const uint32_t left = At(px, 10, y), right = At(px, 69, y), middle = At(px, 40, y);
        const auto red = [](uint32_t p) { return int32_t(p & 0xFF); };
        const auto blue = [](uint32_t p) { return int32_t((p >> 16) & 0xFF); };
        EXPECT_GT(red(left), 230) << std::hex << left;
        EXPECT_LT(blue(left), 25) << std::hex << left;
        EXPECT_GT(blue(right), 230) << std::hex << right;
        EXPECT_LT(red(right), 25) << std::hex << right;
        EXPECT_GT(red(middle), 90) << std::hex << middle;
        EXPECT_GT(blue(middle), 90) << std::hex << middle;
        EXPECT_FALSE(Lit(px, 70, y)) << "past the line's end";
    }
}

}  // namespace test_gl_text
