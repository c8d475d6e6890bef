// The built-in image block on the recording device: the table read from a
// block made here (raw and PNG images after the table), the pointer test over
// the images' extent, textures made from the images and refused outside the
// block, and texture deletion that leaves the block's bytes alone.
#include <cstdint>
#include <vector>

#include "engine/graphics/BuiltinImages.h"
#include "tests/engine/graphics/PngTestSupport.h"
#include "tests/engine/graphics/TextureTestSupport.h"

namespace test_builtin_images {

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

std::vector<uint8_t> Raw(uint32_t w, uint32_t h, uint8_t fill) {
    std::vector<uint8_t> out = {'R', 'A', 'W', ' '};
    Put32(out, w);
    Put32(out, h);
    Put32(out, 0);
    out.insert(out.end(), static_cast<size_t>(w) * h * 4, fill);
    return out;
}

// A block of the images: count, {size, offset} each, then the images.
std::vector<uint8_t> Block(const std::vector<std::vector<uint8_t>>& images) {
    std::vector<uint8_t> block;
    Put32(block, static_cast<uint32_t>(images.size()));
    uint32_t offset = 4 + 8 * static_cast<uint32_t>(images.size());
    for (const auto& image : images) {
        Put32(block, static_cast<uint32_t>(image.size()));
        Put32(block, offset);
        offset += static_cast<uint32_t>(image.size());
    }
    for (const auto& image : images) block.insert(block.end(), image.begin(), image.end());
    return block;
}

class BuiltinImageTest : public texturetest::DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        png = pngtest::EncodePng(std::vector<uint32_t>(5 * 3, 0xFF00FF00u), 5, 3);
        block = Block({Raw(2, 2, 0x11), Raw(4, 1, 0x22), png});
        BuiltinImage_Init(block.data());
    }
    void TearDown() override {
        BuiltinImage_Init(nullptr);
        DeviceTest::TearDown();
    }
    std::vector<uint8_t> png;
    std::vector<uint8_t> block;
};

TEST_F(BuiltinImageTest, TheTableGivesEachImagesBytesAndTheBlockCoversThemAll) {
    ASSERT_EQ(BuiltinImage_Count(), 3);
    const uint32_t header = 4 + 3 * 8;
    const struct {
        int32_t index;
        uint32_t offset, size;
    } cases[] = {{0, header, 16 + 16}, {1, header + 32, 16 + 16}, {2, header + 64, static_cast<uint32_t>(png.size())}};
    for (const auto& c : cases) {
        uint32_t size = 0;
        EXPECT_EQ(BuiltinImage_Data(c.index, &size), block.data() + c.offset) << c.index;
        EXPECT_EQ(size, c.size) << c.index;
    }
    for (int32_t outside : {-1, 3, 1000}) {
        uint32_t size = 99;
        EXPECT_EQ(BuiltinImage_Data(outside, &size), nullptr) << outside;
        EXPECT_EQ(size, 0u) << outside;
    }

    // From the block's start to the end of its last image, not the sum of the sizes alone.
    EXPECT_TRUE(BuiltinImage_Contains(block.data()));
    EXPECT_TRUE(BuiltinImage_Contains(block.data() + block.size() - 1));
    EXPECT_FALSE(BuiltinImage_Contains(block.data() + block.size()));
    EXPECT_FALSE(BuiltinImage_Contains(block.data() - 1));
    EXPECT_FALSE(BuiltinImage_Contains(nullptr));
    const std::vector<uint8_t> elsewhere = Raw(1, 1, 0);
    EXPECT_FALSE(BuiltinImage_Contains(elsewhere.data()));

    BuiltinImage_Init(nullptr);
    EXPECT_EQ(BuiltinImage_Count(), 0);
    EXPECT_FALSE(BuiltinImage_Contains(block.data()));
    EXPECT_EQ(BuiltinImage_Data(0, nullptr), nullptr);
}

TEST_F(BuiltinImageTest, TexturesComeFromTheImagesAndNotFromOutsideTheBlock) {
    const struct {
        int32_t index, width, height;
    } cases[] = {{0, 2, 2}, {1, 4, 1}, {2, 5, 3}};
    for (const auto& c : cases) {
        const int32_t slot = Texture_CreateFromBuiltinImage(c.index);
        ASSERT_GE(slot, 0) << c.index;
        const TextureSlot* s = Texture_GetSlot(slot);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->width, c.width) << c.index;
        EXPECT_EQ(s->height, c.height) << c.index;
        EXPECT_TRUE(BuiltinImage_Contains(s->texture->source)) << c.index;
        Texture_Free(slot);
    }
    for (int32_t outside : {-1, 3}) EXPECT_EQ(Texture_CreateFromBuiltinImage(outside), -1) << outside;
}

TEST_F(BuiltinImageTest, DeletingATextureNeverFreesTheBlocksBytes) {
    const int32_t slot = Texture_CreateFromBuiltinImage(0);
    ASSERT_GE(slot, 0);
    GPUTexture* t = Texture_GetHandle(slot);
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(Texture_Prepare(t, true, 0));  // made on the device from the block's texels
    // Even a texture that claims its source must not hand the block to the allocator.
    t->flags |= kTexFlag_OwnsSource;
    Texture_Free(slot);
    EXPECT_EQ(Texture_GetHandle(slot), nullptr);
    EXPECT_EQ(block[4 + 3 * 8], 'R');  // the block is intact
    const int32_t again = Texture_CreateFromBuiltinImage(0);
    EXPECT_GE(again, 0);
    Texture_Free(again);
}

}  // namespace test_builtin_images
