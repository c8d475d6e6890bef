// Textures made from bitmaps of 0xAARRGGBB words take red first, as the
// R8G8B8A8 textures store it: a red bitmap gives a red texture, and each
// channel lands in its own byte; the sprite frames' form keeps memory order.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/graphics/Bitmap.h"
#include "engine/graphics/Texture.h"
#include "tests/engine/graphics/TextureTestSupport.h"

namespace test_texture_bitmap_words {

// Bytes of the texture's CPU copy at texel (x, y): red, green, blue, alpha.
std::vector<uint8_t> Texel(int32_t slot, int32_t x, int32_t y) {
    GPUTexture* t = Texture_GetHandle(slot);
    if (!t || !t->pixels) return {};
    const auto* p = reinterpret_cast<const uint8_t*>(t->pixels + static_cast<size_t>(y) * t->width + x);
    return {p[0], p[1], p[2], p[3]};
}

class TextureBitmapWordsTest : public texturetest::DeviceTest {};

TEST_F(TextureBitmapWordsTest, ARGBWordsBecomeRedFirstTexels) {
    const struct {
        uint32_t word;
        std::vector<uint8_t> rgba;
    } cases[] = {
        {0xFFFF0000u, {0xFF, 0x00, 0x00, 0xFF}},  // opaque red
        {0xFF0000FFu, {0x00, 0x00, 0xFF, 0xFF}},  // opaque blue
        {0x80112233u, {0x11, 0x22, 0x33, 0x80}},
        {0x00A0B0C0u, {0xA0, 0xB0, 0xC0, 0x00}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.word);
        CBitmap32 bitmap(2, 1, 0);
        bitmap.GetPixels()[0] = c.word;
        bitmap.GetPixels()[1] = 0xFF00FF00u;  // green stays green
        const int32_t slot = Texture_CreateFromARGBBitmap(&bitmap);
        ASSERT_GE(slot, 0);
        EXPECT_EQ(Texel(slot, 0, 0), c.rgba);
        EXPECT_EQ(Texel(slot, 1, 0), (std::vector<uint8_t>{0x00, 0xFF, 0x00, 0xFF}));
        // The bitmap itself is left as it was.
        EXPECT_EQ(bitmap.GetPixels()[0], c.word);
        Texture_Free(slot);
    }
}

TEST_F(TextureBitmapWordsTest, AColourFilledBitmapShowsItsColour) {
    // Engine colours hold red in the low byte; the filled bitmap holds 0xAARRGGBB.
    CBitmap32 red(3, 2, 0x0000FFu);
    CBitmap32 orange(1, 1, 0x0080FFu);
    const int32_t redSlot = Texture_CreateFromARGBBitmap(&red);
    const int32_t orangeSlot = Texture_CreateFromARGBBitmap(&orange);
    ASSERT_GE(redSlot, 0);
    ASSERT_GE(orangeSlot, 0);
    EXPECT_EQ(Texel(redSlot, 2, 1), (std::vector<uint8_t>{0xFF, 0x00, 0x00, 0xFF}));
    EXPECT_EQ(Texel(orangeSlot, 0, 0), (std::vector<uint8_t>{0xFF, 0x80, 0x00, 0xFF}));
    Texture_Free(redSlot);
    Texture_Free(orangeSlot);
}

TEST_F(TextureBitmapWordsTest, SpriteFrameBitmapsKeepTheirMemoryOrderAndNoBitmapMakesNoTexture) {
    // Sprite frames hold their texels red first in memory and go up as they lie.
    CBitmap32 frame(1, 1, 0);
    frame.GetPixels()[0] = 0xFF332211u;  // bytes 11 22 33 FF
    const int32_t slot = Texture_CreateFromBitmap(&frame);
    ASSERT_GE(slot, 0);
    EXPECT_EQ(Texel(slot, 0, 0), (std::vector<uint8_t>{0x11, 0x22, 0x33, 0xFF}));
    Texture_Free(slot);

    CBitmap32 invalid;
    EXPECT_EQ(Texture_CreateFromARGBBitmap(nullptr), -1);
    EXPECT_EQ(Texture_CreateFromARGBBitmap(&invalid), -1);
}

}  // namespace test_texture_bitmap_words
