// Bounding boxes by mode, and data-file frames read back from their texture
// pages when a box or a copy needs bitmaps.
#include <gtest/gtest.h>

#include <vector>

#include "engine/graphics/Bitmap.h"
#include "engine/graphics/Texture.h"
#include "engine/sprite/Sprite.h"
#include "tests/engine/graphics/TextureTestSupport.h"
#include "tests/engine/sprite/SpriteTestSupport.h"

namespace test_sprite_bbox {

using spritetest::Image;
using spritetest::Rgba;

class SpriteBBox : public texturetest::DeviceTest {};

constexpr uint32_t O = Rgba(1, 2, 3, 255);  // opaque
constexpr uint32_t T = 0;                   // transparent

// Two 4 x 3 frames side by side.
std::vector<uint32_t> TwoFrames() {
    return {T, T, T, T, /**/ T, T, T, T,  //
            T, O, T, T, /**/ T, T, T, T,  //
            T, T, T, T, /**/ T, T, O, T};
}

void ExpectBox(const InstanceBBox& b, int32_t l, int32_t t, int32_t r, int32_t bottom) {
    EXPECT_EQ(b.left, l);
    EXPECT_EQ(b.top, t);
    EXPECT_EQ(b.right, r);
    EXPECT_EQ(b.bottom, bottom);
}

TEST_F(SpriteBBox, AutomaticBoxIsTheUnionOfTheOpaquePixelsOfAllFrames) {
    const std::vector<uint32_t> px = TwoFrames();
    CSprite s;
    ASSERT_TRUE(s.LoadFromPixels(px.data(), 8, 3, 2, false, false, false, 0, 0, true));
    ExpectBox(s.bbox, 1, 1, 2, 2);
    // Not transparent: the full frame first, then still the opaque-pixel box.
    s.transparent = false;
    s.ComputeBoundingBox();
    ExpectBox(s.bbox, 1, 1, 2, 2);
    // All frames fully transparent: left above right.
    const std::vector<uint32_t> clear(8 * 3, T);
    ASSERT_TRUE(s.LoadFromPixels(clear.data(), 8, 3, 2, false, false, false, 0, 0, true));
    ExpectBox(s.bbox, 3, 2, 0, 0);
}

TEST_F(SpriteBBox, ModesAndManualBoxes) {
    const std::vector<uint32_t> px = TwoFrames();
    CSprite s;
    ASSERT_TRUE(s.LoadFromPixels(px.data(), 8, 3, 2, false, false, false, 1, 1, true));
    // Out-of-range modes change nothing.
    for (int32_t mode : {3, -1}) {
        s.SetBoundingBoxMode(mode);
        EXPECT_EQ(s.bboxMode, kBBoxModeAutomatic);
        ExpectBox(s.bbox, 1, 1, 2, 2);
    }
    // The box is set by hand only in manual mode.
    s.SetBoundingBox(InstanceBBox{-7, -7, 70, 70});
    ExpectBox(s.bbox, 1, 1, 2, 2);
    s.SetBoundingBoxMode(kBBoxModeFullImage);
    ExpectBox(s.bbox, 0, 0, 3, 2);
    s.SetBoundingBox(InstanceBBox{-7, -7, 70, 70});
    ExpectBox(s.bbox, 0, 0, 3, 2);
    // The current mode again does not recompute.
    s.bbox = InstanceBBox{9, 9, 9, 9};
    s.SetBoundingBoxMode(kBBoxModeFullImage);
    ExpectBox(s.bbox, 9, 9, 9, 9);
    s.SetBoundingBoxMode(kBBoxModeManual);
    ExpectBox(s.bbox, 9, 9, 9, 9);  // manual keeps the box it had
    s.SetBoundingBox(InstanceBBox{-7, -6, 70, 60});  // unclamped
    ExpectBox(s.bbox, -7, -6, 70, 60);
    s.SetBoundingBoxMode(kBBoxModeAutomatic);
    ExpectBox(s.bbox, 1, 1, 2, 2);
    // The culling radius follows the size and origin: corner (4, 3) from (1, 1) is sqrt(13).
    EXPECT_EQ(s.cullRadius, 4);
}

TEST_F(SpriteBBox, NoFramesGiveTheEmptyBox) {
    CSprite s;
    s.width = 5;
    s.height = 5;
    s.SetBoundingBoxMode(kBBoxModeFullImage);
    ExpectBox(s.bbox, 0, 0, 0, 0);
}

// A data-file sprite over a texture page made here.
class RestoredFrames : public SpriteBBox {
protected:
    // 6 x 4 page: opaque at (4, 1) and (5, 2), the rest clear.
    void MakePage() {
        std::vector<uint32_t> page(6 * 4, 0);
        page[1 * 6 + 4] = Rgba(10, 20, 30, 255);
        page[2 * 6 + 5] = Rgba(40, 50, 60, 255);
        slot = Texture_CreateFromPixels(6, 4, page.data(), page.size() * 4);
        ASSERT_GE(slot, 0);
    }
    // One frame per entry; each entry's fields as listed in TexturePageEntry.
    void Load(CSprite& s, const std::vector<std::vector<int16_t>>& entries, int32_t w, int32_t h) {
        std::vector<uint32_t> offsets;
        for (const auto& e : entries) {
            std::vector<int16_t> f = e;
            f.push_back(int16_t(slot));
            offsets.push_back(img.Entry({f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], f[9], f[10]}));
        }
        const uint32_t name = img.Text("s_page");
        const uint32_t record = img.Word(name);
        for (int32_t v : {w, h, 0, w - 1, h - 1, 0, 1, 0, 1, 0, 1, 0, 0, int32_t(entries.size())})
            img.Word(uint32_t(v));
        for (uint32_t o : offsets) img.Word(o);
        img.Word(0);
        SpriteChunkSource source;
        source.image = img.bytes.data();
        source.size = img.bytes.size();
        ASSERT_TRUE(s.LoadFromChunk(source, record)) << source.error;
    }
    Image img;
    int32_t slot = -1;
};

TEST_F(RestoredFrames, AnAutomaticBoxReadsTheFramesBackAtTheirOffsets) {
    MakePage();
    CSprite s;
    // Source (4, 1, 2, 2) placed at (3, 5) of a 10 x 8 frame.
    Load(s, {{4, 1, 2, 2, 3, 5, 2, 2, 10, 8}}, 10, 8);
    EXPECT_EQ(s.bitmapCount, 0);
    s.ComputeBoundingBox();
    ASSERT_EQ(s.bitmapCount, 1);
    const CBitmap32* b = s.bitmaps[0];
    ASSERT_EQ(b->GetWidth(), 10);
    ASSERT_EQ(b->GetHeight(), 8);
    EXPECT_EQ(b->GetPixels()[5 * 10 + 3], Rgba(10, 20, 30, 255));
    EXPECT_EQ(b->GetPixels()[6 * 10 + 4], Rgba(40, 50, 60, 255));
    EXPECT_EQ(b->GetPixels()[0], 0u);  // cleared to transparent black
    ExpectBox(s.bbox, 3, 5, 4, 6);
    // The frame bounds of an entry frame come from the entry.
    ExpectBox(s.GetFrameBounds(0), 3, 5, 5, 7);
    ExpectBox(s.GetFrameBounds(1), 0, 0, 0, 0);
    // The sprite still draws from the page.
    EXPECT_EQ(s.GetTexture(0), slot);
    EXPECT_EQ(s.textureCount, 0);
    TBitmap* copy = s.GetFrameBitmap(0);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetWidth(), 10);
    delete copy;
    EXPECT_EQ(s.GetFrameBitmap(1), nullptr);
}

TEST_F(RestoredFrames, APageScaleDividesSizesAndOffsets) {
    MakePage();
    CSprite s;
    // Drawn at twice its page size: a 20 x 16 frame restored at 10 x 8.
    Load(s, {{4, 1, 2, 2, 6, 10, 4, 4, 20, 16}}, 20, 16);
    ASSERT_TRUE(s.RestoreBitmapsFromTextures());
    ASSERT_EQ(s.bitmapCount, 1);
    EXPECT_EQ(s.bitmaps[0]->GetWidth(), 10);
    EXPECT_EQ(s.bitmaps[0]->GetHeight(), 8);
    EXPECT_EQ(s.bitmaps[0]->GetPixels()[5 * 10 + 3], Rgba(10, 20, 30, 255));
}

TEST_F(RestoredFrames, AnEmptySourceOrAScaleBelowOneFailsThatFrame) {
    MakePage();
    struct Case {
        const char* what;
        std::vector<int16_t> bad;
    };
    const Case cases[] = {
        {"source width 0", {4, 1, 0, 2, 0, 0, 2, 2, 4, 4}},
        {"drawn smaller than its page rectangle", {4, 1, 2, 2, 0, 0, 1, 1, 4, 4}},
        {"source height 0", {4, 1, 2, 0, 0, 0, 2, 2, 4, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CSprite s;
        Load(s, {{4, 1, 2, 2, 0, 0, 2, 2, 4, 4}, c.bad, {4, 1, 2, 2, 0, 0, 2, 2, 4, 4}}, 4, 4);
        const InstanceBBox before = s.bbox;
        EXPECT_FALSE(s.RestoreBitmapsFromTextures());
        EXPECT_EQ(s.bitmapCount, 1);  // the frame before it stays
        // A failed restore with nothing restored keeps the box.
        CSprite t;
        Load(t, {c.bad}, 4, 4);
        t.ComputeBoundingBox();
        EXPECT_EQ(t.bitmapCount, 0);
        ExpectBox(t.bbox, before.left, before.top, before.right, before.bottom);
    }
}

TEST_F(RestoredFrames, WithoutADeviceNothingIsRead) {
    MakePage();
    CSprite s;
    Load(s, {{4, 1, 2, 2, 0, 0, 2, 2, 4, 4}}, 4, 4);
    DisplayDevice& display = Graphics_Display();
    IGPUDevice* device = display.device;
    display.device = nullptr;
    EXPECT_FALSE(s.RestoreBitmapsFromTextures());
    display.device = device;
    EXPECT_EQ(s.bitmapCount, 0);
}

}  // namespace test_sprite_bbox
