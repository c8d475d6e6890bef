// The collision masks a sprite keeps packed in the data file, unpacked when a
// per-pixel test first asks for a frame's mask, and the sprite table as the
// instances' sprites once the runner installs it.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/object/SpriteMaskInterface.h"
#include "engine/runner/CollisionServices.h"
#include "tests/tools/datafile/ResourceTestSupport.h"

namespace sprite_masks {

using dftest::g_console;

class SpriteMasks : public dftest::ResourceLoadTest {
protected:
    void TearDown() override {
        Runner_InstallCollisionServices(false);
        dftest::ResourceLoadTest::TearDown();
    }
    // Loads one sprite of the given size, frames and packed masks.
    CSprite* LoadSprite(int32_t width, int32_t height, int32_t frames, std::vector<std::vector<uint8_t>> masks) {
        TextureRegionDesc region;
        region.name = "r_frame";
        region.width = region.targetWidth = region.fullWidth = int16_t(width);
        region.height = region.targetHeight = region.fullHeight = int16_t(height);
        region.pageIndex = 0;
        ResourceSections s;
        SpriteDesc sprite;
        sprite.name = "s_masked";
        sprite.width = width;
        sprite.height = height;
        sprite.frames.assign(size_t(frames), "r_frame");
        sprite.masks = std::move(masks);
        s.sprites = {sprite};
        GameDescription d = Describe(s);
        d.textureRegions = {region};
        EXPECT_TRUE(LoadResources(Write(d))) << g_console;
        return Sprite_Get(0);
    }
    static std::string Row(const SpriteFrameMask& m, int32_t row) {
        std::string bits;
        for (int32_t col = 0; col < m.width; ++col) bits += m.bits[row * m.width + col] ? '1' : '0';
        return bits;
    }
    static bool FrameMask(CSprite* sprite, int32_t frame, SpriteFrameMask& out) {
        return sprite->FrameMask(frame, out);
    }
};

TEST_F(SpriteMasks, RowsUnpackWithTheFirstPixelInTheTopBit) {
    // 10 pixels a row: two bytes, the last six bits of the second unused.
    CSprite* sprite = LoadSprite(10, 2, 1, {{0xA0, 0xFF, 0x01, 0x40}});
    ASSERT_NE(sprite, nullptr);
    EXPECT_FALSE(sprite->masksBuilt);  // nothing is unpacked at load
    SpriteFrameMask mask;
    ASSERT_TRUE(FrameMask(sprite, 0, mask));
    EXPECT_EQ(mask.width, 10);
    EXPECT_EQ(mask.height, 2);
    EXPECT_EQ(Row(mask, 0), "1010000011");
    EXPECT_EQ(Row(mask, 1), "0000000101");
}

TEST_F(SpriteMasks, FramesTakeTheirMaskModuloTheMaskCount) {
    const std::vector<uint8_t> first = {0x80}, second = {0x40};  // 8 x 1: pixel 0, or pixel 1
    struct Case {
        const char* name;
        int32_t frames;
        std::vector<std::vector<uint8_t>> masks;
        // The solid pixel of frames -1, 0, 1, 2, 3.
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {"one shared mask", 4, {first}, {"10000000", "10000000", "10000000", "10000000", "10000000"}},
        {"a mask per frame", 2, {first, second}, {"01000000", "10000000", "01000000", "10000000", "01000000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreeTables();
        CSprite* sprite = LoadSprite(8, 1, c.frames, c.masks);
        ASSERT_NE(sprite, nullptr);
        for (int32_t frame = -1; frame <= 3; ++frame) {
            SpriteFrameMask mask;
            ASSERT_TRUE(FrameMask(sprite, frame, mask));
            EXPECT_EQ(Row(mask, 0), c.rows[size_t(frame + 1)]) << "frame " << frame;
        }
        EXPECT_EQ(sprite->separateMasks, c.masks.size() == size_t(c.frames));
    }
}

TEST_F(SpriteMasks, MasksUnpackOnceAndAgainAfterTheyAreFreed) {
    CSprite* sprite = LoadSprite(8, 1, 1, {{0x80}});
    ASSERT_NE(sprite, nullptr);
    SpriteFrameMask a, b;
    ASSERT_TRUE(FrameMask(sprite, 0, a));
    ASSERT_TRUE(FrameMask(sprite, 0, b));
    EXPECT_EQ(a.bits, b.bits);
    sprite->FreeMasks();
    EXPECT_FALSE(sprite->masksBuilt);
    ASSERT_TRUE(FrameMask(sprite, 0, b));
    EXPECT_EQ(Row(b, 0), "10000000");
}

TEST_F(SpriteMasks, ASpriteWithoutStoredMasksHasNone) {
    CSprite* sprite = LoadSprite(8, 1, 1, {});
    ASSERT_NE(sprite, nullptr);
    SpriteFrameMask mask;
    EXPECT_FALSE(FrameMask(sprite, 0, mask));
    // Stored masks describe the data file's frames: once the sprite holds
    // frames of its own (here none, from a load without pixels) nothing is unpacked.
    FreeTables();
    sprite = LoadSprite(8, 1, 1, {{0x80}});
    sprite->LoadFromPixels(nullptr, 0, 0, 1, false, false, false, 0, 0, false);
    EXPECT_FALSE(sprite->FrameMask(0, mask));
    EXPECT_FALSE(sprite->masksBuilt);
}

TEST_F(SpriteMasks, TheInstalledSpritesAreTheTablesSprites) {
    CSprite* sprite = LoadSprite(8, 1, 2, {{0x80}});
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(Instance_FindSprite(0), nullptr);  // nothing installed yet
    Runner_InstallCollisionServices(true);
    const SpriteShape* shape = Instance_FindSprite(0);
    EXPECT_EQ(shape, static_cast<const SpriteShape*>(sprite));
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->frameCount, 2);
    EXPECT_EQ(shape->width, 8);
    EXPECT_TRUE(shape->precise);
    EXPECT_EQ(shape->playbackSpeed, 30.0f);
    EXPECT_EQ(shape->playbackSpeedType, kSpritePlaybackPerSecond);
    EXPECT_EQ(Instance_FindSprite(1), nullptr);
    EXPECT_EQ(Instance_FindSprite(-1), nullptr);
    auto* masked = dynamic_cast<MaskedSprites*>(Instance_Sprites());
    ASSERT_NE(masked, nullptr);
    SpriteFrameMask mask;
    ASSERT_TRUE(masked->FrameMask(0, 1, mask));
    EXPECT_EQ(Row(mask, 0), "10000000");
    EXPECT_FALSE(masked->FrameMask(1, 0, mask));
    Runner_InstallCollisionServices(false);
    EXPECT_EQ(Instance_Sprites(), nullptr);
}

}  // namespace sprite_masks
