// The 3D module's names through the real start-up, headless: a game of
// header major version 2 binds the GPU state names and not the legacy ones,
// and its calls change and read back the state (a state map taken and
// applied again included); a game of major version 1 binds the legacy blend
// switch and not the GPU state names. Both have the common names.
#include "tests/engine/runner/startup/RunnerGame.h"

#include <vector>

#include "engine/graphics/GPUState.h"

namespace wiring_gpu_state {

// Each value is the position of its name in g_refs, so a name added here must go at the same place
// in that table; kRefCount stays last because it sizes the array.
enum Ref {
    kSetBlendmode,
    kGetBlendmode,
    kSetZfunc,
    kGetZfunc,
    kGetState,
    kSetState,
    kMapDestroy,
    kDrawFlush,
    kTextureFlush,
    kEnableAlphablend,
    kD3dStart,
    kMatrixGet,
    kRefCount
};
// The starting index -7 is neither a bound index (0 or more) nor the -1 the tests expect for an
// absent name, so an entry that start-up never touched fails both kinds of check.
BuiltinRefEntry g_refs[kRefCount] = {
    {"gpu_set_blendmode", -7}, {"gpu_get_blendmode", -7},      {"gpu_set_zfunc", -7},
    {"gpu_get_zfunc", -7},     {"gpu_get_state", -7},          {"gpu_set_state", -7},
    {"ds_map_destroy", -7},    {"draw_flush", -7},             {"draw_texture_flush", -7},
    {"draw_enable_alphablend", -7}, {"d3d_start", -7},         {"matrix_get", -7},
};

// The defaults are values no check accepts, so a call that was never made can't pass for a good
// result.
struct Seen {
    int32_t steps = 0;
    double setResult = -9, blendmode = -9, zfunc = -9, zfuncAfterMap = -9, map = -9;
    double flush = -9, textureFlush = -9;
    uint32_t blendOff = 9, blendOn = 9;
};
Seen g_seen;

double Call(Ref ref, CInstance* self, const std::vector<builtincall::Arg>& args = {}) {
    return rungame::CallBoundReal(g_refs[ref], self, args);
}

// Calls through the entries without looking at their index, so it suits only a game of major
// version 2; LegacyStep is its counterpart for version 1.
void Version2Step(CInstance* self, CInstance*) {
    ++g_seen.steps;
    g_seen.setResult = Call(kSetBlendmode, self, {1});
    g_seen.blendmode = Call(kGetBlendmode, self);
    Call(kSetZfunc, self, {3});
    g_seen.zfunc = Call(kGetZfunc, self);
    g_seen.map = Call(kGetState, self);
    // The map was taken while the comparison was 3. Changing it to 7 first means the later read
    // gives 3 only if applying the map really restored it; without this line a gpu_set_state that
    // did nothing would pass.
    Call(kSetZfunc, self, {7});
    rungame::CallBound(g_refs[kSetState], self, {g_seen.map}).Free();
    g_seen.zfuncAfterMap = Call(kGetZfunc, self);
    // The map is destroyed only after it has been applied, as its id is still needed until then.
    rungame::CallBound(g_refs[kMapDestroy], self, {g_seen.map}).Free();
    g_seen.flush = Call(kDrawFlush, self);
    g_seen.textureFlush = Call(kTextureFlush, self);
    rungame::EndGame(0);
}

void LegacyStep(CInstance* self, CInstance*) {
    ++g_seen.steps;
    // Switching off and then on makes at least one of the two calls change the state, whatever it
    // was at the start. The result is read from the render state itself, not through another
    // built-in.
    rungame::CallBound(g_refs[kEnableAlphablend], self, {0}).Free();
    g_seen.blendOff = GPUState_GetRenderState(kRSAlphaBlendEnable);
    rungame::CallBound(g_refs[kEnableAlphablend], self, {1}).Free();
    g_seen.blendOn = GPUState_GetRenderState(kRSAlphaBlendEnable);
    g_seen.flush = Call(kDrawFlush, self);
    g_seen.textureFlush = Call(kTextureFlush, self);
    rungame::EndGame(0);
}

class GpuStateWiring : public rungame::RunnerGameTest {
protected:
    void SetUp() override {
        RunnerGameTest::SetUp();
        // The record is a global that outlives a test, so the steps count would otherwise carry
        // over into the next one.
        g_seen = Seen{};
        rungame::BindBuiltinRefs(g_refs);
    }
    void BuildGame(uint32_t majorVersion, EventFunction step) {
        desc.header.majorVersion = majorVersion;
        AddObject("o_gpu", {{kEventStep, 0, step}});
        Place(AddRoom("r_gpu"), "o_gpu", 0, 0);
        desc.header.lastInstanceId += 1;
    }
};

TEST_F(GpuStateWiring, AVersion2GameHasTheGpuStateNames) {
    BuildGame(2, Version2Step);
    ASSERT_EQ(Run(), 0) << output;
    ASSERT_EQ(g_seen.steps, 1);
    for (Ref r : {kSetBlendmode, kGetBlendmode, kSetZfunc, kGetZfunc, kGetState, kSetState, kMapDestroy, kDrawFlush,
                  kTextureFlush, kMatrixGet})
        EXPECT_GE(g_refs[r].index, 0) << g_refs[r].name;
    // Exactly -1, not just below 0: a leftover -7 would mean the name was never looked up.
    for (Ref r : {kEnableAlphablend, kD3dStart}) EXPECT_EQ(g_refs[r].index, -1) << g_refs[r].name;
    EXPECT_EQ(g_seen.setResult, -1);
    EXPECT_EQ(g_seen.blendmode, 1);
    EXPECT_EQ(g_seen.zfunc, 3);
    EXPECT_GE(g_seen.map, 0);
    EXPECT_EQ(g_seen.zfuncAfterMap, 3) << "the map put the depth comparison back";
    EXPECT_EQ(g_seen.flush, 0);
    EXPECT_EQ(g_seen.textureFlush, 0);
}

TEST_F(GpuStateWiring, ALegacyGameHasTheBlendSwitchAndNoGpuStateNames) {
    BuildGame(1, LegacyStep);
    ASSERT_EQ(Run(), 0) << output;
    ASSERT_EQ(g_seen.steps, 1);
    for (Ref r : {kEnableAlphablend, kD3dStart, kDrawFlush, kTextureFlush, kMatrixGet, kMapDestroy})
        EXPECT_GE(g_refs[r].index, 0) << g_refs[r].name;
    for (Ref r : {kSetBlendmode, kGetBlendmode, kSetZfunc, kGetZfunc, kGetState, kSetState})
        EXPECT_EQ(g_refs[r].index, -1) << g_refs[r].name;
    EXPECT_EQ(g_seen.blendOff, 0u);
    EXPECT_EQ(g_seen.blendOn, 1u);
    EXPECT_EQ(g_seen.flush, 0);
    EXPECT_EQ(g_seen.textureFlush, 0);
}

}  // namespace wiring_gpu_state
