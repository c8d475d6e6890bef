// The part_* and effect_* built-ins: every name with its argument count in
// order (the layer ones only with layers), the results they store, and the
// shared routines of the alias names.
#include <gtest/gtest.h>

#include <vector>

#include "engine/code/BuiltinTable.h"
#include "engine/code/RunState.h"
#include "engine/particle/ParticleBuiltins.h"
#include "engine/particle/ParticleSystem.h"
#include "tests/engine/BuiltinCallTestSupport.h"
#include "tests/engine/particle/ParticleTestSupport.h"

namespace test_particle_builtins {

using builtincall::Arg;
using builtincall::ExpectUndefined;
using builtincall::Real;
using builtincall::Row;

// Registers the particle built-ins and calls them by name, checking the table of names and
// argument counts as well as the effect of the calls on types, systems, emitters and effects. The
// three row lists are joined in registration order, with the layer rows in the middle when layers
// are on. The fixture registers the set without layers before each test, and a test that needs the
// layer names registers again. Results are read both through other built-ins and straight from the
// engine's records.
const std::vector<Row> kTypeRows = {
    {"part_type_create", 0},      {"part_type_destroy", 1},       {"part_type_exists", 1},
    {"part_type_clear", 1},       {"part_type_shape", 2},         {"part_type_sprite", 5},
    {"part_type_size", 5},        {"part_type_scale", 3},         {"part_type_life", 3},
    {"part_type_step", 3},        {"part_type_death", 3},         {"part_type_speed", 5},
    {"part_type_direction", 5},   {"part_type_orientation", 6},   {"part_type_gravity", 3},
    {"part_type_color_mix", 3},   {"part_type_colour_mix", 3},    {"part_type_color_rgb", 7},
    {"part_type_colour_rgb", 7},  {"part_type_color_hsv", 7},     {"part_type_colour_hsv", 7},
    {"part_type_color1", 2},      {"part_type_colour1", 2},       {"part_type_color2", 3},
    {"part_type_colour2", 3},     {"part_type_color3", 4},        {"part_type_colour3", 4},
    {"part_type_color", 4},       {"part_type_colour", 4},        {"part_type_alpha1", 2},
    {"part_type_alpha2", 3},      {"part_type_alpha3", 4},        {"part_type_alpha", 4},
    {"part_type_blend", 2},       {"part_system_create", 0},      {"part_system_destroy", 1},
    {"part_system_exists", 1},    {"part_system_clear", 1},       {"part_system_draw_order", 2},
    {"part_system_depth", 2},     {"part_system_position", 3},    {"part_system_automatic_update", 2},
    {"part_system_automatic_draw", 2}, {"part_system_update", 1}, {"part_system_drawit", 1},
};
// These rows sit between the other two lists, so turning layers on shifts the position of every
// row in kParticleRows by three.
const std::vector<Row> kLayerRows = {
    {"part_system_create_layer", 2},
    {"part_system_get_layer", 1},
    {"part_system_layer", 2},
};
const std::vector<Row> kParticleRows = {
    {"part_particles_create", 5},  {"part_particles_create_color", 6}, {"part_particles_create_colour", 6},
    {"part_particles_clear", 1},   {"part_particles_count", 1},        {"part_emitter_create", 1},
    {"part_emitter_destroy", 2},   {"part_emitter_destroy_all", 1},    {"part_emitter_exists", 2},
    {"part_emitter_clear", 2},     {"part_emitter_region", 8},         {"part_emitter_burst", 4},
    {"part_emitter_stream", 4},    {"effect_create_below", 5},         {"effect_create_above", 5},
    {"effect_clear", 0},
};

class ParticleBuiltinsTest : public particletest::ParticleTest {
protected:
    // The table is freed first because a test may register a second time, and old rows would
    // otherwise spoil the count and order. Version2Mode must be set before Function_Particle_Init,
    // which reads it to decide whether the layer names are added.
    void Register(bool layers) {
        Function_FreeTable();
        Version2Mode = layers ? 1 : 0;
        Function_Particle_Init();
    }
    void SetUp() override {
        ParticleTest::SetUp();
        // Has to follow the base set-up, which resets the particle state and Version2Mode.
        Register(false);
    }
    void TearDown() override {
        // Only the table is freed here; the base tear-down then restores the Version2Mode that
        // Register changed.
        Function_FreeTable();
        ParticleTest::TearDown();
    }
};

TEST_F(ParticleBuiltinsTest, EveryNameWithItsCountInOrderAndTheLayerOnesOnlyWithLayers) {
    std::vector<Row> plain = kTypeRows;
    plain.insert(plain.end(), kParticleRows.begin(), kParticleRows.end());
    // 45 type and system rows plus 16 particle, emitter and effect rows; the three layer rows
    // raise this to 64 below. The total catches an extra name that a comparison of the expected
    // rows alone might not show.
    EXPECT_EQ(g_BuiltinTable.count, 61);
    builtincall::ExpectRegisteredRows(plain);
    // -2 is the answer for a name that isn't registered, which can't be confused with an argument
    // count.
    EXPECT_EQ(builtincall::RegisteredCount("part_system_layer"), -2);

    Register(true);
    std::vector<Row> layered = kTypeRows;
    layered.insert(layered.end(), kLayerRows.begin(), kLayerRows.end());
    layered.insert(layered.end(), kParticleRows.begin(), kParticleRows.end());
    EXPECT_EQ(g_BuiltinTable.count, 64);
    builtincall::ExpectRegisteredRows(layered);
}

TEST_F(ParticleBuiltinsTest, TypeIdsAndExistence) {
    // Asking for an id before any type was made answers 0 instead of failing.
    EXPECT_EQ(Real("part_type_exists", {0}), 0.0);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Real("part_type_create", {}), double(i));
    ExpectUndefined("part_type_destroy", {3});
    EXPECT_EQ(Real("part_type_exists", {3}), 0.0);
    EXPECT_EQ(Real("part_type_exists", {4}), 1.0);
    // The lowest free id is handed out again: with 0 to 4 made and 3 destroyed, the next type is 3
    // and not 5. Scripts that keep an id after destroying its type may therefore reach a newer
    // type.
    EXPECT_EQ(Real("part_type_create", {}), 3.0);
}

TEST_F(ParticleBuiltinsTest, AliasNamesShareTheirRoutines) {
    const int32_t t = int32_t(Real("part_type_create", {}));
    ExpectUndefined("part_type_colour", {t, 0x0000FF, 0x00FF00, 0xFF0000});
    // Holding one reference across the calls is enough, because no type is created or destroyed in
    // between; each check sees what the latest call wrote.
    const ParticleType& type = *ParticleType_Get(t);
    EXPECT_EQ(type.colourMode, kColourFade3);
    // The last of the three colours lands at index 2, which shows that the type id is not counted
    // among the colours.
    EXPECT_EQ(type.colour[2], 0xFF0000);
    ExpectUndefined("part_type_alpha", {t, 0.9, 0.5, 0.1});
    EXPECT_FLOAT_EQ(type.alpha2, 0.5f);
    EXPECT_FLOAT_EQ(type.alpha3, 0.1f);
    ExpectUndefined("part_type_color_mix", {t, 1, 2});
    // Each colour call replaces the mode set by the one before, so a type has one colour mode at a
    // time.
    EXPECT_EQ(type.colourMode, kColourMix);
    ExpectUndefined("part_type_colour_hsv", {t, 1, 2, 3, 4, 5, 6});
    EXPECT_EQ(type.colourMode, kColourHSV);
    // The six values after the id fill indexes 0 to 5 in order, so the last one, 6, is at index 5.
    EXPECT_EQ(type.colour[5], 6);
}

TEST_F(ParticleBuiltinsTest, ArgumentsAreConvertedToTheirKinds) {
    const int32_t t = int32_t(Real("part_type_create", {}));
    // Whole-number arguments drop their fraction: 7.9 becomes 7, where rounding would give 8, and
    // 12.2 becomes 12.
    ExpectUndefined("part_type_life", {t, 7.9, 12.2});
    // The flags are given as 0, 1, 1, so animate, the first of them, differs from the others and a
    // mix-up with its neighbour would show.
    ExpectUndefined("part_type_sprite", {t, 4, 0, 1, 1});
    // The angles and the increment keep their fractions, unlike the life values above, while the
    // last argument becomes a flag.
    ExpectUndefined("part_type_orientation", {t, 1.5, 2.5, 0.25, 3, 1});
    ExpectUndefined("part_type_blend", {t, 1});
    const ParticleType& type = *ParticleType_Get(t);
    EXPECT_EQ(type.lifeMin, 7);
    EXPECT_EQ(type.lifeMax, 12);
    EXPECT_EQ(type.sprite, 4);
    EXPECT_FALSE(type.animate);
    EXPECT_TRUE(type.stretch);
    EXPECT_TRUE(type.randomFrame);
    EXPECT_FLOAT_EQ(type.orientationMin, 1.5f);
    EXPECT_FLOAT_EQ(type.orientationIncrement, 0.25f);
    EXPECT_TRUE(type.orientationRelative);
    EXPECT_TRUE(type.additive);
}

// One system is followed from creation to destruction, and each count builds on the one before: 3
// + 2 = 5, a burst of 4 makes 9, and one update with a stream of 2 makes 11. Adding or moving a
// call changes every later count.
TEST_F(ParticleBuiltinsTest, SystemsParticlesAndEmittersThroughTheirNames) {
    const int32_t t = int32_t(Real("part_type_create", {}));
    const double s = Real("part_system_create", {});
    EXPECT_EQ(s, 0.0);
    EXPECT_EQ(Real("part_system_exists", {s}), 1.0);
    ExpectUndefined("part_particles_create", {s, 10, 20, t, 3});
    ExpectUndefined("part_particles_create_colour", {s, 10, 20, t, 0xFF, 2});
    EXPECT_EQ(Real("part_particles_count", {s}), 5.0);
    // Three plain particles take indexes 0 to 2 and the two coloured ones 3 and 4, so index 4 is
    // the last coloured one.
    EXPECT_EQ(ParticleSystem_Get(0)->particles[4].colour, 0xFFu);
    const double e = Real("part_emitter_create", {s});
    EXPECT_EQ(Real("part_emitter_exists", {s, e}), 1.0);
    // The last two arguments choose the shape and the distribution: here 1 gives the ellipse and 2
    // the inverse Gaussian.
    ExpectUndefined("part_emitter_region", {s, e, 0, 10, 0, 10, 1, 2});
    EXPECT_EQ(ParticleSystem_Get(0)->emitters[0].shape, kRegionEllipse);
    EXPECT_EQ(ParticleSystem_Get(0)->emitters[0].distribution, kDistrInvGaussian);
    ExpectUndefined("part_emitter_burst", {s, e, t, 4});
    EXPECT_EQ(Real("part_particles_count", {s}), 9.0);
    // Streaming only sets the rate; the two particles appear when the system is updated, not at
    // this call.
    ExpectUndefined("part_emitter_stream", {s, e, t, 2});
    ExpectUndefined("part_system_update", {s});
    EXPECT_EQ(Real("part_particles_count", {s}), 11.0);
    ExpectUndefined("part_system_automatic_update", {s, 0});
    EXPECT_FALSE(ParticleSystem_Get(0)->automaticUpdate);
    ExpectUndefined("part_system_position", {s, 3, 4});
    EXPECT_FLOAT_EQ(ParticleSystem_Get(0)->y, 4.0f);
    ExpectUndefined("part_system_destroy", {s});
    // Ids of a destroyed system are still accepted: counting and the existence test answer 0, and
    // making an emitter answers -1.
    EXPECT_EQ(Real("part_particles_count", {s}), 0.0);
    EXPECT_EQ(Real("part_system_exists", {s}), 0.0);
    EXPECT_EQ(Real("part_emitter_create", {s}), -1.0);
}

TEST_F(ParticleBuiltinsTest, LayerNamesAnswerMinusOneWhenTheLayerIsMissing) {
    // The layer names are missing from the table that SetUp registers, so they have to be added
    // before they can be called.
    Register(true);
    EXPECT_EQ(Real("part_system_create_layer", {"Effects", 1}), -1.0);
    EXPECT_EQ(Real("part_system_create_layer", {12345}), -1.0);
    // A failed creation must leave no system behind, as the script receives only -1 and would have
    // no id to destroy it with.
    EXPECT_EQ(ParticleSystem_CountLive(), 0);
    // No system exists at this point either, so id 0 names nothing and both calls still answer -1.
    EXPECT_EQ(Real("part_system_layer", {0, "Effects"}), -1.0);
    EXPECT_EQ(Real("part_system_get_layer", {0}), -1.0);
}

TEST_F(ParticleBuiltinsTest, EffectsThroughTheirNames) {
    ExpectUndefined("effect_clear", {});
    EXPECT_EQ(ParticleSystem_CountLive(), 0);  // nothing made before the first effect
    ExpectUndefined("effect_create_above", {6, 10, 20, 0, 0xFF});
    ExpectUndefined("effect_create_below", {1, 10, 20, 2, 0xFF});
    // Each call makes a single particle in its own system, so the equal counts of 1 also show that
    // neither effect went into the other's system.
    EXPECT_EQ(ParticleSystem_CountParticles(Effect_AboveSystem()), 1);
    EXPECT_EQ(ParticleSystem_CountParticles(Effect_BelowSystem()), 1);
    ExpectUndefined("effect_clear", {});
    EXPECT_EQ(ParticleSystem_CountParticles(Effect_AboveSystem()), 0);
    // Clearing removes the particles but keeps both systems alive, so this count stays at 2 while
    // the particle count above falls to 0.
    EXPECT_EQ(ParticleSystem_CountLive(), 2);
}

}  // namespace test_particle_builtins
