// Particle types, systems and emitters: the id tables, the order of random
// draws at creation, each pass of the update worked by hand, spawns and their
// limits, the emitters' regions and streams, and the console texts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <string>

#include "engine/code/RunState.h"
#include "engine/function/RandomSeed.h"
#include "engine/graphics/Colour.h"
#include "engine/particle/ParticleSystem.h"
#include "tests/engine/particle/ParticleTestSupport.h"

namespace test_particle_system {

using particletest::kSeed;
using particletest::ParticleTest;

// Drives the particle engine through its id-based functions, then reads the stored particles,
// types and emitters back through the Get pointers. Where chance matters, a test seeds the
// generator, lets the engine draw, seeds it again with the same value and repeats the draws by
// hand, which pins both their number and their order. Motion and appearance are compared with
// values worked out on paper from a known starting particle. The id tables, the random stream and
// the debug text are shared engine state, so tests that expect ids such as 0 or an exact text rely
// on starting with empty tables and no earlier output.
constexpr double kDeg = 3.1415927 / 180.0;

// The particle is made while its type still has default values. A test that later calls setters
// such as ParticleType_Speed changes what the update reads from the type (increments, wiggles,
// gravity), but not the speed, size or lifetime already drawn into the particle. Those have to be
// written through First.
class ParticleSystemTest : public ParticleTest {
protected:
    // A system with one particle of a fresh type, its wiggle seed set to 0
    // so the wiggles are known; the update is left to the test.
    int32_t OneParticle(int32_t& type, float x = 100.0f, float y = 100.0f) {
        // The id goes back through the reference because a caller needs both the type, to change
        // its settings, and the system, to run it.
        type = ParticleType_Create();
        const int32_t system = ParticleSystem_Create(-1, true);
        ParticleSystem_CreateParticles(system, x, y, type, 1);
        // Creation draws this seed from 0 to 99999. Left random, it would shift the phase of every
        // wiggle and no position could be worked out in advance.
        First(system).wiggleSeed = 0;
        return system;
    }
    // Needs an existing system with at least one particle. The reference points into the particle
    // list, which moves when it grows and closes up when particles die, so fetch it again after
    // creating or updating instead of keeping it.
    static Particle& First(int32_t system) { return ParticleSystem_Get(system)->particles[0]; }
};

// ---------------------------------------------------------------------------
// Tables

TEST_F(ParticleSystemTest, TablesReuseTheLowestFreeIdAndGrowByOne) {
    // Starting from an empty table, four creations fill slots 0 to 3 without a gap.
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(ParticleType_Create(), i);
    ParticleType_Destroy(1);
    ParticleType_Destroy(3);
    EXPECT_FALSE(ParticleType_Exists(1));
    // Slots 1 and 3 are both free here. The lower one must be handed out first, whatever the order
    // in which they were destroyed.
    EXPECT_EQ(ParticleType_Create(), 1);
    EXPECT_EQ(ParticleType_Create(), 3);
    EXPECT_EQ(ParticleType_TableSize(), 4);
    // With no gap left the table grows by a single slot, so the new id equals the old size, 4, and
    // the size becomes 5.
    EXPECT_EQ(ParticleType_Create(), 4);
    EXPECT_EQ(ParticleType_TableSize(), 5);
    EXPECT_EQ(ParticleType_CountLive(), 5);

    EXPECT_EQ(ParticleSystem_Create(-1, true), 0);
    EXPECT_EQ(ParticleSystem_Create(-1, true), 1);
    ParticleSystem_Destroy(0);
    EXPECT_EQ(ParticleSystem_CountLive(), 1);
    EXPECT_EQ(ParticleSystem_Create(-1, true), 0);
    // Destroying system 0 left its slot in the table, and the next creation filled it. The size is
    // therefore still 2 after three creations.
    EXPECT_EQ(ParticleSystem_TableSize(), 2);
}

TEST_F(ParticleSystemTest, InvalidIdsAreIgnoredAndGettersAnswerNothing) {
    // The three ids cover a negative index, the first slot of a table that is still empty, and an
    // index past the end.
    for (int32_t id : {-1, 0, 7}) {
        EXPECT_FALSE(ParticleType_Exists(id));
        EXPECT_FALSE(ParticleSystem_Exists(id));
        EXPECT_EQ(ParticleSystem_CountParticles(id), 0);
        EXPECT_EQ(ParticleEmitter_Create(id), -1);
        EXPECT_FALSE(ParticleEmitter_Exists(id, 0));
        ParticleType_Size(id, 1, 2, 3, 4);
        ParticleSystem_Update(id);
        ParticleSystem_Destroy(id);
        ParticleEmitter_Burst(id, 0, 0, 5);
    }
    // Setters given a bad id must not make room for it either, or a stray id would quietly grow
    // the table.
    EXPECT_EQ(ParticleType_TableSize(), 0);
}

TEST_F(ParticleSystemTest, ClearWritesTheDefaultsButKeepsTheBlendAndTheLastColours) {
    const int32_t t = ParticleType_Create();
    ParticleType_Blend(t, true);
    ParticleType_Sprite(t, 5, false, true, true);
    ParticleType_Size(t, 2, 3, 4, 5);
    ParticleType_Life(t, 7, 9);
    ParticleType_Gravity(t, 1, 90);
    // Fills all six colour slots with 1 to 6. Clear rewrites the first three with white, so the 4
    // and 6 checked below can only be leftovers from this call.
    ParticleType_ColourRGB(t, 1, 2, 3, 4, 5, 6);
    ParticleType_Alpha3(t, 0.1f, 0.2f, 0.3f);
    ParticleType_Clear(t);
    const ParticleType& p = *ParticleType_Get(t);
    EXPECT_TRUE(p.additive);
    EXPECT_EQ(p.sprite, -1);
    EXPECT_TRUE(p.animate);
    EXPECT_FALSE(p.stretch);
    EXPECT_FALSE(p.randomFrame);
    EXPECT_FLOAT_EQ(p.sizeMin, 1.0f);
    EXPECT_FLOAT_EQ(p.sizeIncrement, 0.0f);
    EXPECT_EQ(p.lifeMin, 100);
    EXPECT_EQ(p.lifeMax, 100);
    EXPECT_FLOAT_EQ(p.gravityAmount, 0.0f);
    EXPECT_FLOAT_EQ(p.gravityDirection, 270.0f);
    EXPECT_EQ(p.colourMode, kColourOne);
    EXPECT_EQ(p.colour[0], 0xFFFFFF);
    EXPECT_EQ(p.colour[2], 0xFFFFFF);
    EXPECT_EQ(p.colour[3], 4);  // only the RGB and HSV setters write these
    EXPECT_EQ(p.colour[5], 6);
    EXPECT_FLOAT_EQ(p.alpha3, 1.0f);
    // A new type in the same slot starts plain again.
    ParticleType_Destroy(t);
    // Creation resets more than Clear does: Clear left the blend on, yet a type made in the reused
    // slot has it off. Code that relies on Clear for a fully plain type would keep additive
    // drawing.
    EXPECT_FALSE(ParticleType_Get(ParticleType_Create())->additive);
}

TEST_F(ParticleSystemTest, AlphaSettersSpreadOverTheThreeStages) {
    const int32_t t = ParticleType_Create();
    // The middle stage is the mean of the two ends, (1.0 + 0.0) / 2 = 0.5, so two alphas give a
    // straight fade through the three-stage update.
    ParticleType_Alpha2(t, 1.0f, 0.0f);
    EXPECT_FLOAT_EQ(ParticleType_Get(t)->alpha2, 0.5f);
    EXPECT_FLOAT_EQ(ParticleType_Get(t)->alpha3, 0.0f);
    ParticleType_Alpha1(t, 0.25f);
    EXPECT_FLOAT_EQ(ParticleType_Get(t)->alpha1, 0.25f);
    EXPECT_FLOAT_EQ(ParticleType_Get(t)->alpha3, 0.25f);
    ParticleType_Sprite(t, 3, true, false, false);
    // A type draws either a sprite or a shape. Choosing a shape drops sprite 3 back to -1.
    ParticleType_Shape(t, 4);
    EXPECT_EQ(ParticleType_Get(t)->sprite, -1);
}

// ---------------------------------------------------------------------------
// Creation

TEST_F(ParticleSystemTest, CreationDrawsItsRandomNumbersInOrder) {
    const int32_t t = ParticleType_Create();
    ParticleType_Speed(t, 1, 3, 0, 0);
    ParticleType_Direction(t, 10, 20, 0, 0);
    ParticleType_Orientation(t, 0, 90, 0, 0, false);
    ParticleType_Life(t, 10, 20);
    ParticleType_Size(t, 0.5f, 1.5f, 0, 0);
    ParticleType_Sprite(t, 2, true, false, true);
    ParticleType_Alpha3(t, 0.7f, 0.2f, 0.1f);
    const int32_t s = ParticleSystem_Create(-1, true);

    // The same seed is set before the engine's draws and again before the replay below. Any draw
    // added, dropped or moved in the creation code shifts the later values and fails the
    // comparison.
    Random_SetSeed(kSeed);
    ParticleSystem_CreateParticles(s, 5.0f, 6.0f, t, 2);

    Random_SetSeed(kSeed);
    // Each particle finishes its seven draws before the next one starts: speed, direction, angle,
    // lifetime, size, frame, wiggle seed. The second round of the loop proves that nothing else is
    // drawn between particles.
    for (int32_t i = 0; i < 2; ++i) {
        const float speed = 1.0f + float(Random_Real(1)) * 2.0f;
        const float direction = 10.0f + float(Random_Real(1)) * 10.0f;
        const float angle = float(Random_Real(1)) * 90.0f;
        // The lifetime is drawn as a float and then cut to a whole number of steps. A draw of 0.57
        // gives 15.7 and so 15, which means the maximum of 20 is practically never reached.
        const int32_t life = int32_t(10.0f + float(Random_Real(1)) * 10.0f);
        const float size = 0.5f + float(Random_Real(1)) * 1.0f;
        // This draw happens only because the sprite was set with a random frame. Without that flag
        // the wiggle seed would come directly after the size.
        const int32_t frame = Random_Below(10000);
        const int32_t seed = Random_Below(100000);
        const Particle& p = ParticleSystem_Get(s)->particles[i];
        SCOPED_TRACE(i);
        EXPECT_TRUE(p.alive);
        EXPECT_EQ(p.type, t);
        EXPECT_EQ(p.age, 0);
        EXPECT_FLOAT_EQ(p.x, 5.0f);
        EXPECT_FLOAT_EQ(p.previousY, 6.0f);
        EXPECT_FLOAT_EQ(p.speed, speed);
        EXPECT_FLOAT_EQ(p.direction, direction);
        EXPECT_FLOAT_EQ(p.angle, angle);
        EXPECT_EQ(p.lifetime, life);
        EXPECT_FLOAT_EQ(p.size, size);
        EXPECT_EQ(p.frameOffset, frame);
        EXPECT_EQ(p.wiggleSeed, seed);
        // The type is in one-colour mode with its default white, which takes no draw. That is why
        // no colour step appears in the replay.
        EXPECT_EQ(p.colour, 0xFFFFFFu);
        EXPECT_FLOAT_EQ(p.alpha, 0.7f);
    }
}

// A reversed range is not swapped: speed 4 to 2 gives 4 and life 30 to 10 gives 30. Skipping the
// draw matters as much as the value, since an extra draw would change every random number that
// follows.
TEST_F(ParticleSystemTest, RangesWithTheMaxBelowTheMinGiveTheMinWithoutADraw) {
    const int32_t t = ParticleType_Create();
    ParticleType_Speed(t, 4, 2, 0, 0);
    ParticleType_Life(t, 30, 10);
    const int32_t s = ParticleSystem_Create(-1, true);
    Random_SetSeed(kSeed);
    ParticleSystem_CreateParticles(s, 0, 0, t, 1);
    EXPECT_FLOAT_EQ(First(s).speed, 4.0f);
    EXPECT_EQ(First(s).lifetime, 30);
    // After reseeding, the very first number must match the wiggle seed. Had speed, life or any
    // default range with equal ends drawn one, the seed would be a later number of the stream.
    Random_SetSeed(kSeed);
    EXPECT_EQ(First(s).wiggleSeed, Random_Below(100000));  // the only draw
    for (int32_t d : {kDistrLinear, kDistrGaussian, kDistrInvGaussian})
        EXPECT_FLOAT_EQ(Particle_RandomInRange(3.0f, 1.0f, d), 3.0f);
}

// One starting-colour case. The six values are the raw colour slots of the type: whole colours in
// the fade modes, and three pairs of minimum and maximum, one per component, in the RGB and HSV
// modes.
struct InitialColourCase {
    const char* name;
    int32_t mode;
    int32_t values[6];
    uint32_t expected;
};

TEST_F(ParticleSystemTest, CreationColourPerMode) {
    // Components out of range are treated differently by mode. In RGB, 300 keeps only its low
    // byte, 300 - 256 = 44, and red sits in the lowest byte, so the result is 0x2C140A. In HSV,
    // 400 is clamped to 255, and with no saturation that is white.
    const InitialColourCase cases[] = {
        {"one colour", kColourOne, {0x123456, 0, 0, 0, 0, 0}, 0x123456},
        {"two-colour fade starts at colour 1", kColourFade2, {0x0000FF, 0xFF0000, 0, 0, 0, 0}, 0x0000FF},
        {"three-colour fade starts at colour 1", kColourFade3, {0x00FF00, 0, 0, 0, 0, 0}, 0x00FF00},
        {"RGB ranges, each component a byte", kColourRGB, {10, 10, 20, 20, 300, 300}, 10u | 20u << 8 | 44u << 16},
        {"HSV clamped to 0..255: white", kColourHSV, {0, 0, 0, 0, 400, 400}, 0xFFFFFF},
        {"HSV full red", kColourHSV, {0, 0, 255, 255, 255, 255}, Colour_FromHSV(ColourRGB{0, 255, 255})},
    };
    const int32_t s = ParticleSystem_Create(-1, true);
    for (const InitialColourCase& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t t = ParticleType_Create();
        ParticleType* type = ParticleType_Get(t);
        // Writes the mode and slots directly instead of through the setters, so a single table can
        // serve every mode and the values reach creation exactly as listed.
        type->colourMode = c.mode;
        for (int32_t i = 0; i < 6; ++i) type->colour[i] = c.values[i];
        // The system is shared by the cases. Without emptying it, First would keep returning the
        // particle of the first case.
        ParticleSystem_ClearParticles(s);
        ParticleSystem_CreateParticles(s, 0, 0, t, 1);
        EXPECT_EQ(First(s).colour, c.expected);
    }
}

TEST_F(ParticleSystemTest, MixColourIsOneMergeWithOneDraw) {
    const int32_t t = ParticleType_Create();
    ParticleType_ColourMix(t, 0x000000, 0xFFFFFF);
    const int32_t s = ParticleSystem_Create(-1, true);
    Random_SetSeed(kSeed);
    ParticleSystem_CreateParticles(s, 0, 0, t, 1);
    Random_SetSeed(kSeed);
    // A single draw places the colour on the line between the two ends, so mixing black and white
    // gives a grey. A draw for each component would give arbitrary hues and use up three numbers.
    EXPECT_EQ(First(s).colour, Colour_Merge(0, 0xFFFFFF, float(Random_Real(1))));
}

TEST_F(ParticleSystemTest, AFullListDoublesItsRoom) {
    const int32_t t = ParticleType_Create();
    const int32_t s = ParticleSystem_Create(-1, true);
    ParticleSystem_CreateParticles(s, 0, 0, t, 1);
    // The first allocation holds 100 particles even when only one is asked for.
    EXPECT_EQ(ParticleSystem_Get(s)->particleCapacity, 100);
    ParticleSystem_CreateParticles(s, 0, 0, t, 150);
    EXPECT_EQ(ParticleSystem_CountParticles(s), 151);
    // 1 + 150 = 151 does not fit in 100, and doubling to 200 is enough.
    EXPECT_EQ(ParticleSystem_Get(s)->particleCapacity, 200);
    // Many at once take their room in one step.
    ParticleSystem_CreateParticles(s, 0, 0, t, 5000);
    EXPECT_EQ(ParticleSystem_CountParticles(s), 5151);
    // 151 + 5000 = 5151 is more than twice 200, so the list takes exactly the size needed. The
    // next single particle then finds it full and doubles it to 10302.
    EXPECT_EQ(ParticleSystem_Get(s)->particleCapacity, 5151);
    ParticleSystem_CreateParticles(s, 0, 0, t, 1);
    EXPECT_EQ(ParticleSystem_Get(s)->particleCapacity, 10302);
    // Filled one at a time, the list moves only as often as it doubles.
    int32_t grew = 0;
    int32_t capacity = ParticleSystem_Get(s)->particleCapacity;
    // Stops at 200000, between the fourth doubling (164832) and the fifth (329664). Growth by a
    // fixed step would copy the list far more often and fail the count of five.
    while (ParticleSystem_CountParticles(s) < 200000) {
        ParticleSystem_CreateParticles(s, 0, 0, t, 1);
        if (ParticleSystem_Get(s)->particleCapacity != capacity) {
            EXPECT_EQ(ParticleSystem_Get(s)->particleCapacity, 2 * capacity);
            capacity = ParticleSystem_Get(s)->particleCapacity;
            ++grew;
        }
    }
    EXPECT_EQ(grew, 5);  // 10302 -> 329664
    ParticleSystem_ClearParticles(s);
    EXPECT_EQ(ParticleSystem_CountParticles(s), 0);
    // Clearing the particles keeps the memory for reuse, unlike ParticleSystem_Clear, which brings
    // the capacity back to 0.
    EXPECT_EQ(ParticleSystem_Get(s)->particleCapacity, capacity);
    EXPECT_TRUE(DebugText().empty()) << DebugText();
}

// Two types that spawn each other multiply every step; a system stops at its
// limit and says so in one line, however many steps and creations follow.
TEST_F(ParticleSystemTest, TypesSpawningEachOtherStopAtTheLimitWithOneLine) {
    const int32_t a = ParticleType_Create();
    const int32_t b = ParticleType_Create();
    // Lifetimes far beyond the few updates run here keep deaths out of the count, so the system
    // can only grow and then stay full.
    ParticleType_Life(a, 1000, 1000);
    ParticleType_Life(b, 1000, 1000);
    ParticleType_Step(a, 10, b);
    ParticleType_Step(b, 10, a);
    const int32_t s = ParticleSystem_Create(-1, true);
    const int32_t e = ParticleEmitter_Create(s);
    ParticleEmitter_SetRegion(s, e, 0, 10, 0, 10, kRegionRectangle, kDistrLinear);
    ParticleSystem_CreateParticles(s, 0, 0, a, 1);
    char line[128];
    // Built in advance, with its line break, so the whole debug text can be compared. An extra
    // line or a repeat of this one would fail, not only a missing one.
    std::snprintf(line, sizeof line, "Particle system %d is full: it holds at most %d particles\n", s,
                  kParticleSystemMaxParticles);
    int32_t frames = 0;
    // The bound of 10 frames ends the loop if the system never fills, so a mistake shows up as a
    // failed expectation instead of a hang.
    while (ParticleSystem_CountParticles(s) < kParticleSystemMaxParticles && frames < 10) {
        ParticleSystem_Update(s);
        ++frames;
        // Doubling must be cut off at the limit, or the last growth would reserve memory that no
        // particle may use.
        EXPECT_LE(ParticleSystem_Get(s)->particleCapacity, kParticleSystemMaxParticles);
    }
    // With two types a chain runs two generations per update, so each particle becomes 1 + 10 +
    // 100 = 111. The second update gives 111 * 111 = 12,321, and the third would give 1,367,631,
    // which is past the limit.
    EXPECT_EQ(frames, 3);  // 111, then 12,321, then the limit
    EXPECT_EQ(ParticleSystem_CountParticles(s), kParticleSystemMaxParticles);
    EXPECT_EQ(DebugText(), line);

    // Full and steady: the list neither moves nor grows, and nothing more is said.
    const Particle* list = ParticleSystem_Get(s)->particles;
    for (int i = 0; i < 2; ++i) ParticleSystem_Update(s);
    // Adding INT32_MAX to the current count overflows 32 bits, so the request has to be cut to the
    // room left before anything is added up. The burst on the next line checks the same for
    // emitters.
    ParticleSystem_CreateParticles(s, 0, 0, a, INT32_MAX);
    ParticleEmitter_Burst(s, e, b, INT32_MAX);
    EXPECT_EQ(ParticleSystem_CountParticles(s), kParticleSystemMaxParticles);
    // An unchanged address shows that a full system does not reallocate, even when asked for more.
    EXPECT_EQ(ParticleSystem_Get(s)->particles, list);
    EXPECT_EQ(ParticleSystem_Get(s)->particleCapacity, kParticleSystemMaxParticles);
    EXPECT_EQ(DebugText(), line);

    // A new system has its own line; a count no list can hold fills it to the limit.
    ParticleSystem_Destroy(s);
    const int32_t again = ParticleSystem_Create(-1, true);
    ParticleSystem_CreateParticles(again, 0, 0, b, INT32_MAX);
    EXPECT_EQ(ParticleSystem_CountParticles(again), kParticleSystemMaxParticles);
    // The note that the line was printed belongs to the system and not to its id. If the new
    // system gets the old id, the same text appears a second time; otherwise the line for the old
    // id still stands once.
    EXPECT_EQ(Occurrences(DebugText(), line), again == s ? 2u : 1u);
}

TEST_F(ParticleSystemTest, CreatingInAMissingSystemOrOfAMissingTypePrintsAndMakesNothing) {
    const int32_t t = ParticleType_Create();
    const int32_t s = ParticleSystem_Create(-1, true);
    // The first call has a missing system, the second a missing type. Both creation functions
    // report under the same name, and nothing is added in either case.
    ParticleSystem_CreateParticles(3, 0, 0, t, 4);
    ParticleSystem_CreateParticlesColour(s, 0, 0, 9, 0xFF, 4);
    EXPECT_EQ(DebugText(),
              "part_particles_create :: particle system does not exist!\n"
              "part_particles_create :: particle type does not exist!\n");
    EXPECT_EQ(ParticleSystem_CountParticles(s), 0);
}

TEST_F(ParticleSystemTest, AGivenColourLastsUntilTheFirstUpdateOnlyInTheFades) {
    const int32_t fade = ParticleType_Create();
    ParticleType_Colour2(fade, 0x000000, 0xFFFFFF);
    ParticleType_Life(fade, 4, 4);
    const int32_t plain = ParticleType_Create();
    ParticleType_Colour1(plain, 0x00FF00);
    const int32_t s = ParticleSystem_Create(-1, true);
    ParticleSystem_CreateParticlesColour(s, 0, 0, fade, 0x0000FF, 1);
    ParticleSystem_CreateParticlesColour(s, 0, 0, plain, 0x0000FF, 1);
    EXPECT_EQ(ParticleSystem_Get(s)->particles[0].colour, 0x0000FFu);
    ParticleSystem_Update(s);
    // At age 1 of 4 the fade recomputes the colour from the type: 255 / 4 = 63.75, rounded to 64,
    // or 0x40, in each component. The given colour is lost. One-colour mode does not recompute, so
    // the other particle keeps the given 0x0000FF instead of its type's 0x00FF00.
    EXPECT_EQ(ParticleSystem_Get(s)->particles[0].colour, 0x404040u);  // a quarter of the way
    EXPECT_EQ(ParticleSystem_Get(s)->particles[1].colour, 0x0000FFu);
}

// ---------------------------------------------------------------------------
// Update: life and spawns

TEST_F(ParticleSystemTest, ParticlesAgeAndDieAtTheirLifetimeAndTheListIsCompacted) {
    const int32_t shortLived = ParticleType_Create();
    ParticleType_Life(shortLived, 2, 2);
    const int32_t longLived = ParticleType_Create();
    ParticleType_Life(longLived, 5, 5);
    const int32_t s = ParticleSystem_Create(-1, true);
    // The x values 1 to 4 serve as labels: the type sets no speed, so they still tell the
    // particles apart after the list has closed up.
    ParticleSystem_CreateParticles(s, 1, 0, shortLived, 1);
    ParticleSystem_CreateParticles(s, 2, 0, longLived, 1);
    ParticleSystem_CreateParticles(s, 3, 0, shortLived, 1);
    ParticleSystem_CreateParticles(s, 4, 0, longLived, 1);
    ParticleSystem_Update(s);
    EXPECT_EQ(ParticleSystem_CountParticles(s), 4);
    EXPECT_EQ(First(s).age, 1);
    ParticleSystem_Update(s);
    // Both short-lived particles reach age 2 of 2 and go. They sat first and third, so the
    // survivors have to slide down over two separate gaps.
    ASSERT_EQ(ParticleSystem_CountParticles(s), 2);
    EXPECT_FLOAT_EQ(ParticleSystem_Get(s)->particles[0].x, 2.0f);  // order kept
    EXPECT_FLOAT_EQ(ParticleSystem_Get(s)->particles[1].x, 4.0f);
    EXPECT_EQ(ParticleSystem_Get(s)->particles[1].age, 2);
}

TEST_F(ParticleSystemTest, ALifeOfZeroDiesInTheFirstUpdateAndSpawnsItsDeathThere) {
    const int32_t spark = ParticleType_Create();
    ParticleType_Life(spark, 3, 3);
    const int32_t flash = ParticleType_Create();
    ParticleType_Life(flash, 0, 0);
    ParticleType_Death(flash, 3, spark);
    const int32_t s = ParticleSystem_Create(-1, true);
    ParticleSystem_CreateParticles(s, 40, 50, flash, 2);
    // Each flash ages to 1, which is past its lifetime of 0, so it dies in this pass and leaves
    // three sparks where it stood: 2 * 3 = 6. The flashes themselves are no longer counted.
    ParticleSystem_Update(s);
    ASSERT_EQ(ParticleSystem_CountParticles(s), 6);
    for (int32_t i = 0; i < 6; ++i) {
        const Particle& p = ParticleSystem_Get(s)->particles[i];
        EXPECT_EQ(p.type, spark);
        EXPECT_EQ(p.age, 1);  // the new ones run in the same pass
        EXPECT_FLOAT_EQ(p.x, 40.0f);
        EXPECT_FLOAT_EQ(p.y, 50.0f);
    }
}

TEST_F(ParticleSystemTest, NegativeSpawnNumbersAreChancesOfOneIn) {
    const int32_t child = ParticleType_Create();
    ParticleType_Life(child, 1000, 1000);
    const int32_t parent = ParticleType_Create();
    ParticleType_Life(parent, 1000, 1000);
    // A negative number is not a count: -4 means one child with a chance of 1 in 4 at each step.
    ParticleType_Step(parent, -4, child);
    const int32_t s = ParticleSystem_Create(-1, true);
    ParticleSystem_CreateParticles(s, 0, 0, parent, 1);
    for (int32_t step = 0; step < 400; ++step) ParticleSystem_Update(s);
    // About one in four steps; with 400 steps far from 0 and from 400.
    const int32_t children = ParticleSystem_CountParticles(s) - 1;
    // The average is 100 with a standard deviation of about 8.7, so the limits lie more than four
    // deviations away. The children live 1000 steps and spawn nothing, so the count is exactly the
    // number of successful rolls.
    EXPECT_GT(children, 60);
    EXPECT_LT(children, 140);

    const int32_t dying = ParticleType_Create();
    ParticleType_Life(dying, 1, 1);
    ParticleType_Death(dying, -4, child);
    const int32_t d = ParticleSystem_Create(-1, true);
    // Here 400 particles roll once each, at their death, instead of one particle rolling 400
    // times. They all die in the single update below, so only children remain to be counted.
    ParticleSystem_CreateParticles(d, 0, 0, dying, 400);
    ParticleSystem_Update(d);
    EXPECT_GT(ParticleSystem_CountParticles(d), 60);
    EXPECT_LT(ParticleSystem_CountParticles(d), 140);
}

TEST_F(ParticleSystemTest, ASpawnOfTheParticlesOwnTypeIsAnErrorPerParticlePerStep) {
    const int32_t t = ParticleType_Create();
    ParticleType_Step(t, 2, t);
    const int32_t s = ParticleSystem_Create(-1, true);
    ParticleSystem_CreateParticles(s, 0, 0, t, 3);
    ParticleSystem_Update(s);
    ParticleSystem_Update(s);
    // Three particles over two updates give six messages; the error is not limited to one per
    // type. It goes to the console and not to the fatal errors, so the game runs on and the
    // particles stay.
    EXPECT_EQ(Occurrences(console.text, "Error: a particle cannot spawn another of the same type"), 6u);
    EXPECT_EQ(ParticleSystem_CountParticles(s), 3);
    EXPECT_TRUE(fatalErrors.empty());
}

TEST_F(ParticleSystemTest, AStepOrDeathTypeThatDoesNotExistSpawnsNothing) {
    const int32_t t = ParticleType_Create();
    // With a lifetime of 1 a single update tries both the step spawn and the death spawn. Neither
    // prints anything, although a direct creation with a missing type does.
    ParticleType_Life(t, 1, 1);
    ParticleType_Step(t, 5, 7);
    ParticleType_Death(t, 5, 8);
    const int32_t s = ParticleSystem_Create(-1, true);
    ParticleSystem_CreateParticles(s, 0, 0, t, 2);
    ParticleSystem_Update(s);
    EXPECT_EQ(ParticleSystem_CountParticles(s), 0);
    EXPECT_EQ(DebugText(), "");
}

TEST_F(ParticleSystemTest, SpawnCyclesStopAfterAsManyGenerationsAsThereAreTypes) {
    // A spawns B every step and B spawns A: appended particles run in the
    // same pass, so without a limit the pass would never end.
    const int32_t a = ParticleType_Create();
    const int32_t b = ParticleType_Create();
    ParticleType_Step(a, 1, b);
    ParticleType_Step(b, 1, a);
    const int32_t s = ParticleSystem_Create(-1, true);
    ParticleSystem_CreateParticles(s, 0, 0, a, 1);
    ParticleSystem_Update(s);
    // The two types allow two generations: the first A makes a B, that B makes an A, and this last
    // A spawns nothing in this pass.
    EXPECT_EQ(ParticleSystem_CountParticles(s), 3);  // A, then B, then A of the second generation
    // The generation count starts afresh with each pass, so particles that were stopped last time
    // may spawn now. Growth is bounded per update, not over the life of the system.
    ParticleSystem_Update(s);
    EXPECT_EQ(ParticleSystem_CountParticles(s), 9);  // each of the three starts a chain of two

    // The same through deaths of particles that never outlive their pass.
    const int32_t c = ParticleType_Create();
    const int32_t d = ParticleType_Create();
    ParticleType_Life(c, 0, 0);
    ParticleType_Life(d, 0, 0);
    ParticleType_Death(c, 2, d);
    ParticleType_Death(d, 2, c);
    const int32_t s2 = ParticleSystem_Create(-1, true);
    ParticleSystem_CreateParticles(s2, 0, 0, c, 1);
    ParticleSystem_Update(s2);
    // Four types: generations 1 to 4 are made (2 + 4 + 8 + 16) and the
    // fourth, dying too, spawns nothing.
    EXPECT_EQ(ParticleSystem_CountParticles(s2), 0);
    // The starting particle and its 30 descendants make 31 entries, which fit in the first
    // allocation of 100. A chain running further would have doubled the list, so the capacity
    // shows the stop even though no particle is left.
    EXPECT_EQ(ParticleSystem_Get(s2)->particleCapacity, 100);
}

TEST_F(ParticleSystemTest, ParticlesOfADestroyedTypeAgeAndDieButNeitherMoveNorChange) {
    int32_t t = 0;
    const int32_t s = OneParticle(t);
    ParticleType_Speed(t, 5, 5, 0, 0);
    ParticleType_Size(t, 1, 1, 1, 0);
    ParticleType_Life(t, 3, 3);
    // The child is made before the type is destroyed, so it cannot take over the freed slot. The
    // death spawn thus aims at a type that exists, and its absence at the end is due to the dying
    // particle's own type being gone.
    const int32_t child = ParticleType_Create();
    ParticleType_Death(t, 4, child);
    // Speed and lifetime were fixed when the particle was made, so they are set here too. Without
    // a speed, the unchanged x below would prove nothing.
    First(s).speed = 5.0f;
    First(s).lifetime = 3;
    ParticleType_Destroy(t);
    ParticleSystem_Update(s);
    ASSERT_EQ(ParticleSystem_CountParticles(s), 1);
    EXPECT_EQ(First(s).age, 1);
    EXPECT_FLOAT_EQ(First(s).x, 100.0f);
    EXPECT_FLOAT_EQ(First(s).size, 1.0f);
    ParticleSystem_Update(s);
    // This is the third update, which brings the age to the particle's own lifetime of 3. Ageing
    // needs no type, so particles of a destroyed type cannot stay in the list for ever.
    ParticleSystem_Update(s);
    EXPECT_EQ(ParticleSystem_CountParticles(s), 0);  // and no death spawn
}

// ---------------------------------------------------------------------------
// Update: motion, by hand

TEST_F(ParticleSystemTest, MotionAlongTheDirectionWithIncrements) {
    int32_t t = 0;
    const int32_t s = OneParticle(t);
    ParticleType_Speed(t, 0, 0, 0.5f, 0);
    ParticleType_Direction(t, 0, 0, 90, 0);
    ParticleType_Orientation(t, 0, 0, 10, 0, false);
    First(s).speed = 2.0f;
    ParticleSystem_Update(s);
    const Particle& p = First(s);
    EXPECT_FLOAT_EQ(p.previousX, 100.0f);
    // Increments are applied before the move: speed 2 + 0.5 = 2.5 and direction 0 + 90 = 90.
    // Moving first would have sent the particle 2 to the right instead of 2.5 up.
    EXPECT_FLOAT_EQ(p.speed, 2.5f);
    EXPECT_FLOAT_EQ(p.direction, 90.0f);
    EXPECT_FLOAT_EQ(p.angle, 10.0f);
    EXPECT_NEAR(p.x, 100.0f, 1e-4);
    EXPECT_NEAR(p.y, 97.5f, 1e-4);  // up the screen
}

TEST_F(ParticleSystemTest, GravityAddsToTheMotionAndTurnsItsDirection) {
    int32_t t = 0;
    const int32_t s = OneParticle(t);
    ParticleType_Gravity(t, 4, 270);  // 4 down
    First(s).speed = 3.0f;            // 3 to the right
    ParticleSystem_Update(s);
    const Particle& p = First(s);
    EXPECT_NEAR(p.speed, 5.0f, 1e-5);
    // The motion is 3 right and 4 down, a vector of length 5. It points 53.13 degrees below the x
    // axis, which is 306.87 counted anticlockwise. The sum is stored as the new speed and
    // direction, so gravity builds up from step to step.
    EXPECT_NEAR(p.direction, 360.0 - std::atan2(4.0, 3.0) / kDeg, 1e-3);  // 306.87
    EXPECT_NEAR(p.x, 103.0f, 1e-4);
    EXPECT_NEAR(p.y, 104.0f, 1e-4);
}

TEST_F(ParticleSystemTest, GravityCancellingTheMotionLeavesNoSpeed) {
    int32_t t = 0;
    const int32_t s = OneParticle(t);
    ParticleType_Gravity(t, 2, 0);
    First(s).direction = 180.0f;
    First(s).speed = 2.0f;  // against gravity of the same strength
    ParticleSystem_Update(s);
    EXPECT_NEAR(First(s).speed, 0.0f, 1e-6);
    // A vector of almost no length has no meaningful direction, and rounding decides which one
    // comes out. Only the range from 0 up to but not including 360 can be relied on.
    EXPECT_GE(First(s).direction, 0.0f);
    EXPECT_LT(First(s).direction, 360.0f);
}

TEST_F(ParticleSystemTest, ANegativeSpeedIncrementStopsAtZeroWhileGravityStillMoves) {
    int32_t t = 0;
    const int32_t s = OneParticle(t);
    ParticleType_Speed(t, 0, 0, -2, 0);
    First(s).speed = 1.0f;
    ParticleSystem_Update(s);
    // 1 - 2 would be -1, which would send the particle backwards; the speed is held at 0 instead.
    EXPECT_FLOAT_EQ(First(s).speed, 0.0f);
    EXPECT_FLOAT_EQ(First(s).x, 100.0f);
    ParticleType_Gravity(t, 1, 270);
    ParticleSystem_Update(s);
    // The speed is cut to 0 first and gravity is added afterwards, so the particle falls by 1. If
    // gravity came before the increment, 1 - 2 would again end at 0 and the particle would hang
    // still.
    EXPECT_NEAR(First(s).speed, 1.0f, 1e-6);
    EXPECT_NEAR(First(s).y, 101.0f, 1e-4);
    EXPECT_NEAR(First(s).direction, 270.0f, 1e-3);
}

TEST_F(ParticleSystemTest, WigglesBendTheMoveButNotTheStoredMotion) {
    int32_t t = 0;
    const int32_t s = OneParticle(t);
    // The last argument of both setters is the wiggle's strength. The factor w or v multiplies it:
    // -5/6 of 30 degrees is -25, and -4/5 of 1 brings the speed from 2 to 1.2.
    ParticleType_Direction(t, 0, 0, 0, 30);
    ParticleType_Speed(t, 0, 0, 0, 1);
    First(s).speed = 2.0f;
    ParticleSystem_Update(s);
    // Seed 0, age 1: p = 1/6 gives w = -5/6; q = 1/5 gives v = -4/5. The move
    // runs at -25 degrees with speed 1.2.
    const Particle& p = First(s);
    // The stored direction and speed must stay at 0 and 2. If the bent values were written back,
    // each step would add its wiggle to the last one and the particle would drift off its course.
    EXPECT_FLOAT_EQ(p.direction, 0.0f);
    EXPECT_FLOAT_EQ(p.speed, 2.0f);
    EXPECT_NEAR(p.x, 100.0 + std::cos(-25 * kDeg) * 1.2, 1e-4);
    EXPECT_NEAR(p.y, 100.0 - std::sin(-25 * kDeg) * 1.2, 1e-4);

    // Seed 5, age 1 (after the pass): p = (16 mod 24) / 6 = 8/3 folds to
    // 4/3 - 1 = 1/3; q = (21 mod 20) / 5 = 1/5 gives -4/5.
    ParticleSystem_ClearParticles(s);
    ParticleSystem_CreateParticles(s, 0, 0, t, 1);
    // Another seed puts the particle at a different point of the wiggle, so particles made
    // together do not sway in step. Here the direction factor is 1/3, and 1/3 of 30 gives the 10
    // degrees used below.
    First(s).wiggleSeed = 5;
    First(s).speed = 2.0f;
    ParticleSystem_Update(s);
    EXPECT_NEAR(First(s).x, std::cos(10 * kDeg) * 1.2, 1e-4);
    EXPECT_NEAR(First(s).y, -std::sin(10 * kDeg) * 1.2, 1e-4);
}

// ---------------------------------------------------------------------------
// Update: appearance, by hand

struct AppearanceCase {
    const char* name;
    int32_t mode;
    uint32_t c1, c2, c3;
    // Updates run before the check. With the lifetime of 4 used in the test, this is the age in
    // quarters, and it has to stay below 4 or the particle would be gone.
    int32_t updates;
    uint32_t colour;
};

TEST_F(ParticleSystemTest, ColourFadesFollowAgeOverLifetime) {
    // A three-colour fade gives each half of the life to one pair of colours. Age 1 of 4 is
    // halfway from the first to the second, where 127.5 rounds to 0x80, hence 0x008080. Age 2 is
    // exactly the second colour, and age 3 is halfway to the third.
    const AppearanceCase cases[] = {
        {"two colours, a quarter", kColourFade2, 0x000000, 0xFFFFFF, 0, 1, 0x404040},
        {"two colours, half", kColourFade2, 0x000000, 0xFFFFFF, 0, 2, 0x808080},
        {"three colours, first half", kColourFade3, 0x0000FF, 0x00FF00, 0xFF0000, 1, 0x008080},
        {"three colours, the middle", kColourFade3, 0x0000FF, 0x00FF00, 0xFF0000, 2, 0x00FF00},
        {"three colours, second half", kColourFade3, 0x0000FF, 0x00FF00, 0xFF0000, 3, 0x808000},
        {"one colour stays", kColourOne, 0x123456, 0, 0, 3, 0x123456},
    };
    for (const AppearanceCase& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t t = ParticleType_Create();
        ParticleType_Life(t, 4, 4);
        if (c.mode == kColourFade2) ParticleType_Colour2(t, c.c1, c.c2);
        else if (c.mode == kColourFade3) ParticleType_Colour3(t, c.c1, c.c2, c.c3);
        else ParticleType_Colour1(t, c.c1);
        const int32_t s = ParticleSystem_Create(-1, true);
        ParticleSystem_CreateParticles(s, 0, 0, t, 1);
        for (int32_t i = 0; i < c.updates; ++i) ParticleSystem_Update(s);
        EXPECT_EQ(First(s).colour, c.colour);
        ParticleSystem_Destroy(s);
    }
}

TEST_F(ParticleSystemTest, AlphaRunsThroughItsThreeStagesAndSizeStopsAtZero) {
    int32_t t = 0;
    const int32_t s = OneParticle(t);
    ParticleType_Life(t, 4, 4);
    ParticleType_Alpha3(t, 1.0f, 0.5f, 0.0f);
    ParticleType_Size(t, 0, 0, -0.4f, 0);
    // The type's lifetime does not reach a particle that already exists. Left at the default of
    // 100, the alpha would hardly have moved in three steps.
    First(s).lifetime = 4;
    First(s).size = 1.0f;
    // Alpha follows the same two halves: age 1 of 4 is halfway from 1.0 to 0.5, which is 0.75. The
    // size loses 0.4 a step, and 0.2 - 0.4 is held at 0 instead of turning negative. The fourth
    // update would remove the particle.
    const float alphas[] = {0.75f, 0.5f, 0.25f};
    const float sizes[] = {0.6f, 0.2f, 0.0f};
    for (int32_t i = 0; i < 3; ++i) {
        ParticleSystem_Update(s);
        EXPECT_FLOAT_EQ(First(s).alpha, alphas[i]);
        EXPECT_NEAR(First(s).size, sizes[i], 1e-6);
    }
}

// ---------------------------------------------------------------------------
// Emitters

TEST_F(ParticleSystemTest, EmittersReuseDestroyedSlotsAndAreCounted) {
    const int32_t s = ParticleSystem_Create(-1, true);
    EXPECT_EQ(ParticleEmitter_Create(s), 0);
    EXPECT_EQ(ParticleEmitter_Create(s), 1);
    EXPECT_EQ(ParticleEmitter_Create(s), 2);
    ParticleEmitter_Destroy(s, 1);
    EXPECT_FALSE(ParticleEmitter_Exists(s, 1));
    EXPECT_EQ(ParticleEmitter_CountLive(), 2);
    EXPECT_EQ(ParticleEmitter_Create(s), 1);
    const int32_t other = ParticleSystem_Create(-1, true);
    ParticleEmitter_Create(other);
    // The live count runs over every system: three emitters in the first and one in the other.
    EXPECT_EQ(ParticleEmitter_CountLive(), 4);
    ParticleEmitter_DestroyAll(s);
    EXPECT_EQ(ParticleEmitter_CountLive(), 1);
    EXPECT_EQ(ParticleEmitter_Create(s), 0);
    ParticleSystem_Destroy(other);
    // One emitter was made again in the first system, giving two. Destroying the other system
    // takes its emitter along and leaves one.
    EXPECT_EQ(ParticleEmitter_CountLive(), 1);
}

TEST_F(ParticleSystemTest, EmitterClearZeroesItsSettings) {
    const int32_t s = ParticleSystem_Create(-1, true);
    const int32_t e = ParticleEmitter_Create(s);
    ParticleEmitter_SetRegion(s, e, 1, 2, 3, 4, kRegionDiamond, kDistrGaussian);
    ParticleEmitter_SetStream(s, e, 0, 5);
    ParticleEmitter_Clear(s, e);
    const ParticleEmitter& em = ParticleSystem_Get(s)->emitters[e];
    // Clearing resets the region and the stream, but the emitter keeps its slot and its id stays
    // valid. Only ParticleEmitter_Destroy frees the slot.
    EXPECT_TRUE(em.exists);
    EXPECT_EQ(em.streamNumber, 0);
    EXPECT_FLOAT_EQ(em.xMax, 0.0f);
    EXPECT_EQ(em.shape, 0);
    EXPECT_EQ(em.distribution, 0);
}

TEST_F(ParticleSystemTest, StreamMessagesNameTheMissingSystemOrEmitter) {
    const int32_t s = ParticleSystem_Create(-1, true);
    // System 4 does not exist, so the emitter is not looked at and only the first message appears.
    // The second call has a valid system without emitters. The texts are compared exactly,
    // including the exclamation mark that only the first one has.
    ParticleEmitter_SetStream(4, 0, 0, 1);
    ParticleEmitter_SetStream(s, 0, 0, 1);
    EXPECT_EQ(DebugText(),
              "part_emitter_stream :: particle system does not exist!\n"
              "part_emitter_stream :: specified emitter does not exist\n");
}

TEST_F(ParticleSystemTest, ALinearRectangleBurstDrawsTwoNumbersPerParticle) {
    const int32_t t = ParticleType_Create();
    const int32_t s = ParticleSystem_Create(-1, true);
    const int32_t e = ParticleEmitter_Create(s);
    ParticleEmitter_SetRegion(s, e, 10, 30, 100, 200, kRegionRectangle, kDistrLinear);
    Random_SetSeed(kSeed);
    ParticleEmitter_Burst(s, e, t, 1);
    Random_SetSeed(kSeed);
    // The position is drawn before the particle's own values, x first and then y. Each draw scales
    // its own side of the region: x = 10 + 20 * a and y = 100 + 100 * b.
    const float a = float(Random_Real(1));
    const float b = float(Random_Real(1));
    EXPECT_FLOAT_EQ(First(s).x, 10.0f + 20.0f * a);
    EXPECT_FLOAT_EQ(First(s).y, 100.0f + 100.0f * b);
}

// The gaussian keeps an abscissa by e^(-x^2/2) correctly rounded to float:
// at these abscissae the C library's expf gives the float above, so a draw
// equal to the correct value was kept there and is not here, on every
// machine. The values are correctly rounded exponentials worked out
// offline in exact arithmetic.
TEST(ParticleGaussian, KeepsAnAbscissaByTheCorrectlyRoundedExponential) {
    struct Edge {
        float x, exponential;
    };
    // Hexadecimal literals give the floats bit for bit. A decimal literal with too few digits
    // could land on a neighbouring float and miss the edge being tested.
    const Edge edges[] = {{0x1.001f2ep+0f, 0x1.36655cp-1f}, {0x1.5bada6p+0f, 0x1.972b54p-2f},
                          {0x1.b7d362p+0f, 0x1.d42054p-3f}, {0x1.13b9b4p+1f, 0x1.927eb4p-4f},
                          {0x1.6f808ap+1f, 0x1.09b6fep-6f}, {0.0f, 1.0f}};
    for (const Edge& e : edges)
        for (const float x : {e.x, -e.x}) {
            // The comparison is strict: a draw equal to the exponential is rejected, and the next
            // float below it is kept. At x = 0 the exponential is 1, so a draw of exactly 1 fails
            // even at the peak. Both signs are tried because the curve is symmetric.
            EXPECT_FALSE(Particle_GaussianKeeps(x, e.exponential)) << x;
            EXPECT_TRUE(Particle_GaussianKeeps(x, std::nextafter(e.exponential, 0.0f))) << x;
        }
}

TEST_F(ParticleSystemTest, AnInverseGaussianRectangleReplacesOneCoordinateByAUniformDraw) {
    const int32_t t = ParticleType_Create();
    const int32_t s = ParticleSystem_Create(-1, true);
    const int32_t e = ParticleEmitter_Create(s);
    ParticleEmitter_SetRegion(s, e, 0, 100, 0, 100, kRegionRectangle, kDistrInvGaussian);
    Random_SetSeed(kSeed);
    ParticleEmitter_Burst(s, e, t, 3);
    // The order: both coordinates by the distribution, then the uniform
    // value, then the draw that picks which coordinate it replaces; then the
    // particle's own draws.
    Random_SetSeed(kSeed);
    for (int32_t i = 0; i < 3; ++i) {
        // The replay works in the unit square and scales by 100 afterwards. It calls the engine's
        // own range function because that function may use a varying number of draws for one
        // value.
        float a = Particle_RandomInRange(0, 1, kDistrInvGaussian);
        float b = Particle_RandomInRange(0, 1, kDistrInvGaussian);
        const float u = float(Random_Real(1));
        (Random_Real(1) < 0.5 ? a : b) = u;
        // The value is not needed, but the draw is. Leaving it out would put the replay one number
        // behind from the second particle on.
        Random_Below(100000);  // the particle's wiggle seed
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(ParticleSystem_Get(s)->particles[i].x, 100.0f * a);
        EXPECT_FLOAT_EQ(ParticleSystem_Get(s)->particles[i].y, 100.0f * b);
    }
}

TEST_F(ParticleSystemTest, RegionShapesKeepTheirPointsInside) {
    const int32_t t = ParticleType_Create();
    struct Case {
        const char* name;
        int32_t shape;
        int32_t distribution;
    };
    const Case cases[] = {
        {"ellipse", kRegionEllipse, kDistrLinear},
        {"diamond", kRegionDiamond, kDistrGaussian},
        {"line", kRegionLine, kDistrLinear},
        {"inverse gaussian ellipse", kRegionEllipse, kDistrInvGaussian},
        {"inverse gaussian line", kRegionLine, kDistrInvGaussian},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t s = ParticleSystem_Create(-1, true);
        const int32_t e = ParticleEmitter_Create(s);
        ParticleEmitter_SetRegion(s, e, 0, 200, 0, 100, c.shape, c.distribution);
        ParticleEmitter_Burst(s, e, t, 500);
        ASSERT_EQ(ParticleSystem_CountParticles(s), 500);
        // The burst sizes the list for its whole number beforehand. Growing while it adds, by
        // doubling from 100, would have ended at 800.
        EXPECT_EQ(ParticleSystem_Get(s)->particleCapacity, 500);  // reserved at once
        for (int32_t i = 0; i < 500; ++i) {
            const Particle& p = ParticleSystem_Get(s)->particles[i];
            // Maps the 200 by 100 region to a unit square centred on 0, so the same bounds serve
            // any region size. The ellipse becomes a circle of radius 0.5, the diamond the points
            // with |u| + |v| up to 0.5, and the line the diagonal where u equals v.
            const double u = p.x / 200.0 - 0.5;
            const double v = p.y / 100.0 - 0.5;
            if (c.shape == kRegionEllipse) {
                EXPECT_LE(u * u + v * v, 0.25 + 1e-6);
            } else if (c.shape == kRegionDiamond) {
                EXPECT_LE(std::fabs(u) + std::fabs(v), 0.5 + 1e-6);
            } else {
                EXPECT_NEAR(u, v, 1e-5);
            }
        }
        ParticleSystem_Destroy(s);
    }
}

TEST_F(ParticleSystemTest, DistributionsGatherInTheMiddleOrAtTheEnds) {
    // Indexed by the distribution constant itself, so the three constants must be distinct and lie
    // between 0 and 2.
    int32_t middle[3] = {0, 0, 0};
    for (int32_t d : {kDistrLinear, kDistrGaussian, kDistrInvGaussian}) {
        for (int32_t i = 0; i < 3000; ++i) {
            const float v = Particle_RandomInRange(10.0f, 20.0f, d);
            ASSERT_GE(v, 10.0f);
            ASSERT_LE(v, 20.0f);
            if (v >= 13.0f && v < 17.0f) ++middle[d];
        }
    }
    // The band from 13 to 17 is 4 of 10 units wide, so 1200 of 3000 even draws are expected. The
    // standard deviation is about 27, which leaves the tolerance of 150 well clear of chance
    // failures.
    EXPECT_NEAR(middle[kDistrLinear], 1200, 150);  // 40 % of the range
    EXPECT_GT(middle[kDistrGaussian], 1900);       // most of the bell
    EXPECT_LT(middle[kDistrInvGaussian], 500);     // the tails of the bell
}

TEST_F(ParticleSystemTest, NegativeBurstsAreOneParticleWithAChance) {
    const int32_t t = ParticleType_Create();
    const int32_t s = ParticleSystem_Create(-1, true);
    const int32_t e = ParticleEmitter_Create(s);
    int32_t made = 0;
    for (int32_t i = 0; i < 300; ++i) {
        const int32_t before = ParticleSystem_CountParticles(s);
        // As with spawns, -3 means one particle with a chance of 1 in 3. About 100 of the 300
        // bursts succeed, and no single burst may add more than one.
        ParticleEmitter_Burst(s, e, t, -3);
        const int32_t added = ParticleSystem_CountParticles(s) - before;
        ASSERT_LE(added, 1);
        made += added;
    }
    EXPECT_GT(made, 60);
    EXPECT_LT(made, 140);
}

TEST_F(ParticleSystemTest, ABurstPastTheLimitFillsTheSystemToIt) {
    const int32_t t = ParticleType_Create();
    const int32_t s = ParticleSystem_Create(-1, true);
    const int32_t e = ParticleEmitter_Create(s);
    ParticleEmitter_Burst(s, e, t, 3);
    ParticleEmitter_Burst(s, e, 5, 3);  // no such type
    EXPECT_EQ(ParticleSystem_CountParticles(s), 3);
    // The system already holds three particles, so the sum no longer fits in 32 bits. A wrapped,
    // negative total would look as if it fitted; the burst has to fill only the room that is left.
    ParticleEmitter_Burst(s, e, t, INT32_MAX);  // the count would pass 2^31
    EXPECT_EQ(ParticleSystem_CountParticles(s), kParticleSystemMaxParticles);
    EXPECT_EQ(ParticleSystem_Get(s)->particleCapacity, kParticleSystemMaxParticles);
    EXPECT_EQ(Occurrences(DebugText(), "is full"), 1u) << DebugText();
}

TEST_F(ParticleSystemTest, StreamsEmitAfterTheMoveSoNewParticlesAreUnmoved) {
    const int32_t t = ParticleType_Create();
    ParticleType_Speed(t, 5, 5, 0, 0);
    const int32_t s = ParticleSystem_Create(-1, true);
    const int32_t quiet = ParticleEmitter_Create(s);
    const int32_t e = ParticleEmitter_Create(s);
    ParticleEmitter_SetRegion(s, e, 50, 50, 60, 60, kRegionRectangle, kDistrLinear);
    ParticleEmitter_SetStream(s, e, t, 2);
    // Leaves an empty slot in front of the streaming emitter. The update has to step over such a
    // gap and not stop at the first missing emitter.
    ParticleEmitter_Destroy(s, quiet);
    ParticleSystem_Update(s);
    ASSERT_EQ(ParticleSystem_CountParticles(s), 2);
    // Age 0 and an unchanged position show that the streams run after the ageing and moving of the
    // same update. The region has no extent, so both particles start exactly at 50, 60.
    EXPECT_EQ(First(s).age, 0);
    EXPECT_FLOAT_EQ(First(s).x, 50.0f);
    EXPECT_FLOAT_EQ(First(s).y, 60.0f);
    ParticleSystem_Update(s);
    EXPECT_EQ(ParticleSystem_CountParticles(s), 4);
    // New particles are added at the end, so the first entry is still one from the first update.
    // It has moved once by 5 to the right, while the two newest have not moved.
    EXPECT_NEAR(First(s).x, 55.0f, 1e-4);  // moved once, by its speed
}

// ---------------------------------------------------------------------------
// Engine hooks

TEST_F(ParticleSystemTest, UpdateAllSkipsSystemsWithoutAutomaticUpdate) {
    const int32_t t = ParticleType_Create();
    const int32_t a = ParticleSystem_Create(-1, true);
    const int32_t b = ParticleSystem_Create(-1, true);
    ParticleSystem_CreateParticles(a, 0, 0, t, 1);
    ParticleSystem_CreateParticles(b, 0, 0, t, 1);
    // The flag only takes the system out of UpdateAll. Other tests call ParticleSystem_Update
    // directly, which advances one system by its id.
    ParticleSystem_SetAutomaticUpdate(b, false);
    ParticleSystem_UpdateAll();
    EXPECT_EQ(First(a).age, 1);
    EXPECT_EQ(First(b).age, 0);
}

TEST_F(ParticleSystemTest, SystemResetValuesAndClear) {
    const int32_t t = ParticleType_Create();
    const int32_t s = ParticleSystem_Create(-1, true);
    const ParticleSystem& sys = *ParticleSystem_Get(s);
    EXPECT_TRUE(sys.drawOldToNew);
    EXPECT_TRUE(sys.automaticUpdate);
    EXPECT_TRUE(sys.automaticDraw);
    EXPECT_FALSE(sys.destroyAtRoomChange);
    // This fixture runs without room layers, so a new system has no layer element. The layered
    // case is covered by the layer tests.
    EXPECT_EQ(sys.layerElement, -1);
    ParticleSystem_SetDepth(s, 12);
    ParticleSystem_SetPosition(s, 3, 4);
    ParticleSystem_SetDrawOrder(s, false);
    ParticleSystem_CreateParticles(s, 0, 0, t, 3);
    ParticleEmitter_Create(s);
    // The reference taken above is read again after this call, so the test also expects the reset
    // to happen in place, with the system keeping its id.
    ParticleSystem_Clear(s);
    EXPECT_FLOAT_EQ(sys.depth, 0.0f);
    EXPECT_FLOAT_EQ(sys.x, 0.0f);
    EXPECT_TRUE(sys.drawOldToNew);
    EXPECT_EQ(sys.particleCount, 0);
    // Unlike ParticleSystem_ClearParticles, the full clear gives up the list itself, and it
    // removes the emitters as well.
    EXPECT_EQ(sys.particleCapacity, 0);
    EXPECT_EQ(sys.emitterCount, 0);
    EXPECT_EQ(ParticleEmitter_CountLive(), 0);
}

TEST_F(ParticleSystemTest, DepthMovesQueueOncePerSystemAndADestroyedSystemLeavesTheQueue) {
    const int32_t a = ParticleSystem_Create(-1, true);
    const int32_t b = ParticleSystem_Create(-1, true);
    ParticleSystem_SetDepth(a, 5);
    EXPECT_EQ(ParticleSystem_QueuedDepthMoves(), 0);  // rooms without layers have only the depth
    EXPECT_FLOAT_EQ(ParticleSystem_Get(a)->depth, 5.0f);

    // Switches on layered rooms, where a depth change means moving to another layer. That move
    // waits in a queue until ParticleSystem_ApplyDepthMoves runs.
    Version2Mode = 1;
    ParticleSystem_SetDepth(a, 5);
    ParticleSystem_SetDepth(b, 6);
    ParticleSystem_SetDepth(a, 7);
    // System a was given two depths but is queued once, so only its last depth, 7, counts when the
    // moves are applied.
    EXPECT_EQ(ParticleSystem_QueuedDepthMoves(), 2);
    ParticleSystem_Destroy(a);
    // A queued entry must go with its system. Ids are reused, so a leftover entry could otherwise
    // move a later system that was given the same id.
    EXPECT_EQ(ParticleSystem_QueuedDepthMoves(), 1);
    ParticleSystem_ApplyDepthMoves();
    EXPECT_EQ(ParticleSystem_QueuedDepthMoves(), 0);
    // The mode is a global that outlives the test body, so it is put back by hand. The checks
    // above are EXPECTs, which do not leave the test early and so cannot skip this line.
    Version2Mode = 0;
}

TEST_F(ParticleSystemTest, ResetEmptiesEverything) {
    ParticleType_Create();
    const int32_t s = ParticleSystem_Create(-1, true);
    ParticleEmitter_Create(s);
    Particle_Reset();
    EXPECT_EQ(ParticleType_CountLive(), 0);
    EXPECT_EQ(ParticleSystem_CountLive(), 0);
    EXPECT_EQ(ParticleEmitter_CountLive(), 0);
    // The first type after a reset gets id 0 again, as in a fresh engine.
    EXPECT_EQ(ParticleType_Create(), 0);
}

}  // namespace test_particle_system
