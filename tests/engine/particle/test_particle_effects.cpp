// The effect presets: the speed factor and the lifetimes it scales, the two
// systems and their depths, the 35 types in their order, each kind's set-up
// worked by hand at e = 0.5 and 0.75, the placements, and a preset set that a
// script broke being made anew.
#include <gtest/gtest.h>

#include <set>

#include "engine/code/RunState.h"
#include "engine/particle/ParticleEffects.h"
#include "engine/particle/ParticleSystem.h"
#include "tests/engine/particle/ParticleTestSupport.h"

namespace test_particle_effects {

using particletest::FixedRates;
using particletest::ParticleTest;

// The size argument of Effect_Create. A number outside these three counts as medium, which the
// spark below checks with 5.
constexpr int32_t kSmall = 0, kMedium = 1, kLarge = 2;

class ParticleEffectsTest : public ParticleTest {
protected:
    // A 640 x 480 room at speed 60 measured at `measured` frames a second.
    void Rates(int32_t roomSpeed, int32_t measured, double gameSpeed = 30.0) {
        rates.speed = gameSpeed;
        rates.measured = measured;
        Particle_SetRunnerServices(&rates);
        UseRoom(640, 480, roomSpeed);
    }
    // Looks the type up anew on each call and dereferences it, so it needs an effect to have been
    // made and the presets to be alive. After ParticleType_DestroyAll the index is -1 and this
    // must not be used.
    static const ParticleType& Preset(int32_t i) { return *ParticleType_Get(Effect_PresetType(i)); }
    // Fetched afresh each time as well, so after a destroyed system has been remade it shows the
    // new one.
    static const ParticleSystem& Below() { return *ParticleSystem_Get(Effect_BelowSystem()); }
    static const ParticleSystem& Above() { return *ParticleSystem_Get(Effect_AboveSystem()); }

    FixedRates rates{30.0, 30};
};

struct FactorCase {
    const char* name;
    bool layers;
    int32_t roomSpeed;
    double gameSpeed;
    int32_t measured;
    float e;
};

TEST_F(ParticleEffectsTest, SpeedFactor) {
    // The rows all fit 30 divided by the lower of the set speed and the measured rate: 30 / 60 =
    // 0.5, 30 / 40 = 0.75. A room at 30 measured at 60 stays at 1. With layers the game speed
    // takes the room speed's place.
    const FactorCase cases[] = {
        {"60 measured at 60", false, 60, 30, 60, 0.5f},
        {"60 measured at 40: by the measured rate", false, 60, 30, 40, 0.75f},
        {"a room at 30", false, 30, 30, 60, 1.0f},
        {"measured at 30", false, 60, 30, 30, 1.0f},
        {"layers: the game speed, not the room's", true, 30, 60, 60, 0.5f},
        {"layers at a game speed of 30", true, 60, 30, 60, 1.0f},
    };
    for (const FactorCase& c : cases) {
        SCOPED_TRACE(c.name);
        Version2Mode = c.layers ? 1 : 0;
        Rates(c.roomSpeed, c.measured, c.gameSpeed);
        EXPECT_FLOAT_EQ(Effect_SpeedFactor(), c.e);
        // Gives the next case a fresh start. The last round ends with SetUp, so the framework's
        // own TearDown finds a set-up fixture.
        TearDown();
        SetUp();
    }
}

TEST_F(ParticleEffectsTest, LifetimesRoundHalvesToEven) {
    // 2.5 goes down to 2 and the next line's 3.5 up to 4, both to the even neighbour. 10 / 0.75 =
    // 13.33 is no half and rounds as usual.
    EXPECT_EQ(Effect_Lifetime(5, 2.0f), 2);
    EXPECT_EQ(Effect_Lifetime(7, 2.0f), 4);
    EXPECT_EQ(Effect_Lifetime(10, 0.75f), 13);
    EXPECT_EQ(Effect_Lifetime(15, 0.75f), 20);
    EXPECT_EQ(Effect_Lifetime(17, 0.5f), 34);
}

TEST_F(ParticleEffectsTest, ClearBeforeAnyEffectDoesNothing) {
    // Clearing must not make the systems or the types as a side effect.
    Effect_Clear();
    EXPECT_EQ(ParticleSystem_CountLive(), 0);
    EXPECT_EQ(ParticleType_CountLive(), 0);
}

TEST_F(ParticleEffectsTest, AnUnknownKindMakesTheSystemsAndTypesButNoParticles) {
    Rates(30, 30);
    // The kinds used elsewhere run from 0 to 11, so 12 is the first unknown one.
    Effect_Create(true, 12, 0, 0, kSmall, 0);
    EXPECT_EQ(ParticleSystem_CountLive(), 2);
    EXPECT_EQ(ParticleType_CountLive(), kEffectTypeCount);
    EXPECT_EQ(Below().particleCount + Above().particleCount, 0);
    // The 35 types in creation order, all marked as presets.
    for (int32_t i = 0; i < kEffectTypeCount; ++i) {
        // Holds because the type table is empty at the start; a type created earlier would shift
        // the numbers.
        EXPECT_EQ(Effect_PresetType(i), i);
        EXPECT_TRUE(Preset(i).preset);
    }
    EXPECT_FLOAT_EQ(Below().depth, 100000.0f);
    EXPECT_FLOAT_EQ(Above().depth, -100000.0f);
    // A script's new type takes the next free index.
    EXPECT_EQ(ParticleType_Create(), kEffectTypeCount);
}

TEST_F(ParticleEffectsTest, ASmallExplosionAtHalfSpeed) {
    Rates(60, 60);
    Effect_Create(true, 0, 100, 50, kSmall, 0x00FFFF);
    const ParticleType& burst = Preset(0);
    EXPECT_EQ(burst.shape, 10);
    EXPECT_FLOAT_EQ(burst.speedMin, 1.0f);
    EXPECT_FLOAT_EQ(burst.speedMax, 1.0f);
    EXPECT_FLOAT_EQ(burst.speedIncrement, -0.05f);
    EXPECT_FLOAT_EQ(burst.sizeIncrement, 0.025f);
    // Lifetimes are divided by the factor while speeds are multiplied by it: 10 / 0.5 = 20 and 15
    // / 0.5 = 30 steps.
    EXPECT_EQ(burst.lifeMin, 20);
    EXPECT_EQ(burst.lifeMax, 30);
    EXPECT_FLOAT_EQ(burst.directionMax, 360.0f);
    EXPECT_FLOAT_EQ(burst.orientationMax, 360.0f);
    EXPECT_FLOAT_EQ(burst.alpha1, 0.6f);
    EXPECT_FLOAT_EQ(burst.alpha2, 0.3f);
    EXPECT_FLOAT_EQ(burst.alpha3, 0.0f);
    const ParticleType& smoke = Preset(1);
    EXPECT_FLOAT_EQ(smoke.sizeIncrement, 0.05f);
    EXPECT_EQ(smoke.lifeMin, 30);
    EXPECT_EQ(smoke.lifeMax, 30);
    EXPECT_FLOAT_EQ(smoke.speedMax, 0.0f);
    ASSERT_EQ(Below().particleCount, 21);
    EXPECT_EQ(Below().particles[0].colour, 0x00FFFFu);
    // The smoke is black whatever colour was asked for, and it comes from the second preset of the
    // pair.
    EXPECT_EQ(Below().particles[20].colour, 0u);  // the black smoke last
    EXPECT_EQ(Below().particles[20].type, Effect_PresetType(1));
    EXPECT_EQ(Above().particleCount, 0);
}

TEST_F(ParticleEffectsTest, ALargeExplosionAtThreeQuarters) {
    Rates(60, 40);
    Effect_Create(false, 0, 0, 0, kLarge, 0);
    // Explosions take two presets per size, burst and smoke: 0 and 1 for small, 4 and 5 for large.
    const ParticleType& burst = Preset(4);
    EXPECT_FLOAT_EQ(burst.speedMin, 5.25f);
    EXPECT_FLOAT_EQ(burst.speedIncrement, -0.15f);
    EXPECT_EQ(burst.lifeMin, 20);  // 15 / 0.75
    EXPECT_EQ(burst.lifeMax, 27);  // 26.67
    EXPECT_FLOAT_EQ(Preset(5).sizeIncrement, 0.3f);
    EXPECT_EQ(Above().particleCount, 21);
}

TEST_F(ParticleEffectsTest, RingsEllipsesStarsAndClouds) {
    Rates(60, 60);
    Effect_Create(true, 1, 0, 0, kMedium, 0);  // ring
    // The presets checked for kinds 1 to 9 sit at 3 + 3 x kind + size. The medium ring is 3 + 3 +
    // 1 = 7, the large ellipse 3 + 6 + 2 = 11 and the large cloud 3 + 27 + 2 = 32.
    EXPECT_EQ(Preset(7).shape, 6);
    EXPECT_FLOAT_EQ(Preset(7).sizeIncrement, 0.125f);
    EXPECT_EQ(Preset(7).lifeMin, 26);
    EXPECT_EQ(Preset(7).lifeMax, 30);
    Effect_Create(true, 2, 0, 0, kLarge, 0);  // ellipse
    EXPECT_FLOAT_EQ(Preset(11).sizeIncrement, 0.3f);
    EXPECT_FLOAT_EQ(Preset(11).yScale, 0.5f);
    Effect_Create(true, 6, 0, 0, kSmall, 0);  // star
    EXPECT_EQ(Preset(21).shape, 4);
    // Read from the newest particle and not from the type, so it checks what creation makes of
    // reversed bounds.
    EXPECT_FLOAT_EQ(Below().particles[Below().particleCount - 1].size, 0.4f);  // its max lies below its min
    EXPECT_EQ(Preset(21).lifeMin, 40);
    Effect_Create(true, 7, 0, 0, 5, 0);  // spark; any other size is medium
    EXPECT_EQ(Preset(25).shape, 9);
    EXPECT_FLOAT_EQ(Preset(25).sizeMin, 0.75f);
    Effect_Create(true, 8, 0, 0, kLarge, 0);  // flare
    EXPECT_EQ(Preset(29).shape, 8);
    EXPECT_FLOAT_EQ(Preset(29).sizeIncrement, -0.02f);
    Effect_Create(true, 9, 0, 0, kLarge, 0);  // cloud
    EXPECT_FLOAT_EQ(Preset(32).sizeMin, 8.0f);
    EXPECT_FLOAT_EQ(Preset(32).alpha2, 0.3f);
    EXPECT_FLOAT_EQ(Preset(32).alpha3, 0.0f);
    EXPECT_EQ(Preset(32).lifeMin, 200);
    // Six effects went into the same system, one particle from each.
    EXPECT_EQ(Below().particleCount, 6);
}

TEST_F(ParticleEffectsTest, FireworksUseOneTypeForEverySize) {
    Rates(60, 60);
    Effect_Create(false, 3, 0, 0, kSmall, 0);
    EXPECT_EQ(Above().particleCount, 75);
    EXPECT_FLOAT_EQ(Preset(13).speedMax, 1.5f);
    EXPECT_FLOAT_EQ(Preset(13).gravityAmount, 0.05f);
    EXPECT_FLOAT_EQ(Preset(13).gravityDirection, 270.0f);
    Effect_Create(false, 3, 0, 0, kLarge, 0);
    // The large burst adds 250 to the 75 already there. It also sets preset 13 anew, so the
    // earlier particles now follow the large burst's values.
    EXPECT_EQ(Above().particleCount, 325);
    EXPECT_FLOAT_EQ(Preset(13).speedMin, 0.25f);
    EXPECT_FLOAT_EQ(Preset(13).speedMax, 4.0f);
    EXPECT_EQ(Preset(13).lifeMax, 80);
    for (int32_t i = 0; i < Above().particleCount; ++i) ASSERT_EQ(Above().particles[i].type, Effect_PresetType(13));
}

TEST_F(ParticleEffectsTest, SmokeSpreadsAroundThePointAndSmokeUpRises) {
    Rates(30, 30);
    Effect_Create(true, 4, 100, 200, kSmall, 0);
    ASSERT_EQ(Below().particleCount, 6);
    std::set<float> xs;
    for (int32_t i = 0; i < 6; ++i) {
        const Particle& p = Below().particles[i];
        // The offsets run from -5 to 4, so the upper bound of 105 is excluded.
        EXPECT_GE(p.x, 95.0f);
        EXPECT_LT(p.x, 105.0f);
        EXPECT_GE(p.y, 195.0f);
        EXPECT_LT(p.y, 205.0f);
        EXPECT_EQ(p.x, float(int32_t(p.x)));  // whole offsets
        xs.insert(p.x);
    }
    // Guards against all six landing on one spot, which the range checks alone would accept.
    EXPECT_GT(xs.size(), 1u);
    Effect_Create(true, 5, 0, 0, kLarge, 0);
    // The six from the smoke are still there; the large smoke up adds 16.
    EXPECT_EQ(Below().particleCount, 22);
    EXPECT_FLOAT_EQ(Preset(20).speedMin, 6.0f);
    EXPECT_FLOAT_EQ(Preset(20).directionMin, 90.0f);
    EXPECT_FLOAT_EQ(Preset(20).sizeMax, 1.0f);
    EXPECT_EQ(Preset(20).lifeMin, 50);
    EXPECT_FLOAT_EQ(Preset(17).speedMax, 0.0f);  // plain smoke stays
}

TEST_F(ParticleEffectsTest, RainFallsFromTheTopEdgeWhereverItIsAsked) {
    Rates(60, 60);
    Effect_Create(false, 10, 0, 0, kMedium, 0xFF);
    ASSERT_EQ(Above().particleCount, 5);
    for (int32_t i = 0; i < 5; ++i) {
        const Particle& p = Above().particles[i];
        EXPECT_GE(p.x, 0.0f);
        // 640 x 1.2 = 768. The direction of 260 slants the fall 10 degrees to the left, so drops
        // started beyond the right edge drift into the room.
        EXPECT_LT(p.x, 768.0f);
        EXPECT_GE(p.y, -30.0f);
        EXPECT_LT(p.y, -10.0f);
        // Long enough to leave the room: 192 steps at a speed of 3.5 cover 672 units, more than
        // the 480 of the height plus the 30 above it.
        EXPECT_EQ(p.lifetime, 192);  // 480 * 0.2 / 0.5
    }
    const ParticleType& rain = Preset(33);
    EXPECT_EQ(rain.shape, 3);
    EXPECT_TRUE(rain.orientationRelative);
    EXPECT_FLOAT_EQ(rain.speedMin, 3.5f);
    EXPECT_FLOAT_EQ(rain.directionMin, 260.0f);
    EXPECT_FLOAT_EQ(rain.alpha3, 0.4f);

    Effect_Create(false, 11, 0, 0, kLarge, 0);
    ASSERT_EQ(Above().particleCount, 12);
    // Starts at 5 to skip the rain made before. Snow covers the same width of 768, moved 60 to the
    // left.
    for (int32_t i = 5; i < 12; ++i) {
        EXPECT_GE(Above().particles[i].x, -60.0f);
        EXPECT_LT(Above().particles[i].x, 708.0f);
    }
    EXPECT_FLOAT_EQ(Preset(34).directionWiggle, 20.0f);
    EXPECT_EQ(Preset(34).lifeMin, 480);
}

TEST_F(ParticleEffectsTest, ADestroyedSystemIsMadeAgain) {
    Rates(30, 30);
    Effect_Create(true, 1, 0, 0, kSmall, 0);
    ParticleSystem_Destroy(Effect_BelowSystem());
    Effect_Create(true, 1, 0, 0, kSmall, 0);
    // One and not two: the remade system starts empty, and its depth has to be set again as well.
    EXPECT_EQ(Below().particleCount, 1);
    EXPECT_FLOAT_EQ(Below().depth, 100000.0f);
}

TEST_F(ParticleEffectsTest, ABrokenPresetSetIsMadeAnewAndTheScriptsTypeKept) {
    Rates(30, 30);
    Effect_Create(true, 1, 0, 0, kSmall, 0);
    ParticleType_Destroy(6);  // the small ring
    const int32_t mine = ParticleType_Create();
    // The freed index goes to the script's type, so a preset list that trusted its old numbers
    // would now take this type for the small ring.
    ASSERT_EQ(mine, 6);
    // A size of 7 marks the type, so an effect writing its ring values here would be noticed.
    ParticleType_Size(mine, 7, 7, 0, 0);
    Effect_Create(true, 1, 0, 0, kSmall, 0);
    EXPECT_FLOAT_EQ(ParticleType_Get(mine)->sizeMin, 7.0f);
    EXPECT_FALSE(ParticleType_Get(mine)->preset);
    std::set<int32_t> ids;
    for (int32_t i = 0; i < kEffectTypeCount; ++i) {
        ids.insert(Effect_PresetType(i));
        EXPECT_TRUE(Preset(i).preset);
    }
    // A set drops duplicates, so 35 entries mean that no two presets share a type.
    EXPECT_EQ(ids.size(), size_t(kEffectTypeCount));
    EXPECT_EQ(ids.count(mine), 0u);
    // The remaining old presets must have gone when the new set was made, or the count would be
    // higher than 35 and the script's one.
    EXPECT_EQ(ParticleType_CountLive(), kEffectTypeCount + 1);
    EXPECT_EQ(Below().particles[1].type, Effect_PresetType(6));

    // Emptying the type table makes them again on the next effect.
    ParticleType_DestroyAll();
    // The old numbers are not handed out once their types are gone.
    EXPECT_EQ(Effect_PresetType(0), -1);
    Effect_Create(true, 1, 0, 0, kSmall, 0);
    // Without the extra one this time, since emptying the table took the script's type too.
    EXPECT_EQ(ParticleType_CountLive(), kEffectTypeCount);
}

}  // namespace test_particle_effects
