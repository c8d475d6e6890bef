// The state manager: cache and dirty flags per state, the descriptions its
// flush builds on the device, the constant buffers, backup, restore, reset
// and the flush's clearing rules.
#include <cfloat>

#include "tests/engine/graphics/StateManagerTestSupport.h"

namespace test_state_manager {

using namespace statemanagertest;

// Render and sampler states travel as 32-bit words, so a float is passed as its bit pattern and
// not converted: 12.5f becomes 0x41480000, not 12.
uint32_t Bits(float value) { return GPUState_FloatBits(value); }

// ---------------------------------------------------------------------------
// Cache and flags

struct StateCase {
    int32_t index;
    uint32_t value;
    // Compared with the whole dirty word, so a state that raises an extra flag fails too.
    uint32_t flag;
    // A pointer to member lets one loop check a different cache field in each row.
    uint32_t StateManagerCache::*field;  // null for states it ignores
    // What the cache should hold afterwards, which differs from value where the state is an on/off
    // switch.
    uint32_t cached;
};

// Switches are reduced to 0 or 1 (7 for depth write is cached as 1), while other values are kept
// as given. The stencil read mask keeps all of 0x1F0 here; it is cut to eight bits only when the
// description is built. Fog enable raises two flags because both the pixel and the fog and
// lighting constants carry it.
const StateCase kStateCases[] = {
    {kRSFillMode, 2, kSMDirty_Rasterizer, &StateManagerCache::fillMode, 2},
    {kRSZWriteEnable, 0, kSMDirty_DepthStencil, &StateManagerCache::depthWrite, 0},
    {kRSZWriteEnable, 7, kSMDirty_DepthStencil, &StateManagerCache::depthWrite, 1},
    {kRSAlphaTestEnable, 9, kSMDirty_Pixel, &StateManagerCache::alphaTestEnable, 1},
    {kRSSrcBlend, 9, kSMDirty_Blend, &StateManagerCache::srcBlend, 9},
    {kRSDestBlend, 3, kSMDirty_Blend, &StateManagerCache::destBlend, 3},
    {kRSCullMode, 1, kSMDirty_Rasterizer, &StateManagerCache::cullMode, 1},
    {kRSZFunc, 7, kSMDirty_DepthStencil, &StateManagerCache::depthFunc, 7},
    {kRSAlphaRef, 200, kSMDirty_Pixel, &StateManagerCache::alphaRef, 200},
    {kRSAlphaBlendEnable, 0, kSMDirty_Blend, &StateManagerCache::blendEnable, 0},
    {kRSFogEnable, 5, kSMDirty_Pixel | kSMDirty_FogLighting, &StateManagerCache::fogEnable, 1},
    {kRSFogColour, 0xFF102030, kSMDirty_Pixel, &StateManagerCache::fogColour, 0xFF102030},
    {kRSLighting, 1, kSMDirty_FogLighting, &StateManagerCache::lighting, 1},
    {kRSColourWriteEnable, 5, kSMDirty_Blend, &StateManagerCache::colourWriteMask, 5},
    {kRSStencilEnable, 1, kSMDirty_DepthStencil, &StateManagerCache::stencilEnable, 1},
    {kRSStencilFail, 3, kSMDirty_DepthStencil, &StateManagerCache::stencilFail, 3},
    {kRSStencilZFail, 4, kSMDirty_DepthStencil, &StateManagerCache::stencilDepthFail, 4},
    {kRSStencilPass, 5, kSMDirty_DepthStencil, &StateManagerCache::stencilPass, 5},
    {kRSStencilFunc, 6, kSMDirty_DepthStencil, &StateManagerCache::stencilFunc, 6},
    {kRSStencilRef, 77, kSMDirty_DepthStencil, &StateManagerCache::stencilRef, 77},
    {kRSStencilMask, 0x1F0, kSMDirty_DepthStencil, &StateManagerCache::stencilReadMask, 0x1F0},
    {kRSStencilWriteMask, 0x0F, kSMDirty_DepthStencil, &StateManagerCache::stencilWriteMask, 0x0F},
    {kRSSrcBlendAlpha, 2, kSMDirty_Blend, &StateManagerCache::srcBlendAlpha, 2},
    {kRSDestBlendAlpha, 1, kSMDirty_Blend, &StateManagerCache::destBlendAlpha, 1},
    // Kept by the GPU state but not sent on: no flag, no cache change.
    {0, 1, 0, nullptr, 0},
    {kRSShadeMode, 1, 0, nullptr, 0},
    {kRSAlphaFunc, 3, 0, nullptr, 0},
    {14, 1, 0, nullptr, 0},
    {kRSFogVertexMode, 3, 0, nullptr, 0},
    {kRSFogTableMode, 1, 0, nullptr, 0},
    {kRSSeparateAlphaBlendEnable, 1, 0, nullptr, 0},
    {36, 1, 0, nullptr, 0},
    {-1, 1, 0, nullptr, 0},
};

TEST_F(StateManagerTest, EachStateUpdatesItsCachedValueAndFlag) {
    for (const StateCase& c : kStateCases) {
        SCOPED_TRACE(c.index);
        // Cleared for each row, since the flags add up. The cache is not reset, so a row starts
        // from what the earlier rows left.
        Dirty() = 0;
        const StateManagerCache before = Cache();
        StateManager_SetState(c.index, c.value);
        EXPECT_EQ(Dirty(), c.flag);
        if (c.field) {
            EXPECT_EQ(Cache().*c.field, c.cached);
        } else {
            // The whole cache is compared byte for byte, because an ignored state has no field of
            // its own to look at.
            EXPECT_EQ(std::memcmp(&before, &Cache(), sizeof before), 0) << "cache changed";
        }
    }
}

TEST_F(StateManagerTest, FogRangeStatesAreFloats) {
    Dirty() = 0;
    StateManager_SetState(kRSFogStart, Bits(12.5f));
    StateManager_SetState(kRSFogEnd, Bits(300.0f));
    // Two changes, one flag: the fog range goes only into the fog and lighting constants, so the
    // pixel constants need no update.
    EXPECT_EQ(Dirty(), kSMDirty_FogLighting);
    EXPECT_EQ(Cache().fogStart, 12.5f);
    EXPECT_EQ(Cache().fogEnd, 300.0f);
}

TEST_F(StateManagerTest, DepthTestAlsoSetsDepthWriteOnlyForOlderData) {
    Version2Mode = 0;
    // Starts at 0 so that the 1 found below can only come from the depth test state.
    Cache().depthWrite = 0;
    StateManager_SetState(kRSZTestEnable, 1);
    EXPECT_EQ(Cache().depthEnable, 1u);
    EXPECT_EQ(Cache().depthWrite, 1u);
    StateManager_SetState(kRSZTestEnable, 0);
    EXPECT_EQ(Cache().depthWrite, 0u);

    // depthWrite is still 0 from the step above. Enabling the test must now leave it alone, where
    // in mode 0 it would have raised it to 1.
    Version2Mode = 1;
    Dirty() = 0;
    StateManager_SetState(kRSZTestEnable, 1);
    EXPECT_EQ(Cache().depthEnable, 1u);
    EXPECT_EQ(Cache().depthWrite, 0u);
    EXPECT_EQ(Dirty(), kSMDirty_DepthStencil);
}

// The value and the flag part ways here. The cache takes each change at once, but a sampler flag
// is raised only while the stage is known to have a texture. MarkSamplerDirty both raises the flag
// and records the texture, which is why the later bias change flags the stage without further
// help.
TEST_F(StateManagerTest, SamplerFlagWaitsForATextureOnTheStage) {
    Dirty() = 0;
    StateManager_SetSamplerState(3, kSSAddressU, 1);
    EXPECT_EQ(Cache().stages[3].addressU, 1u) << "cached even without a texture";
    EXPECT_EQ(Dirty(), 0u);

    StateManager_MarkSamplerDirty(3);  // a texture got bound there
    EXPECT_EQ(Dirty(), kSMDirty_Sampler0 << 3);
    Dirty() = 0;
    StateManager_SetSamplerState(3, kSSMipBias, Bits(-0.5f));
    EXPECT_EQ(Cache().stages[3].bias, -0.5f);
    EXPECT_EQ(Dirty(), kSMDirty_Sampler0 << 3);

    // Withdraws the texture, so the next change is cached silently again.
    StateManager_SetStageHasTexture(3, false);
    Dirty() = 0;
    StateManager_SetSamplerState(3, kSSMagFilter, 0);
    EXPECT_EQ(Dirty(), 0u);
    EXPECT_EQ(Cache().stages[3].magFilter, 0u);
}

TEST_F(StateManagerTest, SamplerIndicesAndStagesOutsideTheTablesAreIgnored) {
    const StateManagerCache before = Cache();
    // Gives stage 0 a texture first. Without one no sampler change would raise a flag, and the
    // zero expected below would prove nothing about the ignored indices.
    StateManager_MarkSamplerDirty(0);
    Dirty() = 0;
    StateManager_SetSamplerState(0, kSSMipEnable, 0);  // read by texture binding only
    StateManager_SetSamplerState(0, 10, 0);
    // Stage 9 is the first one past the cached stages, which run from 0 to 8. Flags exist only for
    // stages 0 to 7, so marking 8 must have no effect either.
    StateManager_SetSamplerState(9, kSSMagFilter, 0);
    StateManager_SetSamplerState(-1, kSSMagFilter, 0);
    StateManager_MarkSamplerDirty(8);
    EXPECT_EQ(Dirty(), 0u);
    EXPECT_EQ(std::memcmp(&before, &Cache(), sizeof before), 0);
    // Stage 8 is cached but has no sampler and so no flag.
    StateManager_SetSamplerState(8, kSSMaxAniso, 4);
    // The stage index is valid for the cache but not for the flags; shifting the first sampler
    // flag by 8 would hit a bit that means something else.
    EXPECT_EQ(Cache().stages[8].anisotropy, 4u);
    EXPECT_EQ(Dirty(), 0u);
}

// A render state set on the GPU state reaches this cache when GPUState_Apply hands it to the
// installed sink. With the sink removed the same calls leave the cache as it was, and
// GPUState_HasDevice reports whether a sink is there.
TEST_F(StateManagerTest, TheGPUStateReachesTheCacheOnlyThroughTheInstalledSink) {
    GPUState_SetRenderState(kRSCullMode, 2);
    GPUState_Apply();
    EXPECT_EQ(Cache().cullMode, 2u);
    StateManager_Install(false);
    GPUState_SetRenderState(kRSCullMode, 1);
    GPUState_Apply();
    // Still the value from before the sink was removed, not the 1 set since.
    EXPECT_EQ(Cache().cullMode, 2u);
    StateManager_Install(true);
    EXPECT_TRUE(GPUState_HasDevice());
    // Shut-down removes the sink, start-up puts it back.
    StateManager_Shutdown();
    EXPECT_FALSE(GPUState_HasDevice());
    StateManager_Init();
    EXPECT_TRUE(GPUState_HasDevice());
    GPUState_SetRenderState(kRSCullMode, 0);
    GPUState_Apply();
    EXPECT_EQ(Cache().cullMode, 0u);
}

// ---------------------------------------------------------------------------
// Description maps

TEST(StateManagerMaps, FactorsComparisonsAndStencilOperations) {
    // factor in: colour map, alpha map
    const uint32_t colour[17] = {1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 1, 1, 14, 15, 1};
    // An alpha factor cannot name a colour, so the colour factors turn into their alpha partners:
    // 3 to 5, 4 to 6, 9 to 7 and 10 to 8. The rest match the colour map. In both maps 0, 12, 13
    // and 16 are not accepted and become 1, the factor one.
    const uint32_t alpha[17] = {1, 1, 2, 5, 6, 5, 6, 7, 8, 7, 8, 11, 1, 1, 14, 15, 1};
    for (uint32_t f = 0; f < 17; ++f) {
        EXPECT_EQ(StateManager_MapColourFactor(f), colour[f]) << f;
        EXPECT_EQ(StateManager_MapAlphaFactor(f), alpha[f]) << f;
    }
    // Values outside 1 to 8 fall back to something harmless to drawing: comparisons to 8, always,
    // and stencil operations to 1, keep.
    const uint32_t comparison[10] = {8, 1, 2, 3, 4, 5, 6, 7, 8, 8};
    const uint32_t stencilOp[10] = {1, 1, 2, 3, 4, 5, 6, 7, 8, 1};
    for (uint32_t v = 0; v < 10; ++v) {
        EXPECT_EQ(StateManager_MapComparison(v), comparison[v]) << v;
        EXPECT_EQ(StateManager_MapStencilOp(v), stencilOp[v]) << v;
    }
    // A huge value must take the fallback too, so it may not be used to index a table unchecked.
    EXPECT_EQ(StateManager_MapComparison(0xFFFFFFFFu), 8u);
}

// Both 1 and 2 give wireframe and everything else tried gives solid, including 0 and 4. For
// culling only 1 and 2 cull, and other values mean none. The remaining fields are the same in each
// case, whatever the cache holds.
TEST(StateManagerMaps, RasterizerFillAndCull) {
    struct Case {
        uint32_t fill, cull;
        uint32_t fillMode, cullMode;
    };
    const Case cases[] = {{1, 0, kFill_Wireframe, kCull_None}, {2, 1, kFill_Wireframe, kCull_Front},
                          {3, 2, kFill_Solid, kCull_Back},     {0, 3, kFill_Solid, kCull_None},
                          {4, 7, kFill_Solid, kCull_None}};
    // The description depends on the cache passed in and needs no device, so a zeroed one with two
    // fields set is enough.
    StateManagerCache cache{};
    for (const Case& c : cases) {
        cache.fillMode = c.fill;
        cache.cullMode = c.cull;
        const GPURasterizerDesc d = StateManager_RasterizerDesc(cache);
        EXPECT_EQ(d.fillMode, c.fillMode) << c.fill;
        EXPECT_EQ(d.cullMode, c.cullMode) << c.cull;
        EXPECT_FALSE(d.frontCounterClockwise);
        EXPECT_TRUE(d.depthClipEnable);
        EXPECT_TRUE(d.scissorEnable);
        EXPECT_FALSE(d.multisampleEnable);
        EXPECT_FALSE(d.antialiasedLineEnable);
        EXPECT_EQ(d.depthBias, 0);
    }
}

// The filter is put together from separate bits for linear filtering: 0x10 for min, 0x4 for mag
// and 0x1 for mip, so 1, 1, 1 gives 0x15. A mip value of 2 overrides the other two and selects
// anisotropic filtering, even where both are 0.
TEST(StateManagerMaps, SamplerFilterAddressAndLevels) {
    struct Case {
        uint32_t mag, min, mip;
        uint32_t filter;
    };
    const Case cases[] = {
        {0, 0, 0, kFilter_MinMagMipPoint}, {1, 0, 0, 0x4}, {0, 1, 0, 0x10}, {0, 0, 1, 0x1},
        {1, 1, 1, kFilter_MinMagMipLinear}, {1, 1, 2, kFilter_Anisotropic}, {0, 0, 2, kFilter_Anisotropic},
        {2, 2, 3, kFilter_MinMagMipPoint},  // only 1 means linear
    };
    StateManagerStage stage{};
    stage.minLOD = 1.0f;
    stage.maxLOD = 5.0f;
    stage.bias = 0.25f;
    stage.anisotropy = 8;
    for (const Case& c : cases) {
        stage.magFilter = c.mag;
        stage.minFilter = c.min;
        stage.mipFilter = c.mip;
        EXPECT_EQ(StateManager_SamplerDesc(stage, kFeatureLevel_11_0).filter, c.filter)
            << c.mag << c.min << c.mip;
    }
    stage.addressU = 0;
    // Only 0 is expected to wrap; an unknown value such as 7 clamps.
    stage.addressV = 7;
    GPUSamplerDesc d = StateManager_SamplerDesc(stage, kFeatureLevel_10_0);
    EXPECT_EQ(d.addressU, static_cast<uint32_t>(kAddress_Wrap));
    EXPECT_EQ(d.addressV, static_cast<uint32_t>(kAddress_Clamp));
    EXPECT_EQ(d.addressW, static_cast<uint32_t>(kAddress_Clamp));
    EXPECT_EQ(d.minLOD, 1.0f);
    EXPECT_EQ(d.maxLOD, 5.0f);
    EXPECT_EQ(d.mipLODBias, 0.25f);
    EXPECT_EQ(d.maxAnisotropy, 8u);
    // Never is the neutral choice here, as none of these filters is a comparison filter.
    EXPECT_EQ(d.comparisonFunc, static_cast<uint32_t>(kCompare_Never));
    for (float c : d.borderColour) EXPECT_EQ(c, 0.0f);
    // Level 9_3 and below take no maximum level.
    EXPECT_EQ(StateManager_SamplerDesc(stage, kFeatureLevel_9_3).maxLOD, FLT_MAX);
    // The stage asks for a maximum level of 5, but the lower feature levels get FLT_MAX, which
    // means no limit.
    EXPECT_EQ(StateManager_SamplerDesc(stage, kFeatureLevel_9_1).maxLOD, FLT_MAX);
}

// ---------------------------------------------------------------------------
// Flush on the device

TEST_F(StateManagerTest, AddBlendModeBuildsSourceAlphaAndOneForColourAndAlpha) {
    // The mode passes through the whole chain: the draw call sets render states, the apply sends
    // them to the cache, and the flush builds and binds the object. Passing false leaves the
    // constant buffers out of it.
    Draw_SetBlendMode(1);
    ApplyAndFlush(false);
    const GPUBlendDesc* blend = device->BoundBlendDesc();
    ASSERT_NE(blend, nullptr);
    EXPECT_TRUE(blend->target.blendEnable);
    EXPECT_EQ(blend->target.srcBlend, static_cast<uint32_t>(kBlend_SrcAlpha));
    EXPECT_EQ(blend->target.destBlend, static_cast<uint32_t>(kBlend_One));
    EXPECT_EQ(blend->target.srcBlendAlpha, static_cast<uint32_t>(kBlend_SrcAlpha));
    EXPECT_EQ(blend->target.destBlendAlpha, static_cast<uint32_t>(kBlend_One));
    EXPECT_EQ(blend->target.blendOp, static_cast<uint32_t>(kBlendOp_Add));
    EXPECT_EQ(blend->target.blendOpAlpha, static_cast<uint32_t>(kBlendOp_Add));
    // 15 is all four colour channels, one bit each.
    EXPECT_EQ(blend->target.writeMask, 15);
    EXPECT_FALSE(blend->alphaToCoverage);
    EXPECT_FALSE(blend->independentBlend);
    const GPURecord* set = device->Last(GPURecordKind::SetBlendState);
    ASSERT_NE(set, nullptr);
    for (float f : set->values) EXPECT_EQ(f, 0.0f);
    // The sample mask has every bit set, so no sample is left out. It and the zero blend factor
    // are given when the state is bound and are not part of the description.
    EXPECT_EQ(set->count, 0xFFFFFFFFu);
}

TEST_F(StateManagerTest, ColourMapsAlphaFactorsAndWriteMaskThroughTheBlendState) {
    Draw_SetBlendModeExt(3, 10);  // source colour, inverse destination colour
    Draw_SetColourWriteEnable(true, false, true, false);
    // Turning blending off clears only the enable bit; the factors below must still be filled in.
    GPUState_SetRenderState(kRSAlphaBlendEnable, 0);
    ApplyAndFlush(false);
    const GPUBlendDesc* blend = device->BoundBlendDesc();
    ASSERT_NE(blend, nullptr);
    EXPECT_FALSE(blend->target.blendEnable);
    EXPECT_EQ(blend->target.srcBlend, static_cast<uint32_t>(kBlend_SrcColour));
    EXPECT_EQ(blend->target.destBlend, static_cast<uint32_t>(kBlend_InvDestColour));
    // Source colour (3) becomes source alpha (5) for the alpha channel, and inverse destination
    // colour (10) becomes inverse destination alpha (8).
    EXPECT_EQ(blend->target.srcBlendAlpha, static_cast<uint32_t>(kBlend_SrcAlpha));
    EXPECT_EQ(blend->target.destBlendAlpha, static_cast<uint32_t>(kBlend_InvDestAlpha));
    // Red is bit 0 and blue is bit 2, so 1 + 4 = 5.
    EXPECT_EQ(blend->target.writeMask, 5);
}

TEST_F(StateManagerTest, CullingOnCullsBackFacesWithClockwiseFronts) {
    D3D_SetCulling(true);
    ApplyAndFlush(false);
    const GPURasterizerDesc* raster = device->BoundRasterizerDesc();
    ASSERT_NE(raster, nullptr);
    EXPECT_EQ(raster->cullMode, static_cast<uint32_t>(kCull_Back));
    EXPECT_FALSE(raster->frontCounterClockwise);
    D3D_SetCulling(false);
    ApplyAndFlush(false);
    // Fetched again and not read through raster, because the second flush bound a new state
    // object.
    EXPECT_EQ(device->BoundRasterizerDesc()->cullMode, static_cast<uint32_t>(kCull_None));
}

TEST_F(StateManagerTest, DepthStencilStateCarriesMappedValuesAndTheReference) {
    GPUState_SetRenderState(kRSZTestEnable, 1);
    GPUState_SetRenderState(kRSZWriteEnable, 0);
    GPUState_SetRenderState(kRSZFunc, 0);  // unknown: always
    GPUState_SetRenderState(kRSStencilEnable, 1);
    GPUState_SetRenderState(kRSStencilFail, 3);
    GPUState_SetRenderState(kRSStencilZFail, 9);  // unknown: keep
    GPUState_SetRenderState(kRSStencilPass, 7);
    GPUState_SetRenderState(kRSStencilFunc, 3);
    GPUState_SetRenderState(kRSStencilRef, 42);
    GPUState_SetRenderState(kRSStencilMask, 0x1F0);
    GPUState_SetRenderState(kRSStencilWriteMask, 0xABCD);
    // Has to be set before the apply, since that is when the states reach the cache. With mode 0
    // the depth test state would also write depthWrite, and the zero mask expected below would no
    // longer rest on the write state alone.
    Version2Mode = 1;  // keep the write state as set
    ApplyAndFlush(false);
    const GPUDepthStencilDesc* d = device->BoundDepthStencilDesc();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->depthEnable);
    EXPECT_EQ(d->depthWriteMask, static_cast<uint32_t>(kDepthWrite_Zero));
    EXPECT_EQ(d->depthFunc, static_cast<uint32_t>(kCompare_Always));
    EXPECT_TRUE(d->stencilEnable);
    // The description has eight bits for each mask, so 0x1F0 becomes 0xF0 and 0xABCD becomes 0xCD.
    EXPECT_EQ(d->stencilReadMask, 0xF0);
    EXPECT_EQ(d->stencilWriteMask, 0xCD);
    // There is one set of stencil states, and it must reach both faces.
    for (const GPUStencilOpDesc* face : {&d->frontFace, &d->backFace}) {
        EXPECT_EQ(face->failOp, static_cast<uint32_t>(kStencil_Replace));
        EXPECT_EQ(face->depthFailOp, static_cast<uint32_t>(kStencil_Keep));
        EXPECT_EQ(face->passOp, static_cast<uint32_t>(kStencil_Incr));
        EXPECT_EQ(face->func, static_cast<uint32_t>(kCompare_Equal));
    }
    // The reference is passed along when the state is bound, so it is read from the device and not
    // from the description.
    EXPECT_EQ(device->StencilRef(), 42u);
}

TEST_F(StateManagerTest, OnlyFlaggedObjectsAreRebuilt) {
    ApplyAndFlush(false);  // everything once
    // Drops the calls of the first full flush, so that the counts below cover the single change
    // only.
    device->ClearRecords();
    GPUState_SetRenderState(kRSCullMode, 2);
    ApplyAndFlush(false);
    EXPECT_EQ(device->Count(GPURecordKind::CreateRasterizerState), 1);
    EXPECT_EQ(device->Count(GPURecordKind::CreateBlendState), 0);
    EXPECT_EQ(device->Count(GPURecordKind::CreateDepthStencilState), 0);
    EXPECT_EQ(device->Count(GPURecordKind::CreateSamplerState), 0);
    // Only constant flags are left: a flush without constants makes nothing.
    device->ClearRecords();
    // The flushes so far ran without constants, so their flags are still up. This one finds flags
    // set and still has no object to make.
    StateManager_Flush(false);
    for (GPURecordKind kind : {GPURecordKind::CreateRasterizerState, GPURecordKind::CreateBlendState,
                               GPURecordKind::CreateDepthStencilState, GPURecordKind::CreateSamplerState,
                               GPURecordKind::CreateBuffer, GPURecordKind::UpdateBuffer})
        EXPECT_EQ(device->Count(kind), 0);
}

TEST_F(StateManagerTest, SamplersOfTexturedStagesAreBuiltAndStagesUpToTheHighestBound) {
    Dirty() = 0;
    Texture_SetRepeatExt(2, false);  // stage 2 clamps
    // Applies without flushing, so that the flags can be looked at before a flush clears them.
    GPUState_Apply();
    EXPECT_EQ(Dirty() & kSMDirty_Samplers, 0u) << "no texture on stage 2 yet";
    StateManager_MarkSamplerDirty(2);
    StateManager_Flush(false);
    ASSERT_EQ(device->Count(GPURecordKind::CreateSamplerState), 1);
    EXPECT_EQ(device->LastSamplerDesc()->addressU, static_cast<uint32_t>(kAddress_Clamp));
    const std::vector<const GPURecord*> binds = device->All(GPURecordKind::SetSampler);
    // Binding runs from slot 0 up to the highest stage that has a sampler. With only stage 2 built
    // that makes three calls, and slot 0 gets null.
    ASSERT_EQ(binds.size(), 3u);
    EXPECT_EQ(binds[0]->slot, 0u);
    EXPECT_EQ(binds[0]->object, nullptr);
    EXPECT_EQ(binds[2]->slot, 2u);
    EXPECT_EQ(binds[2]->object, StateManager_Get().samplers[2]);
    EXPECT_EQ(Dirty() & kSMDirty_Samplers, 0u);
}

TEST_F(StateManagerTest, AStageWithoutATextureKeepsItsSamplerFlagUntilOneIsBound) {
    StateManager_MarkSamplerDirty(0);
    // Flags all eight stages while only stage 0 is known to have a texture.
    StateManager_MarkAllDirty();
    StateManager_Flush(false);
    // Stage 0 has a texture and was built; stages 1..7 wait.
    EXPECT_EQ(device->Count(GPURecordKind::CreateSamplerState), 1);
    EXPECT_EQ(Dirty() & kSMDirty_Samplers, kSMDirty_Samplers & ~kSMDirty_Sampler0);
    // The seven waiting flags must not create anything, however often they are flushed.
    StateManager_Flush(false);
    EXPECT_EQ(device->Count(GPURecordKind::CreateSamplerState), 1);
    StateManager_MarkSamplerDirty(5);
    StateManager_Flush(false);
    // The count runs on from the start of the test: one for stage 0 and now one for stage 5.
    EXPECT_EQ(device->Count(GPURecordKind::CreateSamplerState), 2);
    EXPECT_EQ(Dirty() & (kSMDirty_Sampler0 << 5), 0u);
    EXPECT_NE(Dirty() & (kSMDirty_Sampler0 << 4), 0u);
}

// Default-shader draws keep the sampler flags, so every such draw flushes
// them again: an unchanged stage keeps its sampler, a changed one gets a new one.
TEST_F(StateManagerTest, FlaggedStagesWithUnchangedValuesKeepTheirSampler) {
    StateManager_MarkSamplerDirty(0);
    StateManager_Flush(true);
    ASSERT_EQ(device->Count(GPURecordKind::CreateSamplerState), 1);
    DevSamplerState* first = StateManager_Get().samplers[0];
    // Flushing with constants does not clear the sampler flags, so stage 0 is still flagged at
    // each of these draws. The manager has to notice that its values are the same, or it would
    // create a new sampler for every draw.
    for (int32_t draw = 0; draw < 3; ++draw) StateManager_Flush(true);
    EXPECT_EQ(device->Count(GPURecordKind::CreateSamplerState), 1);
    EXPECT_EQ(StateManager_Get().samplers[0], first);
    // The sampler is bound again even though it was not rebuilt.
    EXPECT_EQ(device->All(GPURecordKind::SetSampler).back()->object, first);
    // Now a value really differs, so the same flag must lead to a second sampler.
    Texture_SetRepeatExt(0, false);
    GPUState_Apply();
    StateManager_Flush(true);
    EXPECT_EQ(device->Count(GPURecordKind::CreateSamplerState), 2);
    EXPECT_EQ(device->LastSamplerDesc()->addressU, static_cast<uint32_t>(kAddress_Clamp));
}

TEST_F(StateManagerTest, FlushClearingRules) {
    // Stage 1 is the only one with a texture, which is why the third and last cases single out its
    // flag.
    StateManager_MarkSamplerDirty(1);
    struct Case {
        bool constants;
        uint32_t before;
        uint32_t after;
    };
    const Case cases[] = {
        // With constants the sampler flags stay (all of them); the rest go.
        {true, kSMDirty_All, kSMDirty_Samplers},
        {true, kSMDirty_Constants | kSMDirty_Blend, 0},
        // Without constants, the constant flags stay, and so do the flags of
        // stages without a texture.
        {false, kSMDirty_All, kSMDirty_Constants | (kSMDirty_Samplers & ~(kSMDirty_Sampler0 << 1))},
        {false, kSMDirty_Blend | kSMDirty_Pixel, kSMDirty_Pixel},
        {false, kSMDirty_Sampler0 << 1, 0},
    };
    for (const Case& c : cases) {
        // Written directly, so each case starts from exactly these flags and not from what the
        // previous flush left.
        Dirty() = c.before;
        StateManager_Flush(c.constants);
        EXPECT_EQ(Dirty(), c.after) << std::hex << c.before << " constants " << c.constants;
    }
}

TEST_F(StateManagerTest, NothingHappensWithoutFlagsOrWithoutADevice) {
    Dirty() = 0;
    StateManager_Flush(true);
    EXPECT_TRUE(device->Records().empty());
    // Takes the device away with every flag set. The flush must leave the flags alone, or the
    // pending changes would be lost by the time a device is there.
    Graphics_Display().device = nullptr;
    Dirty() = kSMDirty_All;
    StateManager_Flush(true);
    EXPECT_EQ(Dirty(), static_cast<uint32_t>(kSMDirty_All));
    Graphics_Display().device = device;
    EXPECT_TRUE(device->Records().empty());
}

// ---------------------------------------------------------------------------
// Constant buffers

TEST_F(StateManagerTest, ConstantBuffersAreMadeOnceAndBoundToTheirSlots) {
    StateManager_MarkAllDirty();
    StateManager_Flush(true);
    const std::vector<const GPURecord*> made = device->All(GPURecordKind::CreateBuffer);
    // Three buffers for the vertex shader, in slots 0 to 2, and one for the pixel shader, in slot
    // 0.
    ASSERT_EQ(made.size(), 4u);
    for (const GPURecord* r : made) {
        EXPECT_EQ(r->buffer.usage, static_cast<uint32_t>(kUsage_Default));
        EXPECT_EQ(r->buffer.bindFlags, static_cast<uint32_t>(kBind_ConstantBuffer));
    }
    ASSERT_NE(device->BoundVSConstants(0), nullptr);
    // The widths tell the buffers apart and so prove that each sits in its own slot.
    EXPECT_EQ(NullGPUDevice::BufferDesc(device->BoundVSConstants(0)).byteWidth, kSMTransformBytes);
    EXPECT_EQ(NullGPUDevice::BufferDesc(device->BoundVSConstants(1)).byteWidth, kSMFogLightingBytes);
    EXPECT_EQ(NullGPUDevice::BufferDesc(device->BoundVSConstants(2)).byteWidth, kSMLightBytes);
    EXPECT_EQ(NullGPUDevice::BufferDesc(device->BoundPSConstants(0)).byteWidth, kSMPixelBytes);

    StateManager_MarkAllDirty();
    StateManager_Flush(true);
    EXPECT_EQ(device->Count(GPURecordKind::CreateBuffer), 4) << "made on first use only";
    // The records were not cleared in between, so this is four updates for each of the two
    // flushes. The buffers are kept, but their contents are written again whenever flagged.
    EXPECT_EQ(device->Count(GPURecordKind::UpdateBuffer), 8);
}

TEST_F(StateManagerTest, FogAndLightingConstants) {
    struct Case {
        float start, end;
        float scale;
    };
    // The scale is one over the length of the range: 0 to 100 gives 0.01, and -20 to 20 gives 1 /
    // 40 = 0.025. An empty range would divide by zero and a reversed one would turn negative, so
    // both use 1.
    const Case cases[] = {{0.0f, 100.0f, 0.01f}, {50.0f, 50.0f, 1.0f}, {100.0f, 10.0f, 1.0f}, {-20.0f, 20.0f, 0.025f}};
    D3D_SetLighting(true);
    for (const Case& c : cases) {
        GPUState_SetRenderState(kRSFogStart, Bits(c.start));
        GPUState_SetRenderState(kRSFogEnd, Bits(c.end));
        GPUState_SetRenderState(kRSFogEnable, 1);
        // Cleared before the flush, so the update found below belongs to this case and not to the
        // one before.
        device->ClearRecords();
        ApplyAndFlush(true);
        const GPURecord* update = nullptr;
        // A flush can update several buffers, so the right one is picked by the object bound to
        // vertex slot 1.
        for (const GPURecord* r : device->All(GPURecordKind::UpdateBuffer)) {
            if (r->object == device->BoundVSConstants(1)) update = r;
        }
        ASSERT_NE(update, nullptr);
        EXPECT_EQ(Word<int32_t>(update->bytes, 0), 1);  // lighting
        EXPECT_EQ(Word<int32_t>(update->bytes, 1), 1);  // fog
        EXPECT_EQ(Word<float>(update->bytes, 2), c.start);
        EXPECT_FLOAT_EQ(Word<float>(update->bytes, 3), c.scale) << c.start << ".." << c.end;
        // A flush with constants leaves sampler flags standing; this drops them before the next
        // case.
        Dirty() = 0;
    }
}

TEST_F(StateManagerTest, PixelConstantsCarryFogColourAndAlphaReference) {
    GPUState_SetRenderState(kRSFogEnable, 1);
    // Red sits in the lowest byte. Scaled to the range 0 to 1 the colour is 0.6, 0.4 and 0.2,
    // three different values, so swapped channels show up.
    GPUState_SetRenderState(kRSFogColour, 0xFF336699u);  // red 0x99, green 0x66, blue 0x33
    Draw_SetAlphaTest(true);
    Draw_SetAlphaTestRef(51);
    ApplyAndFlush(true);
    // The contents are read back through a draw: the device keeps what was bound at that moment,
    // and the calls below ask for draw 0 and slot 0.
    device->Draw(0, 0);
    const std::vector<uint8_t>& pixel = device->DrawPSConstants(0, 0);
    ASSERT_EQ(pixel.size(), kSMPixelBytes);
    EXPECT_EQ(Word<int32_t>(pixel, 0), 1);
    EXPECT_FLOAT_EQ(Word<float>(pixel, 1), 0x99 / 255.0f);
    EXPECT_FLOAT_EQ(Word<float>(pixel, 2), 0x66 / 255.0f);
    EXPECT_FLOAT_EQ(Word<float>(pixel, 3), 0x33 / 255.0f);
    EXPECT_EQ(Word<int32_t>(pixel, 4), 1);
    // The reference is scaled like a colour channel, so 51 becomes 0.2.
    EXPECT_FLOAT_EQ(Word<float>(pixel, 5), 51 / 255.0f);
    // The last two words carry no value and must be zero, not leftover memory.
    EXPECT_EQ(Word<uint32_t>(pixel, 6), 0u);
    EXPECT_EQ(Word<uint32_t>(pixel, 7), 0u);
}

TEST_F(StateManagerTest, TransformConstantsAreWorldWorldViewAndTheFullProduct) {
    Matrix world, view, projection;
    Matrix_Identity(world);
    // The matrices are chosen so that the order of multiplication matters. World then view moves x
    // by 5 and doubles it to 10; the other way round the translation would stay 5.
    world.m[12] = 5.0f;  // translation x
    Matrix_Identity(view);
    view.m[0] = 2.0f;  // scale x
    Matrix_Identity(projection);
    projection.m[13] = -3.0f;  // translation y
    GR_3D_SetMatrices(&world, &view, &projection);
    // Setting the matrices must raise the flag by itself, since the flush below relies on it.
    EXPECT_NE(Dirty() & kSMDirty_Transforms, 0u);
    StateManager_Flush(true);
    device->Draw(0, 0);
    const std::vector<uint8_t>& bytes = device->DrawVSConstants(0, 0);
    ASSERT_EQ(bytes.size(), kSMTransformBytes);
    Matrix expectedWV, expectedWVP;
    Matrix_Multiply(expectedWV, world, view);
    Matrix_Multiply(expectedWVP, expectedWV, projection);
    // Each matrix takes 64 bytes or 16 words, so the second starts at byte 64 and the third at
    // byte 128. The two single values checked at the end count in words.
    EXPECT_EQ(std::memcmp(bytes.data(), world.m, 64), 0);
    EXPECT_EQ(std::memcmp(bytes.data() + 64, expectedWV.m, 64), 0);
    EXPECT_EQ(std::memcmp(bytes.data() + 128, expectedWVP.m, 64), 0);
    EXPECT_EQ(Word<float>(bytes, 16 + 12), 10.0f) << "world-view translation x: 5 scaled by 2";
    EXPECT_EQ(Word<float>(bytes, 32 + 13), -3.0f);
}

TEST_F(StateManagerTest, LightConstantsPlaceEachLightInTheGroupOfItsKind) {
    // Writes straight into the shared table, which raises no flag; Lights_Changed has to be called
    // once the values are in.
    LightTable& lights = Graphics_Lights();
    lights.ambientColour[0] = 0.5f;
    lights.ambientColour[1] = 0.25f;
    lights.ambientColour[2] = 0.125f;
    lights.ambientColour[3] = 1.0f;
    // Light 0 directional, light 1 point, light 2 point but disabled.
    const float direction[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    // The fourth component is an odd value on purpose: it must be passed through as 99, not
    // replaced by 1.
    const float position[4] = {10.0f, 20.0f, 30.0f, 99.0f};
    const float colour[4] = {1.0f, 0.5f, 0.0f, 1.0f};
    std::memcpy(lights.direction[0], direction, 16);
    std::memcpy(lights.colour[0], colour, 16);
    lights.kind[0] = 0;
    lights.enable[0] = 1.0f;
    std::memcpy(lights.position[1], position, 16);
    std::memcpy(lights.colour[1], colour, 16);
    lights.kind[1] = 1;
    lights.enable[1] = 1.0f;
    std::memcpy(lights.position[2], position, 16);
    lights.kind[2] = 1;
    // The light has a position and a kind, so only this switch keeps it out of its slot.
    lights.enable[2] = 0.0f;
    Dirty() = 0;
    Lights_Changed();
    EXPECT_EQ(Dirty(), static_cast<uint32_t>(kSMDirty_Lights));
    StateManager_Flush(true);
    device->Draw(0, 0);
    const std::vector<uint8_t>& b = device->DrawVSConstants(0, 2);
    ASSERT_EQ(b.size(), kSMLightBytes);
    auto word = [&](size_t i) { return Word<float>(b, i); };
    EXPECT_EQ(word(0), 0.5f);
    EXPECT_EQ(word(2), 0.125f);
    // A neutral slot holds the vector 0, 1, 0, 1 followed by a colour of four zeros, so it adds no
    // light.
    const float unused[8] = {0, 1, 0, 1, 0, 0, 0, 0};
    // Four ambient words come first, then the directional group and the point group, each with
    // eight lights of eight words. Word 0 of point light 1 is 4 + 64 + 8 = 76. A light keeps its
    // own index in its group, so the slots of other lights do not close up.
    auto slot = [&](int32_t group, int32_t light, int32_t k) { return word(4 + group * 64 + light * 8 + k); };
    for (int32_t k = 0; k < 4; ++k) {
        EXPECT_EQ(slot(0, 0, k), direction[k]);
        EXPECT_EQ(slot(0, 0, 4 + k), colour[k]);
        EXPECT_EQ(slot(1, 1, k), position[k]);
        EXPECT_EQ(slot(1, 1, 4 + k), colour[k]);
    }
    for (int32_t k = 0; k < 8; ++k) {
        EXPECT_EQ(slot(1, 0, k), unused[k]) << "a directional light leaves its point slot neutral";
        EXPECT_EQ(slot(0, 1, k), unused[k]) << "a point light leaves its directional slot neutral";
        EXPECT_EQ(slot(1, 2, k), unused[k]) << "a disabled light is neutral";
        // Light 7 was never set up, so the last slot of the directional group must be neutral too.
        EXPECT_EQ(slot(0, 7, k), unused[k]);
    }
}

TEST_F(StateManagerTest, ConstantsWaitForADrawThatAppliesThem) {
    // One flag of each sort: the blend state can be built by any flush, while the pixel constants
    // need one that applies constants.
    Dirty() = kSMDirty_Pixel | kSMDirty_Blend;
    StateManager_Flush(false);
    EXPECT_EQ(device->Count(GPURecordKind::UpdateBuffer), 0);
    EXPECT_EQ(Dirty(), static_cast<uint32_t>(kSMDirty_Pixel));
    StateManager_Flush(true);
    // Exactly one update, as only the pixel buffer was flagged.
    EXPECT_EQ(device->Count(GPURecordKind::UpdateBuffer), 1);
    EXPECT_EQ(Dirty(), 0u);
}

// ---------------------------------------------------------------------------
// Reset, backup, restore, release

TEST_F(StateManagerTest, ResetSetsItsCacheValuesAndMarksEveryObject) {
    Dirty() = 0;
    // Every field that the reset sets first gets a different value, so that none can match by
    // chance.
    Cache().lighting = 0;
    Cache().depthEnable = 0;
    Cache().blendEnable = 1;
    Cache().fillMode = 1;
    Cache().srcBlend = 9;
    Cache().destBlend = 9;
    Cache().srcBlendAlpha = 9;
    Cache().destBlendAlpha = 9;
    Cache().cullMode = 2;
    Cache().alphaRef = 33;
    StateManager_Reset();
    // The transforms and lights are not part of the reset and keep their flags as they were, here
    // clear.
    EXPECT_EQ(Dirty(), static_cast<uint32_t>(kSMDirty_AllButTransformsAndLights));
    EXPECT_EQ(Cache().lighting, 1u);
    EXPECT_EQ(Cache().depthEnable, 1u);
    EXPECT_EQ(Cache().blendEnable, 0u);
    EXPECT_EQ(Cache().fillMode, 3u);
    EXPECT_EQ(Cache().srcBlend, static_cast<uint32_t>(kBlend_One));
    EXPECT_EQ(Cache().destBlend, static_cast<uint32_t>(kBlend_Zero));
    EXPECT_EQ(Cache().srcBlendAlpha, static_cast<uint32_t>(kBlend_One));
    EXPECT_EQ(Cache().destBlendAlpha, static_cast<uint32_t>(kBlend_Zero));
    EXPECT_EQ(Cache().cullMode, 0u);
    EXPECT_EQ(Cache().alphaRef, 33u) << "the rest of the cache stays";
}

TEST_F(StateManagerTest, RestoreBringsTheBackupBackAndMarksAllButTransformsAndLights) {
    StateManager_SetState(kRSCullMode, 2);
    StateManager_SetSamplerState(4, kSSMaxAniso, 3);
    StateManager_Backup();
    // Changed after the backup, in both the render states and a stage's sampler values, so the
    // restore has to bring back both.
    StateManager_SetState(kRSCullMode, 0);
    StateManager_SetState(kRSColourWriteEnable, 0);
    StateManager_SetSamplerState(4, kSSMaxAniso, 9);
    Dirty() = 0;
    StateManager_Restore();
    // Bits 1 to 13. The device may hold anything by now, so the objects are flagged without
    // checking which values really changed.
    EXPECT_EQ(Dirty(), 0x3FFEu);
    EXPECT_EQ(Cache().cullMode, 2u);
    // Never set before the backup, so this is the value the cache held when the test began.
    EXPECT_EQ(Cache().colourWriteMask, 15u);
    EXPECT_EQ(Cache().stages[4].anisotropy, 3u);
    // Sets just the two flags that the restore does not raise. Together with its own they must
    // give the full set, so the restore adds flags and does not assign them.
    Dirty() = kSMDirty_Transforms | kSMDirty_Lights;
    StateManager_Restore();
    EXPECT_EQ(Dirty(), static_cast<uint32_t>(kSMDirty_All)) << "flags already set stay set";
}

TEST_F(StateManagerTest, ReleaseStatesKeepsConstantBuffersReleaseAllDropsEverything) {
    StateManager_MarkSamplerDirty(0);
    StateManager_MarkAllDirty();
    StateManager_Flush(true);
    // A reference to the live record, so the checks below see each release without fetching it
    // again.
    StateManagerRecord& r = StateManager_Get();
    ASSERT_NE(r.blend, nullptr);
    ASSERT_NE(r.samplers[0], nullptr);
    ASSERT_NE(r.constants[0], nullptr);
    StateManager_ReleaseStates();
    EXPECT_EQ(r.blend, nullptr);
    EXPECT_EQ(r.depthStencil, nullptr);
    EXPECT_EQ(r.rasterizer, nullptr);
    EXPECT_EQ(r.samplers[0], nullptr);
    // The constant buffers do not depend on the cached states, so releasing the state objects
    // leaves them in place.
    EXPECT_NE(r.constants[0], nullptr);
    // Another owner's object in a further slot goes with the rest.
    DevBlendState* extra = nullptr;
    ASSERT_EQ(device->CreateBlendState(GPUBlendDesc{}, &extra), kGPU_OK);
    // Hands the new object over to the record, which from here on is the one to release it.
    r.extra[3] = extra;
    StateManager_ReleaseAll();
    for (DevBuffer* b : r.constants) EXPECT_EQ(b, nullptr);
    EXPECT_EQ(r.extra[3], nullptr);
    // Rebuilt on the next flush once marked again.
    StateManager_MarkAllDirty();
    // The manager stays usable after a full release: with the flags raised, one flush makes both
    // the states and the constant buffers again.
    StateManager_Flush(true);
    EXPECT_NE(r.blend, nullptr);
    EXPECT_NE(r.constants[3], nullptr);
}

TEST_F(StateManagerTest, FailedCreationIsReportedAndKeepsThePreviousBinding) {
    // Binds a good state first, so there is something for the failed creation to leave in place.
    ApplyAndFlush(false);
    DevBlendState* before = device->BoundBlend();
    ASSERT_NE(before, nullptr);
    // From here on the device answers each blend state creation with this error.
    device->SetCreateResult(kNullCall_BlendState, kGPU_E_OUTOFMEMORY);
    Draw_SetBlendMode(1);
    ApplyAndFlush(false);
    ASSERT_EQ(MessageBoxes().size(), 1u);
    // The message shows the result code in hexadecimal; 0x8007000e is the out of memory code set
    // above.
    EXPECT_NE(MessageBoxes()[0].find("HRESULT: 0x8007000e"), std::string::npos) << MessageBoxes()[0];
    EXPECT_NE(MessageBoxes()[0].find("Call: GR_D3D_Device->CreateBlendState at line 467"), std::string::npos)
        << MessageBoxes()[0];
    EXPECT_EQ(device->BoundBlend(), before) << "the device keeps the old state bound";
    // The manager has let go of its own pointer, so it and the device disagree until a later
    // creation succeeds.
    EXPECT_EQ(StateManager_Get().blend, nullptr);

    device->SetCreateResult(kNullCall_Buffer, kGPU_E_OUTOFMEMORY);
    // Only the pixel flag is set, so one buffer is tried and exactly one more message is expected.
    Dirty() = kSMDirty_Pixel;
    StateManager_Flush(true);
    ASSERT_EQ(MessageBoxes().size(), 2u);
    EXPECT_NE(MessageBoxes()[1].find("Call: GR_D3D_Device->CreateBuffer at line 743"), std::string::npos)
        << MessageBoxes()[1];
    // A buffer that could not be made is not bound, and the slot stays empty.
    EXPECT_EQ(device->BoundPSConstants(0), nullptr);
}

}  // namespace test_state_manager
