// A font file's glyph cache on the GL device, read back from the screen
// texture: text from a two-cell cache looks the same as from a cache with room
// for every glyph, both when cells are reused in a later frame (new texels go
// up into a texture already on the GPU) and when they are reused within the
// frame that drew their old glyphs (the batch must be drawn first).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/font/Font.h"
#include "engine/font/GlyphCache.h"
#include "engine/io/ByteStream.h"
#include "engine/platform/MemoryManager.h"
#include "tests/host/gl/GLGraphicsTestSupport.h"

namespace test_gl_font_file {

constexpr int32_t kW = 64;
constexpr int32_t kH = 48;
constexpr const char* kDejaVuPath = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

// The game folder is the fonts folder: the file is read where it lies.
bool FontExists(const char* name) { return std::strcmp(name, "DejaVuSansMono.ttf") == 0; }
uint8_t* ReadFont(const char*, int64_t, int64_t* length) {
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

class GLFontFileTest : public gltest::GLGraphicsTest {
protected:
    GLFontFileTest() : GLGraphicsTest("gl font file test", kW, kH) {}

    void SetUp() override {
        GLGraphicsTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        m_oldSide = Font_GetDynamicTextureSize();
        ByteStream_SetFileSource(&kSource);
        m_installed = true;

        // The library a game's load makes (Font_Init), for both font files.
        ASSERT_EQ(FreeType_Init(), 0);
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
        FreeType_Shutdown();
        if (m_installed) {
            Font_SetDynamicTextureSize(m_oldSide);
            ByteStream_SetFileSource(nullptr);
        }
        GLGraphicsTest::TearDown();
    }

    static void Text(CFontTK* font, float x, float y, const char* text) {
        int32_t codes[16] = {};
        Font_DecodeUTF8(text, codes);
        font->DrawString(x, y, codes, 0xFFFFFF, 1.0f);
    }
    static int32_t LitCount(const std::vector<uint32_t>& px) {
        int32_t n = 0;
        for (uint32_t p : px) n += p != gltest::kScreenBackground;
        return n;
    }
    // Ink levels rather than lit pixels: the glyphs are anti-aliased.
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
    bool m_installed = false;
    int32_t m_oldSide = 1024;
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
