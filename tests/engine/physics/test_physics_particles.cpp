// Physics particles: creation and deletion, groups as contiguous ranges and
// their slots, the group definition, reading particle data into buffers, and
// the simulation against Box2D fixtures.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/buffer/Buffer.h"
#include "engine/code/ValueConvert.h"
#include "engine/physics/PhysicsParticles.h"
#include "engine/physics/PhysicsWorld.h"

namespace test_physics_particles {

constexpr float kScale = 0.1f;  // metres per pixel
// Frames hands this step to both Box2D and the particles, so the two advance by the same time.
constexpr float kDt = 1.0f / 60.0f;

// Tests use two unit systems: calls on world take pixels and degrees, while calls on p and the
// helpers here take metres. 50 pixels on world is 5 m on p.
class ParticlesTest : public ::testing::Test {
protected:
    PhysicsWorld world{kScale, 60};
    // Refers into world, so world must be declared before it.
    PhysicsParticleSystem& p = world.Particles();

    // A static box in the world, metres.
    void StaticBox(float x, float y, float halfWidth, float halfHeight, float angle = 0.0f) {
        b2BodyDef def;
        def.position.Set(x, y);
        def.angle = angle;
        b2Body* body = world.World()->CreateBody(&def);
        b2PolygonShape box;
        box.SetAsBox(halfWidth, halfHeight);
        // The body definition's default type is static, so density 0 is enough. Box2D clones the
        // shape, which lets the local box go out of scope.
        body->CreateFixture(&box, 0.0f);
    }
    // Frames as the world runs them: the bodies, then the particles, then compaction.
    void Frames(int32_t n) {
        for (int32_t i = 0; i < n; ++i) {
            // Bodies move first, so the particles meet them where they stand at the end of this
            // frame.
            world.World()->Step(kDt, 8, 3);
            // Read anew each frame, so a test's SetGravity reaches the particles as well as the
            // bodies.
            const b2Vec2 g = world.World()->GetGravity();
            p.Step(world.World(), kDt, g.x, g.y);
            // Destroy only marks a particle; this call removes the marked ones and shifts later
            // indices down. Indices and group ranges taken before Frames may be stale after a
            // deletion.
            p.Compact();
        }
    }
    int32_t Particle(float x, float y, int32_t category = 0, uint32_t flags = kParticleWater) {
        return p.Create(flags, x, y, 0.0f, 0.0f, {1, 2, 3, 4}, category);
    }
    // A box group, metres, from the system's definition.
    int32_t BoxGroup(float x, float y, float halfWidth, float halfHeight, uint32_t groupFlags = 0, int32_t category = 0) {
        PhysicsParticleGroupDef& d = p.GroupDef();
        // The definition lives in the system and outlasts each group, so it is reset here to keep
        // an earlier shape, angle or velocity out of this one.
        d = PhysicsParticleGroupDef{};
        d.x = x;
        d.y = y;
        d.groupFlags = groupFlags;
        d.category = category;
        d.shape = PhysicsParticleShape::Box;
        d.halfWidth = halfWidth;
        d.halfHeight = halfHeight;
        // Gives the slot of the new group, or -1 if it was refused.
        return p.EndGroup();
    }
};

// ---------------------------------------------------------------------------
// Particles and deletion

TEST_F(ParticlesTest, CreateConvertsPixelsAndColourBytes) {
    // At 0.1 m per pixel, position (100, 50) becomes (10, 5), and velocities scale the same way.
    // Red is the low byte of the colour, so 0x332211 splits into r 0x11, g 0x22, b 0x33.
    const int32_t i = world.CreateParticle(kParticleViscous, 100.0f, 50.0f, 10.0f, -20.0f, 0x332211u, 0.5f, 7);
    ASSERT_EQ(i, 0);
    EXPECT_FLOAT_EQ(p.X(i), 10.0f);
    EXPECT_FLOAT_EQ(p.Y(i), 5.0f);
    EXPECT_FLOAT_EQ(p.VelocityX(i), 1.0f);
    EXPECT_FLOAT_EQ(p.VelocityY(i), -2.0f);
    const PhysicsParticleColour c = p.Colour(i);
    EXPECT_EQ(c.r, 0x11);
    EXPECT_EQ(c.g, 0x22);
    EXPECT_EQ(c.b, 0x33);
    EXPECT_EQ(c.a, 127);
    EXPECT_EQ(p.Category(i), 7);
    EXPECT_EQ(p.Flags(i), kParticleViscous);
    EXPECT_EQ(world.CreateParticle(0, 0, 0, 0, 0, 0, 1.0f, 0), 1);
}

TEST_F(ParticlesTest, MaximumCountRefusesFurtherParticles) {
    p.SetMaxCount(2);
    EXPECT_EQ(Particle(0, 0), 0);
    EXPECT_EQ(Particle(1, 0), 1);
    // At the limit creation returns -1 and adds nothing; the particles already there are not
    // recycled.
    EXPECT_EQ(Particle(2, 0), -1);
    EXPECT_EQ(p.Count(), 2);
}

TEST_F(ParticlesTest, DeletedParticlesGoAfterTheNextStepAndLaterIndicesShift) {
    // Categories 1 to 4 act as names that survive the index shift. Deleting index 1 takes category
    // 2, so 1, 3, 4 must remain in that order.
    for (int32_t i = 0; i < 4; ++i) Particle(float(i) * 10.0f, 0, i + 1);
    p.Destroy(1);
    p.Destroy(-1);  // out of range: ignored
    p.Destroy(4);
    EXPECT_EQ(p.Count(), 4);  // indices stay until the step
    EXPECT_EQ(p.Category(2), 3);
    Frames(1);
    ASSERT_EQ(p.Count(), 3);
    EXPECT_EQ(p.Category(0), 1);
    EXPECT_EQ(p.Category(1), 3);
    EXPECT_EQ(p.Category(2), 4);
}

TEST_F(ParticlesTest, RegionDeletesTakeOnlyParticlesInside) {
    // Box extents are half sizes: (50, 0) with 10 x 10 covers x 40 to 60 and takes category 2
    // alone, while 60 x 5 covers x -10 to 110 and takes 1, 2 and 3. The circle at (50, 25) with
    // radius 26 reaches (50, 0) and (50, 50), both 25 away.
    struct Case {
        const char* name;
        void (*destroy)(PhysicsWorld&);
        std::vector<int32_t> left;  // categories that stay
    };
    // Particles at pixels (0,0) (50,0) (100,0) (50,50), categories 1..4.
    const Case cases[] = {
        {"box", [](PhysicsWorld& w) { w.DestroyParticlesInBox(50, 0, 10, 10); }, {1, 3, 4}},
        {"wide box", [](PhysicsWorld& w) { w.DestroyParticlesInBox(50, 0, 60, 5); }, {4}},
        {"circle", [](PhysicsWorld& w) { w.DestroyParticlesInCircle(50, 25, 26); }, {1, 3}},
        {"triangle",
         [](PhysicsWorld& w) {
             // Narrows towards (50, 60), yet at y = 50 it is still about 1.4 wide on either side
             // of x = 50, so it holds categories 2 and 4.
             const float xy[] = {40, -10, 60, -10, 50, 60};
             w.DestroyParticlesInPolygon(xy, 3);
         },
         {1, 3}},
        {"two points: nothing",
         [](PhysicsWorld& w) {
             // The segment runs through (0, 0) and (50, 50), so this would show if two points were
             // treated as a line that hits particles.
             const float xy[] = {-100, -100, 200, 200};
             w.DestroyParticlesInPolygon(xy, 2);
         },
         {1, 2, 3, 4}},
        {"collinear points: nothing",
         [](PhysicsWorld& w) {
             // The points lie along y = 0 across the first three particles, but a polygon without
             // area encloses none of them.
             const float xy[] = {-10, 0, 50, 0, 110, 0};
             w.DestroyParticlesInPolygon(xy, 3);
         },
         {1, 2, 3, 4}},
        {"ninth point cut",
         [](PhysicsWorld& w) {
             // Eight points around (50,0); the ninth would reach (50,50).
             const float xy[] = {40, -5, 45, -8, 55, -8, 60, -5, 60, 5, 55, 8, 45, 8, 40, 5, 50, 80};
             w.DestroyParticlesInPolygon(xy, 9);
         },
         {1, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a world of its own, since a deletion would otherwise carry over into the
        // next.
        PhysicsWorld w(kScale, 60);
        const float at[4][2] = {{0, 0}, {50, 0}, {100, 0}, {50, 50}};
        for (int32_t i = 0; i < 4; ++i) w.CreateParticle(0, at[i][0], at[i][1], 0, 0, 0, 1, i + 1);
        c.destroy(w);
        // Compacts without a step, so marked particles go while the others keep their positions.
        w.Particles().Compact();
        std::vector<int32_t> left;
        for (int32_t i = 0; i < w.Particles().Count(); ++i) left.push_back(w.Particles().Category(i));
        EXPECT_EQ(left, c.left);
    }
}

TEST_F(ParticlesTest, FlagsByIndexAndByCategory) {
    Particle(0, 0, 1);
    Particle(1, 0, 2);
    Particle(2, 0, 1);
    // Setting flags replaces the old ones and does not add to them, which the exact comparisons
    // below depend on.
    p.SetFlags(1, kParticleWall);
    p.SetFlags(3, kParticleWall);  // out of range: ignored
    EXPECT_EQ(p.Flags(1), kParticleWall);
    p.SetCategoryFlags(1, kParticlePowder);
    EXPECT_EQ(p.Flags(0), kParticlePowder);
    EXPECT_EQ(p.Flags(1), kParticleWall);
    EXPECT_EQ(p.Flags(2), kParticlePowder);
    p.SetCategoryFlags(0, kParticleTensile);  // 0: every particle
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(p.Flags(i), kParticleTensile);
}

// ---------------------------------------------------------------------------
// Groups

TEST_F(ParticlesTest, SlotsGrowOneThreeSixTen) {
    p.SetRadius(0.5f);
    // Slot count after each group. The table grows only when it is full, here by 1, 2, 3 and 4:
    // the fourth group finds three slots taken and makes it six, the seventh finds six taken and
    // makes it ten.
    const int32_t expected[] = {1, 3, 3, 6, 6, 6, 10};
    for (int32_t i = 0; i < 7; ++i) {
        EXPECT_EQ(BoxGroup(float(i) * 10.0f, 0, 0.5f, 0.5f), i);
        EXPECT_EQ(p.SlotCount(), expected[i]);
    }
}

TEST_F(ParticlesTest, GroupIsOneRangeOnADiameterGridInsideItsShape) {
    p.SetRadius(0.5f);  // diameter 1
    const int32_t slot = BoxGroup(10.0f, 20.0f, 1.0f, 2.0f, 0, 9);
    ASSERT_EQ(slot, 0);
    const PhysicsParticleGroup* g = p.Group(slot);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->first, 0);
    // Points lie one diameter apart and the edges count as inside: x = 9, 10, 11 gives 3 columns
    // and y = 18 to 22 gives 5 rows.
    EXPECT_EQ(g->count, 3 * 5);
    EXPECT_EQ(p.Count(), 15);
    for (int32_t i = 0; i < p.Count(); ++i) {
        EXPECT_LE(std::fabs(p.X(i) - 10.0f), 1.0f);
        EXPECT_LE(std::fabs(p.Y(i) - 20.0f), 2.0f);
        EXPECT_EQ(p.Category(i), 9);
    }
    EXPECT_NEAR(g->centreX, 10.0f, 1e-4f);
    EXPECT_NEAR(g->centreY, 20.0f, 1e-4f);
    EXPECT_GT(g->mass, 0.0f);
    // An unused slot and an index out of range both give null, so callers must test the pointer
    // before use.
    EXPECT_EQ(p.Group(1), nullptr);
    EXPECT_EQ(p.Group(-1), nullptr);
}

TEST_F(ParticlesTest, ShapeKeptAcrossGroupsAndZeroBoxExtentIsOnePixel) {
    world.BeginParticleGroup(0, 0, 0, 0, 0, 0, 0, 0, 0xFFFFFF, 1, 1, 0);
    world.SetGroupBox(0.0f, 30.0f);
    const PhysicsParticleGroupDef& d = p.GroupDef();
    // An extent of 0 pixels is raised to 1 pixel, 0.1 m here, so the box keeps some area; 30
    // pixels is simply 3 m.
    EXPECT_FLOAT_EQ(d.halfWidth, 1.0f * kScale);
    EXPECT_FLOAT_EQ(d.halfHeight, 30.0f * kScale);
    // Set after the shape but before the group is ended, which is when the particles are made and
    // the spacing matters.
    p.SetRadius(0.5f);
    const int32_t a = world.EndParticleGroup();
    // Begins a second group without naming a shape. The box set for the first one is still in the
    // definition, hence the equal counts below.
    world.BeginParticleGroup(0, 0, 500, 0, 0, 0, 0, 0, 0xFFFFFF, 1, 1, 0);
    const int32_t b = world.EndParticleGroup();
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    EXPECT_GT(p.Group(a)->count, 0);
    EXPECT_EQ(p.Group(a)->count, p.Group(b)->count);
}

TEST_F(ParticlesTest, BeginConvertsAngleAndVelocities) {
    // Returns the category it was given, here 12.
    EXPECT_EQ(world.BeginParticleGroup(kParticleSpring, kParticleGroupSolid, 10, 20, 90, 30, 40, 180, 0x0000FF, 1, 0.5f,
                                       12),
              12);
    // A reference to the live definition, so the SetGroupCircle call further down shows through d
    // without fetching it again.
    const PhysicsParticleGroupDef& d = p.GroupDef();
    EXPECT_EQ(d.flags, kParticleSpring);
    EXPECT_EQ(d.groupFlags, kParticleGroupSolid);
    EXPECT_FLOAT_EQ(d.x, 1.0f);
    EXPECT_FLOAT_EQ(d.y, 2.0f);
    // The angle changes sign as it becomes radians, 90 degrees to minus half pi, but the angular
    // velocity does not: 180 becomes plus pi.
    EXPECT_FLOAT_EQ(d.angle, -kPhysicsPi / 2.0f);
    EXPECT_FLOAT_EQ(d.vx, 3.0f);
    EXPECT_FLOAT_EQ(d.vy, 4.0f);
    EXPECT_FLOAT_EQ(d.angularVelocity, kPhysicsPi);
    EXPECT_EQ(d.colour.r, 0xFF);
    EXPECT_EQ(d.colour.a, 255);
    EXPECT_EQ(d.category, 12);
    world.SetGroupCircle(-40.0f);
    EXPECT_EQ(d.shape, PhysicsParticleShape::Circle);
    // A negative radius counts by its size: 40 x 0.1 = 4 m.
    EXPECT_FLOAT_EQ(d.radius, 4.0f);
}

TEST_F(ParticlesTest, PolygonTakesEightPointsAndNeedsThree) {
    p.SetRadius(0.5f);
    world.BeginParticleGroup(0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0);
    world.SetGroupPolygon();
    world.AddGroupPoint(0, 0);
    world.AddGroupPoint(40, 0);
    // The refused group leaves the definition as it was. Its two points stay, and the loop below
    // adds six more to reach eight.
    EXPECT_EQ(world.EndParticleGroup(), -1);  // two points: no group
    EXPECT_EQ(p.Count(), 0);
    EXPECT_EQ(p.SlotCount(), 0);
    // All six points are the same, so the outline comes down to the triangle (0, 0), (4, 0), (4,
    // 4) in metres. Repeated points must not make the group fail.
    for (int32_t i = 2; i < 8; ++i) world.AddGroupPoint(40, 40);
    world.AddGroupPoint(-1000, -1000);  // the ninth: ignored
    EXPECT_EQ(p.GroupDef().pointCount, 8);
    EXPECT_FLOAT_EQ(p.GroupDef().pointX[7], 4.0f);
    const int32_t slot = world.EndParticleGroup();
    ASSERT_EQ(slot, 0);
    // Had the ninth point been taken, the outline would have stretched to x = -100 m and put
    // particles left of 0.
    for (int32_t i = 0; i < p.Count(); ++i) EXPECT_GE(p.X(i), -1e-4f);
    // Without a polygon shape points are ignored.
    world.SetGroupCircle(10);
    world.AddGroupPoint(1, 1);
    EXPECT_EQ(p.GroupDef().pointCount, 8);
}

TEST_F(ParticlesTest, GroupOfMillionsOfGridPointsIsRefused) {
    p.SetRadius(0.001f);
    EXPECT_EQ(BoxGroup(0, 0, 10.0f, 10.0f), -1);  // 10,000 x 10,000 points
    // The refusal comes before anything is made, so neither particles nor a slot are left behind.
    EXPECT_EQ(p.Count(), 0);
    EXPECT_EQ(p.SlotCount(), 0);
}

TEST_F(ParticlesTest, DeletedGroupFreesItsSlotForTheNextGroup) {
    p.SetRadius(0.5f);
    ASSERT_EQ(BoxGroup(0, 0, 1, 1), 0);
    ASSERT_EQ(BoxGroup(20, 0, 1, 1), 1);
    // Two groups of 3 x 3 particles, 18 in all.
    const int32_t before = p.Count();
    world.DestroyParticleGroup(0);
    world.DestroyParticleGroup(0);   // empty now: nothing
    world.DestroyParticleGroup(99);  // out of range: nothing
    // Deleting a whole group clears its slot at once, while its nine particles stay until the next
    // compaction.
    EXPECT_EQ(p.Group(0), nullptr);
    Frames(1);
    EXPECT_EQ(p.Count(), before - 9);
    // The range of group 1 started at 9 and moves down with its particles. Stored ranges are kept
    // in step with compaction.
    EXPECT_EQ(p.Group(1)->first, 0);
    // The lowest free slot is reused, so a slot number held for a deleted group may later name
    // another one.
    EXPECT_EQ(BoxGroup(40, 0, 1, 1), 0);
}

TEST_F(ParticlesTest, GroupEmptiedParticleByParticleFreesItsSlot) {
    p.SetRadius(0.5f);
    ASSERT_EQ(BoxGroup(0, 0, 0.5f, 0.5f), 0);  // one particle
    ASSERT_EQ(p.Group(0)->count, 1);
    // Destroys the particle by index and not through its group, so the group learns that it is
    // empty only when the frame compacts.
    p.Destroy(p.Group(0)->first);
    EXPECT_NE(p.Group(0), nullptr);  // until the step
    Frames(1);
    EXPECT_EQ(p.Group(0), nullptr);
    EXPECT_EQ(BoxGroup(0, 0, 0.5f, 0.5f), 0);
}

TEST_F(ParticlesTest, JoinMovesBBehindA) {
    p.SetRadius(0.5f);
    ASSERT_EQ(BoxGroup(0, 0, 0.5f, 1.0f, 0, 1), 0);   // 3 particles
    Particle(50, 50, 5);                               // a loose particle between
    ASSERT_EQ(BoxGroup(20, 0, 1.0f, 0.5f, 0, 2), 1);  // 3 particles
    ASSERT_EQ(BoxGroup(40, 0, 0.5f, 0.5f, 0, 3), 2);  // 1 particle
    // Both calls must leave group 0 untouched; a group joined to itself must not count its
    // particles twice.
    world.JoinParticleGroups(0, 0);                   // a with itself: nothing
    world.JoinParticleGroups(0, 7);                   // empty slot: nothing
    EXPECT_EQ(p.Group(0)->count, 3);
    // The order before is 0 to 2 for group 0, 3 for the loose particle, 4 to 6 for group 1 and 7
    // for group 2. The particle at 7 moves to 3, right behind group 0, and those from 3 to 6 move
    // up by one.
    world.JoinParticleGroups(0, 2);
    EXPECT_EQ(p.Group(2), nullptr);
    const PhysicsParticleGroup* a = p.Group(0);
    EXPECT_EQ(a->first, 0);
    EXPECT_EQ(a->count, 4);
    std::vector<int32_t> categories;
    for (int32_t i = 0; i < p.Count(); ++i) categories.push_back(p.Category(i));
    // Categories travel with their particles, so they show the move: 3 now follows the 1s, and the
    // rest keep their order. Group 1 therefore starts at 5 instead of 4.
    EXPECT_EQ(categories, (std::vector<int32_t>{1, 1, 1, 3, 5, 2, 2, 2}));
    EXPECT_EQ(p.Group(1)->first, 5);
    EXPECT_EQ(p.Group(1)->count, 3);
}

// ---------------------------------------------------------------------------
// Reading data

TEST_F(ParticlesTest, DataBytesPerFlagBit) {
    struct Case {
        uint32_t flags;
        int32_t bytesPerParticle;
    };
    // Sizes add up over the bits set: 31 selects all five fields, 4 + 8 + 8 + 4 + 4 = 28 bytes.
    const Case cases[] = {{kParticleDataFlags, 4},     {kParticleDataPosition, 8},
                          {kParticleDataVelocity, 8},  {kParticleDataColour, 4},
                          {kParticleDataCategory, 4},  {kParticleDataPosition | kParticleDataColour, 12},
                          {31, 28},                    {0, 0}};
    for (int32_t i = 0; i < 3; ++i) world.CreateParticle(0, 10.0f * float(i), 5, 1, 2, 0x030201, 1, i);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        // Starts at 4 bytes and may grow, so most cases also make the buffer enlarge itself during
        // the write.
        IBuffer buffer(4, kBufferGrow, 1);
        buffer.position = 1;
        world.WriteParticleData(&buffer, c.flags, 0, 3);
        // Data is written from the current position, and the position is then put back, so a
        // caller can read from the same place.
        EXPECT_EQ(buffer.position, 1);
        // Writing starts at byte 1, so 12 bytes for each of 3 particles end at 1 + 36 = 37. With
        // no bits set nothing is written, and the used size stays 0 instead of 1.
        EXPECT_EQ(buffer.usedSize, c.bytesPerParticle ? 1 + 3 * c.bytesPerParticle : 0);
    }
}

TEST_F(ParticlesTest, PositionAndColourReadBackInPixels) {
    for (int32_t i = 0; i < 3; ++i) world.CreateParticle(0, 10.0f * float(i), 5, 0, 0, 0x030201, 0.5f, 0);
    // A fixed buffer cannot grow, but 3 particles x 12 bytes = 36 fit in its 64.
    IBuffer buffer(64, kBufferFixed, 1);
    world.WriteParticleData(&buffer, kParticleDataPosition | kParticleDataColour, 0, 3);
    ASSERT_EQ(buffer.position, 0);
    for (int32_t i = 0; i < 3; ++i) {
        // Fields are interleaved by particle: x, y, colour, then the next particle.
        ScriptValue v{};
        ASSERT_EQ(buffer.Read(kBufferF32, v), kBufferOk);
        EXPECT_NEAR(v.real, 10.0 * i, 1e-4);
        ASSERT_EQ(buffer.Read(kBufferF32, v), kBufferOk);
        EXPECT_NEAR(v.real, 5.0, 1e-4);
        ASSERT_EQ(buffer.Read(kBufferU32, v), kBufferOk);
        // The colour comes back in another byte order than it went in: alpha on top, then red,
        // green and blue at the bottom. 0x030201 with alpha 0.5 reads as 0x7F010203.
        EXPECT_EQ(uint32_t(ScriptValue_ToReal(v)), 127u << 24 | 0x01u << 16 | 0x02u << 8 | 0x03u);
    }
    EXPECT_EQ(buffer.position, 36);
}

TEST_F(ParticlesTest, DataOutsideTheParticlesWritesNothing) {
    for (int32_t i = 0; i < 5; ++i) Particle(float(i), 0);
    // Ranges run from the first index up to but not including the last, so {0, 5} is all five
    // particles. A range that is reversed or partly outside is refused whole: {0, 6} is not cut
    // down to {0, 5}.
    const int32_t ranges[][2] = {{5, 6}, {-1, 2}, {3, 2}, {0, 6}, {0, 5}};
    const bool writes[] = {false, false, false, false, true};
    for (int32_t k = 0; k < 5; ++k) {
        SCOPED_TRACE(k);
        IBuffer buffer(8, kBufferGrow, 1);
        buffer.position = 3;
        world.WriteParticleData(&buffer, kParticleDataFlags, ranges[k][0], ranges[k][1]);
        EXPECT_EQ(buffer.position, 3);
        EXPECT_EQ(buffer.usedSize > 0, writes[k]);
    }
}

// ---------------------------------------------------------------------------
// Simulation

TEST_F(ParticlesTest, DropRestsOnAStaticBox) {
    StaticBox(0.0f, 10.0f, 5.0f, 0.5f);  // top at y = 9.5 (y grows down)
    p.SetRadius(0.1f);
    PhysicsParticleGroupDef& d = p.GroupDef();
    // Clears the definition before filling it, as BoxGroup does, since this drop needs a circle.
    d = PhysicsParticleGroupDef{};
    d.x = 0.0f;
    d.y = 7.0f;
    d.shape = PhysicsParticleShape::Circle;
    // The drop spans y 6.4 to 7.6, so it starts 1.9 m above the top of the box.
    d.radius = 0.6f;
    ASSERT_GE(p.EndGroup(), 0);
    const int32_t made = p.Count();
    ASSERT_GT(made, 20);
    // 240 steps of 1/60 s are four seconds, time to fall and settle.
    Frames(240);
    ASSERT_EQ(p.Count(), made);
    int32_t onBox = 0;
    for (int32_t i = 0; i < p.Count(); ++i) {
        if (std::fabs(p.X(i)) > 5.0f) continue;  // slid off the side
        ++onBox;
        // The bound is on particle centres, with 1 mm of slack for the solver.
        EXPECT_LT(p.Y(i), 9.5f + 1e-3f) << "particle " << i << " went into the box";
        EXPECT_GT(p.Y(i), 8.0f) << "particle " << i << " did not fall";
    }
    // Particles past the edge were skipped above, so without this check a drop that slid off
    // altogether would pass.
    EXPECT_GT(onBox, made * 9 / 10);
}

TEST_F(ParticlesTest, DynamicBodyIsPushedBackByParticles) {
    // A dynamic box without gravity resting in a column of wall particles moving up.
    world.SetGravity(0.0f, 0.0f);
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position.Set(0.0f, 0.0f);
    b2Body* body = world.World()->CreateBody(&def);
    b2PolygonShape box;
    box.SetAsBox(0.5f, 0.5f);
    // Density 1 gives the 1 m square a mass of 1, so an impulse from the particles can move it.
    body->CreateFixture(&box, 1.0f);
    p.SetRadius(0.1f);
    // Five particles at x = -0.4 to 0.4 start 0.15 m below the lower edge at y = 0.5. At 5 m/s
    // they cover about 0.083 m a frame, so they reach the edge within the three frames.
    for (int32_t i = 0; i < 5; ++i) p.Create(0, -0.4f + 0.2f * float(i), 0.65f, 0.0f, -5.0f, {}, 0);
    Frames(3);
    // Gravity is off and nothing else touches the body, so upward speed can come only from the
    // particles.
    EXPECT_LT(body->GetLinearVelocity().y, -0.01f);  // pushed up (y down)
}

TEST_F(ParticlesTest, RigidGroupKeepsItsPairDistances) {
    StaticBox(0.0f, 10.0f, 6.0f, 0.5f, 0.3f);  // a slope to turn it
    p.SetRadius(0.1f);
    // The rigid flag is what the test turns on: the particles must move as one body instead of
    // flowing.
    ASSERT_EQ(BoxGroup(0.0f, 6.0f, 0.5f, 0.3f, kParticleGroupRigid), 0);
    const int32_t n = p.Count();
    ASSERT_GT(n, 10);
    auto distance = [&](int32_t a, int32_t b) { return std::hypot(p.X(a) - p.X(b), p.Y(a) - p.Y(b)); };
    std::vector<float> before;
    // Entry i - 1 holds the distance from particle 0 to particle i. Nothing is deleted, so the
    // indices still name the same particles after the run.
    for (int32_t i = 1; i < n; ++i) before.push_back(distance(0, i));
    const float startY = p.Group(0)->centreY;
    const float startAngle = p.Group(0)->angle;
    Frames(120);
    ASSERT_EQ(p.Count(), n);
    // Falling and turning are checked first, because the distances would also hold for a group
    // that never moved.
    EXPECT_GT(p.Group(0)->centreY, startY + 1.0f);                 // it fell
    EXPECT_GT(std::fabs(p.Group(0)->angle - startAngle), 0.05f);  // and turned on the slope
    // The slack of 2 mm is one hundredth of the 0.2 m particle diameter.
    for (int32_t i = 1; i < n; ++i) EXPECT_NEAR(distance(0, i), before[i - 1], 2e-3f) << "pair 0-" << i;
}

TEST_F(ParticlesTest, WallParticlesStayPut) {
    const int32_t wall = Particle(1.0f, 1.0f, 0, kParticleWall);
    // Placed 0.05 m beside the wall particle as a free neighbour, whose fall shows that the
    // simulation really ran.
    const int32_t water = Particle(1.05f, 1.0f);
    Frames(30);
    // Compared as near exact floats, so even a slight drift of the wall particle over 30 frames
    // fails.
    EXPECT_FLOAT_EQ(p.X(wall), 1.0f);
    EXPECT_FLOAT_EQ(p.Y(wall), 1.0f);
    EXPECT_GT(p.Y(water), 1.5f);  // the water one fell
}

}  // namespace test_physics_particles
