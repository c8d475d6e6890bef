// The world's settings at creation and on a room copy, and the packing of the
// 32-bit collision filter into a fixture's user-data word.
#include <gtest/gtest.h>

#include <cstdint>

#include "engine/physics/PhysicsWorld.h"
#include "tests/engine/physics/PhysicsTestSupport.h"

namespace test_physics_world {

TEST(PhysicsWorldTest, NewWorldTakesScaleAndSpeedWithDefaults) {
    PhysicsWorld world(0.05f, 45);
    EXPECT_FLOAT_EQ(world.Scale(), 0.05f);
    EXPECT_EQ(world.UpdateSpeed(), 45);
    EXPECT_EQ(world.Iterations(), kPhysicsDefaultIterations);
    EXPECT_FALSE(world.Paused());
    ASSERT_NE(world.World(), nullptr);
    EXPECT_FLOAT_EQ(world.Gravity().x, 0.0f);
    EXPECT_FLOAT_EQ(world.Gravity().y, 10.0f);
    for (int32_t slot = 0; slot < kPhysicsCategoryCount; ++slot) EXPECT_EQ(world.Category(slot).key, -1);
    EXPECT_EQ(world.CurrentCollision(), nullptr);
}

TEST(PhysicsWorldTest, RoomCopyKeepsSpeedIterationsScaleAndGravity) {
    PhysicsWorld source(0.2f, 60);
    source.SetIterations(4);
    source.World()->SetGravity(b2Vec2(1.5f, -3.0f));
    PhysicsWorld copy(source);
    EXPECT_FLOAT_EQ(copy.Scale(), 0.2f);
    EXPECT_EQ(copy.UpdateSpeed(), 60);
    EXPECT_EQ(copy.Iterations(), 4);
    EXPECT_FLOAT_EQ(copy.Gravity().x, 1.5f);
    EXPECT_FLOAT_EQ(copy.Gravity().y, -3.0f);
    EXPECT_NE(copy.World(), source.World());
}

TEST(PhysicsFilterTest, CategoryAndMaskSurviveThePackedWord) {
    struct Case {
        uint32_t category;
        uint32_t mask;
    };
    const Case cases[] = {{0u, 0u}, {1u, 0xFFFFFFFFu}, {0x80000000u, 0x00010000u}, {0x00010000u, 0x80000001u}};
    for (const Case& c : cases) {
        const uintptr_t packed = PhysicsFilter_Pack(c.category, c.mask);
        EXPECT_EQ(PhysicsFilter_Category(packed), c.category);
        EXPECT_EQ(PhysicsFilter_Mask(packed), c.mask);
    }
}

class WorldTest : public physicstest::PhysicsTest {};

// The shared fixture gives a current room with a world made through the seams.
TEST_F(WorldTest, FixtureRoomHasAWorld) {
    ASSERT_NE(World(), nullptr);
    EXPECT_FLOAT_EQ(World()->Scale(), 0.1f);
    EXPECT_EQ(World()->UpdateSpeed(), 60);
}

}  // namespace test_physics_world
