// The GPU state record: its defaults, setters and getters, dirty bits and
// what an apply hands to the device, the 32-deep stack with its console
// lines, and stages and indices outside the tables.
#include "tests/engine/graphics/GPUStateTestSupport.h"

#include <cstring>

namespace gpu_state {

using namespace gpustatetest;

// Exercises the global GPU state record: values go in through setters, are compared with what was
// last applied to decide the dirty bits, and reach the device sink on apply. Tests often apply
// quietly first, so that the dirty bits seen afterwards come only from their own calls. Push and
// pop save and restore the current values, while the applied ones stay as they are. The two
// default tables below are the reference for resets, full applies and restored stack entries.
uint32_t Bits(float f) { return GPUState_FloatBits(f); }

// The default of every render state, written out from the state table.
const uint32_t kRenderDefaults[36] = {
    0, 0, 3, 2, 1, 0, 5, 6, 0, 4, 0, 5, 1, 0, 0, 0, 1, Bits(0.0f), Bits(1.0f), 0, 0, 0, 0, 3, 15, 0,
    1, 1, 1, 8, 0, 0xFFFFFFFFu, 0xFFFFFFFFu, 0, 5, 6};
// Indexed by sampler state. Slots 5 to 7 are floats and are held as bit patterns, so they are
// written through Bits; the others are plain integers.
const uint32_t kSamplerDefaults[10] = {1, 1, 0, 0, 1, Bits(0.0f), Bits(16.0f), Bits(0.0f), 16, 2};

// Moves every state away from its default and empties the dirty masks.
void Disturb() {
    // Each slot gets a number of its own that is not its default, so a state that was missed or
    // mixed up with another shows in the comparison.
    for (int32_t i = 0; i < 36; ++i) GPUState_SetRenderState(i, 1000 + i);
    for (int32_t s = 0; s < 8; ++s)
        for (int32_t k = 0; k < 10; ++k) GPUState_SetSamplerState(s, k, 2000 + s * 10 + k);
    // Written straight into the record, with no push behind it, to show that the defaults reset
    // the depth by themselves.
    gpuState.stackCount = 5;
    gpuState.legacy.perspective = 0;
    gpuState.legacy.hidden = 0;
    gpuState.legacy.fogEnd = 7.0f;
    gpuState.legacy.interpolation[3] = 0;
    gpuState.legacy.repeat[6] = 0;
}

TEST_F(GPUStateTest, SetDefaultsPutsEveryStateToItsDefaultAndMarksAllDirty) {
    Disturb();
    // Takes the disturbed values as applied, so that afterwards every default differs from its
    // applied value.
    GPUStateTest::ApplyQuietly();
    GPUState_SetDefaults();
    for (int32_t i = 0; i < 36; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(GPUState_GetRenderState(i), kRenderDefaults[i]);
        EXPECT_TRUE(RenderDirty(i));
    }
    for (int32_t s = 0; s < 8; ++s)
        for (int32_t k = 0; k < 10; ++k) {
            SCOPED_TRACE(s * 10 + k);
            EXPECT_EQ(GPUState_GetSamplerState(s, k), kSamplerDefaults[k]);
            EXPECT_TRUE(SamplerDirty(s, k));
        }
    EXPECT_EQ(gpuState.renderDirty, (uint64_t{1} << 36) - 1);
    // A sampler's bit is stage * 10 + state, 80 bits in all: 64 fill the first word and the
    // remaining 16 the low end of the second.
    EXPECT_EQ(gpuState.samplerDirty[0], ~uint64_t{0});
    EXPECT_EQ(gpuState.samplerDirty[1], (uint64_t{1} << 16) - 1);
    EXPECT_TRUE(GPUState_AnyDirty());
    EXPECT_EQ(gpuState.stackCount, 0);
    // The applied values stay those of the last apply.
    EXPECT_EQ(gpuState.appliedRender[6], 1006u);
    // Stage 7, state 9 was disturbed to 2000 + 7 * 10 + 9 = 2079, and setting defaults must not
    // touch that applied copy.
    EXPECT_EQ(GPUState_GetAppliedSamplerState(7, 9), 2079u);
    // Legacy mirrors.
    for (int32_t s = 0; s < 8; ++s) {
        // These fields were changed directly and not through a setter, so only the reset can have
        // put them back.
        EXPECT_EQ(gpuState.legacy.interpolation[s], 1);
        EXPECT_EQ(gpuState.legacy.repeat[s], 1);
    }
    EXPECT_EQ(gpuState.legacy.perspective, 1);
    EXPECT_EQ(gpuState.legacy.hidden, 1);
    EXPECT_EQ(gpuState.legacy.fogEnable, 0);
    EXPECT_EQ(gpuState.legacy.fogColour, 0u);
    EXPECT_EQ(gpuState.legacy.fogStart, 0.0f);
    EXPECT_EQ(gpuState.legacy.fogEnd, 1.0f);
}

TEST_F(GPUStateTest, FloatStatesHoldTheFloatBitPattern) {
    // The store holds 32-bit words, so a float goes in and out by its bits: 1.0 is kept as
    // 0x3F800000, not as the integer 1.
    EXPECT_EQ(GPUState_BitsFloat(GPUState_GetRenderState(kRSFogEnd)), 1.0f);
    EXPECT_EQ(GPUState_BitsFloat(GPUState_GetSamplerState(5, kSSMaxMip)), 16.0f);
    GPUState_SetRenderState(kRSFogStart, GPUState_FloatBits(-2.5f));
    EXPECT_EQ(GPUState_BitsFloat(GPUState_GetRenderState(kRSFogStart)), -2.5f);
}

// One set and get to try; the stage decides whether the index is read as a render state or a
// sampler state.
struct SetCase {
    const char* name;
    int32_t stage;  // -1: render state
    int32_t index;
    uint32_t value;
};
// A value must differ from the state's default or its dirty bit would not be set. Each sampler
// state appears in one row only, because values from earlier rows stay and the check of the other
// stages expects defaults there.
const SetCase kSetCases[] = {
    {"render integer", -1, kRSSrcBlend, 2},
    {"render mask", -1, kRSStencilMask, 0x0F},
    {"render last", -1, kRSDestBlendAlpha, 9},
    {"render float", -1, kRSFogEnd, 0x42C80000},  // 100.0
    {"sampler stage 0", 0, kSSAddressU, 1},
    {"sampler float", 3, kSSMipBias, 0xBF800000},  // -1.0
    {"sampler last slot", 7, kSSMipEnable, 1},
    {"sampler high word", 6, kSSMaxAniso, 4},
};

TEST_F(GPUStateTest, SetThenGetPerStateKind) {
    for (const SetCase& c : kSetCases) {
        SCOPED_TRACE(c.name);
        // Clears the bits of the row before; the checks below want this row's bit alone in the
        // render mask, or an empty render mask for a sampler row.
        GPUStateTest::ApplyQuietly();
        if (c.stage < 0) {
            GPUState_SetRenderState(c.index, c.value);
            EXPECT_EQ(GPUState_GetRenderState(c.index), c.value);
            EXPECT_TRUE(RenderDirty(c.index));
            EXPECT_EQ(gpuState.renderDirty, uint64_t{1} << c.index);
        } else {
            GPUState_SetSamplerState(c.stage, c.index, c.value);
            EXPECT_EQ(GPUState_GetSamplerState(c.stage, c.index), c.value);
            // A setter changes the current value only; the applied one follows at the next apply.
            EXPECT_NE(GPUState_GetAppliedSamplerState(c.stage, c.index), c.value);
            EXPECT_TRUE(SamplerDirty(c.stage, c.index));
            EXPECT_EQ(gpuState.renderDirty, 0u);
            // Only that stage's state changed.
            for (int32_t s = 0; s < 8; ++s)
                if (s != c.stage) {
                    EXPECT_EQ(GPUState_GetSamplerState(s, c.index), kSamplerDefaults[c.index]);
                }
        }
        EXPECT_TRUE(GPUState_AnyDirty());
    }
}

TEST_F(GPUStateTest, DirtyBitsSetOnlyOnChangeAndClearedWhenBackToTheAppliedValue) {
    GPUStateTest::ApplyQuietly();
    ASSERT_FALSE(GPUState_AnyDirty());

    // The value a state already has: nothing.
    GPUState_SetRenderState(kRSSrcBlend, 5);
    // Stage 7 lies in the second mask word, so the no-change rule is tried in both words.
    GPUState_SetSamplerState(7, kSSMinMip, Bits(0.0f));
    EXPECT_EQ(gpuState.renderDirty, 0u);
    EXPECT_EQ(gpuState.samplerDirty[0], 0u);
    EXPECT_EQ(gpuState.samplerDirty[1], 0u);
    EXPECT_FALSE(GPUState_AnyDirty());

    // Away and back, for a render state and for samplers in both mask words.
    GPUState_SetRenderState(kRSSrcBlend, 2);
    GPUState_SetSamplerState(1, kSSAddressV, 1);       // bit 13
    GPUState_SetSamplerState(7, kSSMinMip, Bits(3.0f)); // bit 75
    EXPECT_TRUE(RenderDirty(kRSSrcBlend));
    EXPECT_EQ(gpuState.samplerDirty[0], uint64_t{1} << 13);
    // Stage 7, state 5 is bit 75 overall, which is bit 75 - 64 = 11 of the second word.
    EXPECT_EQ(gpuState.samplerDirty[1], uint64_t{1} << 11);
    EXPECT_TRUE(GPUState_AnyDirty());

    // 5 is the applied value, so the bit goes out again without an apply.
    GPUState_SetRenderState(kRSSrcBlend, 5);
    EXPECT_EQ(gpuState.renderDirty, 0u);
    // The render mask is empty, but two sampler bits are left, so the overall answer has to stay
    // true until the last of the three masks is clear.
    EXPECT_TRUE(GPUState_AnyDirty());
    GPUState_SetSamplerState(1, kSSAddressV, 0);
    EXPECT_EQ(gpuState.samplerDirty[0], 0u);
    EXPECT_TRUE(GPUState_AnyDirty());
    GPUState_SetSamplerState(7, kSSMinMip, Bits(0.0f));
    EXPECT_EQ(gpuState.samplerDirty[1], 0u);
    EXPECT_FALSE(GPUState_AnyDirty());

    // From one changed value to another changed value the bit stays set.
    GPUState_SetRenderState(kRSZFunc, 1);
    GPUState_SetRenderState(kRSZFunc, 2);
    // The comparison is with the applied value 4, not with the previous value, so going from 1 to
    // 2 is still a change.
    EXPECT_TRUE(RenderDirty(kRSZFunc));
}

TEST_F(GPUStateTest, ApplyHandsEveryDirtyStateToTheSinkInOrderAndClearsTheMasks) {
    RecordingSink sink;
    GPUState_SetSink(&sink);
    EXPECT_TRUE(GPUState_HasDevice());
    GPUState_Apply();  // everything is dirty after the defaults
    // 36 render states and 8 stages * 10 sampler states.
    ASSERT_EQ(sink.calls.size(), 36u + 80u);
    for (int32_t i = 0; i < 36; ++i) EXPECT_EQ(sink.calls[i], (Applied{-1, i, kRenderDefaults[i]})) << i;
    // The flat number splits into stage and state: 47 is stage 4, state 7.
    for (int32_t i = 0; i < 80; ++i)
        EXPECT_EQ(sink.calls[36 + i], (Applied{i / 10, i % 10, kSamplerDefaults[i % 10]})) << i;
    EXPECT_EQ(gpuState.renderDirty, 0u);
    EXPECT_EQ(gpuState.samplerDirty[0], 0u);
    EXPECT_EQ(gpuState.samplerDirty[1], 0u);
    EXPECT_FALSE(GPUState_AnyDirty());

    sink.calls.clear();
    GPUState_SetRenderState(kRSCullMode, 2);
    GPUState_SetSamplerState(7, kSSMaxAniso, 4);
    GPUState_SetSamplerState(2, kSSMagFilter, 0);
    GPUState_Apply();
    // Stage 7 was set before stage 2, yet stage 2 comes first: the order follows the bit
    // positions, with render states ahead of samplers, and not the order of the setter calls.
    EXPECT_EQ(sink.calls, (std::vector<Applied>{{-1, 8, 2}, {2, 0, 0}, {7, 8, 4}}));
    EXPECT_EQ(gpuState.appliedRender[kRSCullMode], 2u);
    EXPECT_EQ(GPUState_GetAppliedSamplerState(7, kSSMaxAniso), 4u);
    EXPECT_EQ(GPUState_GetAppliedSamplerState(2, kSSMagFilter), 0u);

    // Nothing dirty: nothing handed over.
    sink.calls.clear();
    GPUState_Apply();
    // The applied values were updated by the apply before, so a second one has no differences to
    // send.
    EXPECT_TRUE(sink.calls.empty());
}

TEST_F(GPUStateTest, ApplyWithoutADeviceOnlyTakesTheValuesAsApplied) {
    EXPECT_FALSE(GPUState_HasDevice());
    GPUState_SetRenderState(kRSAlphaRef, 77);
    // With no sink installed the values still count as applied, so the masks empty as they would
    // with a device.
    GPUState_Apply();
    EXPECT_FALSE(GPUState_AnyDirty());
    EXPECT_EQ(gpuState.appliedRender[kRSAlphaRef], 77u);
    // Back to the old value is now a change.
    GPUState_SetRenderState(kRSAlphaRef, 0);
    // 0 is the default, but 77 is now the applied value the setter compares with.
    EXPECT_TRUE(RenderDirty(kRSAlphaRef));
}

TEST_F(GPUStateTest, SinkInstallReturnsThePreviousAndNullPutsTheNoOpBack) {
    RecordingSink a, b;
    // The built-in no-op is not handed out: the first install returns null, which can be passed
    // back later to restore it.
    EXPECT_EQ(GPUState_SetSink(&a), nullptr);
    EXPECT_EQ(GPUState_SetSink(&b), &a);
    EXPECT_EQ(GPUState_SetSink(nullptr), &b);
    EXPECT_FALSE(GPUState_HasDevice());
    // All the defaults are still dirty at this point, so a sink that had stayed installed would
    // have received calls.
    GPUState_Apply();
    EXPECT_TRUE(a.calls.empty());
    EXPECT_TRUE(b.calls.empty());
}

TEST_F(GPUStateTest, ForceApplySendsEveryRenderStateAndStageZeroSamplers) {
    GPUStateTest::ApplyQuietly();
    // Made dirty before the forced apply, to show that ordinary dirty states outside stage 0 go
    // out with it.
    GPUState_SetSamplerState(4, kSSAddressU, 1);
    RecordingSink sink;
    GPUState_SetSink(&sink);
    GPUState_ForceApply();
    // 36 render states, the 10 samplers of stage 0, and the one dirty sampler of stage 4.
    ASSERT_EQ(sink.calls.size(), 36u + 10u + 1u);
    for (int32_t i = 0; i < 36; ++i) EXPECT_EQ(sink.calls[i], (Applied{-1, i, kRenderDefaults[i]})) << i;
    for (int32_t k = 0; k < 10; ++k) EXPECT_EQ(sink.calls[36 + k], (Applied{0, k, kSamplerDefaults[k]})) << k;
    EXPECT_EQ(sink.calls.back(), (Applied{4, kSSAddressU, 1}));
    EXPECT_FALSE(GPUState_AnyDirty());
}

TEST_F(GPUStateTest, MarkDirtyMarksEveryRenderStateOnly) {
    GPUStateTest::ApplyQuietly();
    GPUState_MarkDirty();
    // The values equal the applied ones here, so the bits come from the call itself and not from a
    // comparison.
    EXPECT_EQ(gpuState.renderDirty, (uint64_t{1} << 36) - 1);
    EXPECT_EQ(gpuState.samplerDirty[0], 0u);
    EXPECT_EQ(gpuState.samplerDirty[1], 0u);
    EXPECT_TRUE(GPUState_AnyDirty());
}

TEST_F(GPUStateTest, PopRestoresThePushedValuesThroughTheDirtyRule) {
    GPUState_SetRenderState(kRSSrcBlend, 2);       // applied below, then changed after the push
    GPUState_SetSamplerState(5, kSSMipFilter, 2);  // likewise
    GPUStateTest::ApplyQuietly();
    GPUState_Push();
    EXPECT_EQ(gpuState.stackCount, 1);
    EXPECT_FALSE(GPUState_AnyDirty());  // pushing marks nothing

    // Applied before the pop, so the pop meets applied values that differ from both the saved and
    // the current ones.
    GPUState_SetRenderState(kRSSrcBlend, 9);
    GPUState_SetSamplerState(5, kSSMipFilter, 0);
    GPUState_SetRenderState(kRSCullMode, 1);  // changed and applied after the push
    GPUStateTest::ApplyQuietly();
    GPUState_SetRenderState(kRSSrcBlend, 10);
    GPUState_SetSamplerState(5, kSSMipFilter, 1);
    // Applied now: srcblend 9, mip filter 0, cull 1. Current: 10, 1, 1.

    GPUState_Pop();
    EXPECT_EQ(gpuState.stackCount, 0);
    EXPECT_TRUE(debug.lines.empty());
    EXPECT_EQ(GPUState_GetRenderState(kRSSrcBlend), 2u);
    EXPECT_EQ(GPUState_GetSamplerState(5, kSSMipFilter), 2u);
    EXPECT_EQ(GPUState_GetRenderState(kRSCullMode), 0u);
    // Each differs from its applied value now, so each is dirty; nothing else is.
    EXPECT_EQ(gpuState.renderDirty, (uint64_t{1} << kRSSrcBlend) | (uint64_t{1} << kRSCullMode));
    // Mip filter is state 4, so stage 5 puts it at bit 54; its restored 2 differs from the applied
    // 0.
    EXPECT_EQ(gpuState.samplerDirty[0], uint64_t{1} << (5 * 10 + kSSMipFilter));
    EXPECT_EQ(gpuState.samplerDirty[1], 0u);
}

TEST_F(GPUStateTest, PopBackToTheAppliedValuesClearsTheirDirtyBits) {
    GPUStateTest::ApplyQuietly();
    GPUState_Push();
    GPUState_SetRenderState(kRSZWriteEnable, 0);
    GPUState_SetSamplerState(7, kSSMaxMip, Bits(2.0f));
    ASSERT_TRUE(GPUState_AnyDirty());
    GPUState_Pop();
    // The saved values are the applied ones, so restoring them takes the two bits out with no
    // apply in between.
    EXPECT_FALSE(GPUState_AnyDirty());
    EXPECT_EQ(GPUState_GetRenderState(kRSZWriteEnable), 1u);
    EXPECT_EQ(GPUState_GetSamplerState(7, kSSMaxMip), Bits(16.0f));
}

TEST_F(GPUStateTest, PushesAndPopsNest) {
    for (uint32_t v = 1; v <= 3; ++v) {
        GPUState_SetRenderState(kRSAlphaRef, v);
        // Each round uses another stage, so stage 3 is set only just before the third push.
        GPUState_SetSamplerState(v, kSSMaxAniso, v);
        GPUState_Push();
    }
    GPUState_SetRenderState(kRSAlphaRef, 99);
    // v is unsigned, but the loop ends when it reaches 0 and never steps below it.
    for (uint32_t v = 3; v >= 1; --v) {
        GPUState_Pop();
        EXPECT_EQ(GPUState_GetRenderState(kRSAlphaRef), v);
        // Only the third entry holds 3 for stage 3; the two below it were saved while that stage
        // still had the default 16.
        EXPECT_EQ(GPUState_GetSamplerState(3, kSSMaxAniso), v == 3 ? 3u : 16u);
        EXPECT_EQ(gpuState.stackCount, static_cast<int32_t>(v - 1));
    }
    EXPECT_TRUE(debug.lines.empty());
}

TEST_F(GPUStateTest, TheThirtyThirdPushPrintsTheOverflowLineAndKeepsTheSavedEntries) {
    // Each entry gets its own pair of values, the sampler being the last slot of the last stage,
    // so an entry overwritten or cut short would show.
    for (uint32_t v = 0; v < 32; ++v) {
        GPUState_SetRenderState(kRSAlphaRef, v);
        GPUState_SetSamplerState(7, kSSMipEnable, 100 + v);
        GPUState_Push();
    }
    // The 32nd push still fits; the message belongs to the next one.
    EXPECT_TRUE(debug.lines.empty());
    GPUState_SetRenderState(kRSAlphaRef, 500);
    GPUState_SetSamplerState(7, kSSMipEnable, 600);
    // 500 and 600 must not land in any entry: the count stays at 32 and the pops below return 31
    // down to 0.
    GPUState_Push();
    EXPECT_EQ(debug.lines, std::vector<std::string>{"GPU state stack has run out of space\n"});
    EXPECT_EQ(gpuState.stackCount, 32);
    for (int32_t v = 31; v >= 0; --v) {
        GPUState_Pop();
        EXPECT_EQ(GPUState_GetRenderState(kRSAlphaRef), static_cast<uint32_t>(v));
        EXPECT_EQ(GPUState_GetSamplerState(7, kSSMipEnable), static_cast<uint32_t>(100 + v));
    }
    EXPECT_EQ(gpuState.stackCount, 0);
    // Still the overflow line alone, so the pop that empties the stack does not count as an
    // underflow.
    EXPECT_EQ(debug.lines.size(), 1u);
}

TEST_F(GPUStateTest, PopOnAnEmptyStackPrintsTheUnderflowLineAndRestoresTheBottomEntry) {
    // Never pushed since the defaults: the bottom entry holds the defaults.
    GPUState_SetRenderState(kRSCullMode, 2);
    GPUState_SetSamplerState(0, kSSMagFilter, 0);
    GPUState_Pop();
    EXPECT_EQ(debug.lines, std::vector<std::string>{"Attempting to drop below bottom of GPU state stack\n"});
    // The count stays at 0 instead of going negative, so later pushes start from the bottom entry
    // again.
    EXPECT_EQ(gpuState.stackCount, 0);
    EXPECT_EQ(GPUState_GetRenderState(kRSCullMode), 0u);
    EXPECT_EQ(GPUState_GetSamplerState(0, kSSMagFilter), 1u);

    // After a push and pop the bottom entry is what was pushed, and stays so.
    GPUState_SetRenderState(kRSAlphaRef, 40);
    // Saves 40 in the bottom entry. The entry outlives its pop, so both pops on the empty stack
    // return 40 in place of 41 and 42.
    GPUState_Push();
    GPUState_Pop();
    GPUState_SetRenderState(kRSAlphaRef, 41);
    debug.lines.clear();
    GPUState_Pop();
    GPUState_SetRenderState(kRSAlphaRef, 42);
    GPUState_Pop();
    EXPECT_EQ(debug.lines.size(), 2u);
    EXPECT_EQ(debug.lines[1], "Attempting to drop below bottom of GPU state stack\n");
    EXPECT_EQ(GPUState_GetRenderState(kRSAlphaRef), 40u);
    EXPECT_EQ(gpuState.stackCount, 0);
}

TEST_F(GPUStateTest, StagesAndIndicesOutsideTheTablesAreIgnored) {
    GPUStateTest::ApplyQuietly();
    // A copy of the whole record taken before the bad calls; it lives on the heap and is compared
    // table by table at the end.
    const std::unique_ptr<GPUState> copy = std::make_unique<GPUState>(gpuState);
    const GPUState& before = *copy;
    const int32_t badStages[] = {-1, -2, 8, 9, 1000, INT32_MIN, INT32_MAX};
    for (int32_t stage : badStages) {
        SCOPED_TRACE(stage);
        // Good and bad indices are paired with each bad stage because checking only the flat
        // number is not enough: stage -1 with index 10 gives -10 + 10 = 0, a real slot.
        for (int32_t k = -1; k <= 10; ++k) GPUState_SetSamplerState(stage, k, 0xDEADBEEF);
        Texture_SetInterpolationExt(stage, false);
        Texture_SetRepeatExt(stage, false);
        EXPECT_EQ(GPUState_GetSamplerState(stage, 0), 0u);
        EXPECT_EQ(GPUState_GetAppliedSamplerState(stage, 0), 0u);
    }
    const int32_t badIndices[] = {-1, 10, 11, INT32_MIN, INT32_MAX};
    for (int32_t k : badIndices) {
        SCOPED_TRACE(k);
        // Index 10 in stage 0 would be flat slot 10, which is state 0 of stage 1, so the index
        // needs a limit of its own.
        GPUState_SetSamplerState(0, k, 0xDEADBEEF);
        GPUState_SetSamplerState(7, k, 0xDEADBEEF);
        EXPECT_EQ(GPUState_GetSamplerState(0, k), 0u);
        EXPECT_EQ(GPUState_GetAppliedSamplerState(7, k), 0u);
    }
    // 36 is the first index past the table, 63 would still fit the 64-bit mask, and a shift by 64
    // is undefined in C++, so the range check has to come before the mask is touched.
    const int32_t badRender[] = {-1, 36, 63, 64, INT32_MIN, INT32_MAX};
    for (int32_t i : badRender) {
        SCOPED_TRACE(i);
        GPUState_SetRenderState(i, 0xDEADBEEF);
        EXPECT_EQ(GPUState_GetRenderState(i), 0u);
    }
    EXPECT_EQ(gpuState.renderDirty, before.renderDirty);
    EXPECT_EQ(gpuState.samplerDirty[0], before.samplerDirty[0]);
    EXPECT_EQ(gpuState.samplerDirty[1], before.samplerDirty[1]);
    EXPECT_EQ(gpuState.anyDirty, before.anyDirty);
    // The raw bytes are compared over the whole tables, which also catches a write that landed in
    // a neighbouring slot.
    EXPECT_EQ(std::memcmp(before.render, gpuState.render, sizeof before.render), 0);
    EXPECT_EQ(std::memcmp(before.sampler, gpuState.sampler, sizeof before.sampler), 0);
    EXPECT_EQ(std::memcmp(before.appliedRender, gpuState.appliedRender, sizeof before.appliedRender), 0);
    EXPECT_EQ(std::memcmp(before.appliedSampler, gpuState.appliedSampler, sizeof before.appliedSampler), 0);
    EXPECT_EQ(std::memcmp(before.legacy.interpolation, gpuState.legacy.interpolation, 8), 0);
    EXPECT_EQ(std::memcmp(before.legacy.repeat, gpuState.legacy.repeat, 8), 0);
}

TEST_F(GPUStateTest, ReadRenderStatesFillsStatesOneToThirtyFiveWithoutDirtyBits) {
    GPUStateTest::ApplyQuietly();
    GPUState_SetRenderState(kRSCullMode, 2);
    // Holds the cull mode bit, so the test shows that the read neither adds bits nor clears one.
    const uint64_t dirty = gpuState.renderDirty;
    uint32_t words[35];
    for (uint32_t i = 0; i < 35; ++i) words[i] = 300 + i;
    GPUState_ReadRenderStates(words);
    EXPECT_EQ(GPUState_GetRenderState(0), 0u);
    // The 35 words start at state 1: words[0] = 300 goes to state 1, so state i holds 299 + i, and
    // state 0 keeps its value.
    for (int32_t i = 1; i < 36; ++i) EXPECT_EQ(GPUState_GetRenderState(i), 299u + i) << i;
    EXPECT_EQ(gpuState.renderDirty, dirty);
}

TEST(GPUStateKeys, TheKeyTableHasTheTwentyEightRowsInOrder) {
    struct Row {
        const char* name;
        int32_t index;
        bool isFloat;
        bool isSampler;
    };
    // Render and sampler indices overlap, for example 1 is both ztestenable and minfilter, so
    // isSampler is needed to tell which table a row means. isFloat marks the states whose word is
    // a float bit pattern.
    const Row rows[28] = {
        {"blendenable", 12, false, false},   {"ztestenable", 1, false, false},
        {"zfunc", 9, false, false},          {"zwriteenable", 4, false, false},
        {"fogenable", 13, false, false},     {"fogcolor", 15, false, false},
        {"fogstart", 17, true, false},       {"fogend", 18, true, false},
        {"cullmode", 8, false, false},       {"srcblend", 6, false, false},
        {"destblend", 7, false, false},      {"srcblendalpha", 34, false, false},
        {"destblendalpha", 35, false, false}, {"sepalphaenable", 33, false, false},
        {"colorwriteenable", 24, false, false}, {"alphatestenable", 5, false, false},
        {"alphatestref", 10, false, false},  {"alphatestfunc", 11, false, false},
        {"magfilter", 0, false, true},       {"minfilter", 1, false, true},
        {"mipfilter", 4, false, true},       {"addressu", 2, false, true},
        {"addressv", 3, false, true},        {"mipmip", 5, true, true},
        {"maxmip", 6, true, true},           {"mipbias", 7, true, true},
        {"maxaniso", 8, false, true},        {"mipenable", 9, false, true},
    };
    for (int32_t i = 0; i < 28; ++i) {
        SCOPED_TRACE(rows[i].name);
        // Compared by position, so a row that moved fails even if its contents are right.
        EXPECT_STREQ(kGPUStateKeys[i].name, rows[i].name);
        EXPECT_EQ(kGPUStateKeys[i].index, rows[i].index);
        EXPECT_EQ(kGPUStateKeys[i].isFloat, rows[i].isFloat);
        EXPECT_EQ(kGPUStateKeys[i].isSampler, rows[i].isSampler);
    }
}

}  // namespace gpu_state
