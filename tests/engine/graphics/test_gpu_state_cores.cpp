// The state cores of the drawing and legacy 3D built-ins: which states and
// legacy mirrors each sets.
#include "tests/engine/graphics/GPUStateTestSupport.h"

namespace gpu_state_cores {

using namespace gpustatetest;

uint32_t R(int32_t i) { return GPUState_GetRenderState(i); }

// One row of the blend table: the mode passed in and the factor pair expected back, checked for
// colour and for alpha.
struct BlendCase {
    int32_t mode;
    uint32_t source;
    uint32_t destination;
};
// Modes 4 and -1 lie on either side of the range 0 to 3 and expect the same pair as mode 0, so an
// unknown mode falls back to normal instead of keeping the old factors.
const BlendCase kBlendCases[] = {
    {0, 5, 6},   // normal
    {1, 5, 2},   // add: source alpha and one
    {2, 5, 4},   // max
    {3, 1, 4},   // subtract
    {4, 5, 6},   // anything else: normal
    {-1, 5, 6},
};

TEST_F(GPUStateTest, BlendModeSetsTheColourAndAlphaFactorsAlike) {
    for (const BlendCase& c : kBlendCases) {
        SCOPED_TRACE(c.mode);
        Draw_SetBlendModeExt(11, 12);  // away from every case first
        Draw_SetBlendMode(c.mode);
        EXPECT_EQ(R(kRSSrcBlend), c.source);
        EXPECT_EQ(R(kRSDestBlend), c.destination);
        EXPECT_EQ(R(kRSSrcBlendAlpha), c.source);
        EXPECT_EQ(R(kRSDestBlendAlpha), c.destination);
        EXPECT_EQ(R(kRSSeparateAlphaBlendEnable), 0u);
    }
}

TEST_F(GPUStateTest, BlendModeExtSetsSourceAndDestinationForColourAndAlpha) {
    // Leaves nothing dirty, so the mask compared at the end holds just what the call under test
    // changed.
    GPUStateTest::ApplyQuietly();
    Draw_SetBlendModeExt(9, 3);
    EXPECT_EQ(R(kRSSrcBlend), 9u);
    EXPECT_EQ(R(kRSDestBlend), 3u);
    EXPECT_EQ(R(kRSSrcBlendAlpha), 9u);
    EXPECT_EQ(R(kRSDestBlendAlpha), 3u);
    // Bit n of the mask stands for render state n: 6 and 7 are the colour factors, 34 and 35 the
    // alpha ones. The 64-bit one is needed because the shift passes 31, and the exact comparison
    // fails if the call touches another state.
    EXPECT_EQ(gpuState.renderDirty, (uint64_t{1} << 6) | (uint64_t{1} << 7) | (uint64_t{1} << 34) | (uint64_t{1} << 35));
}

TEST_F(GPUStateTest, ColourWriteEnableBuildsTheMask) {
    struct Case {
        bool r, g, b, a;
        uint32_t mask;
    };
    // Red, green, blue and alpha weigh 1, 2, 4 and 8, so red with blue gives 1 + 4 = 5. The
    // single-channel rows would catch two channels swapped.
    const Case cases[] = {{true, true, true, true, 15},   {false, false, false, false, 0},
                          {true, false, false, false, 1}, {false, true, false, false, 2},
                          {false, false, true, false, 4}, {false, false, false, true, 8},
                          {true, false, true, false, 5}};
    for (const Case& c : cases) {
        Draw_SetColourWriteEnable(c.r, c.g, c.b, c.a);
        EXPECT_EQ(R(kRSColourWriteEnable), c.mask);
    }
}

TEST_F(GPUStateTest, OnOffCoresSetTheirState) {
    struct Case {
        const char* name;
        void (*set)(bool);
        int32_t state;
        uint32_t on, off;
    };
    // Off is not 0 throughout: shading goes between 2 and 1. Turning a state on first means the
    // off check needs a real change, whatever value the state began with.
    const Case cases[] = {
        {"culling", D3D_SetCulling, kRSCullMode, 2, 0},
        {"shading", D3D_SetShading, kRSShadeMode, 2, 1},
        {"lighting", D3D_SetLighting, kRSLighting, 1, 0},
        {"z write", D3D_SetZWriteEnable, kRSZWriteEnable, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.set(true);
        EXPECT_EQ(R(c.state), c.on);
        c.set(false);
        EXPECT_EQ(R(c.state), c.off);
    }
}

TEST_F(GPUStateTest, AlphaTestIsSetOnlyWithADeviceAndReadBack) {
    // No sink is set yet, so this call must leave the state at 0; the same call takes effect once
    // a sink is there.
    Draw_SetAlphaTest(true);
    EXPECT_EQ(R(kRSAlphaTestEnable), 0u);
    EXPECT_FALSE(Draw_GetAlphaTest());
    RecordingSink sink;
    GPUState_SetSink(&sink);
    Draw_SetAlphaTest(true);
    EXPECT_EQ(R(kRSAlphaTestEnable), 1u);
    EXPECT_TRUE(Draw_GetAlphaTest());
    Draw_SetAlphaTest(false);
    EXPECT_FALSE(Draw_GetAlphaTest());

    Draw_SetAlphaTestRef(128);
    EXPECT_EQ(R(kRSAlphaRef), 128u);
    EXPECT_EQ(Draw_GetAlphaTestRef(), 128u);
}

TEST_F(GPUStateTest, FogOnSetsItsFiveStatesFromTheCutValues) {
    D3D_SetFog(true, 0x123456, 70000, -1);  // 70000 cut to 16 bits is 4464
    EXPECT_EQ(R(kRSFogEnable), 1u);
    EXPECT_EQ(R(kRSFogVertexMode), 3u);
    EXPECT_EQ(R(kRSFogColour), 0xFF123456u);
    // The render state holds the float's bit pattern in a 32-bit integer and has to be converted
    // back, while the legacy mirror holds the float itself.
    EXPECT_EQ(GPUState_BitsFloat(R(kRSFogStart)), 4464.0f);
    // The cut to 16 bits is signed: -1 stays -1 and does not become 65535.
    EXPECT_EQ(GPUState_BitsFloat(R(kRSFogEnd)), -1.0f);
    EXPECT_EQ(gpuState.legacy.fogEnable, 1);
    EXPECT_EQ(gpuState.legacy.fogColour, 0xFF123456u);
    EXPECT_EQ(gpuState.legacy.fogStart, 4464.0f);
    EXPECT_EQ(gpuState.legacy.fogEnd, -1.0f);

    // A colour with a top byte still gets alpha 255.
    D3D_SetFog(true, 0x7F00FF00, 10, 200);
    EXPECT_EQ(R(kRSFogColour), 0xFF00FF00u);
    EXPECT_EQ(GPUState_BitsFloat(R(kRSFogStart)), 10.0f);
    EXPECT_EQ(GPUState_BitsFloat(R(kRSFogEnd)), 200.0f);
}

TEST_F(GPUStateTest, FogOffSetsOnlyTheEnableButStoresAllFour) {
    D3D_SetFog(true, 0x0000FF, 5, 50);
    GPUStateTest::ApplyQuietly();
    D3D_SetFog(false, 0x00FF00, 7, 70);
    EXPECT_EQ(gpuState.renderDirty, uint64_t{1} << kRSFogEnable);
    EXPECT_EQ(R(kRSFogEnable), 0u);
    // Still the colour of the first call: turning fog off leaves the device states alone, while
    // the mirrors below take the new colour, start and end.
    EXPECT_EQ(R(kRSFogColour), 0xFF0000FFu);
    EXPECT_EQ(gpuState.legacy.fogEnable, 0);
    EXPECT_EQ(gpuState.legacy.fogColour, 0xFF00FF00u);
    EXPECT_EQ(gpuState.legacy.fogStart, 7.0f);
    EXPECT_EQ(gpuState.legacy.fogEnd, 70.0f);
}

TEST_F(GPUStateTest, HiddenTurnsDepthTestOnOnlyIn3DMode) {
    struct Case {
        bool mode3D, on;
        uint32_t depthTest;
    };
    const Case cases[] = {{false, true, 0}, {true, true, 1}, {true, false, 0}, {false, false, 0}};
    for (const Case& c : cases) {
        // 7 is a value the call never gives, so the rows that expect 0 also prove that the state
        // was written.
        GPUState_SetRenderState(kRSZTestEnable, 7);
        gpuState.legacy.mode3D = c.mode3D;
        D3D_SetHidden(c.on);
        EXPECT_EQ(R(kRSZTestEnable), c.depthTest);
        // The mirror keeps the request even outside 3D mode: in the first row the depth test is 0
        // but hidden is 1.
        EXPECT_EQ(gpuState.legacy.hidden, c.on ? 1 : 0);
    }
}

TEST_F(GPUStateTest, PerspectiveStoresItsFlagOnly) {
    GPUStateTest::ApplyQuietly();
    D3D_SetPerspective(false);
    EXPECT_EQ(gpuState.legacy.perspective, 0);
    EXPECT_FALSE(GPUState_AnyDirty());
    D3D_SetPerspective(true);
    EXPECT_EQ(gpuState.legacy.perspective, 1);
}

TEST_F(GPUStateTest, InterpolationSetsBothFiltersAndMirrorsOnEveryStage) {
    Texture_SetInterpolation(false);
    for (int32_t s = 0; s < 8; ++s) {
        EXPECT_EQ(GPUState_GetSamplerState(s, kSSMagFilter), 0u);
        EXPECT_EQ(GPUState_GetSamplerState(s, kSSMinFilter), 0u);
        // The mip filter is not part of interpolation: it stays at 1 while the other two drop to
        // 0.
        EXPECT_EQ(GPUState_GetSamplerState(s, kSSMipFilter), 1u);
        EXPECT_EQ(gpuState.legacy.interpolation[s], 0);
    }
    EXPECT_FALSE(Texture_GetInterpolation());
    Texture_SetInterpolationExt(0, true);
    EXPECT_TRUE(Texture_GetInterpolation());
    Texture_SetInterpolationExt(5, true);
    for (int32_t s = 0; s < 8; ++s) {
        // Stage 0 is still on from the call before, and stage 5 joins it without spilling over to
        // its neighbours.
        const uint32_t expected = (s == 0 || s == 5) ? 1u : 0u;
        EXPECT_EQ(GPUState_GetSamplerState(s, kSSMagFilter), expected) << s;
        EXPECT_EQ(GPUState_GetSamplerState(s, kSSMinFilter), expected) << s;
        EXPECT_EQ(gpuState.legacy.interpolation[s], expected) << s;
    }
}

TEST_F(GPUStateTest, RepeatSetsBothAddressModesAndMirrorsOnEveryStage) {
    Texture_SetRepeat(false);
    for (int32_t s = 0; s < 8; ++s) {
        // The address mode runs opposite to the mirror: 1 when repeat is off, 0 when it is on.
        EXPECT_EQ(GPUState_GetSamplerState(s, kSSAddressU), 1u);
        EXPECT_EQ(GPUState_GetSamplerState(s, kSSAddressV), 1u);
        EXPECT_EQ(gpuState.legacy.repeat[s], 0);
    }
    EXPECT_FALSE(Texture_GetRepeat());
    Texture_SetRepeatExt(7, true);
    // Stage 7 now repeats, yet the getter still answers false, so it does not report whether some
    // stage repeats.
    EXPECT_FALSE(Texture_GetRepeat());
    EXPECT_EQ(GPUState_GetSamplerState(7, kSSAddressU), 0u);
    EXPECT_EQ(GPUState_GetSamplerState(7, kSSAddressV), 0u);
    EXPECT_EQ(GPUState_GetSamplerState(6, kSSAddressU), 1u);
    EXPECT_EQ(gpuState.legacy.repeat[7], 1);
    Texture_SetRepeat(true);
    EXPECT_TRUE(Texture_GetRepeat());
    EXPECT_EQ(GPUState_GetSamplerState(0, kSSAddressV), 0u);
}

TEST_F(GPUStateTest, CoreChangesReachTheSinkAtTheNextApply) {
    GPUStateTest::ApplyQuietly();
    RecordingSink sink;
    GPUState_SetSink(&sink);
    Draw_SetBlendMode(1);
    Texture_SetRepeatExt(2, false);
    GPUState_Apply();
    // An entry is a stage (-1 for a render state), a state and a value, and the order counts. Mode
    // 1 is the pair 5 and 2, but just the destination states 7 and 35 arrive, which fits source
    // factors that already held 5. The sampler entries are stage 2's two address modes, set to 1
    // for no repeat.
    EXPECT_EQ(sink.calls, (std::vector<Applied>{{-1, 7, 2}, {-1, 35, 2}, {2, 2, 1}, {2, 3, 1}}));
}

}  // namespace gpu_state_cores
