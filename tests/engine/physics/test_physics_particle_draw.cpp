// Drawing physics particles through the batch on the recording device: which
// particles pass the type mask and category, the runs of quads, the corner
// offsets and colours, and the frames that draw nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "engine/graphics/Batch.h"
#include "engine/graphics/Texture.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/MemoryManager.h"
#include "engine/sprite/Sprite.h"
#include "tests/engine/graphics/TextureTestSupport.h"

namespace test_physics_particle_draw {

// Metres per pixel. Particles are created in pixels and held in metres, and the expected vertices
// below are in pixels again, so 100 pixels goes in, is kept as 50 m and must come back as 100.
constexpr float kScale = 0.5f;

class ParticleDrawTest : public texturetest::DeviceTest {
protected:
    void SetUp() override {
        texturetest::DeviceTest::SetUp();
        slot_ = graphicstest::MakeFilledTexture(64, 64, 0xFFFFFFFFu);
        ASSERT_GE(slot_, 0);
        // Source corner (8, 4) and size 10 x 6, then target offset (2, 3) and target size 10 x 6.
        // With the sprite origin (5, 1) set below, a quad starts at (2 - 5, 3 - 1) = (-3, 2) from
        // its particle.
        entry_ = TexturePageEntry{8, 4, 10, 6, 2, 3, 10, 6, 16, 16, int16_t(slot_)};
        sprite_ = new CSprite();
        sprite_->frameCount = 1;
        sprite_->width = 16;
        sprite_->height = 16;
        sprite_->xOrigin = 5;
        sprite_->yOrigin = 1;
        sprite_->frameEntries = static_cast<TexturePageEntry**>(MM_ALLOC(sizeof(TexturePageEntry*), true));
        // The sprite points at the fixture's own entry rather than a copy, so a test that edits
        // entry_ changes what the next draw reads.
        sprite_->frameEntries[0] = &entry_;
        sprite_->frameEntryCount = 1;
    }
    void TearDown() override {
        // Both objects go before the base class takes the device down. If the assertion in SetUp
        // fails, sprite_ is still null and deleting it does nothing.
        delete sprite_;
        delete world_;
        texturetest::DeviceTest::TearDown();
    }
    // Takes the vertices out of the device's record, so each call gives just what was drawn since
    // the last one. Tests that draw several times rely on that.
    std::vector<BatchVertex> Drawn() { return graphicstest::TakeDrawnVertices(*dev); }

    PhysicsWorld* world_ = new PhysicsWorld(kScale, 60);
    CSprite* sprite_ = nullptr;
    TexturePageEntry entry_{};
    int32_t slot_ = -1;
};

TEST_F(ParticleDrawTest, QuadAroundTheParticleWithItsOwnColour) {
    // Alpha 0.5 becomes 127, since 0.5 x 255 = 127.5 is cut rather than rounded.
    world_->CreateParticle(0, 100.0f, 40.0f, 0, 0, 0x112233u, 0.5f, 0);
    world_->DrawParticles(0, 0, sprite_, 0);
    const std::vector<BatchVertex> v = Drawn();
    ASSERT_EQ(v.size(), 6u);
    // left = 2 - 5, top = 3 - 1, 10 x 6.
    const float xs[6] = {97, 107, 107, 107, 97, 97};
    // Two triangles, clockwise on screen from the top left: top left, top right, bottom right,
    // then bottom right, bottom left, top left. The top is 40 + 2 = 42 and the bottom 42 + 6 = 48.
    const float ys[6] = {42, 42, 48, 48, 48, 42};
    const TextureSlot* s = Texture_GetSlot(slot_);
    // Texture coordinates follow the source rectangle alone, 8 to 18 and 4 to 10 in texels, scaled
    // by the slot's texel size. The target offset and the origin play no part in them.
    const float us[6] = {8, 18, 18, 18, 8, 8};
    const float vs[6] = {4, 4, 10, 10, 10, 4};
    for (int32_t k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        EXPECT_NEAR(v[k].x, xs[k], 1e-3f);
        EXPECT_NEAR(v[k].y, ys[k], 1e-3f);
        EXPECT_NEAR(v[k].u, us[k] * s->texelWidth, 1e-6f);
        EXPECT_NEAR(v[k].v, vs[k] * s->texelHeight, 1e-6f);
        EXPECT_EQ(v[k].colour, 127u << 24 | 0x112233u);  // red stays in the low byte
    }
}

TEST_F(ParticleDrawTest, TypeMaskAndCategoryChooseTheParticles) {
    // Particles by (flags, category), placed at x = 10 x index pixels.
    const std::pair<uint32_t, int32_t> particles[] = {
        {0, 0}, {kParticleWall, 1}, {kParticlePowder, 2}, {kParticleWall | kParticleViscous, 2}, {0, 2}};
    for (int32_t i = 0; i < 5; ++i)
        world_->CreateParticle(particles[i].first, float(i) * 10.0f, 0, 0, 0, 0, 1, particles[i].second);
    struct Case {
        uint32_t mask;
        int32_t category;
        std::vector<int32_t> drawn;
    };
    // A particle passes the mask if its flags are 0 or share a bit with it, and passes the
    // category if the requested one is 0 or equal to its own. Mask kParticleWall with category 2
    // keeps 3 (wall bit) and 4 (no flags), and drops 2 (powder only) and 0 and 1 (other
    // categories).
    const Case cases[] = {
        {0, 0, {0, 4}},
        {kParticleWall, 0, {0, 1, 3, 4}},
        {kParticleWall, 2, {3, 4}},
        {kParticleViscous | kParticlePowder, 2, {2, 3, 4}},
        {0xFFFFFFFFu, 1, {1}},
        {0, 7, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mask << " / " << c.category);
        world_->DrawParticles(c.mask, c.category, sprite_, 0);
        const std::vector<BatchVertex> v = Drawn();
        std::vector<int32_t> drawn;
        // The first vertex of a quad is its top left, 3 pixels left of the particle. Particle 4
        // gives x = 37, and (37 + 3) / 10 = 4. Comparing the lists also checks that quads come in
        // index order.
        for (size_t q = 0; q < v.size(); q += 6) drawn.push_back(int32_t(std::lround((v[q].x + 3.0f) / 10.0f)));
        EXPECT_EQ(drawn, c.drawn);
    }
}

TEST_F(ParticleDrawTest, ThreeThousandParticlesInRunsOfWholeQuads) {
    // 100 columns by 30 rows, 20 pixels apart, so every particle has its own rounded position and
    // can be told apart below.
    for (int32_t i = 0; i < 3000; ++i) world_->CreateParticle(0, float(i % 100) * 20.0f, float(i / 100) * 20.0f, 0, 0, 0, 1, 0);
    Batch_Flush();
    dev->ClearRecords();
    // Two requests: 2730 quads fill one run of at most Batch_MaxVertices, 270 the next.
    const int32_t before = Batch_Stats().allocations;
    world_->DrawParticles(0, 0, sprite_, 0);
    EXPECT_EQ(Batch_Stats().allocations - before, 2);
    // Counts quads by particle position, with the (-3, 2) corner offset taken off. 3000 keys mean
    // no particle was left out, and the count of 1 checked at the end means none was drawn twice.
    std::map<std::pair<int32_t, int32_t>, int32_t> seen;
    const std::vector<BatchVertex> v = Drawn();
    ASSERT_EQ(v.size(), 3000u * 6u);
    for (size_t q = 0; q < v.size(); q += 6)
        ++seen[{int32_t(std::lround(v[q].x + 3.0f)), int32_t(std::lround(v[q].y - 2.0f))}];
    EXPECT_EQ(seen.size(), 3000u);
    // The extended draw asks for all of them at once.
    const int32_t beforeExt = Batch_Stats().allocations;
    world_->DrawParticlesExt(0, 0, sprite_, 0, 1, 1, 0, 0, 1);
    EXPECT_EQ(Batch_Stats().allocations - beforeExt, 1);
    EXPECT_EQ(Drawn().size(), 3000u * 6u);
    for (const auto& [at, n] : seen) EXPECT_EQ(n, 1) << at.first << "," << at.second;
}

TEST_F(ParticleDrawTest, ExtScalesRotatesAndColoursAll) {
    world_->CreateParticle(0, 100.0f, 40.0f, 0, 0, 0x0000FFu, 1.0f, 0);
    world_->CreateParticle(0, 200.0f, 40.0f, 0, 0, 0x00FF00u, 1.0f, 0);
    const float half = kPhysicsPi / 2.0f;
    // The colour and alpha arguments replace those of the particles: a red and a green one come
    // out alike. The top byte 0xAA of the colour is dropped, and the clamped alpha takes its
    // place.
    world_->DrawParticlesExt(0, 0, sprite_, 0, 2.0f, 3.0f, half, 0xAABBCCDDu, 2.0f);
    const std::vector<BatchVertex> v = Drawn();
    ASSERT_EQ(v.size(), 12u);
    // Top-left offset (-3 x 2, 2 x 3) = (-6, 6), turned a quarter: (6, 6).
    EXPECT_NEAR(v[0].x, 106.0f, 1e-3f);
    EXPECT_NEAR(v[0].y, 46.0f, 1e-3f);
    EXPECT_NEAR(v[6].x, 206.0f, 1e-3f);
    for (const BatchVertex& x : v) EXPECT_EQ(x.colour, 0xFFBBCCDDu);  // alpha clamped to 255
    // Alpha 0.25 gives 63, as 0.25 x 255 = 63.75 is cut.
    world_->DrawParticlesExt(0, 0, sprite_, 0, 1.0f, 1.0f, 0.0005f, 0x000000u, 0.25f);
    const std::vector<BatchVertex> w = Drawn();
    ASSERT_EQ(w.size(), 12u);
    EXPECT_NEAR(w[0].x, 97.0f, 1e-3f);  // below 0.001: not turned
    EXPECT_EQ(w[0].colour, 63u << 24);
}

TEST_F(ParticleDrawTest, FramesThatDrawNothing) {
    world_->CreateParticle(0, 10, 10, 0, 0, 0, 1, 0);
    world_->DrawParticles(0, 0, nullptr, 0);
    EXPECT_TRUE(Drawn().empty());
    // A frame whose texture slot is not in use.
    entry_.texture = 999;
    world_->DrawParticles(0, 0, sprite_, 0);
    EXPECT_TRUE(Drawn().empty());
    // Put back so that the next check fails to draw for want of frames and not because of the
    // texture.
    entry_.texture = int16_t(slot_);
    // A sprite without frames.
    sprite_->frameCount = 0;
    world_->DrawParticles(0, 0, sprite_, 0);
    world_->DrawParticlesExt(0, 0, sprite_, 0, 1, 1, 0, 0, 1);
    EXPECT_TRUE(Drawn().empty());
    sprite_->frameCount = 1;
    // No particle passes.
    world_->DestroyParticle(0);
    // No step has run since the deletion, and flags 0 with category 0 would pass this filter, so
    // the draw itself has to leave out a deleted particle.
    world_->DrawParticles(0xFFFFFFFFu, 0, sprite_, 0);
    EXPECT_TRUE(Drawn().empty());
}

TEST_F(ParticleDrawTest, FrameIndexWrapsAndAZeroSizedFrameDrawsOnePixelLocally) {
    world_->CreateParticle(0, 100.0f, 40.0f, 0, 0, 0, 1, 0);
    entry_.targetWidth = 0;
    entry_.targetHeight = 0;
    world_->DrawParticles(0, 0, sprite_, -3);  // -3 mod 1 frame: frame 0
    const std::vector<BatchVertex> v = Drawn();
    ASSERT_EQ(v.size(), 6u);
    // Vertices 0 to 1 span the top edge and 1 to 2 the right edge, so these are the width and
    // height, each raised from 0 to 1.
    EXPECT_NEAR(v[1].x - v[0].x, 1.0f, 1e-4f);
    EXPECT_NEAR(v[2].y - v[1].y, 1.0f, 1e-4f);
    EXPECT_EQ(entry_.targetWidth, 0);  // the page entry keeps its size
    EXPECT_EQ(entry_.targetHeight, 0);
}

}  // namespace test_physics_particle_draw
