// A program that links the physics module defines the C library's float
// sine, cosine, sincos, exp and atan2 as the engine's routines: the dynamic
// linker's lookup of each name finds the program's own definition, which
// gives the engine's results where the C library's round the other way, and
// the physics library's rotations (a body's angle, a transform set) take the
// engine's sine and cosine, bit for bit.
#include <gtest/gtest.h>

#include <box2d/box2d.h>
#include <dlfcn.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/code/CrMath.h"

namespace physics_float_routines_test {

std::string HexF(float v) {
    char text[64];
    std::snprintf(text, sizeof text, "%a", static_cast<double>(v));
    return text;
}

// Angles whose sine or cosine the C library (glibc, here) rounds the other
// way from the correctly rounded one, and others.
constexpr float kAngles[] = {0x1.00036ep+1f, -0x1.00036ep+1f, 0x1.000122p+1f, -0x1.000296p+1f, 0.0f, 0.5f, -1.25f,
                             3.14159274f,    100.0f,          -7000.5f};

void* Lookup(const char* name) { return dlsym(RTLD_DEFAULT, name); }

TEST(PhysicsFloatRoutines, TheProcessFindsTheProgramsOwnDefinitions) {
    Dl_info program{};
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&Lookup), &program), 0);
    for (const char* name : {"sinf", "cosf", "sincosf", "expf", "atan2f"}) {
        void* routine = Lookup(name);
        ASSERT_NE(routine, nullptr) << name;
        Dl_info found{};
        ASSERT_NE(dladdr(routine, &found), 0) << name;
        EXPECT_EQ(found.dli_fbase, program.dli_fbase)
            << name << " is " << (found.dli_fname ? found.dli_fname : "?") << "'s, not the program's ("
            << (program.dli_fname ? program.dli_fname : "?") << ")";
    }
}

TEST(PhysicsFloatRoutines, TheNamesGiveTheEnginesResults) {
    const auto sine = reinterpret_cast<float (*)(float)>(Lookup("sinf"));
    const auto cosine = reinterpret_cast<float (*)(float)>(Lookup("cosf"));
    const auto both = reinterpret_cast<void (*)(float, float*, float*)>(Lookup("sincosf"));
    const auto exponential = reinterpret_cast<float (*)(float)>(Lookup("expf"));
    const auto angle = reinterpret_cast<float (*)(float, float)>(Lookup("atan2f"));
    ASSERT_TRUE(sine && cosine && both && exponential && angle);
    for (float a : kAngles) {
        EXPECT_EQ(std::bit_cast<uint32_t>(sine(a)), std::bit_cast<uint32_t>(CrMath_SinF(a))) << "sinf " << HexF(a);
        EXPECT_EQ(std::bit_cast<uint32_t>(cosine(a)), std::bit_cast<uint32_t>(CrMath_CosF(a))) << "cosf " << HexF(a);
        float s = 0.0f, c = 0.0f;
        both(a, &s, &c);
        EXPECT_EQ(std::bit_cast<uint32_t>(s), std::bit_cast<uint32_t>(CrMath_SinF(a))) << "sincosf " << HexF(a);
        EXPECT_EQ(std::bit_cast<uint32_t>(c), std::bit_cast<uint32_t>(CrMath_CosF(a))) << "sincosf " << HexF(a);
    }
    // e^x and atan2 where the C library's round the other way.
    for (float x : {0x1.00001cp+1f, -0x1.0003e8p+1f, 0x1.000ae6p+1f, -0x1.00167ap+1f, -100.0f})
        EXPECT_EQ(std::bit_cast<uint32_t>(exponential(x)), std::bit_cast<uint32_t>(CrMath_ExpF(x))) << "expf " << HexF(x);
    const float pairs[][2] = {{-0x1.3b584p+0f, 0x1.32100cp+3f}, {0x1.1e0914p+2f, -0x1.c6cf8p-1f},
                              {0x1.31e9ccp+3f, -0x1.eb7cc4p+1f}, {-0x1.6edde2p+2f, -0x1.8a4f3p+1f}};
    for (const auto& p : pairs)
        EXPECT_EQ(std::bit_cast<uint32_t>(angle(p[0], p[1])), std::bit_cast<uint32_t>(CrMath_Atan2F(p[0], p[1])))
            << "atan2f " << HexF(p[0]) << ", " << HexF(p[1]);
}

TEST(PhysicsFloatRoutines, ThePhysicsLibrarysRotationsTakeTheEnginesSineAndCosine) {
    b2World world(b2Vec2(0.0f, 10.0f));
    for (float a : kAngles) {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.angle = a;
        b2Body* body = world.CreateBody(&def);
        const b2Rot& made = body->GetTransform().q;
        EXPECT_EQ(std::bit_cast<uint32_t>(made.s), std::bit_cast<uint32_t>(CrMath_SinF(a))) << "made at " << HexF(a);
        EXPECT_EQ(std::bit_cast<uint32_t>(made.c), std::bit_cast<uint32_t>(CrMath_CosF(a))) << "made at " << HexF(a);
        body->SetTransform(b2Vec2(1.0f, 2.0f), -a);
        const b2Rot& set = body->GetTransform().q;
        EXPECT_EQ(std::bit_cast<uint32_t>(set.s), std::bit_cast<uint32_t>(CrMath_SinF(-a))) << "set to " << HexF(-a);
        EXPECT_EQ(std::bit_cast<uint32_t>(set.c), std::bit_cast<uint32_t>(CrMath_CosF(-a))) << "set to " << HexF(-a);
        world.DestroyBody(body);
    }
}

}  // namespace physics_float_routines_test
