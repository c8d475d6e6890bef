// A background's own texture shows the colours of its bitmap: blank images,
// gradients and decoded files come out red where they are red and blue where
// they are blue, although the bitmap keeps blue first in memory.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/draw/BackgroundTable.h"
#include "engine/graphics/Texture.h"
#include "engine/io/ByteStream.h"
#include "engine/platform/MemoryManager.h"
#include "tests/engine/graphics/PngTestSupport.h"
#include "tests/engine/graphics/TextureTestSupport.h"

namespace test_background_texture_colours {

std::vector<uint8_t> g_file;
bool Exists(const char*) { return !g_file.empty(); }
uint8_t* Read(const char*, int64_t, int64_t* length) {
    auto* out = static_cast<uint8_t*>(MM_ALLOC(g_file.size() + 1, false));
    std::memcpy(out, g_file.data(), g_file.size());
    *length = int64_t(g_file.size());
    return out;
}
const ByteStreamFileSource kSource = {Exists, Read, nullptr, nullptr};

class BackgroundTextureColoursTest : public texturetest::DeviceTest {
protected:
    void TearDown() override {
        delete image;
        image = nullptr;
        g_file.clear();
        ByteStream_SetFileSource(nullptr);
        DeviceTest::TearDown();
    }
    // The texture's bytes at (x, y): red, green, blue, alpha.
    std::vector<uint8_t> Texel(int32_t x, int32_t y) const {
        GPUTexture* t = Texture_GetHandle(image->texture);
        if (!t || !t->pixels) return {};
        const auto* p = reinterpret_cast<const uint8_t*>(t->pixels + static_cast<size_t>(y) * t->width + x);
        return {p[0], p[1], p[2], p[3]};
    }

    BackgroundImage* image = new BackgroundImage();
};

using Bytes = std::vector<uint8_t>;

TEST_F(BackgroundTextureColoursTest, BlankAndGradientTexturesHaveTheScriptColours) {
    image->CreateBlank(2, 2, 0x0000FF, false);  // red, as scripts write it
    ASSERT_GE(image->texture, 0);
    EXPECT_EQ(Texel(1, 1), (Bytes{0xFF, 0x00, 0x00, 0xFF}));
    image->CreateBlank(1, 1, 0xC08040, false);  // blue 0xC0, green 0x80, red 0x40
    ASSERT_GE(image->texture, 0);
    EXPECT_EQ(Texel(0, 0), (Bytes{0x40, 0x80, 0xC0, 0xFF}));
    // Blue on the left towards red on the right (three quarters of the way at the last column).
    image->CreateGradient(4, 1, 0xFF0000, 0x0000FF, 0, false);
    ASSERT_GE(image->texture, 0);
    EXPECT_EQ(Texel(0, 0), (Bytes{0x00, 0x00, 0xFF, 0xFF}));
    EXPECT_EQ(Texel(3, 0), (Bytes{0xBF, 0x00, 0x40, 0xFF}));
}

TEST_F(BackgroundTextureColoursTest, ADecodedFileKeepsItsColoursOnTheTexture) {
    ByteStream_SetFileSource(&kSource);
    // Red, then half-transparent blue (the PNG holds red first).
    g_file = pngtest::EncodePng({0xFF0000FFu, 0x80FF0000u}, 2, 1);
    ASSERT_TRUE(image->LoadFromFile("colours.png", false, false, false, true));
    ASSERT_GE(image->texture, 0);
    EXPECT_EQ(Texel(0, 0), (Bytes{0xFF, 0x00, 0x00, 0xFF}));
    EXPECT_EQ(Texel(1, 0), (Bytes{0x00, 0x00, 0xFF, 0x80}));
}

}  // namespace test_background_texture_colours
