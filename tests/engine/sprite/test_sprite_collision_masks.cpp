// Collision masks of run-time sprites: the defaults, sprite_collision_mask's
// modes, kinds and tolerance, shared masks, entry trimming, run-length masks
// and the pixel tests over them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/graphics/Texture.h"
#include "engine/object/SpriteMaskInterface.h"
#include "engine/sprite/Sprite.h"
#include "tests/engine/graphics/TextureTestSupport.h"
#include "tests/engine/sprite/SpriteTestSupport.h"

namespace test_sprite_collision_masks {

using spritetest::MaskRows;
using spritetest::Rgba;

class SpriteMasks : public texturetest::DeviceTest {};

constexpr uint32_t O = Rgba(1, 2, 3, 255);
constexpr uint32_t T = 0;

bool Solid(CSprite& s, int32_t frame, int32_t x, int32_t y) {
    SpriteFrameMask m;
    return s.FrameMask(frame, m) && m.bits[y * m.width + x] != 0;
}

// Three 3 x 2 frames, one pixel each.
std::vector<uint32_t> ThreeFrames() {
    return {O, T, T, /**/ T, O, T, /**/ T, T, T,  //
            T, T, T, /**/ T, T, T, /**/ T, T, O};
}

TEST_F(SpriteMasks, DefaultMasksOnlyForPreciseTransparentSprites) {
    const std::vector<uint32_t> px = ThreeFrames();
    struct Case {
        bool precise, remove;
        const char* frame1;
    };
    // The bottom-left pixel is clear, so removal keeps the alpha as it is.
    const Case cases[] = {{true, true, "010|000"}, {true, false, "none"}, {false, true, "none"}};
    for (const Case& c : cases) {
        CSprite s;
        ASSERT_TRUE(s.LoadFromPixels(px.data(), 9, 2, 3, c.precise, c.remove, false, 0, 0, true));
        EXPECT_EQ(MaskRows(s, 1), c.frame1) << c.precise << c.remove;
    }
    // Switching precise off frees the masks, on builds them again.
    CSprite s;
    ASSERT_TRUE(s.LoadFromPixels(px.data(), 9, 2, 3, true, true, false, 0, 0, true));
    s.SetPrecise(false);
    EXPECT_EQ(MaskRows(s, 2), "none");
    s.SetPrecise(true);
    EXPECT_EQ(MaskRows(s, 2), "000|001");
    EXPECT_EQ(s.maskCount, 3);
}

TEST_F(SpriteMasks, SharedMasksAddFrameZeroToEveryFrame) {
    const std::vector<uint32_t> px = ThreeFrames();
    CSprite s;
    ASSERT_TRUE(s.LoadFromPixels(px.data(), 9, 2, 3, true, true, false, 0, 0, true));
    s.SetCollisionMask(false, kBBoxModeFullImage, InstanceBBox{}, kMaskKindPrecise, 0);
    EXPECT_FALSE(s.separateMasks);
    EXPECT_EQ(MaskRows(s, 0), "100|000");
    EXPECT_EQ(MaskRows(s, 1), "110|000");
    EXPECT_EQ(MaskRows(s, 2), "100|001");  // frame 0's pixel, not frame 1's
    s.SetCollisionMask(true, kBBoxModeFullImage, InstanceBBox{}, kMaskKindPrecise, 0);
    EXPECT_TRUE(s.separateMasks);
    EXPECT_EQ(MaskRows(s, 2), "000|001");
    EXPECT_EQ(s.bboxMode, kBBoxModeAutomatic);  // the stored mode is not changed
}

TEST_F(SpriteMasks, ToleranceComparesTheAlphaByte) {
    const std::vector<uint32_t> px = {Rgba(5, 5, 5, 128), Rgba(5, 5, 5, 129), Rgba(5, 5, 5, 255), T};
    CSprite s;
    ASSERT_TRUE(s.LoadFromPixels(px.data(), 4, 1, 1, true, false, false, 0, 0, true));
    s.SetCollisionMask(true, kBBoxModeAutomatic, InstanceBBox{}, kMaskKindPrecise, 128u << 24);
    EXPECT_EQ(MaskRows(s, 0), "0110");
    // The automatic box takes the pixels above the tolerance.
    EXPECT_EQ(s.bbox.left, 1);
    EXPECT_EQ(s.bbox.right, 2);
    s.SetCollisionMask(true, kBBoxModeAutomatic, InstanceBBox{}, kMaskKindPrecise, 255u << 24);
    EXPECT_EQ(MaskRows(s, 0), "0000");
    EXPECT_EQ(s.bbox.left, 0);  // none above: (0, 0, 0, 0)
    EXPECT_EQ(s.bbox.right, 0);
}

TEST_F(SpriteMasks, BoxesByModeAndTheShapeKinds) {
    const std::vector<uint32_t> clear(32 * 32, Rgba(0, 0, 0, 0));
    CSprite s;
    ASSERT_TRUE(s.LoadFromPixels(clear.data(), 32, 32, 1, true, false, false, 0, 0, true));
    s.SetCollisionMask(true, kBBoxModeManual, InstanceBBox{-5, -5, 1000, 1000}, kMaskKindRectangle, 0);
    EXPECT_EQ(s.bbox.left, 0);
    EXPECT_EQ(s.bbox.top, 0);
    EXPECT_EQ(s.bbox.right, 31);
    EXPECT_EQ(s.bbox.bottom, 31);
    EXPECT_TRUE(Solid(s, 0, 31, 31));

    struct Case {
        int32_t kind;
        int32_t x, y;
        bool solid;
    };
    // The box (0, 0, 9, 9): centre (4, 4), half sizes 4.5.
    const Case cases[] = {
        {kMaskKindEllipse, 0, 4, true},   {kMaskKindEllipse, 0, 0, false}, {kMaskKindEllipse, 9, 4, false},
        {kMaskKindEllipse, 8, 4, true},   {kMaskKindDiamond, 0, 4, true},  {kMaskKindDiamond, 2, 2, true},
        {kMaskKindDiamond, 1, 1, false},  {kMaskKindDiamond, 4, 8, true},  {kMaskKindRectangle, 9, 9, true},
        {kMaskKindRectangle, 10, 9, false}, {kMaskKindEllipse, 20, 20, false},
    };
    for (const Case& c : cases) {
        s.SetCollisionMask(true, kBBoxModeManual, InstanceBBox{0, 0, 9, 9}, c.kind, 0);
        EXPECT_EQ(Solid(s, 0, c.x, c.y), c.solid) << "kind " << c.kind << " at " << c.x << "," << c.y;
    }
}

TEST_F(SpriteMasks, ShapesFillOnlyThePartOfAnUnclampedBoxInsideTheFrame) {
    const std::vector<uint32_t> clear(10 * 10, T);
    CSprite s;
    ASSERT_TRUE(s.LoadFromPixels(clear.data(), 10, 10, 1, true, false, false, 0, 0, true));
    s.SetBoundingBoxMode(kBBoxModeManual);
    // A box reaching far outside the frame, kept by a mode outside 0..2.
    s.SetBoundingBox(InstanceBBox{-1000000, 5, 2000000000, 2000000000});
    s.SetCollisionMask(true, 3, InstanceBBox{}, kMaskKindRectangle, 0);
    EXPECT_EQ(s.bbox.left, -1000000);
    EXPECT_EQ(MaskRows(s, 0), "0000000000|0000000000|0000000000|0000000000|0000000000|"
                          "1111111111|1111111111|1111111111|1111111111|1111111111");
    // The ellipse keeps its centre outside the frame: only the part inside is set.
    s.SetBoundingBox(InstanceBBox{5, 5, 14, 14});  // centre (9, 9), half sizes 4.5
    s.SetCollisionMask(true, -1, InstanceBBox{}, kMaskKindEllipse, 0);
    EXPECT_TRUE(Solid(s, 0, 9, 9));
    EXPECT_TRUE(Solid(s, 0, 5, 9));
    EXPECT_FALSE(Solid(s, 0, 5, 5));
    EXPECT_FALSE(Solid(s, 0, 4, 9));
    s.SetBoundingBox(InstanceBBox{20, 20, 30, 30});  // wholly outside
    s.SetCollisionMask(true, 7, InstanceBBox{}, kMaskKindDiamond, 0);
    EXPECT_EQ(MaskRows(s, 0).find('1'), std::string::npos);
}

TEST_F(SpriteMasks, AutomaticModeTrimsOwnedEntriesToTheVisiblePixels) {
    // Frame 0 visible at (1..2, 1); frame 1 clear.
    const std::vector<uint32_t> px = {T, T, T, T, /**/ T, T, T, T,  //
                                      T, O, O, T, /**/ T, T, T, T,  //
                                      T, T, T, T, /**/ T, T, T, T};
    CSprite s;
    ASSERT_TRUE(s.LoadFromPixels(px.data(), 8, 3, 2, true, false, false, 0, 0, true));
    for (int pass = 0; pass < 2; ++pass) {  // trimming again gives the same entries
        SCOPED_TRACE(pass);
        s.SetCollisionMask(true, kBBoxModeAutomatic, InstanceBBox{}, kMaskKindPrecise, 0);
        const TexturePageEntry& a = *s.frameEntries[0];
        EXPECT_EQ(a.x, 1);
        EXPECT_EQ(a.y, 1);
        EXPECT_EQ(a.xOffset, 1);
        EXPECT_EQ(a.yOffset, 1);
        EXPECT_EQ(a.width, 2);
        EXPECT_EQ(a.targetWidth, 2);
        EXPECT_EQ(a.height, 1);
        EXPECT_EQ(a.targetHeight, 1);
        const TexturePageEntry& b = *s.frameEntries[1];
        EXPECT_EQ(b.x, 0);
        EXPECT_EQ(b.width, 4);  // the source rectangle stays
        EXPECT_EQ(b.targetWidth, 1);
        EXPECT_EQ(b.targetHeight, 1);
        EXPECT_EQ(b.xOffset, 0);
    }
}

TEST_F(SpriteMasks, DataFileSpritesKeepTheirStoredMasks) {
    spritetest::Image img;
    const uint32_t entry = img.Entry({0, 0, 4, 1, 0, 0, 4, 1, 4, 1, 0});
    const uint32_t name = img.Text("s_file");
    const uint32_t record = img.Word(name);
    for (int32_t v : {4, 1, 0, 3, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1}) img.Word(uint32_t(v));
    img.Word(entry);
    img.Word(1);
    img.Raw({0x90});
    SpriteChunkSource source;
    source.image = img.bytes.data();
    source.size = img.bytes.size();
    CSprite s;
    ASSERT_TRUE(s.LoadFromChunk(source, record));
    EXPECT_EQ(MaskRows(s, 0), "1001");
    // The requested kind and mode have no effect: the built masks are freed
    // and the stored ones decoded again on next use.
    s.SetCollisionMask(true, kBBoxModeFullImage, InstanceBBox{}, kMaskKindRectangle, 0);
    EXPECT_FALSE(s.masksBuilt);
    EXPECT_EQ(s.bbox.right, 3);
    EXPECT_EQ(MaskRows(s, 0), "1001");
    // So does switching precise off and on.
    s.SetPrecise(false);
    s.SetPrecise(true);
    EXPECT_FALSE(s.masksBuilt);
    EXPECT_EQ(MaskRows(s, 0), "1001");
}

TEST_F(SpriteMasks, RunLengthMasks) {
    const std::vector<uint32_t> clear(4 * 2, T);
    CSprite s;
    ASSERT_TRUE(s.LoadFromPixels(clear.data(), 4, 2, 1, true, false, false, 0, 0, true));
    // 0x82: three solid, 0x01: two clear, 0x85: six solid (cut at the end).
    const uint8_t a[] = {0x82, 0x01, 0x85};
    const uint8_t b[] = {0x00, 0x80};  // one clear, one solid, the rest clear
    const uint8_t* streams[] = {a, b};
    const int32_t counts[] = {3, 2};
    s.LoadRLEMasks(streams, counts, 2);
    EXPECT_EQ(s.maskCount, 2);
    EXPECT_EQ(MaskRows(s, 0), "1110|0111");
    EXPECT_EQ(MaskRows(s, 1), "0100|0000");
    EXPECT_EQ(MaskRows(s, 3), "0100|0000");  // frame 3 uses mask 1
    s.SetPrecise(false);
    s.LoadRLEMasks(streams, counts, 2);
    EXPECT_EQ(MaskRows(s, 0), "none");
}

// The pixel tests of the instance code over these masks.
class Sprites final : public MaskedSprites {
public:
    explicit Sprites(CSprite* s) : sprite(s) {}
    const SpriteShape* Find(int32_t index) override { return index == 0 ? sprite : nullptr; }
    bool FrameMask(int32_t index, int32_t frame, SpriteFrameMask& out) override {
        return index == 0 && sprite->FrameMask(frame, out);
    }
    CSprite* sprite;
};

TEST_F(SpriteMasks, PixelTestsSeeOnlyTheSolidPixels) {
    // 4 x 1: solid at column 0 only.
    const std::vector<uint32_t> px = {O, T, T, T};
    CSprite s;
    // Transparent (the flag) with the image's own alpha: default masks are built.
    ASSERT_TRUE(s.LoadFromPixels(px.data(), 4, 1, 1, true, true, false, 0, 0, true));
    Sprites sprites(&s);
    const SpritePlacement at{0.0f, 10.0f, 20.0f, 1.0f, 1.0f, 0.0f};
    const InstanceBBox box{10, 20, 13, 20};
    EXPECT_TRUE(sprites.CollidePoint(0, box, at, 10.0f, 20.0f));  // the half-pixel shift
    EXPECT_FALSE(sprites.CollidePoint(0, box, at, 12.0f, 20.0f));
    EXPECT_TRUE(sprites.CollideRectangle(0, box, at, InstanceBBox{8, 18, 10, 22}));
    EXPECT_FALSE(sprites.CollideRectangle(0, box, at, InstanceBBox{11, 18, 13, 22}));
    // Mirrored at x = 10 the drawn columns are 6 to 9, the solid pixel at 9.
    const SpritePlacement mirrored{0.0f, 10.0f, 20.0f, -1.0f, 1.0f, 0.0f};
    const InstanceBBox mirroredBox{6, 20, 9, 20};
    const SpritePlacement at9{0.0f, 9.0f, 20.0f, 1.0f, 1.0f, 0.0f}, at8{0.0f, 8.0f, 20.0f, 1.0f, 1.0f, 0.0f};
    EXPECT_TRUE(sprites.CollideSprite(0, mirroredBox, mirrored, 0, InstanceBBox{9, 20, 12, 20}, at9));
    EXPECT_FALSE(sprites.CollideSprite(0, mirroredBox, mirrored, 0, InstanceBBox{8, 20, 11, 20}, at8));
}

}  // namespace test_sprite_collision_masks
