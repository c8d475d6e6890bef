// The GPU state built-ins called by name on a started recording device: blend
// modes both ways, the array forms, fog, the render and sampler states with
// their stage rules, every refusal text (no state changes on a refusal), the
// anisotropy range line, the state stack, the state as a map and back, and
// the batch and texture flushes with the remote debugger's line.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/builtins/ThreeDBuiltins.h"
#include "engine/code/RunState.h"
#include "engine/function/DsMap.h"
#include "engine/graphics/Batch.h"
#include "engine/graphics/GPUState.h"
#include "engine/graphics/Texture.h"
#include "engine/room/RoomSwitch.h"
#include "engine/runner/Transitions.h"
#include "tests/engine/BuiltinCallTestSupport.h"
#include "tests/engine/builtins/DeviceBuiltinsTestSupport.h"
#include "tests/engine/runner/RunnerTestSupport.h"

namespace test_gpu_state_builtins {

using builtincall::Arg;
using devicebuiltinstest::LastError;
using devicebuiltinstest::RowOf;

// The message the last error report was built around, whole: the report's
// text holds it on lines of its own, ahead of the closing rule.
::testing::AssertionResult Reported(const std::string& message) {
    const std::string report = LastError();
    // The line breaks on both sides make this match a whole message, so a longer text that merely
    // contains the expected one fails.
    if (report.find("\n" + message + "\n#") != std::string::npos) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the last report is \"" << report << "\"";
}

// A value that is a one-row array of the numbers (the caller frees it).
ScriptValue ArrayOf(const std::vector<double>& numbers) {
    // The value starts undefined and becomes an array through its first element write.
    ScriptValue v{};
    v.SetUndefined();
    for (size_t i = 0; i < numbers.size(); ++i) v.ArrayElementForWrite(static_cast<int32_t>(i))->SetReal(numbers[i]);
    // With no numbers there is no write and the value would stay undefined, which a built-in would
    // not see as an array, so the empty array is made by hand.
    if (numbers.empty()) {
        v.kind = kKindArray;
        v.arr = ScriptArray_Create(&v);
    }
    return v;
}

// Runs a registered built-in on values the caller made (and frees); the
// result is the caller's to free.
ScriptValue CallValues(const char* name, std::vector<ScriptValue>& args) {
    // Takes finished ScriptValues, which lets a test pass an array. An unknown name fails the
    // EXPECT but does not stop the test: the routine is skipped and the result stays undefined.
    ScriptValue result{};
    result.SetUndefined();
    BuiltinRoutine routine = builtincall::RoutineOf(name);
    EXPECT_NE(routine, nullptr) << name;
    if (routine) routine(result, nullptr, nullptr, static_cast<int>(args.size()), args.empty() ? nullptr : args.data());
    return result;
}

// One array argument.
ScriptValue CallArray(const char* name, const std::vector<double>& numbers) {
    // The argument is freed only after the call, and the result is passed on for the caller to
    // free.
    std::vector<ScriptValue> args{ArrayOf(numbers)};
    ScriptValue r = CallValues(name, args);
    for (ScriptValue& a : args) a.Free();
    return r;
}

// A setter gives -1 whether it worked or was refused, so -1 from one is no sign of failure; the
// tests look at the states and the last report instead.
double Num(const char* name, const std::vector<Arg>& args = {}) { return builtincall::Real(name, args); }

// The numbers are copied out before the result is freed, so the returned row stands on its own.
std::vector<double> Row(const char* name, const std::vector<Arg>& args = {}) {
    ScriptValue r = builtincall::Call(name, args);
    std::vector<double> row = RowOf(r);
    r.Free();
    return row;
}

// Reads the state directly and not through the gpu_get_* built-ins, so a setter and a getter with
// the same mistake cannot hide each other.
uint32_t RS(int32_t index) { return GPUState_GetRenderState(index); }
uint32_t SS(int32_t stage, int32_t index) { return GPUState_GetSamplerState(stage, index); }

// The lines the remote debugger was handed.
std::vector<std::string> g_debugger;
// Copies the text, so the checks do not depend on how long the caller keeps it. The hook takes a
// plain function, which is why the lines go to a global that has to be cleared between uses.
void DebuggerOutput(const char* text) { g_debugger.emplace_back(text); }

// The states, the hooks and the header's debug byte are global. SetUp saves the last two and puts
// the states back to their defaults, so each test may change them freely and still start from
// known values.
class GpuStateBuiltinsTest : public devicebuiltinstest::DeviceBuiltinsTest {
protected:
    GpuStateBuiltinsTest() : DeviceBuiltinsTest(true) {}
    void SetUp() override {
        DeviceBuiltinsTest::SetUp();
        // Must be read before a test changes them, because TearDown writes these copies back.
        savedDebugByte_ = HeaderDebugByte;
        savedHooks_ = Runner_TransitionHooks();
        g_debugger.clear();
        // Has to be set before Function_3D_Init, which registers different built-ins by this mode;
        // the legacy test at the end frees the table and registers again with 0.
        Version2Mode = 1;
        Function_3D_Init();
        // The states outlive a test, and several tests compare against default values they never
        // set themselves.
        GPUState_SetDefaults();
    }
    void TearDown() override {
        Runner_SetTransitionHooks(savedHooks_);
        HeaderDebugByte = savedDebugByte_;
        DeviceBuiltinsTest::TearDown();
    }

private:
    uint8_t savedDebugByte_ = 1;
    TransitionHooks savedHooks_;
};

// Every render and sampler state, for checks that nothing changed.
struct States {
    // The sampler states lie in one flat run, stage by stage: state s of stage n is at n *
    // kGPUSamplerStateCount + s.
    std::vector<uint32_t> render, sampler;
    // Compares both vectors whole, so a state added to either table is covered without a change
    // here.
    bool operator==(const States&) const = default;
};
// Takes copies, so a snapshot stays as it was while later calls change the live states.
States Snapshot() {
    return {std::vector<uint32_t>(gpuState.render, gpuState.render + kGPURenderStateCount),
            std::vector<uint32_t>(gpuState.sampler, gpuState.sampler + kGPUSamplerStatesTotal)};
}

TEST_F(GpuStateBuiltinsTest, BlendModesMapToTheirFactorPairsAndBack) {
    struct Case {
        double mode;
        uint32_t source, destination;
        double readBack;
    };
    // The pairs are source then destination factor. They are 5, 6 for mode 0, 5, 2 for mode 1, 5,
    // 4 for mode 2 and 1, 4 for mode 3. Modes 7 and -1 fall back to the first pair and so read
    // back as 0, not as the number given.
    const Case cases[] = {
        {0, 5, 6, 0}, {1, 5, 2, 1}, {2, 5, 4, 2}, {3, 1, 4, 3},
        {7, 5, 6, 0},   // any other mode is normal
        {-1, 5, 6, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // Start from other factors with separate alpha on, so every state must move.
        Num("gpu_set_blendmode_ext_sepalpha", {9, 9, 9, 9});
        // Without separate alpha on at this point, the later check that it is 0 would prove
        // nothing.
        ASSERT_EQ(RS(kRSSeparateAlphaBlendEnable), 1u);
        EXPECT_EQ(Num("gpu_set_blendmode", {c.mode}), -1);
        EXPECT_EQ(RS(kRSSrcBlend), c.source);
        EXPECT_EQ(RS(kRSDestBlend), c.destination);
        // A plain mode writes its colour pair to the alpha factors as well and turns separate
        // alpha off; no 9 may be left over.
        EXPECT_EQ(RS(kRSSrcBlendAlpha), c.source);
        EXPECT_EQ(RS(kRSDestBlendAlpha), c.destination);
        EXPECT_EQ(RS(kRSSeparateAlphaBlendEnable), 0u);
        EXPECT_EQ(Num("gpu_get_blendmode"), c.readBack);
    }
    // Separate alpha factors that differ from the colour pair name no mode.
    Num("gpu_set_blendmode_ext_sepalpha", {5, 6, 2, 2});
    // The colour pair 5, 6 alone would be mode 0, but the alpha pair 2, 2 differs from it, so the
    // answer is -1.
    EXPECT_EQ(Num("gpu_get_blendmode"), -1);
    EXPECT_EQ(Row("gpu_get_blendmode_ext"), (std::vector<double>{5, 6}));
    EXPECT_EQ(Row("gpu_get_blendmode_ext_sepalpha"), (std::vector<double>{5, 6, 2, 2}));
    EXPECT_EQ(Num("gpu_get_blendmode_src"), 5);
    EXPECT_EQ(Num("gpu_get_blendmode_dest"), 6);
    EXPECT_EQ(Num("gpu_get_blendmode_srcalpha"), 2);
    EXPECT_EQ(Num("gpu_get_blendmode_destalpha"), 2);
    // A pair that is no mode, with alpha in step.
    Num("gpu_set_blendmode_ext", {2, 2});
    // The two-value form copies its pair to alpha and switches separate alpha off again, which the
    // call before had turned on.
    EXPECT_EQ(RS(kRSSeparateAlphaBlendEnable), 0u);
    EXPECT_EQ(Row("gpu_get_blendmode_ext_sepalpha"), (std::vector<double>{2, 2, 2, 2}));
    // Colour and alpha agree here, yet 2, 2 is not one of the four pairs, which is the other way
    // to get -1.
    EXPECT_EQ(Num("gpu_get_blendmode"), -1);
}

TEST_F(GpuStateBuiltinsTest, MultiValueSettersTakeSeparateValuesOrOneArray) {
    // blendmode_ext uses the first two of a longer array.
    ScriptValue r = CallArray("gpu_set_blendmode_ext", {1, 4, 99});
    // Only the first two values count and 99 is ignored without a report. The four-value setters
    // are stricter and refuse any other length.
    EXPECT_EQ(builtincall::TakeReal(r, "gpu_set_blendmode_ext"), -1);
    EXPECT_EQ(Row("gpu_get_blendmode_ext_sepalpha"), (std::vector<double>{1, 4, 1, 4}));
    EXPECT_EQ(LastError(), "");

    r = CallArray("gpu_set_blendmode_ext_sepalpha", {5, 6, 7, 8});
    r.Free();
    // Four different factors, so a swapped pair or a wrong order in the array form would show.
    EXPECT_EQ(Row("gpu_get_blendmode_ext_sepalpha"), (std::vector<double>{5, 6, 7, 8}));
    EXPECT_EQ(RS(kRSSeparateAlphaBlendEnable), 1u);

    // Colour write mask: red 1, green 2, blue 4, alpha 8; both spellings.
    Num("gpu_set_colourwriteenable", {1, 0, 1, 0});
    // Red and blue are on: 1 + 4 = 5. The array call below turns on the other two: 2 + 8 = 10.
    EXPECT_EQ(RS(kRSColourWriteEnable), 5u);
    EXPECT_EQ(Row("gpu_get_colourwriteenable"), (std::vector<double>{1, 0, 1, 0}));
    r = CallArray("gpu_set_colorwriteenable", {0, 1, 0, 1});
    r.Free();
    EXPECT_EQ(RS(kRSColourWriteEnable), 10u);
    EXPECT_EQ(Row("gpu_get_colorwriteenable"), (std::vector<double>{0, 1, 0, 1}));

    r = CallArray("gpu_set_fog", {1, 0x102030, 2.5, 40.25});
    r.Free();
    // The colour reads back with the 0xFF top byte it was stored with, not as the 0x102030 that
    // was given.
    EXPECT_EQ(Row("gpu_get_fog"), (std::vector<double>{1, 0xFF102030u, 2.5, 40.25}));
    EXPECT_EQ(LastError(), "");
}

TEST_F(GpuStateBuiltinsTest, FogSetsColourWithFullAlphaAndTheRangeAsFloatsOnlyWhenEnabled) {
    // The defaults: fog off, colour 0, and a range from 0 to 1.
    EXPECT_EQ(Row("gpu_get_fog"), (std::vector<double>{0, 0, 0, 1}));
    EXPECT_EQ(Num("gpu_set_fog", {1, double(0x1200AABB), 10.5, 200}), -1);
    EXPECT_EQ(RS(kRSFogEnable), 1u);
    // 0x1200AABB loses its 0x12 and is stored as 0xFF00AABB.
    EXPECT_EQ(RS(kRSFogColour), 0xFF00AABBu) << "the colour's own top byte gives way to 255";
    // Render states are 32-bit integers, so a float is kept as its bit pattern: 10.5 is stored as
    // 0x41280000, not as 10 or 11. Comparing bits also shows that the fraction survives.
    EXPECT_EQ(RS(kRSFogStart), GPUState_FloatBits(10.5f));
    EXPECT_EQ(RS(kRSFogEnd), GPUState_FloatBits(200.0f));
    Num("gpu_set_fog", {1, 0x123456, 1, 2});
    EXPECT_EQ(RS(kRSFogColour), 0xFF123456u);
    // Turning fog off leaves colour and range as they were.
    Num("gpu_set_fog", {0, 0x00FF00, 7, 8});
    // The range 7, 8 and the green of the disabling call are dropped; enabling fog again therefore
    // needs the colour and range passed anew.
    EXPECT_EQ(Row("gpu_get_fog"), (std::vector<double>{0, 0xFF123456u, 1, 2}));
}

TEST_F(GpuStateBuiltinsTest, RenderStateSettersAndGettersPassValuesThrough) {
    struct Case {
        const char* setter;
        const char* getter;
        int32_t index;
        double given;
        uint32_t stored;
        double readBack;
    };
    // `given`, `stored` and `readBack` differ only for the flags. Blend enable keeps a 3 in the
    // state and its getter turns that into 1, while depth write and alpha test already store 1 for
    // a 5 or a 2. Code that reads the blend state directly must therefore test for non-zero, not
    // for 1.
    const Case cases[] = {
        {"gpu_set_blendenable", "gpu_get_blendenable", kRSAlphaBlendEnable, 0, 0, 0},
        {"gpu_set_blendenable", "gpu_get_blendenable", kRSAlphaBlendEnable, 3, 3, 1},  // stored as given, read as a flag
        {"gpu_set_ztestenable", "gpu_get_ztestenable", kRSZTestEnable, 1, 1, 1},
        {"gpu_set_zwriteenable", "gpu_get_zwriteenable", kRSZWriteEnable, 0, 0, 0},
        {"gpu_set_zwriteenable", "gpu_get_zwriteenable", kRSZWriteEnable, 5, 1, 1},  // a boolean
        {"gpu_set_alphatestenable", "gpu_get_alphatestenable", kRSAlphaTestEnable, 2, 1, 1},
        {"gpu_set_zfunc", "gpu_get_zfunc", kRSZFunc, 7, 7, 7},
        {"gpu_set_cullmode", "gpu_get_cullmode", kRSCullMode, 2, 2, 2},
        {"gpu_set_alphatestref", "gpu_get_alphatestref", kRSAlphaRef, 128, 128, 128},
        {"gpu_set_alphatestfunc", "gpu_get_alphatestfunc", kRSAlphaFunc, 3, 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setter);
        EXPECT_EQ(Num(c.setter, {c.given}), -1);
        EXPECT_EQ(RS(c.index), c.stored);
        EXPECT_EQ(Num(c.getter), c.readBack);
    }
    EXPECT_EQ(LastError(), "");
}

TEST_F(GpuStateBuiltinsTest, SamplerSettersReachAllStagesOrOneAndGettersReadStageZeroOrTheGivenOne) {
    struct Case {
        const char* setter;   // plain form; the _ext form is this name with "_ext"
        const char* getter;
        int32_t index;
        double given;
        uint32_t stored;
        double readBack;
    };
    // The two mip limits and the bias are floats kept as bit patterns, so -0.5 is stored as
    // 0xBF000000; the others are plain integers.
    const Case cases[] = {
        {"gpu_set_tex_mip_filter", "gpu_get_tex_mip_filter", kSSMipFilter, 2, 2, 2},
        {"gpu_set_tex_min_mip", "gpu_get_tex_min_mip", kSSMinMip, 1.5, GPUState_FloatBits(1.5f), 1.5},
        {"gpu_set_tex_max_mip", "gpu_get_tex_max_mip", kSSMaxMip, 3.25, GPUState_FloatBits(3.25f), 3.25},
        {"gpu_set_tex_mip_bias", "gpu_get_tex_mip_bias", kSSMipBias, -0.5, GPUState_FloatBits(-0.5f), -0.5},
        {"gpu_set_tex_max_aniso", "gpu_get_tex_max_aniso", kSSMaxAniso, 4, 4, 4},
        {"gpu_set_tex_mip_enable", "gpu_get_tex_mip_enable", kSSMipEnable, 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setter);
        // Each half of a case starts from the defaults. Without the second reset, the value the
        // plain form wrote to every stage would make the _ext form look as if it had reached them
        // all.
        GPUState_SetDefaults();
        // One default for each state, shared by all stages, so it also tells what an untouched
        // stage must hold.
        const uint32_t initial = kGPUSamplerStateDefaults[c.index];
        EXPECT_EQ(Num(c.setter, {c.given}), -1);
        for (int32_t stage = 0; stage < kGPUSamplerStageCount; ++stage) EXPECT_EQ(SS(stage, c.index), c.stored) << stage;
        EXPECT_EQ(Num(c.getter), c.readBack);

        GPUState_SetDefaults();
        const std::string setExt = std::string(c.setter) + "_ext", getExt = std::string(c.getter) + "_ext";
        EXPECT_EQ(Num(setExt.c_str(), {3, c.given}), -1);
        // Only stage 3 may move; a setter that ignored its stage argument would change the other
        // seven.
        for (int32_t stage = 0; stage < kGPUSamplerStageCount; ++stage)
            EXPECT_EQ(SS(stage, c.index), stage == 3 ? c.stored : initial) << stage;
        EXPECT_EQ(Num(getExt.c_str(), {3}), c.readBack);
        // The plain getter reads stage 0, which still holds the default here, so it must not
        // return the value just given to stage 3.
        EXPECT_EQ(Num(c.getter), Num(getExt.c_str(), {0}));
        // Stages outside 0..7 (compared unsigned) change nothing and read the start value.
        const States before = Snapshot();
        // 8 is the first stage past the end. Compared unsigned, -1 becomes 4294967295 and fails
        // the same upper check, so one comparison keeps both kinds out of the array.
        for (double stage : {8.0, 9.0, -1.0}) {
            EXPECT_EQ(Num(setExt.c_str(), {stage, c.given}), -1);
            EXPECT_EQ(Num(getExt.c_str(), {stage}), -1);
        }
        EXPECT_TRUE(Snapshot() == before);
    }
    EXPECT_EQ(LastError(), "");
}

// One flag drives two states: the magnify and minify filters, or both address axes. The getters
// fold that back to 0 or 1, and old and new spellings must act on the same states.
TEST_F(GpuStateBuiltinsTest, FilterAndRepeatSetBothAxesAndReadAsFlags) {
    // Every spelling of each shares the effect.
    for (const char* name : {"gpu_set_texfilter", "gpu_set_tex_filter"}) {
        SCOPED_TRACE(name);
        Num(name, {0});
        for (int32_t stage = 0; stage < kGPUSamplerStageCount; ++stage) {
            EXPECT_EQ(SS(stage, kSSMagFilter), 0u);
            EXPECT_EQ(SS(stage, kSSMinFilter), 0u);
        }
        EXPECT_EQ(Num("gpu_get_texfilter"), 0);
        Num(name, {1});
        EXPECT_EQ(Num("gpu_get_tex_filter"), 1);
    }
    for (const char* name : {"gpu_set_texfilter_ext", "gpu_set_tex_filter_ext"}) {
        SCOPED_TRACE(name);
        Num(name, {5, 0});
        EXPECT_EQ(SS(5, kSSMagFilter), 0u);
        EXPECT_EQ(SS(5, kSSMinFilter), 0u);
        // Stage 4 is still 1 from the loop before, which ended by setting all stages to 1, so this
        // shows that only stage 5 was written.
        EXPECT_EQ(SS(4, kSSMagFilter), 1u);
        EXPECT_EQ(Num("gpu_get_texfilter_ext", {5}), 0);
        EXPECT_EQ(Num("gpu_get_tex_filter_ext", {4}), 1);
        // Puts stage 5 back to 1, so the second spelling starts from the same state and has a
        // change to make.
        Num(name, {5, 1});
    }
    for (const char* name : {"gpu_set_texrepeat", "gpu_set_tex_repeat"}) {
        SCOPED_TRACE(name);
        Num(name, {0});
        for (int32_t stage = 0; stage < kGPUSamplerStageCount; ++stage) {
            // The flag is inverted on its way to the state: repeat 0 stores address mode 1, and
            // repeat 1 stores 0.
            EXPECT_EQ(SS(stage, kSSAddressU), 1u) << "clamp";
            EXPECT_EQ(SS(stage, kSSAddressV), 1u);
        }
        EXPECT_EQ(Num("gpu_get_texrepeat"), 0);
        Num(name, {1});
        EXPECT_EQ(SS(7, kSSAddressV), 0u) << "wrap";
        EXPECT_EQ(Num("gpu_get_tex_repeat"), 1);
    }
    for (const char* name : {"gpu_set_texrepeat_ext", "gpu_set_tex_repeat_ext"}) {
        SCOPED_TRACE(name);
        Num(name, {2, 0});
        EXPECT_EQ(SS(2, kSSAddressU), 1u);
        // Stage 1 still wraps, so its repeat flag reads 1 while stage 2 reads 0.
        EXPECT_EQ(SS(1, kSSAddressU), 0u);
        EXPECT_EQ(Num("gpu_get_texrepeat_ext", {2}), 0);
        EXPECT_EQ(Num("gpu_get_tex_repeat_ext", {1}), 1);
        Num(name, {2, 1});
    }
    // Stage 9: the filter reads 0, nothing is set.
    const States before = Snapshot();
    // With a stage out of range, these two getters give 0 and the other sampler getters give -1,
    // as the last check of this test shows. A script cannot tell this 0 from a filter that is off.
    EXPECT_EQ(Num("gpu_get_texfilter_ext", {9}), 0);
    EXPECT_EQ(Num("gpu_get_texrepeat_ext", {9}), 0);
    Num("gpu_set_texfilter_ext", {9, 0});
    Num("gpu_set_texrepeat_ext", {-3, 0});
    EXPECT_TRUE(Snapshot() == before);
    EXPECT_EQ(Num("gpu_get_tex_max_aniso_ext", {9}), -1);
}

TEST_F(GpuStateBuiltinsTest, AnisotropyOutsideOneToSixteenPrintsItsLineAndChangesNothing) {
    runnertest::ConsoleCapture console;
    // The _ext form prints this same line, with the plain form's name in it.
    const char* kLine = "gpu_set_tex_max_aniso() - value must be between 1 and 16\n";
    // The default is 16, so setting 8 first gives the refused calls a value that is neither the
    // default nor one of theirs.
    Num("gpu_set_tex_max_aniso", {8});
    for (double value : {0.0, 17.0, -4.0}) {
        SCOPED_TRACE(value);
        console.debug.text.clear();
        EXPECT_EQ(Num("gpu_set_tex_max_aniso", {value}), -1);
        // An exact match: the plain form writes eight stages but prints once, since the value is
        // checked one time ahead of them.
        EXPECT_EQ(console.debug.text, kLine);
        console.debug.text.clear();
        // The value is checked before the stage: an unused stage still prints.
        EXPECT_EQ(Num("gpu_set_tex_max_aniso_ext", {9, value}), -1);
        EXPECT_EQ(console.debug.text, kLine);
        console.debug.text.clear();
        Num("gpu_set_tex_max_aniso_ext", {2, value});
        EXPECT_EQ(console.debug.text, kLine);
        // Stage 2 is a valid stage, so only the value check can have kept its 8.
        for (int32_t stage = 0; stage < kGPUSamplerStageCount; ++stage) EXPECT_EQ(SS(stage, kSSMaxAniso), 8u);
    }
    EXPECT_EQ(LastError(), "") << "a console line, not an error";
    console.debug.text.clear();
    // Both ends of the range are allowed and print nothing.
    for (double value : {1.0, 16.0}) {
        Num("gpu_set_tex_max_aniso_ext", {2, value});
        EXPECT_EQ(SS(2, kSSMaxAniso), static_cast<uint32_t>(value));
    }
    EXPECT_EQ(console.debug.text, "");
}

TEST_F(GpuStateBuiltinsTest, WrongArgumentCountsReportTheirTextAndChangeNothing) {
    struct Case {
        const char* name;
        std::vector<Arg> args;
        // Flag and render getters start at 0, while blend mode getters, most sampler getters and
        // all setters start at -1.
        double result;  // the start value the refused call returns
        const char* text;
    };
    // The name in a report is not always the name that was called. Both spellings of a built-in
    // share one text, so gpu_get_colourwriteenable reports gpu_get_colorwriteenable_r, while
    // either spelling of the setter reports gpu_set_colourwriteenable. The gpu_get_tex_mip_filter
    // family reports gpu_get_texmipfilter. The texts are compared whole, so any change to their
    // wording has to be made here as well.
    const Case cases[] = {
        // Getters of no arguments.
        {"gpu_get_blendenable", {1}, 0, "gpu_get_blendenable() - shouldn't take any arguments"},
        {"gpu_get_ztestenable", {1}, 0, "gpu_get_ztestenable() - shouldn't take any arguments"},
        {"gpu_get_zwriteenable", {1}, 0, "gpu_get_zwriteenable() - shouldn't take any arguments"},
        {"gpu_get_alphatestenable", {1}, 0, "gpu_get_alphatestenable() - shouldn't take any arguments"},
        {"gpu_get_zfunc", {1}, 0, "gpu_get_zfunc() - shouldn't take any arguments"},
        {"gpu_get_cullmode", {1}, 0, "gpu_get_cullmode() - shouldn't take any arguments"},
        {"gpu_get_alphatestref", {1}, 0, "gpu_get_alphatestref() - shouldn't take any arguments"},
        {"gpu_get_alphatestfunc", {1}, 0, "gpu_get_alphatestfunc() - shouldn't take any arguments"},
        {"gpu_get_blendmode_src", {1}, 0, "gpu_get_blendmode_src() - shouldn't take any arguments"},
        {"gpu_get_blendmode_dest", {1}, 0, "gpu_get_blendmode_dest() - shouldn't take any arguments"},
        {"gpu_get_blendmode_srcalpha", {1}, 0, "gpu_get_blendmode_srcalpha() - shouldn't take any arguments"},
        {"gpu_get_blendmode_destalpha", {1}, 0, "gpu_get_blendmode_destalpha() - shouldn't take any arguments"},
        {"gpu_get_blendmode", {1}, -1, "gpu_get_blendmode() - shouldn't take any arguments"},
        {"gpu_get_blendmode_ext", {1}, -1, "gpu_get_blendmode_ext() - shouldn't take any arguments"},
        {"gpu_get_blendmode_ext_sepalpha", {1}, -1, "gpu_get_blendmode_ext_sepalpha() - shouldn't take any arguments"},
        {"gpu_get_colorwriteenable", {1}, 0, "gpu_get_colorwriteenable_r() - shouldn't take any arguments"},
        {"gpu_get_colourwriteenable", {1}, 0, "gpu_get_colorwriteenable_r() - shouldn't take any arguments"},
        // Sampler getters: plain forms take nothing, _ext forms one stage.
        {"gpu_get_texfilter", {1}, 0, "gpu_get_texfilter() - shouldn't take any arguments"},
        {"gpu_get_tex_filter", {1}, 0, "gpu_get_texfilter() - shouldn't take any arguments"},
        {"gpu_get_texfilter_ext", {}, 0, "gpu_get_texfilter_ext() - wrong number of arguments - should take stage index"},
        {"gpu_get_tex_filter_ext", {1, 2}, 0,
         "gpu_get_texfilter_ext() - wrong number of arguments - should take stage index"},
        {"gpu_get_texrepeat", {1}, 0, "gpu_get_texrepeat() - shouldn't take any arguments"},
        {"gpu_get_tex_repeat_ext", {}, 0,
         "gpu_get_texrepeat_ext() - wrong number of arguments - should take stage index"},
        {"gpu_get_tex_mip_filter", {1}, -1, "gpu_get_texmipfilter() - shouldn't take any arguments"},
        {"gpu_get_tex_mip_filter_ext", {}, -1,
         "gpu_get_texmipfilter_ext() - incorrect number of parameters, should take stage index"},
        {"gpu_get_tex_min_mip", {1}, -1, "gpu_get_texminmip() - shouldn't take any parameters"},
        {"gpu_get_tex_min_mip_ext", {}, -1,
         "gpu_get_texminmip_ext() - incorrect number of parameters, should take stage index"},
        {"gpu_get_tex_max_mip", {1}, -1, "gpu_get_texmaxmip() - shouldn't take any parameters"},
        {"gpu_get_tex_max_mip_ext", {}, -1, "gpu_get_texmaxmip_ext() - should take stage index"},
        {"gpu_get_tex_mip_bias", {1}, -1, "gpu_get_texmipbias() - shouldn't take any parameters"},
        {"gpu_get_tex_mip_bias_ext", {}, -1,
         "gpu_get_texmipbias_ext() - incorrect number of parameters, should take stage index"},
        {"gpu_get_tex_max_aniso", {1}, -1, "gpu_get_texmaxaniso() - shouldn't take any parameters"},
        {"gpu_get_tex_max_aniso_ext", {}, -1, "gpu_get_texmaxaniso_ext() - should take stage index"},
        {"gpu_get_tex_mip_enable", {1}, -1, "gpu_get_texmipenable() - shouldn't take any parameters"},
        {"gpu_get_tex_mip_enable_ext", {1, 1}, -1, "gpu_get_texmipenable_ext() - should take stage index"},
        // Render setters.
        {"gpu_set_blendenable", {}, -1,
         "gpu_set_blendenable() - wrong number of parameters (takes a single true\false parameter)"},
        {"gpu_set_ztestenable", {1, 1}, -1,
         "gpu_set_ztestenable() - wrong number of parameters (takes a single true\false parameter)"},
        {"gpu_set_zwriteenable", {}, -1,
         "gpu_set_zwriteenable() - wrong number of parameters (takes a single true\false parameter)"},
        {"gpu_set_alphatestenable", {}, -1,
         "gpu_set_alphatestenable() - wrong number of parameters (takes a single true\false parameter)"},
        {"gpu_set_zfunc", {}, -1, "gpu_set_zfunc() - should be passed a single parameter"},
        {"gpu_set_cullmode", {1, 2}, -1, "gpu_set_cullmode() - should be passed a single parameter"},
        {"gpu_set_alphatestref", {}, -1,
         "gpu_set_alphatestref() - wrong number of parameters (takes a single alpha value (0-255) parameter)"},
        {"gpu_set_alphatestfunc", {}, -1, "gpu_set_alphatestfunc() - should be passed a single parameter"},
        {"gpu_set_blendmode", {}, -1, "gpu_set_blendmode() - should be passed a single parameter"},
        {"gpu_set_blendmode_ext", {1}, -1, "gpu_set_blendmode_ext() - should be passed two parameters"},
        {"gpu_set_blendmode_ext", {1, 2, 3}, -1, "gpu_set_blendmode_ext() - should be passed two parameters"},
        {"gpu_set_blendmode_ext_sepalpha", {1, 2}, -1,
         "gpu_set_blendmode_ext_sepalpha() - should be passed four parameters"},
        {"gpu_set_colorwriteenable", {1, 1, 1}, -1, "gpu_set_colourwriteenable() - should be passed four parameters"},
        {"gpu_set_colourwriteenable", {}, -1, "gpu_set_colourwriteenable() - should be passed four parameters"},
        {"gpu_set_fog", {1, 2, 3}, -1,
         "gpu_set_fog() - wrong number of parameters (parameters are (enable, color, start, end))"},
        // Sampler setters.
        {"gpu_set_texfilter", {}, -1, "gpu_set_texfilter() - should be passed a single parameter"},
        {"gpu_set_tex_filter_ext", {0}, -1,
         "gpu_set_texfilter_ext() - incorrect number of parameters, should be (stage,linear)"},
        {"gpu_set_tex_repeat", {}, -1, "gpu_set_texrepeat() - should be passed a single parameter"},
        {"gpu_set_texrepeat_ext", {0}, -1,
         "gpu_set_texrepeat_ext() - incorrect number of parameters, should be (stage,repeat)"},
        {"gpu_set_tex_mip_filter", {}, -1, "gpu_set_texmipfilter() - should be passed a single parameter"},
        {"gpu_set_tex_mip_filter_ext", {0}, -1,
         "gpu_set_texmipfilter_ext() - incorrect number of parameters, should be (stage,filter)"},
        {"gpu_set_tex_min_mip", {}, -1, "gpu_set_texminmip() - should be passed a single parameter"},
        {"gpu_set_tex_min_mip_ext", {0}, -1,
         "gpu_set_texminmip_ext() - incorrect number of parameters, should be (stage,minmip)"},
        {"gpu_set_tex_max_mip", {}, -1, "gpu_set_texmaxmip() - should be passed a single parameter"},
        {"gpu_set_tex_max_mip_ext", {0}, -1,
         "gpu_set_texmaxmip_ext() - incorrect number of parameters, should be (stage,maxmip)"},
        {"gpu_set_tex_mip_bias", {}, -1, "gpu_set_texmipbias() - should be passed a single parameter"},
        {"gpu_set_tex_mip_bias_ext", {0}, -1,
         "gpu_set_texmipbias_ext() - incorrect number of parameters, should be (stage,bias)"},
        {"gpu_set_tex_max_aniso", {}, -1, "gpu_set_texmaxaniso() - should be passed a single parameter"},
        {"gpu_set_tex_max_aniso_ext", {0}, -1,
         "gpu_set_texmaxaniso_ext() - incorrect number of parameters, should be (stage,maxaniso)"},
        {"gpu_set_tex_mip_enable", {}, -1, "gpu_set_texmipenable() - should be passed a single parameter"},
        {"gpu_set_tex_mip_enable_ext", {0, 1, 2}, -1,
         "gpu_set_texmipenable_ext() - incorrect number of parameters, should be (stage,mipenable)"},
    };
    // A state other than the defaults, so a refused setter that wrote its
    // argument (0 or 1) would show.
    Num("gpu_set_blendmode", {2});
    // 6 and the 5 below are values that none of the refused calls pass, so a write that slipped
    // through could not go unseen.
    Num("gpu_set_zfunc", {6});
    Num("gpu_set_tex_max_aniso", {5});
    const States before = Snapshot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the previous case's report; otherwise a call that reported nothing could pass on
        // an old text, as neighbouring cases can share one.
        Error_ResetState();
        ScriptValue r = builtincall::Call(c.name, c.args);
        EXPECT_EQ(builtincall::TakeReal(r, c.name), c.result);
        EXPECT_TRUE(Reported(c.text));
        // Compared with the same snapshot every time, so a change made by one case would also fail
        // all the cases after it.
        EXPECT_TRUE(Snapshot() == before);
    }
    Error_ResetState();
}

// In a C++ literal the \f of "true\false" is one character, the form feed 0x0C, so the report
// reads "true", that character, then "alse". The table of texts above depends on the same reading:
// doubling the backslash on one side only would break the match.
TEST_F(GpuStateBuiltinsTest, TheTrueFalseTextsHoldAFormFeed) {
    for (const char* name : {"gpu_set_blendenable", "gpu_set_ztestenable", "gpu_set_zwriteenable",
                             "gpu_set_alphatestenable"}) {
        SCOPED_TRACE(name);
        Error_ResetState();
        // No arguments is a wrong count for these setters, which brings up the text being
        // examined.
        Num(name, {});
        const std::string text = LastError();
        const size_t at = text.find("true");
        ASSERT_NE(at, std::string::npos) << text;
        // "true" is four characters long, so at + 4 is the character right after it and at + 5
        // starts the rest of the word.
        EXPECT_EQ(text[at + 4], '\x0c');
        EXPECT_EQ(text.substr(at + 5, 5), "alse ");
        EXPECT_EQ(text.find('\\'), std::string::npos);
    }
    Error_ResetState();
}

TEST_F(GpuStateBuiltinsTest, BadArraysAreRefusedWithTheirOwnText) {
    struct Case {
        const char* name;
        std::vector<double> array;
        const char* text;
    };
    // The two-value setter refuses only arrays shorter than two, the empty one included. The
    // four-value setters refuse fewer and more than four, which the five-value cases cover.
    const Case cases[] = {
        {"gpu_set_blendmode_ext", {1}, "gpu_set_blendmode_ext() - invalid array (must be 2 values)"},
        {"gpu_set_blendmode_ext", {}, "gpu_set_blendmode_ext() - invalid array (must be 2 values)"},
        {"gpu_set_blendmode_ext_sepalpha", {1, 2, 3}, "gpu_set_blendmode_ext_sepalpha() - invalid array (must be 4 values)"},
        {"gpu_set_blendmode_ext_sepalpha", {1, 2, 3, 4, 5},
         "gpu_set_blendmode_ext_sepalpha() - invalid array (must be 4 values)"},
        {"gpu_set_colourwriteenable", {1, 1, 1, 1, 1}, "gpu_set_colourwriteenable() - invalid array (must be 4 values)"},
        {"gpu_set_colorwriteenable", {1}, "gpu_set_colourwriteenable() - invalid array (must be 4 values)"},
        {"gpu_set_fog", {1, 2, 3}, "gpu_set_fog() - invalid array (must be 4 values)"},
    };
    const States before = Snapshot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Error_ResetState();
        // The argument count is 1 here, which is right for the array form, so the refusal comes
        // from the array's length and carries a different text from a wrong count.
        ScriptValue r = CallArray(c.name, c.array);
        EXPECT_EQ(builtincall::TakeReal(r, c.name), -1);
        EXPECT_TRUE(Reported(c.text));
        // The check comes before any write: the valid leading values of a bad array must not reach
        // the states.
        EXPECT_TRUE(Snapshot() == before);
    }
    // One plain number where an array or four values belong: the count text.
    Error_ResetState();
    // A single argument is taken as the array form only when it is an array; the number 1
    // therefore gives the text for a wrong count.
    Num("gpu_set_fog", {1});
    EXPECT_TRUE(Reported("gpu_set_fog() - wrong number of parameters (parameters are (enable, color, start, end))"));
    Error_ResetState();
}

TEST_F(GpuStateBuiltinsTest, PushAndPopSaveAndRestoreEveryState) {
    Num("gpu_set_zfunc", {2});
    // A non-zero stage and a float, so the test also covers sampler states beyond stage 0 and not
    // just the render states.
    Num("gpu_set_tex_mip_bias_ext", {6, 1.25});
    builtincall::Call("gpu_push_state", {}).Free();
    Num("gpu_set_zfunc", {8});
    Num("gpu_set_blendmode", {3});
    Num("gpu_set_tex_mip_bias_ext", {6, -2});
    builtincall::Call("gpu_pop_state", {}).Free();
    EXPECT_EQ(Num("gpu_get_zfunc"), 2);
    // The blend mode was never set before the push, so the pop must bring back the default 0 in
    // place of 3.
    EXPECT_EQ(Num("gpu_get_blendmode"), 0);
    EXPECT_EQ(Num("gpu_get_tex_mip_bias_ext", {6}), 1.25);
}

// The map of gpu_get_state read back: key -> number.
std::vector<std::pair<std::string, double>> MapEntries(int32_t handle) {
    // Reads each value as a number without looking at its kind, so it suits only maps that hold
    // plain numbers. An unknown handle gives an empty list.
    std::vector<std::pair<std::string, double>> out;
    const CDS_HashMap* map = DsMap_Get(handle);
    if (!map) return out;
    for (const DsMapNode* n = map->FirstNode(); n; n = map->NextNode(n)) {
        // GetStringText gives null for a key that is not a string; the placeholder keeps such an
        // entry in the count and lets the test name it.
        const char* key = n->entry.key.GetStringText();
        out.emplace_back(key ? key : "<not a string>", n->entry.value.real);
    }
    return out;
}

double MapValue(int32_t handle, const char* key) {
    // The temporary key is needed only for the lookup. The entry found belongs to the map, so it
    // can still be read after the key is freed.
    ScriptValue k{};
    k.SetString(key);
    const DsMapEntry* e = DsMap_Get(handle) ? DsMap_Get(handle)->Find(k) : nullptr;
    k.Free();
    // -999 stands for a missing key; no value expected in these tests equals it, whereas 0 or -1
    // could be a real state.
    return e ? e->value.real : -999;
}

// The handle must name a live map, as the result of DsMap_Get is used unchecked. The key stays the
// caller's to free; the value made here is freed after Set.
void MapSet(int32_t handle, const ScriptValue& key, double value) {
    ScriptValue v{};
    v.SetReal(value);
    DsMap_Get(handle)->Set(key, v, nullptr);
    v.Free();
}
// Wraps the text in a temporary string key, frees it after the other overload has used it, and so
// suits string literals.
void MapSet(int32_t handle, const char* key, double value) {
    ScriptValue k{};
    k.SetString(key);
    MapSet(handle, k, value);
    k.Free();
}

TEST_F(GpuStateBuiltinsTest, TheStateAsAMapHoldsEveryKeyAndAppliesBack) {
    Num("gpu_set_fog", {1, 0x0000FF, 3.5, 90});
    Num("gpu_set_tex_min_mip_ext", {3, 2.5});
    Num("gpu_set_tex_max_aniso_ext", {7, 9});
    // The caller owns the map behind this handle and has to destroy it, as the end of the test
    // does.
    const int32_t handle = static_cast<int32_t>(Num("gpu_get_state"));
    ASSERT_NE(DsMap_Get(handle), nullptr);
    const auto entries = MapEntries(handle);
    // 18 render keys, and 10 sampler names each followed by a stage number 0 to 7: 18 + 80 = 98
    // entries.
    EXPECT_EQ(entries.size(), 18u + 10u * 8u);
    for (const auto& e : entries) EXPECT_NE(e.first, "<not a string>");
    // Render keys with the defaults the reset left, and the changed ones.
    struct Expect {
        const char* key;
        double value;
    };
    // Float states appear as their values, not as bit patterns: fogstart is 3.5. The minimum mip
    // goes by the key mipmip, so the 2.5 set for stage 3 is under mipmip3 while mipmip4 keeps the
    // default 0.
    const Expect expected[] = {
        {"blendenable", 1},     {"ztestenable", 0},    {"zfunc", 4},          {"zwriteenable", 1},
        {"fogenable", 1},       {"fogcolor", 0xFF0000FFu}, {"fogstart", 3.5}, {"fogend", 90},
        {"cullmode", 0},        {"srcblend", 5},       {"destblend", 6},      {"srcblendalpha", 5},
        {"destblendalpha", 6},  {"sepalphaenable", 0}, {"colorwriteenable", 15}, {"alphatestenable", 0},
        {"alphatestref", 0},    {"alphatestfunc", 5},  {"magfilter0", 1},     {"minfilter7", 1},
        {"mipfilter2", 1},      {"addressu4", 0},      {"addressv5", 0},      {"mipmip3", 2.5},
        {"mipmip4", 0},         {"maxmip1", 16},       {"mipbias6", 0},       {"maxaniso7", 9},
        {"maxaniso0", 16},      {"mipenable3", 2},
    };
    for (const Expect& e : expected) EXPECT_EQ(MapValue(handle, e.key), e.value) << e.key;
    EXPECT_EQ(MapValue(handle, "magfilter8"), -999) << "stages 0..7 only";

    // Unchanged, the map leaves the state as it is; after other changes it brings it back.
    const States saved = Snapshot();
    builtincall::Call("gpu_set_state", {handle}).Free();
    EXPECT_TRUE(Snapshot() == saved);
    Num("gpu_set_blendmode", {1});
    // Fog stays enabled in this call because a disabling one would leave colour and range alone,
    // and restoring them would then go untested.
    Num("gpu_set_fog", {1, 0x00FF00, -1, -2});
    Num("gpu_set_tex_repeat", {0});
    Num("gpu_set_tex_min_mip", {7});
    Num("gpu_set_zwriteenable", {0});
    // Makes sure the calls above really changed something; otherwise the comparison after the
    // second gpu_set_state would pass without any restoring.
    ASSERT_FALSE(Snapshot() == saved);
    builtincall::Call("gpu_set_state", {handle}).Free();
    EXPECT_TRUE(Snapshot() == saved);
    EXPECT_EQ(LastError(), "");
    DsMap_Destroy(handle);
}

TEST_F(GpuStateBuiltinsTest, SetStateReadsOnlyKeysItKnowsWithStagesInRange) {
    const int32_t handle = DsMap_Create();
    ASSERT_NE(DsMap_Get(handle), nullptr);
    struct Entry {
        const char* key;
        double value;
    };
    // Render keys must match whole, while a sampler key is a name followed by a stage number read
    // as a decimal. So "zfunc2" is ignored, "maxmip6x" sets stage 6, and "mipbias" with no digits
    // sets stage 0. Unknown keys and stages out of range are passed over without a report.
    const Entry entries[] = {
        {"magfilter12", 0},        // stage 12: skipped
        {"zfunc2", 8},             // a render key with more after it is no key
        {"zfuncs", 8},
        {"maxaniso99999999999999999999", 3},  // too long for any stage: skipped, not wrapped
        {"minfilter-1", 0},        // negative
        {"mipbias", 0.75},         // no number reads as stage 0
        {"addressu+3", 1},         // a sign, as a decimal read allows
        {"mipmip 5", 1.5},         // leading space likewise
        {"maxmip6x", 4},           // digits end at the first other character
        {"cullmode", 2},
        {"fogstart", 12.5},
        {"unknown", 1},
    };
    for (const Entry& e : entries) MapSet(handle, e.key, e.value);
    ScriptValue numberKey{};
    numberKey.SetReal(9);
    MapSet(handle, numberKey, 3);  // not a string: skipped
    numberKey.Free();

    // Starts from the present states and changes only the six that the valid entries name, so a
    // skipped key that took effect would show as a difference.
    States expected = Snapshot();
    expected.render[kRSCullMode] = 2;
    // The map holds 12.5 as a number; applying it has to turn it back into the bit pattern the
    // state uses.
    expected.render[kRSFogStart] = GPUState_FloatBits(12.5f);
    expected.sampler[0 * kGPUSamplerStateCount + kSSMipBias] = GPUState_FloatBits(0.75f);
    expected.sampler[3 * kGPUSamplerStateCount + kSSAddressU] = 1;
    // The key mipmip lands in kSSMinMip: "mipmip 5" is stage 5, so the index is 5 *
    // kGPUSamplerStateCount + kSSMinMip.
    expected.sampler[5 * kGPUSamplerStateCount + kSSMinMip] = GPUState_FloatBits(1.5f);
    expected.sampler[6 * kGPUSamplerStateCount + kSSMaxMip] = GPUState_FloatBits(4.0f);
    builtincall::Call("gpu_set_state", {handle}).Free();
    const States after = Snapshot();
    // Render and sampler states are compared apart, so a failure tells which half went wrong.
    EXPECT_EQ(after.render, expected.render);
    EXPECT_EQ(after.sampler, expected.sampler);
    EXPECT_EQ(LastError(), "");
    DsMap_Destroy(handle);

    // A handle that names no map, and a wrong count.
    builtincall::Call("gpu_set_state", {handle}).Free();
    // The map was destroyed just above, so its old handle now names nothing and serves as the
    // invalid index.
    EXPECT_TRUE(Reported("gpu_set_state() - ds_map index is invalid"));
    Error_ResetState();
    builtincall::Call("gpu_set_state", {}).Free();
    EXPECT_TRUE(Reported("gpu_set_state() - wrong number of arguments - should take ds_map"));
    Error_ResetState();
    // Neither refused call may change a state; the comparison is with the states as the map left
    // them.
    EXPECT_TRUE(Snapshot() == after);
}

TEST_F(GpuStateBuiltinsTest, DrawFlushSubmitsThePendingBatch) {
    RecordingGPUDevice* dev = device();
    ASSERT_NE(dev, nullptr);
    // Submits whatever was pending before the records are cleared, so that only the vertices asked
    // for below can add to the count.
    Batch_Flush();
    dev->ClearRecords();
    // Taking room for three vertices only queues them; the count stays 0 until something flushes
    // the batch.
    ASSERT_NE(Batch_AllocVertices(kPrim_TriangleList, nullptr, kVertexFormat_Batch, 3), nullptr);
    EXPECT_EQ(dev->DrawCount(), 0);
    EXPECT_EQ(Num("draw_flush"), 0);
    EXPECT_EQ(dev->DrawCount(), 1);
    EXPECT_EQ(Num("draw_flush"), 0);
    EXPECT_EQ(dev->DrawCount(), 1) << "nothing pending, nothing drawn";
}

TEST_F(GpuStateBuiltinsTest, TextureFlushReleasesTexturesWithoutTheKeepFlagAndTellsTheDebugger) {
    // The two textures differ only in kTexCreate_NoFlush, so that flag alone decides which one
    // keeps its device object.
    GPUTexture* plain = Texture_CreateEmpty(8, 8, 0, 0, 6);
    GPUTexture* kept = Texture_CreateEmpty(8, 8, 0, kTexCreate_NoFlush, 6);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(kept, nullptr);
    ASSERT_TRUE(Texture_Prepare(plain, false, 0));
    ASSERT_TRUE(Texture_Prepare(kept, false, 0));
    // d3d must be set first, or finding it null after the flush would say nothing.
    ASSERT_NE(plain->d3d, nullptr);
    ASSERT_NE(kept->d3d, nullptr);
    EXPECT_EQ(Num("draw_texture_flush"), 0);
    // Only the device object is dropped. The GPUTexture itself lives on, which is why both
    // textures still have to be deleted below.
    EXPECT_EQ(plain->d3d, nullptr);
    EXPECT_NE(kept->d3d, nullptr);
    Texture_Delete(plain);
    Texture_Delete(kept);

    // Changes one hook in a copy of the present set, so the others stay in place; TearDown puts
    // the saved set back.
    TransitionHooks hooks = Runner_TransitionHooks();
    hooks.debuggerOutput = DebuggerOutput;
    Runner_SetTransitionHooks(hooks);
    struct Case {
        uint8_t version2, debugByte;
        size_t lines;
    };
    // All four combinations of the two switches: the line is sent only with Version2Mode at 1 and
    // the debug byte at 0. The built-in returns 0 either way.
    const Case cases[] = {{1, 0, 1}, {1, 1, 0}, {0, 0, 0}, {0, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.version2) << " " << int(c.debugByte));
        g_debugger.clear();
        // Set after registration, so here the mode is read when the built-in runs, unlike the
        // choice of names made in Function_3D_Init.
        Version2Mode = c.version2;
        HeaderDebugByte = c.debugByte;
        EXPECT_EQ(Num("draw_texture_flush"), 0);
        ASSERT_EQ(g_debugger.size(), c.lines);
        if (c.lines) {
            EXPECT_EQ(g_debugger[0], "Flushed all textures");
        }
    }
}

TEST_F(GpuStateBuiltinsTest, TheLegacyBlendSwitchSetsBlendingUnderBothNames) {
    // SetUp registered the built-ins for mode 1. The table has to be emptied and filled again
    // under mode 0 before these names can be called.
    Function_FreeTable();
    Version2Mode = 0;
    Function_3D_Init();
    for (const char* name : {"draw_enable_alphablend", "Zarnic_EnableAlphaBlend"}) {
        SCOPED_TRACE(name);
        builtincall::Call(name, {0}).Free();
        // Blending is on by default and after each round, so writing 0 first makes both calls
        // change the state under either name.
        EXPECT_EQ(RS(kRSAlphaBlendEnable), 0u);
        builtincall::Call(name, {1}).Free();
        EXPECT_EQ(RS(kRSAlphaBlendEnable), 1u);
    }
}

}  // namespace test_gpu_state_builtins
