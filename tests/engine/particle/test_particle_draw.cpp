// Drawing particle systems on the recording device: the shape textures made
// from the built-in images, the six vertices of a built-in shape (truncated
// centre, both corner paths, wiggles, colour and alpha byte), sprite frames,
// blend switches and draw calls, what draws nothing, the draw order and the
// depth queries of rooms without layers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/code/RunState.h"
#include "engine/graphics/Batch.h"
#include "engine/graphics/BuiltinImages.h"
#include "engine/graphics/GPUState.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/Transform.h"
#include "engine/graphics/ViewBounds.h"
#include "engine/particle/ParticleDraw.h"
#include "engine/particle/ParticleSystem.h"
#include "engine/platform/MemoryManager.h"
#include "engine/sprite/Sprite.h"
#include "engine/sprite/SpriteTable.h"
#include "tests/engine/graphics/TextureTestSupport.h"

namespace test_particle_draw {

// Index under which SetUp puts the test sprite. SetUp passes kSprite + 1 to Sprite_Reset first, so
// index 7 lies inside the table.
constexpr int32_t kSprite = 7;
// Sizes the entry array, the pointer array and both counts in the sprite, which must agree. Four
// frames of 10 texels need 40 of the page's 64.
constexpr int32_t kFrames = 4;
constexpr float kPi = 3.14159265358979323846f;

// A block of 15 raw images, image i being 2(i + 1) x 2 texels, so a texture
// tells by its width which image it was made from.
std::vector<uint8_t> MakeImageBlock() {
    constexpr int32_t kImages = 15;
    std::vector<std::vector<uint8_t>> images;
    for (int32_t i = 0; i < kImages; ++i) {
        const uint32_t w = 2 * uint32_t(i + 1), h = 2;
        std::vector<uint8_t> raw = {'R', 'A', 'W', ' '};
        // The header goes out byte by byte, low byte first: width, height and a zero word. With
        // the four letters before them that makes 16 bytes ahead of the texels.
        for (uint32_t word : {w, h, 0u})
            for (int32_t k = 0; k < 4; ++k) raw.push_back(uint8_t(word >> (8 * k)));
        // Grows the vector by w x h x 4 texel bytes behind the header, all opaque white. Image 0
        // is 2 x 2, so it ends at 16 + 16 = 32 bytes.
        raw.resize(raw.size() + w * h * 4, 0xFF);
        images.push_back(raw);
    }
    // Room for the directory: a four-byte count, then a size and an offset of four bytes per
    // image, 4 + 8 x 15 = 124 bytes in all.
    std::vector<uint8_t> block(4 + 8 * images.size());
    // Sets just the low byte of the count. The other three are already zero, which holds while the
    // count stays below 256.
    block[0] = kImages;
    for (size_t i = 0; i < images.size(); ++i) {
        // The offset is read before the image is appended, so it is where the image is about to
        // land, counted from the start of the block. Image 0 gets 124, image 1 gets 124 + 32 =
        // 156.
        const uint32_t size = uint32_t(images[i].size()), offset = uint32_t(block.size());
        std::memcpy(&block[4 + 8 * i], &size, 4);
        std::memcpy(&block[8 + 8 * i], &offset, 4);
        block.insert(block.end(), images[i].begin(), images[i].end());
    }
    return block;
}

class ParticleDrawTest : public texturetest::DeviceTest {
protected:
    // The order matters: the base makes the device, then the built-in images are registered, then
    // the shape textures are made from them. Sprite and page come last, and whatever set-up itself
    // recorded is dropped before the test body runs.
    void SetUp() override {
        texturetest::DeviceTest::SetUp();
        Version2Mode = 0;
        // Kept in a member so that the pointer handed to BuiltinImage_Init stays good for the
        // whole test, until TearDown replaces it with null.
        block_ = MakeImageBlock();
        BuiltinImage_Init(block_.data());
        Particle_CreateShapeTextures();
        GR_3D_SetDepth(0.0f);
        Draw_SetBlendMode(0);  // the room draw's normal blending
        // Wide enough to hold the positions used in these tests, so no result hangs on the view
        // bounds.
        Graphics_SetViewBoundsRect({-10000, -10000, 10000, 10000});
        page_ = graphicstest::MakeFilledTexture(64, 32, 0xFFFFFFFFu);
        // The index is narrowed to int16_t in the entries below and must name a real texture. A
        // failure here leaves SetUp early.
        ASSERT_GE(page_, 0);
        // Frame i is the 10 x 10 square at (10 i, 0) of the 64 x 32 page, origin at its centre.
        for (int16_t i = 0; i < kFrames; ++i) entries_[i] = {int16_t(10 * i), 0, 10, 10, 0, 0, 10, 10, 10, 10, int16_t(page_)};
        sprite_ = new CSprite();
        sprite_->frameCount = kFrames;
        sprite_->width = sprite_->height = 10;
        sprite_->xOrigin = sprite_->yOrigin = 5;
        sprite_->cullRadius = 10;
        // The array holds pointers alone; the entries they point to belong to the fixture. The
        // sprite must therefore go before the fixture does, which Sprite_FreeAll in TearDown takes
        // care of.
        sprite_->frameEntries = static_cast<TexturePageEntry**>(MM_ALLOC(sizeof(TexturePageEntry*) * kFrames, true));
        for (int32_t i = 0; i < kFrames; ++i) sprite_->frameEntries[i] = &entries_[i];
        sprite_->frameEntryCount = kFrames;
        // The sprite table owns it from here.
        ASSERT_TRUE(Sprite_Reset(kSprite + 1));
        Sprite_Put(kSprite, sprite_);
        // Submits what is pending and then empties the records, so draw counts in a test start
        // from zero.
        Batch_Flush();
        dev->ClearRecords();
    }
    // Undoes SetUp from the outside in. Pending vertices are flushed while their textures still
    // exist, the image pointer is cleared before block_ dies, and the base, which set up the
    // device, goes last.
    void TearDown() override {
        Batch_Flush();
        ParticleSystem_DestroyAll();
        ParticleType_DestroyAll();
        Particle_DeleteShapeTextures();
        BuiltinImage_Init(nullptr);
        Sprite_FreeAll();
        Graphics_SetViewBoundsRect({0, 0, 0, 0});
        GR_3D_SetDepth(0.0f);
        texturetest::DeviceTest::TearDown();
    }

    // A type drawing the shape (or the sprite when given).
    static int32_t Type(int32_t shape, bool additive = false, int32_t sprite = -1) {
        const int32_t t = ParticleType_Create();
        ParticleType_Shape(t, shape);
        ParticleType_Blend(t, additive);
        if (sprite >= 0) ParticleType_Sprite(t, sprite, true, false, false);
        return t;
    }
    static int32_t System(float depth = 0.0f) {
        const int32_t s = ParticleSystem_Create(-1, true);
        ParticleSystem_SetDepth(s, depth);
        return s;
    }
    // One particle of the type at (x, y), then its drawn state set plainly:
    // size 1, angle 0, white, opaque, age 0, wiggle seed 0.
    static Particle& Add(int32_t system, int32_t type, float x, float y) {
        ParticleSystem_CreateParticles(system, x, y, type, 1);
        ParticleSystem* s = ParticleSystem_Get(system);
        // The newest particle sits at the end of the array, at particleCount - 1.
        Particle& p = s->particles[s->particleCount - 1];
        p.size = 1.0f;
        p.angle = 0.0f;
        p.direction = 0.0f;
        p.colour = 0xFFFFFFu;
        p.alpha = 1.0f;
        p.age = 0;
        p.lifetime = 100;
        p.wiggleSeed = 0;
        p.frameOffset = 0;
        return p;
    }

    // The records go with the look, which lets a test draw several times and find just the latest
    // draw's vertices in each result.
    std::vector<BatchVertex> Drawn() { return graphicstest::TakeDrawnVertices(*dev); }
    // The destination blend factor of every draw since the last look, then the records go.
    std::vector<uint32_t> DrawBlends() {
        // Vertices still waiting in the batch have no record yet, so without this flush the last
        // draw call would be missing from the list.
        Batch_Flush();
        std::vector<uint32_t> blends;
        for (int32_t i = 0; i < dev->DrawCount(); ++i) blends.push_back(dev->DrawAt(i).draw.blend.target.destBlend);
        dev->ClearRecords();
        return blends;
    }
    static float HalfWidth(const std::vector<BatchVertex>& v, size_t quad = 0) {
        return (v[quad * 6 + 1].x - v[quad * 6].x) / 2.0f;
    }

    std::vector<uint8_t> block_;
    // Belongs to the sprite table once SetUp has put it there. The pointer is kept so that a test
    // can alter the sprite in place, as the one that sets frameCount to 0 does.
    CSprite* sprite_ = nullptr;
    // The sprite's frame pointers lead here, so these must outlive the sprite.
    TexturePageEntry entries_[kFrames]{};
    int32_t page_ = -1;
};

TEST_F(ParticleDrawTest, ShapeTexturesComeFromImagesOneToFourteenAndTheWhiteBlock) {
    for (int32_t shape = 0; shape < kParticleShapeCount; ++shape) {
        const TextureSlot* slot = Texture_GetSlot(Particle_ShapeTexture(shape));
        ASSERT_NE(slot, nullptr) << shape;
        // Shape i is made from image i + 1, and that image is 2(i + 2) texels wide: shape 0 shows
        // image 1 at 4 texels, shape 13 shows image 14 at 30. Image 0 is used by no shape.
        EXPECT_EQ(slot->width, 2 * (shape + 2)) << "shape " << shape << " shows image " << shape + 1;
    }
    const int32_t white = Particle_ShapeTexture(kParticleWhiteTexture);
    ASSERT_GE(white, 0);
    const GPUTexture* t = Texture_GetHandle(white);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(Texture_GetSlot(white)->width, 64);
    EXPECT_EQ(Texture_GetSlot(white)->height, 64);
    // A 16-byte header and 64 x 64 texels of four bytes, 16400 bytes in all.
    ASSERT_EQ(t->sourceSize, 16u + 64u * 64u * 4u);
    // Compared by length because the header is full of zero bytes, at which a string comparison
    // would stop. 0x40 is 64, for the width and then the height.
    EXPECT_EQ(std::memcmp(t->source, "RAW \x40\0\0\0\x40\0\0\0\0\0\0\0", 16), 0);
    for (uint64_t i = 16; i < t->sourceSize; ++i) {
        if (t->source[i] != 0xFF) {
            ADD_FAILURE() << "byte " << i << " of the white block";
            // One wrong byte is enough to report; going on could print thousands of failures.
            break;
        }
    }
    EXPECT_FALSE(BuiltinImage_Contains(t->source)) << "the white block is the particle code's own";
    // The indices on both sides of the valid range 0 to 14 answer -1.
    EXPECT_EQ(Particle_ShapeTexture(-1), -1);
    EXPECT_EQ(Particle_ShapeTexture(15), -1);

    // Deleting frees the 15 slots; a second delete (or one after the texture
    // table let a slot go and handed it out again) touches nothing.
    std::vector<int32_t> slots;
    // Noted down beforehand, since after the deletion Particle_ShapeTexture answers -1 and the old
    // slots could no longer be looked up.
    for (int32_t i = 0; i <= kParticleWhiteTexture; ++i) slots.push_back(Particle_ShapeTexture(i));
    // Frees one shape's slot without telling the particle code and lets a 4 x 4 texture move in.
    // The particle code still holds the number of a slot that is no longer its own.
    Texture_Free(slots[3]);
    const int32_t other = graphicstest::MakeFilledTexture(4, 4, 0xFFFFFFFFu);
    ASSERT_EQ(other, slots[3]) << "the freed slot is handed out again";
    Particle_DeleteShapeTextures();
    for (int32_t i = 0; i <= kParticleWhiteTexture; ++i) {
        EXPECT_EQ(Particle_ShapeTexture(i), -1);
        // Slot 3 is left out because it does exist: it holds the other texture, which the deletion
        // had to spare.
        if (i != 3) {
            EXPECT_FALSE(Texture_Exists(slots[i])) << i;
        }
    }
    EXPECT_TRUE(Texture_Exists(other));
    Particle_DeleteShapeTextures();
    Texture_Free(other);
}

TEST_F(ParticleDrawTest, UnturnedShapeIsSixVerticesAroundTheTruncatedCentre) {
    Version2Mode = 1;  // the depth of 2D draws counts with layers
    // System() leaves its system at depth 0, so a z of 7 in the vertices shows that they take the
    // depth set here and not the system's.
    GR_3D_SetDepth(7.0f);
    Version2Mode = 0;
    const int32_t type = Type(4);  // star
    ParticleType_Scale(type, 2.0f, 1.0f);
    const int32_t system = System();
    ParticleSystem_SetPosition(system, 5.0f, 3.0f);
    // The system's offset is added before the cut: 10.7 + 5 = 15.7 becomes 15 and 20.2 + 3 = 23.2
    // becomes 23.
    Particle& p = Add(system, type, 10.7f, 20.2f);
    p.size = 0.5f;
    p.colour = 0x112233u;
    p.alpha = 0.5f;
    ParticleSystem_Draw(system);
    Batch_Flush();
    ASSERT_EQ(dev->DrawCount(), 1);
    EXPECT_EQ(dev->DrawAt(0).draw.textures[0], DeviceTexture(Texture_GetHandle(Particle_ShapeTexture(4))));
    EXPECT_EQ(dev->DrawAt(0).draw.topology, uint32_t(kTopology_TriangleList));
    const std::vector<BatchVertex> v = Drawn();
    ASSERT_EQ(v.size(), 6u);
    // Centre (15, 23); half extents 32 x 2 x 0.5 = 32 and 32 x 1 x 0.5 = 16.
    const float xs[6] = {-17, 47, 47, 47, -17, -17};
    // The six vertices are two triangles: top left, top right, bottom right, then bottom right,
    // bottom left, top left. Vertices 2 and 3 share a corner, as do 5 and 0. The top edge is 23 -
    // 16 = 7, the bottom 23 + 16 = 39.
    const float ys[6] = {7, 7, 39, 39, 39, 7};
    const float us[6] = {0, 1, 1, 1, 0, 0};
    const float vs[6] = {0, 0, 1, 1, 1, 0};
    for (int32_t k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        EXPECT_FLOAT_EQ(v[k].x, xs[k]);
        EXPECT_FLOAT_EQ(v[k].y, ys[k]);
        EXPECT_FLOAT_EQ(v[k].z, 7.0f);
        EXPECT_FLOAT_EQ(v[k].u, us[k]);
        EXPECT_FLOAT_EQ(v[k].v, vs[k]);
        // The alpha takes the top byte: 0.5 x 255 = 127.5 is cut to 127. The colour fills the
        // lower three bytes unchanged.
        EXPECT_EQ(v[k].colour, 127u << 24 | 0x112233u);
    }
}

TEST_F(ParticleDrawTest, TurnedShapeCornersGoRoundTheCentre) {
    const int32_t type = Type(2);
    const int32_t system = System();
    Particle& p = Add(system, type, 100.0f, 50.0f);
    p.angle = 30.0f;
    ParticleSystem_Draw(system);
    const std::vector<BatchVertex> v = Drawn();
    ASSERT_EQ(v.size(), 6u);
    const float a = 30.0f * kPi / 180.0f, cs = std::cos(a), sn = std::sin(a);
    const float dx[6] = {-32, 32, 32, 32, -32, -32}, dy[6] = {-32, -32, 32, 32, 32, -32};
    for (int32_t k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        // With y growing downwards, a positive angle turns the shape counter-clockwise on screen.
        // The first corner (-32, -32) lands at x = 100 - 27.71 - 16 = 56.29 and y = 50 + 16 -
        // 27.71 = 38.29.
        EXPECT_NEAR(v[k].x, 100.0f + dx[k] * cs + dy[k] * sn, 1e-3f);
        EXPECT_NEAR(v[k].y, 50.0f - dx[k] * sn + dy[k] * cs, 1e-3f);
    }
    // Below 0.0001 degrees the corners stay on the axes.
    p.angle = 0.00009f;
    ParticleSystem_Draw(system);
    const std::vector<BatchVertex> w = Drawn();
    ASSERT_EQ(w.size(), 6u);
    // Compared exactly on purpose. Turning by 0.00009 degrees would shift a corner by about 32 x
    // 0.0000016 = 0.00005, which a float near 68 can still show, so equality proves that no
    // rotation was applied.
    EXPECT_EQ(w[0].x, 68.0f);
    EXPECT_EQ(w[0].y, 18.0f);
    EXPECT_EQ(w[2].x, 132.0f);
    EXPECT_EQ(w[2].y, 82.0f);
}

TEST_F(ParticleDrawTest, WigglesFollowAgeAndSeedAndRelativeOrientationAddsTheDirection) {
    // Size 2 with a size wiggle of 1: drawn size 2 + s, s folding ((age + seed) mod 16) / 4 into -1..1.
    // Angle 20 plus the direction 40 plus an orientation wiggle of 10 on ((age + 2 seed) mod 16) / 4.
    struct Case {
        int32_t age, seed;
        float size;   // drawn
        float angle;  // drawn, degrees
    };
    // The fold is a triangle wave: -1 at phase 0, 0 at 1, 1 at 2, back to 0 at 3 and round to -1
    // at 4. The seed counts double for the orientation, so a seed of 8 puts the size at its peak
    // while the angle stays at its lowest.
    const Case cases[] = {
        {0, 0, 1.0f, 50.0f},    // phases 0 and 0: -1 and -1
        {0, 8, 3.0f, 50.0f},    // 8 / 4 = 2: 1; (16 mod 16) = 0: -1
        {2, 0, 1.5f, 55.0f},    // 0.5: -0.5 both
        {0, 12, 2.0f, 70.0f},   // 3 folds to 0; 24 mod 16 = 8: 2 gives 1
        {10, 0, 2.5f, 65.0f},   // 2.5 folds to 0.5 both
        {17, 3, 2.0f, 67.5f},   // 20 mod 16 = 4: 1 gives 0; 23 mod 16 = 7: 1.75 gives 0.75
    };
    const int32_t type = Type(1);
    ParticleType_Size(type, 2.0f, 2.0f, 0.0f, 1.0f);
    ParticleType_Orientation(type, 0.0f, 0.0f, 0.0f, 10.0f, true);
    const int32_t system = System();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "age " << c.age << " seed " << c.seed);
        // Leaves the system with just this case's particle, so six vertices are expected each
        // time.
        ParticleSystem_ClearParticles(system);
        Particle& p = Add(system, type, 0.0f, 0.0f);
        p.size = 2.0f;
        p.age = c.age;
        p.wiggleSeed = c.seed;
        // 20 + 40 gives a middle angle of 60, which the wiggle moves between 50 and 70 degrees.
        // The first case, at -1, is drawn at 50.
        p.angle = 20.0f;
        p.direction = 40.0f;  // added: relative orientation
        ParticleSystem_Draw(system);
        const std::vector<BatchVertex> v = Drawn();
        ASSERT_EQ(v.size(), 6u);
        const float a = c.angle * kPi / 180.0f;
        // The shape spans 64 units at size 1, so its half extent is 32 times the drawn size.
        const float h = 32.0f * c.size;
        // The top-left corner (-h, -h) turned by the drawn angle.
        EXPECT_NEAR(v[0].x, -h * std::cos(a) - h * std::sin(a), 1e-3f);
        EXPECT_NEAR(v[0].y, h * std::sin(a) - h * std::cos(a), 1e-3f);
    }
}

TEST_F(ParticleDrawTest, AlphaByteIsTruncatedAndClamped) {
    struct Case {
        float alpha;
        uint32_t byte;
    };
    // Clamped at both ends and cut, not rounded: 0.999 x 255 = 254.7 gives 254. Values above 1
    // give 255 and negative ones 0.
    const Case cases[] = {{1.0f, 255}, {1.5f, 255}, {0.999f, 254}, {0.5f, 127}, {0.0f, 0}, {-0.2f, 0}};
    const int32_t type = Type(0);
    const int32_t system = System();
    for (const Case& c : cases) {
        ParticleSystem_ClearParticles(system);
        Particle& p = Add(system, type, 0.0f, 0.0f);
        p.alpha = c.alpha;
        p.colour = 0xAB123456u;  // only the low three bytes are the colour
        ParticleSystem_Draw(system);
        const std::vector<BatchVertex> v = Drawn();
        ASSERT_EQ(v.size(), 6u);
        EXPECT_EQ(v[0].colour, c.byte << 24 | 0x123456u) << c.alpha;
    }
}

TEST_F(ParticleDrawTest, BlendSwitchesOnlyOnChangeAndEndsNormal) {
    // Both types show the same shape and so the same texture, which leaves the blend as the one
    // thing that can split the draw calls.
    const int32_t add = Type(1, true), normal = Type(1, false);
    const int32_t system = System();
    struct Case {
        std::vector<int32_t> types;
        std::vector<uint32_t> draws;  // destination blend of each draw call
    };
    // The last row has five particles but four draws, because its two neighbouring additive ones
    // share a call. Particles are not regrouped by blend: the separated normal ones stay apart.
    const Case cases[] = {
        {{add, normal}, {kBlend_One, kBlend_InvSrcAlpha}},
        {{add, add, add}, {kBlend_One}},
        {{normal, normal}, {kBlend_InvSrcAlpha}},
        {{normal, add, add, normal, add}, {kBlend_InvSrcAlpha, kBlend_One, kBlend_InvSrcAlpha, kBlend_One}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.types.size());
        ParticleSystem_ClearParticles(system);
        for (int32_t t : c.types) Add(system, t, 0.0f, 0.0f);
        ParticleSystem_Draw(system);
        EXPECT_EQ(DrawBlends(), c.draws);
        // Holds even after a list that ends with an additive particle, so whatever is drawn next
        // finds the normal blend.
        EXPECT_EQ(GPUState_GetRenderState(kRSDestBlend), uint32_t(kBlend_InvSrcAlpha));
        EXPECT_EQ(GPUState_GetRenderState(kRSSrcBlend), uint32_t(kBlend_SrcAlpha));
    }
}

TEST_F(ParticleDrawTest, ConsecutiveShapesOfOneTextureShareADrawCall) {
    const int32_t disk = Type(1), ring = Type(6);
    const int32_t system = System();
    for (int32_t i = 0; i < 300; ++i) Add(system, disk, float(i), 0.0f);
    // The ring's texture ends the run of 300 disks, and the disk after it cannot join them without
    // changing the order. That makes three calls: 300 disks, one ring, one disk.
    Add(system, ring, 0.0f, 0.0f);
    Add(system, disk, 0.0f, 0.0f);
    // The batch's memory grown beforehand: growing submits what is pending.
    ASSERT_NE(Batch_AllocVertices(kPrim_TriangleList, nullptr, kVertexFormat_Batch, 4000), nullptr);
    // Handed back unused, so nothing of them is drawn. The 4000 exceed the 302 x 6 = 1812 vertices
    // of the draw below, which therefore does not have to grow the memory midway.
    Batch_ReturnVertices(4000);
    Batch_Flush();
    dev->ClearRecords();
    ParticleSystem_Draw(system);
    Batch_Flush();
    ASSERT_EQ(dev->DrawCount(), 3);
    EXPECT_EQ(dev->DrawAt(0).count, 300u * 6u);
    EXPECT_EQ(dev->DrawAt(1).draw.textures[0], DeviceTexture(Texture_GetHandle(Particle_ShapeTexture(6))));
    EXPECT_EQ(dev->DrawAt(2).count, 6u);
}

TEST_F(ParticleDrawTest, DrawOrderWalksOldToNewOrBack) {
    const int32_t type = Type(0);
    const int32_t system = System();
    for (int32_t i = 0; i < 3; ++i) Add(system, type, 100.0f * float(i), 0.0f);
    auto centres = [&] {
        std::vector<float> xs;
        const std::vector<BatchVertex> v = Drawn();
        // The first vertex of each six is the top-left corner, 32 left of the centre for an
        // unturned shape of size 1. Adding 32 gives the particle's x back.
        for (size_t q = 0; q < v.size(); q += 6) xs.push_back(v[q].x + 32.0f);
        return xs;
    };
    ParticleSystem_Draw(system);
    EXPECT_EQ(centres(), (std::vector<float>{0, 100, 200}));
    ParticleSystem_SetDrawOrder(system, false);
    ParticleSystem_Draw(system);
    EXPECT_EQ(centres(), (std::vector<float>{200, 100, 0}));
}

TEST_F(ParticleDrawTest, SpriteFramesFollowAnimationAndStretch) {
    struct Case {
        bool animate, stretch;
        int32_t offset, age, lifetime;
        int32_t frame;  // shown, modulo the 4 frames
    };
    // The last row shows that a negative lifetime is not divided by: 4 x 5 / -4 + 1 = -4 would
    // give frame 0, while the offset gives 1.
    const Case cases[] = {
        {false, false, 2, 9, 10, 2},   // the offset
        {true, false, 2, 5, 10, 3},    // offset + age = 7
        {true, true, 1, 5, 10, 3},     // 4 x 5 / 10 + 1
        {true, true, 0, 7, 10, 2},     // 28 / 10 = 2 (integer division)
        {true, true, 3, 5, 0, 3},      // no lifetime: the offset
        {true, true, 1, 5, -4, 1},
    };
    const int32_t system = System();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.animate << c.stretch << " " << c.offset << "/" << c.age << "/" << c.lifetime);
        const int32_t type = Type(1, false, kSprite);
        // Replaces the flags that Type() has just set with those of the case.
        ParticleType_Sprite(type, kSprite, c.animate, c.stretch, false);
        ParticleSystem_ClearParticles(system);
        Particle& p = Add(system, type, 50.0f, 40.0f);
        p.frameOffset = c.offset;
        p.age = c.age;
        p.lifetime = c.lifetime;
        ParticleSystem_Draw(system);
        const std::vector<BatchVertex> v = Drawn();
        ASSERT_EQ(v.size(), 6u);
        // Frame i begins at texel 10 i of the 64, so u x 64 / 10 is the frame number: 30 / 64 =
        // 0.46875 gives 3. Rounding takes up small float errors.
        EXPECT_EQ(std::lround(v[0].u * 64.0f / 10.0f), c.frame);
        ParticleType_Destroy(type);
    }
}

TEST_F(ParticleDrawTest, SpriteDrawsAtTheSystemOffsetWithScaledSizeAndAngle) {
    const int32_t type = Type(1, false, kSprite);
    ParticleType_Sprite(type, kSprite, false, false, false);
    // Multiplied by the particle's size of 0.5, the scales come to 1 and 1.5.
    ParticleType_Scale(type, 2.0f, 3.0f);
    const int32_t system = System();
    ParticleSystem_SetPosition(system, 10.0f, 20.0f);
    // The system's offset brings this to (50.5, 50.25). The fractions are there to show that a
    // sprite keeps them where a built-in shape loses them.
    Particle& p = Add(system, type, 40.5f, 30.25f);
    p.size = 0.5f;
    p.colour = 0x0000FFu;
    p.alpha = 1.0f;
    ParticleSystem_Draw(system);
    std::vector<BatchVertex> v = Drawn();
    ASSERT_EQ(v.size(), 6u);
    // Not truncated; 10 x 10 around the origin (5, 5) scaled by 1 and 1.5.
    EXPECT_FLOAT_EQ(v[0].x, 50.5f - 5.0f);
    EXPECT_FLOAT_EQ(v[0].y, 50.25f - 7.5f);
    EXPECT_FLOAT_EQ(v[2].x, 50.5f + 5.0f);
    EXPECT_FLOAT_EQ(v[2].y, 50.25f + 7.5f);
    EXPECT_EQ(v[0].colour, 0xFF0000FFu);
    // The angle is in degrees: 90 turns the top-left corner (-5, -7.5) to (-7.5, 5).
    p.angle = 90.0f;
    ParticleSystem_Draw(system);
    v = Drawn();
    ASSERT_EQ(v.size(), 6u);
    EXPECT_NEAR(v[0].x, 50.5f - 7.5f, 1e-3f);
    EXPECT_NEAR(v[0].y, 50.25f + 5.0f, 1e-3f);
}

TEST_F(ParticleDrawTest, ParticlesThatDrawNothingLeaveTheRestAndTheBlendAlone) {
    const int32_t good = Type(1);
    // The types that must draw nothing are all additive, so a blend switch made for one of them
    // before it is skipped would show up in the records.
    const int32_t gone = Type(1, true);
    const int32_t outside = Type(1, true);
    // One past the last shape. Index 14 does name a texture, the white block, but it is not a
    // shape that a particle may show.
    ParticleType_Shape(outside, 14);
    const int32_t negative = Type(1, true);
    ParticleType_Shape(negative, -1);
    const int32_t frameless = Type(1, true, kSprite);
    const int32_t missingSprite = Type(3);
    ParticleType_Sprite(missingSprite, 99, false, false, false);  // no such sprite: the shape is drawn
    const int32_t system = System();
    Add(system, good, 0.0f, 0.0f);
    Add(system, gone, 0.0f, 0.0f);
    Add(system, outside, 0.0f, 0.0f);
    Add(system, negative, 0.0f, 0.0f);
    Add(system, frameless, 0.0f, 0.0f);
    Add(system, missingSprite, 0.0f, 0.0f);
    Add(system, good, 0.0f, 0.0f);
    // Destroyed after its particle was made, so the system still holds a particle whose type
    // number leads nowhere.
    ParticleType_Destroy(gone);
    // The sprite exists but has no frames, and its particle draws nothing. A sprite index that
    // names no sprite falls back to the shape instead.
    sprite_->frameCount = 0;
    // A first draw leaves the device in its normal blending, as the room draw
    // does before any system draws; the second is the one recorded.
    ParticleSystem_Draw(system);
    Batch_Flush();
    dev->ClearRecords();
    ParticleSystem_Draw(system);
    Batch_Flush();
    // Disk, line, disk: three draws, all at the normal blending already set.
    ASSERT_EQ(dev->DrawCount(), 3);
    EXPECT_EQ(dev->Count(GPURecordKind::SetBlendState), 0) << "no switch to additive and back";
    EXPECT_EQ(dev->DrawAt(1).draw.textures[0], DeviceTexture(Texture_GetHandle(Particle_ShapeTexture(3))));
    EXPECT_EQ(GPUState_GetRenderState(kRSDestBlend), uint32_t(kBlend_InvSrcAlpha));
    dev->ClearRecords();
    // A system index naming nothing draws nothing.
    ParticleSystem_Draw(system + 1);
    ParticleSystem_Draw(-1);
    EXPECT_TRUE(Drawn().empty());
}

TEST_F(ParticleDrawTest, DepthQueriesSeeOnlyAutomaticallyDrawnSystems) {
    // -1e9 is the answer for no depth at all, both here and from NextDepthBelow.
    EXPECT_EQ(ParticleSystem_MaxDepth(), -1e9f) << "no systems";
    const int32_t off = System(500.0f);
    ParticleSystem_SetAutomaticDraw(off, false);
    EXPECT_EQ(ParticleSystem_MaxDepth(), -1e9f) << "only one drawn by hand";
    // Two systems share depth 10 on purpose. The search is strictly below, so the step from 10
    // goes to -3 and a walk from MaxDepth downwards meets a shared depth once.
    const int32_t a = System(10.0f), b = System(-3.0f), c = System(10.0f), d = System(40.0f);
    EXPECT_EQ(ParticleSystem_MaxDepth(), 40.0f);
    EXPECT_EQ(ParticleSystem_NextDepthBelow(40.0f), 10.0f);
    EXPECT_EQ(ParticleSystem_NextDepthBelow(10.0f), -3.0f);
    EXPECT_EQ(ParticleSystem_NextDepthBelow(-3.0f), -1e9f);
    EXPECT_EQ(ParticleSystem_NextDepthBelow(1000.0f), 40.0f) << "the one with automatic draw off is skipped";
    ParticleSystem_Destroy(d);
    EXPECT_EQ(ParticleSystem_MaxDepth(), 10.0f);
    (void)a;
    (void)b;
    (void)c;
}

TEST_F(ParticleDrawTest, DrawAtDepthDrawsTheSystemsWithinAHundredthInIndexOrder) {
    const int32_t type = Type(0);
    struct Made {
        float depth;
        bool automatic;
        float x;
    };
    // 10.005 and 9.995 are within 0.01 of 10 and 10.02 is not; the fourth has the right depth but
    // automatic draw off. The survivors come out as 1, 3, 5, by index, although the third has the
    // lowest depth.
    const Made made[] = {{10.005f, true, 1}, {10.02f, true, 2}, {9.995f, true, 3}, {10.0f, false, 4}, {10.0f, true, 5}};
    for (const Made& m : made) {
        const int32_t s = System(m.depth);
        ParticleSystem_SetAutomaticDraw(s, m.automatic);
        // The x position carries the system's number times 100, so the drawn vertices tell which
        // systems took part.
        Add(s, type, m.x * 100.0f, 0.0f);
    }
    ParticleSystem_DrawAtDepth(10.0f);
    std::vector<float> xs;
    const std::vector<BatchVertex> v = Drawn();
    for (size_t q = 0; q < v.size(); q += 6) xs.push_back((v[q].x + 32.0f) / 100.0f);
    EXPECT_EQ(xs, (std::vector<float>{1, 3, 5}));
    // The layer pass draws only what draws automatically.
    ParticleSystem_DrawIfAutomatic(3);
    EXPECT_TRUE(Drawn().empty());
    // The systems were created in the order of the table from index 0. Index 3 is the one with
    // automatic draw off, 4 the last one, and 17 names none.
    ParticleSystem_DrawIfAutomatic(4);
    EXPECT_EQ(Drawn().size(), 6u);
    ParticleSystem_DrawIfAutomatic(17);
    EXPECT_TRUE(Drawn().empty());
}

TEST_F(ParticleDrawTest, WithoutShapeTexturesBuiltInShapesDrawNothing) {
    // TearDown deletes the textures again, which is harmless on an already emptied set.
    Particle_DeleteShapeTextures();
    const int32_t system = System();
    Add(system, Type(1), 0.0f, 0.0f);
    // The sprite brings its own texture page and does not need the shape textures.
    Add(system, Type(1, false, kSprite), 0.0f, 0.0f);
    ParticleSystem_Draw(system);
    EXPECT_EQ(Drawn().size(), 6u) << "only the sprite";
}

}  // namespace test_particle_draw
